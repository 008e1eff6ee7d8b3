/*
 * prove-worker.js - runs doorlock-check (WebAssembly) on one check, off the
 * page's thread. One worker runs one check; the page stops it by
 * terminating the worker. What it takes and answers: prove/check.js.
 */
import createDoorlockCheck from './doorlock-check.js';
import { CHECK_FOLDER, OUT_FOLDER, checkRequest, progressLine } from './prove/check.js';

let stdoutBytes = [];
let stderrLine = '';
let stderrText = '';
let checker = null;

/* The size of the checker's memory now (it grows, and each growth gives it a new buffer). */
function memoryBytes() {
  return checker !== null && checker.HEAP8 ? checker.HEAP8.buffer.byteLength : 0;
}

/* Standard error: the progress line, rewritten after each carriage return, and the messages, kept. */
function onStderr(byte) {
  const c = String.fromCharCode(byte & 0xff);
  if (c === '\r' || c === '\n') {
    const progress = progressLine(stderrLine);
    if (progress !== null) {
      postMessage({ type: 'progress', progress: progress, memoryBytes: memoryBytes() });
    } else if (stderrLine.trim() !== '' || c === '\n') {
      stderrText += stderrLine + (c === '\n' ? '\n' : '');
    }
    stderrLine = '';
    return;
  }
  stderrLine += c;
}

function utf8(bytes) {
  return new TextDecoder('utf-8').decode(new Uint8Array(bytes));
}

function decodeLatin1AsUtf8(text) {
  return utf8(Array.from(text, (c) => c.charCodeAt(0)));
}

/* The counterexamples the check wrote: { name, text } each, in the order of their names. */
function counterexamples(FS) {
  let names;
  try {
    names = FS.readdir(OUT_FOLDER).filter((name) => name !== '.' && name !== '..');
  } catch (error) {
    return [];
  }
  names.sort();
  return names.map((name) => ({ name: name, text: FS.readFile(OUT_FOLDER + '/' + name, { encoding: 'utf8' }) }));
}

async function run(request) {
  let exitStatus = null;
  let aborted = null;
  const module = await createDoorlockCheck({
    noInitialRun: true,
    stdout: (byte) => stdoutBytes.push(byte & 0xff),
    stderr: onStderr,
    onExit: (status) => {
      exitStatus = status;
    },
    onAbort: (what) => {
      aborted = String(what);
    },
    preRun: [(m) => {
      m.FS.mkdir(CHECK_FOLDER);
      m.FS.chdir(CHECK_FOLDER);
    }],
  });
  checker = module;
  request.files.forEach((file) => module.FS.writeFile(CHECK_FOLDER + '/' + file.name, file.text));
  postMessage({ type: 'started', memoryBytes: memoryBytes() });
  let returned = null;
  try {
    returned = module.callMain(request.args);
  } catch (error) {
    aborted = aborted || String(error && error.message ? error.message : error);
  }
  postMessage({
    type: 'end',
    status: aborted !== null ? null : (exitStatus !== null ? exitStatus : returned),
    aborted: aborted,
    report: utf8(stdoutBytes),
    message: decodeLatin1AsUtf8(stderrText + stderrLine),
    files: aborted !== null ? [] : counterexamples(module.FS),
    memoryBytes: memoryBytes(),
  });
}

onmessage = (event) => {
  let request;
  try {
    request = checkRequest(event.data);
  } catch (error) {
    postMessage({ type: 'failed', message: error.message });
    return;
  }
  run(request).catch((error) => {
    postMessage({ type: 'failed', message: String(error && error.message ? error.message : error), memoryBytes: memoryBytes() });
  });
};
