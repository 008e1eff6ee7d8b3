/*
 * protocol.js - how the page and its replay worker talk, and what a run's
 * exit status means.
 *
 * The page sends one { name, text } to a new worker. The worker answers, in
 * this order:
 *   { type: 'facts', facts }                    the program's facts (shared/facts.js)
 *   { type: 'chunk', transcript, vcd, passes, progress }  repeatedly: the bytes written
 *       since the last chunk, [elapsedMs, transcriptBytes] of every pass that wrote
 *       something, and how far the run has gone: { passes, elapsedMs } (passes done, the
 *       last one's time)
 *   { type: 'end', status, message }            the exit status and standard error
 * or { type: 'failed', message } when the program cannot be loaded or crashes.
 */

/*
 * The worker's files: the scenario alone in a folder of its own, which is
 * the program's working folder (its messages name the scenario as given),
 * and the waveform in another, so that no scenario name can meet it.
 */
export const SCENARIO_FOLDER = '/scenario';
export const WAVEFORM_FOLDER = '/waveform';
export const WAVEFORM_FILE = 'run.vcd';

/* doorlock-replay's command line for the scenario's file. */
export function replayArguments(fileName) {
  return ['--vcd', WAVEFORM_FOLDER + '/' + WAVEFORM_FILE, '--', fileName];
}

/* The one message a worker takes, checked: two strings and nothing else. */
export function runRequest(data) {
  if (data === null || typeof data !== 'object' || typeof data.name !== 'string' || typeof data.text !== 'string') {
    throw new Error('a run takes { name, text }, both strings');
  }
  return { name: data.name, text: data.text };
}

/* "NAME:LINE: ..." of the program's messages: the line, or 0. */
export function messageLine(message, fileName) {
  const prefix = fileName + ':';
  if (!message.startsWith(prefix)) {
    return 0;
  }
  const match = /^(\d+):/.exec(message.slice(prefix.length));
  return match ? Number(match[1]) : 0;
}

/* How the page shows the outcome of each exit status, by the status's name in the program's table. */
const KIND_OF = { passed: 'passed', failed: 'failed' };

/*
 * What a run's exit status and message mean: { kind ('passed', 'failed' or
 * 'error'), title, line }. statuses is the program's table of exit statuses
 * (shared/facts.js).
 */
export function outcomeOf(status, message, fileName, statuses) {
  const fact = statuses.find((row) => row.status === status);
  if (fact === undefined) {
    return { kind: 'error', title: 'the program ended with status ' + status, line: 0 };
  }
  const line = fact.name === 'passed' ? 0 : messageLine(message, fileName);
  return {
    kind: KIND_OF[fact.name] || 'error',
    title: fact.name + ': ' + fact.meaning + (line ? ' (line ' + line + ')' : ''),
    line: line,
  };
}

/* 1234567 as "1,234,567". */
function grouped(count) {
  return String(Math.round(count)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/* A span of the lock's own time, as a person reads it: "850 ms", "12.5 s", "3 min 20 s", "27 h 46 min". */
export function spanText(ms) {
  if (ms < 1000) {
    return Math.round(ms) + ' ms';
  }
  if (ms < 60000) {
    return (Math.floor(ms / 100) / 10).toFixed(1) + ' s';
  }
  const minutes = Math.floor(ms / 60000);
  if (minutes < 60) {
    return minutes + ' min ' + Math.floor((ms % 60000) / 1000) + ' s';
  }
  return grouped(Math.floor(minutes / 60)) + ' h ' + (minutes % 60) + ' min';
}

/*
 * How far a run has gone, from the worker's progress ({ passes, elapsedMs })
 * and the wall-clock time it took: passes done, the lock's time, the rate.
 */
export function progressText(progress, wallMs) {
  const parts = [grouped(progress.passes) + (progress.passes === 1 ? ' pass' : ' passes'),
    spanText(progress.elapsedMs) + ' of lock time'];
  if (wallMs >= 200 && progress.passes > 0) {
    parts.push(grouped(progress.passes / (wallMs / 1000)) + ' passes/s');
  }
  return parts.join(' · ');
}
