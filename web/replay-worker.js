/*
 * replay-worker.js - runs doorlock-replay (WebAssembly) on one scenario, off
 * the page's thread, so that a long run never holds up the page. One worker
 * runs one scenario; the page stops a run by terminating the worker.
 *
 * The page sends { name, text }. The worker answers, in this order:
 *   { type: 'names', codes, levels }           the names of the codes, by value, and
 *       of the two levels of each level variable, by its name
 *   { type: 'chunk', transcript, vcd, passes } repeatedly: bytes written since
 *       the last chunk, and [elapsedMs, transcriptBytes] of every pass that
 *       wrote something (the transcript's length after that pass)
 *   { type: 'end', status, message }           the exit status and standard error
 * or { type: 'failed', message } when the program cannot be loaded or crashes.
 */
'use strict';

/* Bytes are handed to the page at least this often while a run goes on. */
const CHUNK_BYTES = 1 << 16;
const CHUNK_MS = 100;

class ByteSink {
  constructor() {
    this.bytes = new Uint8Array(CHUNK_BYTES);
    this.length = 0;
    this.total = 0;
  }

  push(byte) {
    if (this.length === this.bytes.length) {
      const larger = new Uint8Array(this.bytes.length * 2);
      larger.set(this.bytes);
      this.bytes = larger;
    }
    this.bytes[this.length++] = byte;
    this.total++;
  }

  take() {
    const taken = this.bytes.slice(0, this.length);
    this.length = 0;
    if (this.bytes.length > CHUNK_BYTES * 4) {
      this.bytes = new Uint8Array(CHUNK_BYTES);
    }
    return taken;
  }
}

const transcript = new ByteSink();
const vcd = new ByteSink();
let passes = [];
let stderrText = '';
let lastChunkAt = 0;
let lastMarkedBytes = 0;
let passCount = 0;

function sendChunk() {
  const t = transcript.take();
  const v = vcd.take();
  const p = passes;
  passes = [];
  postMessage({ type: 'chunk', transcript: t, vcd: v, passes: p }, [t.buffer, v.buffer]);
  lastChunkAt = Date.now();
}

function maybeSendChunk() {
  if (transcript.length >= CHUNK_BYTES || vcd.length >= CHUNK_BYTES || Date.now() - lastChunkAt >= CHUNK_MS) {
    sendChunk();
  }
}

/* Called after every pass, once its output is flushed. */
function onReplayPass(elapsedMs) {
  if (transcript.total !== lastMarkedBytes) {
    passes.push([elapsedMs, transcript.total]);
    lastMarkedBytes = transcript.total;
  }
  /* Looking at the clock on every pass would cost more than the pass itself. */
  if ((++passCount & 1023) === 0 || transcript.length >= CHUNK_BYTES) {
    maybeSendChunk();
  }
}

/* A scenario name as a plain file name: it names the scenario in the program's messages. */
function fileNameOf(name) {
  const base = String(name || '').split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f]/g, '?');
  return base === '' || base === '.' || base === '..' ? 'scenario.scn' : base;
}

function codeNames(module) {
  const codes = {};
  for (let value = -1; value < 256; value++) {
    const pointer = module._webCodeName(value);
    if (pointer !== 0) {
      codes[value] = module.UTF8ToString(pointer);
    }
  }
  return codes;
}

/* The names of the two levels of every level variable, by variable name. */
function levelNames(module) {
  const levels = {};
  for (let index = 0; index < module._webVariableCount(); index++) {
    const low = module._webVariableLevelName(index, 0);
    const high = module._webVariableLevelName(index, 1);
    if (low !== 0 && high !== 0) {
      levels[module.UTF8ToString(module._webVariableName(index))] = [module.UTF8ToString(low), module.UTF8ToString(high)];
    }
  }
  return levels;
}

let finished = false;

function finish(status) {
  if (finished) {
    return;
  }
  finished = true;
  sendChunk();
  /* Bytes above 127 in messages are UTF-8: decoded once the whole text is in. */
  postMessage({ type: 'end', status: status, message: decodeLatin1AsUtf8(stderrText) });
}

async function run(name, text) {
  importScripts('doorlock-replay.js');
  let exitStatus = null;
  const module = await createDoorlockReplay({
    noInitialRun: true,
    stdout: (byte) => transcript.push(byte & 0xff),
    stderr: (byte) => {
      stderrText += String.fromCharCode(byte & 0xff);
    },
    onReplayPass: onReplayPass,
    onExit: (status) => {
      exitStatus = status;
    },
    /* Only the waveform file: the program opens it once the scenario is known to be good. */
    preRun: [(m) => {
      m.FS.mkdir('/run');
      m.FS.chdir('/run');
      m.FS.createDevice('/run', 'run.vcd', null, (byte) => vcd.push(byte & 0xff));
    }],
  });
  postMessage({ type: 'names', codes: codeNames(module), levels: levelNames(module) });
  const fileName = fileNameOf(name);
  module.FS.writeFile('/run/' + fileName, text);
  lastChunkAt = Date.now();
  const returned = module.callMain(['--vcd', 'run.vcd', '--', fileName]);
  finish(exitStatus !== null ? exitStatus : returned);
}

function decodeLatin1AsUtf8(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return new TextDecoder('utf-8').decode(bytes);
}

onmessage = (event) => {
  const { name, text } = event.data;
  run(name, text).catch((error) => {
    if (!finished) {
      finished = true;
      sendChunk();
      postMessage({ type: 'failed', message: String(error && error.message ? error.message : error) });
    }
  });
};
