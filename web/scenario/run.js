/*
 * run.js - one run of a scenario: doorlock-replay in a Web Worker
 * (replay-worker.js), its transcript shown as it is written, its waveform
 * read as it arrives, its outcome as the exit status means it, and its
 * transcript and waveform offered for download. Stop ends the worker at
 * once; what was written so far is kept.
 */
import { baseName, scenarioFileName } from '../shared/names.js';
import { levelNames } from '../shared/facts.js';
import { outcomeOf, progressText } from '../shared/protocol.js';
import { VcdReader } from '../wave/vcd.js';

/* Limits that keep the tab responsive and its memory bounded. */
const TRANSCRIPT_BYTES_MAX = 32 << 20;
const VCD_BYTES_MAX = 32 << 20;
const TRANSCRIPT_SHOWN_MAX = 1 << 19; /* characters in the console; the download has all */
const TRANSCRIPT_FRAME_MAX = 1 << 15; /* characters added to the console per frame */

function revoke(link) {
  if (link.href && link.href.startsWith('blob:')) {
    URL.revokeObjectURL(link.href);
  }
  link.removeAttribute('href');
  link.hidden = true;
}

function offerDownload(link, parts, type, fileName) {
  revoke(link);
  link.href = URL.createObjectURL(new Blob(parts, { type: type }));
  link.download = fileName;
  link.hidden = false;
}

/*
 * The console gets the decoded text once per frame, however many pieces
 * arrived, each frame's whole lines as a block of their own: the browser
 * then lays out only the new block, never the whole transcript again.
 * Whether it follows the end is noted when the reader scrolls, not
 * measured on every piece.
 */
class TranscriptView {
  constructor(view, note) {
    this.view = view;
    this.note = note;
    this.follow = true;
    view.addEventListener('scroll', () => {
      this.follow = view.scrollHeight - view.scrollTop - view.clientHeight < 24;
    });
    this.clear();
  }

  clear() {
    this.view.textContent = '';
    this.pending = '';
    this.complete = false; /* the run has ended: the last line may lack its line end */
    this.framePending = false;
    this.shown = 0;
    delete this.view.dataset.shown;
    this.follow = true;
    this.note.hidden = true;
  }

  add(text) {
    if (this.shown + text.length > TRANSCRIPT_SHOWN_MAX) {
      text = text.slice(0, TRANSCRIPT_SHOWN_MAX - this.shown);
      this.note.hidden = false;
      this.note.textContent = 'The console shows the first ' + TRANSCRIPT_SHOWN_MAX +
        ' characters; the downloaded transcript has all of it.';
    }
    this.shown += text.length;
    this.pending += text;
    this.schedule();
  }

  full() {
    return this.shown >= TRANSCRIPT_SHOWN_MAX;
  }

  end() {
    this.complete = true;
    this.schedule();
  }

  schedule() {
    if (!this.framePending) {
      this.framePending = true;
      requestAnimationFrame(() => this.flush());
    }
  }

  /* Shows the pending whole lines, at most a frame's worth; the rest waits for the next frame. */
  flush() {
    this.framePending = false;
    let cut;
    if (this.pending.length > TRANSCRIPT_FRAME_MAX) {
      cut = this.pending.lastIndexOf('\n', TRANSCRIPT_FRAME_MAX - 1) + 1 || TRANSCRIPT_FRAME_MAX;
    } else {
      cut = this.complete ? this.pending.length : this.pending.lastIndexOf('\n') + 1;
    }
    if (cut > 0) {
      const block = document.createElement('div');
      block.textContent = this.pending.slice(0, cut);
      this.pending = this.pending.slice(cut);
      this.view.appendChild(block);
      if (this.follow) {
        this.view.scrollTop = this.view.scrollHeight;
      }
    }
    if (this.pending.length > TRANSCRIPT_FRAME_MAX || (this.pending !== '' && (this.complete || this.pending.includes('\n')))) {
      this.schedule();
    } else if (this.complete && this.pending === '') {
      this.view.dataset.shown = 'all';
    }
  }
}

export class Runner {
  /*
   * hooks: showOutcome(kind, title, message), markLine(line, kind),
   * onStart(run), onWave(), onProgress(elapsedMs), onRunPressed(), onEnd(run, kind).
   */
  constructor(byId, hooks) {
    this.hooks = hooks;
    this.runButton = byId('run-button');
    this.stopButton = byId('stop-button');
    this.downloadTranscript = byId('download-transcript');
    this.downloadVcd = byId('download-vcd');
    this.outcome = byId('scenario-outcome');
    this.message = byId('scenario-message');
    this.progress = byId('scenario-progress');
    this.transcript = new TranscriptView(byId('transcript'), byId('transcript-note'));
    this.run = null; /* everything one run produced, kept until the next run */
    this.runButton.addEventListener('click', () => this.hooks.onRunPressed());
    this.stopButton.addEventListener('click', () => this.stop('stopped: the run was stopped; what it wrote so far is kept'));
  }

  running() {
    return this.run !== null && !this.run.ended;
  }

  stop(title) {
    if (this.running()) {
      this.end('stopped', title, '');
    }
  }

