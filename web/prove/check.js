/*
 * check.js - how the Prove part and its worker (prove-worker.js) talk, and
 * what the page reads from doorlock-check: its command line, its progress
 * line, its messages and its JSON report. No page and no worker here: the
 * unit tests run it under Node.
 *
 * The page sends one { args, files } to a new worker: the command line
 * (after the program's name) and the files to put in its working folder,
 * each { name, text }. The worker answers:
 *   { type: 'started', memoryBytes }           the program is loaded and runs
 *   { type: 'progress', progress, memoryBytes } repeatedly: the progress line, read
 *   { type: 'end', status, aborted, report, message, files, memoryBytes }
 *       the exit status (null when the run was aborted, with why), standard output
 *       (the JSON report), standard error, and the counterexamples written
 * or { type: 'failed', message } when the program cannot be loaded.
 */

/* The check's working folder, where the requirements are written, and its counterexamples' folder in it. */
export const CHECK_FOLDER = '/check';
export const OUT_NAME = 'check-out';
export const OUT_FOLDER = CHECK_FOLDER + '/' + OUT_NAME;
/* The requirements as the checker reads them: its messages name this file. */
export const REQUIREMENTS_FILE = 'lock.req';
/* The most the checker's memory may grow to (its link sets the same). */
export const MEMORY_MAX = 1 << 30;
/* The message of a check that ran out of it (web/check_terminal.cpp). */
export const OUT_OF_MEMORY = /^doorlock-check: out of memory\b/m;

/*
 * The choices of the controls, with the checker's defaults and limits. No
 * digits ('') leaves --digits out: the checker's own default decides, as on
 * the command line.
 */
export const KEY_MODELS = ['queued', 'sampled', 'none'];
export const DEFAULTS = { keys: 'queued', digits: '', timing: 'period', periods: '200', spacing: '150-250' };
export const DIGITS_MAX = 10;
export const DIGITS_MAX_KEYSTROKES = 3; /* with the sampled key model */

/*
 * The most digits the checker takes for a key model and a timing: ten where
 * it keeps one state per class of digit renamings (queued or no keystrokes,
 * at fixed periods or over a spacing range), three where it keeps every state
 * (the sampled model's keystroke search).
 */
export function digitsMax(keys, timing) {
  return keys === 'sampled' ? DIGITS_MAX_KEYSTROKES : DIGITS_MAX;
}

/*
 * The digits the checker searches when none are given, as the page shows
 * them: all ten where it keeps one state per class of renamings, two under
 * the sampled model, which keeps every state (a requirement that names a
 * digit value keeps the checker at two as well; its report says so).
 */
export function digitsDefault(keys) {
  return keys === 'sampled' ? 2 : DIGITS_MAX;
}

/*
 * doorlock-check's command line for the choices: { keys, digits, timing
 * ('period', 'periods' or 'spacing'), periods, spacing, builtin }. digits:
 * '' leaves the checker's default. builtin:
 * the requirements are the shipped ones, and the built-in properties are
 * checked as the default check does; else the requirements file stands
 * alone (--no-builtin). The checker judges the values itself, and a usage
 * error comes back as its message.
 */
export function checkArguments(choices) {
  const args = ['--json', '--out', OUT_NAME, '--keys', choices.keys];
  const digits = String(choices.digits).trim();
  if (digits !== '') {
    args.push('--digits', digits);
  }
  if (choices.timing === 'periods') {
    args.push('--periods', String(choices.periods).replace(/\s+/g, ''));
  } else if (choices.timing === 'spacing') {
    args.push('--spacing', String(choices.spacing).replace(/\s+/g, ''));
  }
  if (!choices.builtin) {
    args.push('--no-builtin', '--requirements', REQUIREMENTS_FILE);
  }
  return args;
}

/* The one message a worker takes, checked: a list of strings and a list of { name, text }. */
export function checkRequest(data) {
  const strings = (list) => Array.isArray(list) && list.every((item) => typeof item === 'string');
  if (data === null || typeof data !== 'object' || !strings(data.args) || !Array.isArray(data.files) ||
      !data.files.every((file) => file !== null && typeof file === 'object' && typeof file.name === 'string' &&
        /^[A-Za-z0-9._-]+$/.test(file.name) && typeof file.text === 'string')) {
    throw new Error('a check takes { args, files }: strings, and files of plain names with their texts');
  }
  return { args: data.args.slice(), files: data.files.map((file) => ({ name: file.name, text: file.text })) };
}

/* The checker's progress line ("doorlock-check: 1200 states, 30 queued, 5000 passes/s"), read; null for other text. */
export function progressLine(line) {
  const match = /^doorlock-check: (\d+) states, (\d+) queued, (\d+) passes\/s\s*$/.exec(line);
  return match ? { states: Number(match[1]), queued: Number(match[2]), rate: Number(match[3]) } : null;
}

function grouped(count) {
  return String(Math.round(count)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/* Bytes as the page shows memory: "88 MB" (decimal, as the checker's report). */
export function memoryText(bytes) {
  return bytes >= 1e9 ? (bytes / 1e9).toFixed(2) + ' GB' : Math.round(bytes / 1e6) + ' MB';
}

/* The progress as the command line shows it, with the memory the check holds. */
export function progressText(progress, memoryBytes) {
  return grouped(progress.states) + ' states, ' + grouped(progress.queued) + ' queued, ' +
    grouped(progress.rate) + ' passes/s · memory ' + memoryText(memoryBytes);
}

/* "FILE:LINE:COL: ..." of a message about the file: { line, column }, or null. */
export function messagePlace(message, fileName) {
  const prefix = fileName + ':';
  const start = message.indexOf(prefix);
  if (start !== 0 && (start < 0 || message[start - 1] !== '\n')) {
    return null;
  }
  const match = /^(\d+):(?:(\d+):)?/.exec(message.slice(start + prefix.length));
  return match ? { line: Number(match[1]), column: match[2] ? Number(match[2]) : 0 } : null;
}

/* The report's verdicts as the page names them. */
const VERDICTS = { VIOLATED: 'violated' };

/*
 * The rows of the results table from the checker's JSON report: the
 * built-in properties that were checked, then the requirements. Each row:
 * { name, where ('#N' of a built-in property, or FILE:LINE), verdict,
 * checked, in, note, counterexamples (the files' names, without folder) }.
 */
export function resultRows(report) {
  const baseNames = (files) => files.map((file) => file.slice(file.lastIndexOf('/') + 1));
  const row = (item, where) => ({
    name: item.name,
    where: where,
    verdict: VERDICTS[item.verdict] || item.verdict,
    checked: item.checked,
    in: item.in,
    note: item.note,
    counterexamples: baseNames(item.counterexamples),
  });
  const rows = report.properties.filter((p) => p.verdict !== 'skipped').map((p) => row(p, '#' + p.number));
  return rows.concat(report.requirements.map((r) => row(r, r.file + ':' + r.line)));
}

/* The figures under the table, from the report. */
export function figuresText(report) {
  const parts = [grouped(report.states) + ' states', grouped(report.transitions) + ' transitions'];
  if (report.spacing) {
    parts.push(grouped(report.lock_states) + ' lock states', grouped(report.concrete_states) + ' whole-ms states');
  }
  parts.push(report.seconds.toFixed(2) + ' s', 'peak memory ' + memoryText(report.peak_bytes));
  return parts.join(' · ');
}
