/*
 * replay-worker.js - runs doorlock-replay (WebAssembly) on one scenario, off
 * the page's thread, so that a long run never holds up the page. One worker
 * runs one scenario; the page stops a run by terminating the worker. What
 * it takes and answers: shared/protocol.js.
 */
import createDoorlockReplay from './doorlock-replay.js';
import { readFacts } from './shared/facts.js';
import { scenarioFileName } from './shared/names.js';
import { SCENARIO_FOLDER, WAVEFORM_FILE, WAVEFORM_FOLDER, replayArguments, runRequest } from './shared/protocol.js';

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
let lastElapsedMs = 0;

function sendChunk() {
  const t = transcript.take();
  const v = vcd.take();
  const p = passes;
  passes = [];
  postMessage({ type: 'chunk', transcript: t, vcd: v, passes: p, progress: { passes: passCount, elapsedMs: lastElapsedMs } },
    [t.buffer, v.buffer]);
  lastChunkAt = Date.now();
}

/*
 * Called after every pass, once its output is flushed; true when a chunk is
 * due, and the program then flushes every file (the waveform too) and calls
 * onReplayFlushed, which sends it.
 */
function onReplayPass(elapsedMs) {
  passCount++;
  lastElapsedMs = elapsedMs;
  if (transcript.total !== lastMarkedBytes) {
    passes.push([elapsedMs, transcript.total]);
    lastMarkedBytes = transcript.total;
  }
  /* Looking at the clock on every pass would cost more than the pass itself. */
  if ((passCount & 1023) === 0 || transcript.length >= CHUNK_BYTES || vcd.length >= CHUNK_BYTES) {
    return transcript.length >= CHUNK_BYTES || vcd.length >= CHUNK_BYTES || Date.now() - lastChunkAt >= CHUNK_MS;
  }
  return false;
}

function decodeLatin1AsUtf8(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return new TextDecoder('utf-8').decode(bytes);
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
  let exitStatus = null;
  const module = await createDoorlockReplay({
    noInitialRun: true,
    stdout: (byte) => transcript.push(byte & 0xff),
    stderr: (byte) => {
      stderrText += String.fromCharCode(byte & 0xff);
    },
    onReplayPass: onReplayPass,
    onReplayFlushed: sendChunk,
    onExit: (status) => {
      exitStatus = status;
    },
    /* The waveform is a device in a folder of its own; the scenario is alone in the working folder. */
    preRun: [(m) => {
      m.FS.mkdir(WAVEFORM_FOLDER);
      m.FS.createDevice(WAVEFORM_FOLDER, WAVEFORM_FILE, null, (byte) => vcd.push(byte & 0xff));
      m.FS.mkdir(SCENARIO_FOLDER);
      m.FS.chdir(SCENARIO_FOLDER);
    }],
  });
  postMessage({ type: 'facts', facts: readFacts(module) });
  const fileName = scenarioFileName(name);
  module.FS.writeFile(SCENARIO_FOLDER + '/' + fileName, text);
  lastChunkAt = Date.now();
  const returned = module.callMain(replayArguments(fileName));
  finish(exitStatus !== null ? exitStatus : returned);
}

onmessage = (event) => {
  let request;
  try {
    request = runRequest(event.data);
  } catch (error) {
    postMessage({ type: 'failed', message: error.message });
    return;
  }
  run(request.name, request.text).catch((error) => {
    if (!finished) {
      finished = true;
      sendChunk();
      postMessage({ type: 'failed', message: String(error && error.message ? error.message : error) });
    }
  });
};