  start(name, text) {
    if (this.running()) {
      return;
    }
    revoke(this.downloadTranscript);
    revoke(this.downloadVcd);
    this.transcript.clear();
    const run = {
      name: name,
      fileName: scenarioFileName(name),
      worker: null,
      transcript: [],
      transcriptBytes: 0,
      vcd: [],
      vcdBytes: 0,
      reader: new VcdReader(),
      passes: [], /* [elapsedMs, transcript length after the pass] of every pass that wrote */
      decoder: new TextDecoder('utf-8'),
      codes: {},
      levels: {},
      exitStatuses: [],
      joined: null,
      ended: false,
      startedAt: performance.now(),
      progress: { passes: 0, elapsedMs: 0 },
    };
    this.run = run;
    this.hooks.markLine(0);
    this.hooks.onStart(run);
    this.progress.textContent = '';
    this.progress.hidden = true;
    document.body.dataset.scenarioRun = 'running';
    this.hooks.showOutcome('running', 'running ' + run.fileName + '…', '');
    /* A button that disables itself would drop the focus to nothing, where the live lock takes keys: it goes to Stop. */
    const runHadFocus = document.activeElement === this.runButton;
    this.runButton.disabled = true;
    this.stopButton.disabled = false;
    if (runHadFocus) {
      this.stopButton.focus();
    }
    let worker;
    try {
      worker = new Worker(new URL('../replay-worker.js', import.meta.url), { type: 'module' });
    } catch (error) {
      this.end('error', 'this browser cannot start a worker', String(error.message || error));
      return;
    }
    run.worker = worker;
    worker.onmessage = (event) => {
      if (this.run !== run || run.ended) {
        return;
      }
      const message = event.data;
      if (message.type === 'facts') {
        run.codes = message.facts.codes;
        run.levels = levelNames(message.facts.variables);
        run.exitStatuses = message.facts.exitStatuses;
        this.hooks.onWave();
      } else if (message.type === 'chunk') {
        this.chunk(message);
      } else if (message.type === 'end') {
        const text = message.message.trim();
        const outcome = outcomeOf(message.status, text, run.fileName, run.exitStatuses);
        this.end(outcome.kind, outcome.title, text, outcome.line);
      } else if (message.type === 'failed') {
        this.end('error', 'the replay program failed', message.message);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.end('error', 'the replay program could not be loaded', event.message || 'worker error');
    };
    worker.postMessage({ name: run.name, text: text });
  }

  chunk(message) {
    const run = this.run;
    if (message.transcript.length > 0) {
      run.transcript.push(message.transcript);
      run.transcriptBytes += message.transcript.length;
      if (!this.transcript.full()) {
        this.transcript.add(run.decoder.decode(message.transcript, { stream: true }));
      }
    }
    if (message.vcd.length > 0) {
      run.vcd.push(message.vcd);
      run.vcdBytes += message.vcd.length;
      run.reader.push(message.vcd, false);
      this.hooks.onWave();
    }
    message.passes.forEach((pass) => run.passes.push(pass));
    if (message.progress) {
      run.progress = message.progress;
      this.showProgress(run);
      this.hooks.onProgress(message.progress.elapsedMs);
    }
    this.outcome.dataset.bytes = String(run.transcriptBytes);
    if (run.transcriptBytes > TRANSCRIPT_BYTES_MAX || run.vcdBytes > VCD_BYTES_MAX) {
      const transcript = run.transcriptBytes > TRANSCRIPT_BYTES_MAX;
      const limit = (transcript ? TRANSCRIPT_BYTES_MAX : VCD_BYTES_MAX) / (1 << 20);
      this.end('stopped', 'stopped: the ' + (transcript ? 'transcript' : 'waveform') + ' grew past ' + limit + ' MiB',
        'The run was stopped to keep the page responsive; what it wrote up to then is kept.');
    }
  }

  /* How far the run has gone (it shows until the next run starts: how far a stopped one got). */
  showProgress(run) {
    this.progress.hidden = false;
    this.progress.textContent = progressText(run.progress, performance.now() - run.startedAt);
  }

  /* The run is over: however it ended, keep and offer what it wrote. */
  end(kind, title, message, line) {
    const run = this.run;
    if (run === null || run.ended) {
      return;
    }
    if (run.worker) {
      run.worker.terminate();
      run.worker = null;
    }
    /* As at the start: the focus on Stop goes back to Run. */
    const stopHadFocus = document.activeElement === this.stopButton;
    this.runButton.disabled = false;
    this.stopButton.disabled = true;
    if (stopHadFocus) {
      this.runButton.focus();
    }
    run.ended = true;
    const tail = run.decoder.decode();
    if (tail && !this.transcript.full()) {
      this.transcript.add(tail);
    }
    this.transcript.end();
    run.reader.push(new Uint8Array(0), true);
    this.hooks.onWave();
    this.hooks.showOutcome(kind, title, message);
    this.outcome.dataset.status = kind;
    this.hooks.markLine(line || 0, kind);
    const base = baseName(run.name);
    if (run.transcriptBytes > 0) {
      offerDownload(this.downloadTranscript, run.transcript, 'text/plain;charset=utf-8', base + '.out');
    }
    if (run.vcdBytes > 0) {
      offerDownload(this.downloadVcd, run.vcd, 'text/plain', base + '.vcd');
    }
    if (run.reader.error) {
      this.message.hidden = false;
      this.message.textContent += (this.message.textContent ? '\n' : '') + run.reader.error;
    }
    document.body.dataset.scenarioRun = kind;
    if (this.hooks.onEnd) {
      this.hooks.onEnd(run, kind);
    }
  }

  /* The whole transcript as one array, made once the run has ended. */
  transcriptBytes() {
    const run = this.run;
    if (run.joined === null || run.joined.length !== run.transcriptBytes) {
      const joined = new Uint8Array(run.transcriptBytes);
      let at = 0;
      run.transcript.forEach((part) => {
        joined.set(part, at);
        at += part.length;
      });
      run.joined = joined;
    }
    return run.joined;
  }
}
