/*
 * part.js - the page's Prove part: the requirements (the shipped lock.req,
 * which the user edits or adds to) checked by doorlock-check in a worker of
 * its own (prove-worker.js, which loads the checker the first time a check
 * runs), its progress as the command line shows it, its report as a table
 * of verdicts, and each counterexample opened as a scenario in the Scenario
 * part, which runs it and shows where it fails.
 *
 * The shipped requirements, unchanged, are checked as the command line's
 * default check is, with the built-in properties; changed, they stand alone
 * (--no-builtin --requirements lock.req), as the hint says.
 */
import { Editor } from '../scenario/editor.js';
import { ADDRESS_MAX, REQUIREMENTS_PREFIX, isShareFragment, readShareFragment, shareFragment } from '../scenario/share.js';
import { tooLong } from '../scenario/text.js';
import {
  DEFAULTS, MEMORY_MAX, OUT_OF_MEMORY, REQUIREMENTS_FILE, checkArguments, digitsDefault, digitsMax, figuresText, memoryText,
  messagePlace, progressText, resultRows,
} from './check.js';

/* The caret's line and column in a text area (1-based). */
function caretPlace(area) {
  const before = area.value.slice(0, area.selectionStart);
  const lineStart = before.lastIndexOf('\n') + 1;
  return { line: before.split('\n').length, column: before.length - lineStart + 1 };
}

/*
 * scenario: the Scenario part (openCounterexample); factsReady: a promise
 * of the program's facts (the largest text among them).
 */
export function startProvePart(byId, scenario, factsReady) {
  const editor = new Editor(byId, 'prove', REQUIREMENTS_FILE);
  const outcome = byId('prove-outcome');
  const message = byId('prove-message');
  const progressView = byId('prove-progress');
  const proveButton = byId('prove-button');
  const stopButton = byId('prove-stop');
  const caretView = byId('prove-caret');
  const results = byId('prove-results');
  const covers = byId('prove-covers');
  const figures = byId('prove-figures');
  const controls = {
    keys: byId('prove-keys'),
    digits: byId('prove-digits'),
    periods: byId('prove-periods'),
    spacing: byId('prove-spacing'),
  };
  let shipped = null; /* the text of the shipped lock.req, once read */
  let check = null; /* the check under way, or the last one */
  let last = null; /* the last check's answer: { status, report, files, message, wallMs } */

  const showOutcome = (kind, title, text) => {
    outcome.dataset.kind = kind;
    outcome.textContent = title;
    message.textContent = text;
    message.hidden = text === '';
  };

  const showCaret = () => {
    const place = caretPlace(editor.area);
    caretView.textContent = REQUIREMENTS_FILE + ':' + place.line + ':' + place.column;
  };
  ['keyup', 'click', 'input', 'focus'].forEach((name) => editor.area.addEventListener(name, showCaret));

  /* The digits' limit and the default shown follow the key model and the timing (digitsMax, digitsDefault). */
  const syncDigits = () => {
    const timing = document.querySelector('input[name="prove-timing"]:checked');
    controls.digits.max = String(digitsMax(controls.keys.value, timing === null ? 'period' : timing.value));
    controls.digits.placeholder = String(digitsDefault(controls.keys.value));
  };
  controls.keys.addEventListener('change', syncDigits);
  document.querySelectorAll('input[name="prove-timing"]').forEach((radio) => radio.addEventListener('change', syncDigits));

  function choices() {
    const timing = document.querySelector('input[name="prove-timing"]:checked');
    return {
      keys: controls.keys.value,
      digits: controls.digits.value.trim() || DEFAULTS.digits,
      timing: timing ? timing.value : DEFAULTS.timing,
      periods: controls.periods.value,
      spacing: controls.spacing.value,
      builtin: shipped !== null && editor.text() === shipped,
    };
  }

  const running = () => check !== null && !check.ended;

  function end(kind, title, text) {
    if (!running()) {
      return;
    }
    check.ended = true;
    if (check.worker) {
      check.worker.terminate();
      check.worker = null;
    }
    const stopHadFocus = document.activeElement === stopButton;
    proveButton.disabled = false;
    stopButton.disabled = true;
    if (stopHadFocus) {
      proveButton.focus();
    }
    showOutcome(kind, title, text);
    document.body.dataset.proveRun = kind;
  }

  function showResults(report, files) {
    results.textContent = '';
    const byName = new Map(files.map((file) => [file.name, file.text]));
    resultRows(report).forEach((row) => {
      const tr = document.createElement('tr');
      tr.dataset.verdict = row.verdict;
      [row.name, row.where, row.verdict, String(row.checked) + (row.in ? ' ' + row.in : '')].forEach((text) => {
        const td = document.createElement('td');
        td.textContent = text;
        tr.appendChild(td);
      });
      const cell = document.createElement('td');
      row.counterexamples.filter((name) => byName.has(name)).forEach((name) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'small-button';
        button.textContent = 'Open as scenario';
        button.setAttribute('aria-label', 'Open as scenario: the counterexample of ' + row.name);
        button.dataset.file = name;
        button.addEventListener('click', () => scenario.openCounterexample(name, byName.get(name)));
        cell.appendChild(button);
      });
      if (row.note && row.verdict !== 'holds') {
        const note = document.createElement('div');
        note.className = 'row-note';
        note.textContent = row.note;
        cell.appendChild(note);
      }
      tr.appendChild(cell);
      results.appendChild(tr);
    });
    /* What the digit keys cover, in the command line's words. */
    covers.textContent = report.digit_premise.covers;
    figures.textContent = figuresText(report);
  }

  /* The check has ended: its report, or why there is none, with the faulty line marked. */
  function finished(answer) {
    const text = answer.message.trim();
    last = { status: answer.status, report: answer.report, files: answer.files, message: text,
      wallMs: performance.now() - check.startedAt, memoryBytes: answer.memoryBytes };
    if (answer.status === null) {
      end('error', 'the checker failed', answer.aborted);
      return;
    }
    let report = null;
    try {
      report = answer.report.trim() === '' ? null : JSON.parse(answer.report);
    } catch (error) {
      report = null;
    }
    if (report === null && OUT_OF_MEMORY.test(text)) {
      end('error', 'stopped: the check needs more than the page\'s ' + MEMORY_MAX / (1 << 30) + ' GiB of memory',
        'Try fewer digits, a narrower spacing or fewer periods.\n' + text);
      return;
    }
    if (report === null) {
      const place = messagePlace(text, REQUIREMENTS_FILE);
      end('error', place ? 'not checked: ' + REQUIREMENTS_FILE + ' line ' + place.line + ' is refused' : 'not checked', text);
      if (place) {
        editor.markLine(place.line, 'failed', place.column);
        editor.area.focus();
        showCaret();
      }
      return;
    }
    showResults(report, answer.files);
    const kinds = { 0: ['passed', 'every requirement holds'], 1: ['failed', 'violated: a counterexample opens as a scenario'],
      4: ['error', 'none is violated, but one was not checked'] };
    const [kind, title] = kinds[answer.status] || ['error', 'the checker ended with status ' + answer.status];
    end(kind, title, text);
  }

  async function prove() {
    if (running()) {
      return;
    }
    const text = editor.text();
    const size = new TextEncoder().encode(text).length;
    const { scenarioBytesMax } = await factsReady;
    if (size > scenarioBytesMax) {
      showOutcome('error', 'not checked: the requirements are too long', tooLong(size, scenarioBytesMax) + '.');
      return;
    }
    editor.markLine(0);
    results.textContent = '';
    covers.textContent = '';
    figures.textContent = '';
    progressView.hidden = true;
    const proveHadFocus = document.activeElement === proveButton;
    proveButton.disabled = true;
    stopButton.disabled = false;
    if (proveHadFocus) {
      stopButton.focus();
    }
    check = { worker: null, ended: false, startedAt: performance.now() };
    const current = check;
    document.body.dataset.proveRun = 'running';
    showOutcome('running', 'loading the checker…', '');
    let worker;
    try {
      worker = new Worker(new URL('../prove-worker.js', import.meta.url), { type: 'module' });
    } catch (error) {
      end('error', 'this browser cannot start a worker', String(error.message || error));
      return;
    }
    current.worker = worker;
    worker.onmessage = (event) => {
      if (check !== current || current.ended) {
        return;
      }
      const answer = event.data;
      if (answer.type === 'started') {
        showOutcome('running', 'checking…', '');
      } else if (answer.type === 'progress') {
        progressView.hidden = false;
        progressView.textContent = progressText(answer.progress, answer.memoryBytes);
      } else if (answer.type === 'end') {
        finished(answer);
      } else if (answer.type === 'failed') {
        end('error', 'the checker failed', answer.message);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end('error', 'the checker could not be loaded', event.message || 'worker error');
    };
    worker.postMessage({ args: checkArguments(choices()), files: [{ name: REQUIREMENTS_FILE, text: text }] });
  }

  proveButton.addEventListener('click', prove);
  stopButton.addEventListener('click', () => end('stopped', 'stopped: the check was stopped', ''));

  /* The share link: the requirements, bounded and checked as a scenario's link is. */
  const shareLink = byId('prove-share-link');
  byId('prove-share').addEventListener('click', async () => {
    const url = new URL(location.href);
    url.hash = await shareFragment(REQUIREMENTS_FILE, editor.text(), false, REQUIREMENTS_PREFIX);
    if (url.href.length > ADDRESS_MAX) {
      showOutcome('error', 'no link: the requirements are too long for one',
        'Compressed they still take ' + url.href.length + ' characters; share the file instead.');
      return;
    }
    shareLink.href = url.href;
    shareLink.hidden = false;
    history.replaceState(null, '', url.href);
    try {
      await navigator.clipboard.writeText(url.href);
      shareLink.textContent = 'link copied';
    } catch (error) {
      shareLink.textContent = 'link to these requirements';
    }
  });

  /* The requirements of a link in the address; true when they were read into the editor. */
  async function fromAddress() {
    if (!isShareFragment(location.hash, REQUIREMENTS_PREFIX)) {
      return false;
    }
    try {
      const { scenarioBytesMax } = await factsReady;
      const shared = await readShareFragment(location.hash, scenarioBytesMax, REQUIREMENTS_PREFIX);
      editor.set(REQUIREMENTS_FILE, shared.text, { edited: true });
      showOutcome('idle', 'from a shared link: press Prove to check them', '');
    } catch (error) {
      showOutcome('error', 'the link holds no readable requirements', error.message);
      return false;
    }
    return true;
  }

  /* The shipped requirements, as the build put them beside the page. */
  const loaded = fetch(REQUIREMENTS_FILE)
    .then((response) => (response.ok ? response.text() : Promise.reject(new Error('HTTP ' + response.status))))
    .then(async (text) => {
      shipped = text;
      if (!(await fromAddress())) {
        editor.set(REQUIREMENTS_FILE, text);
      }
    })
    .catch((error) => showOutcome('error', 'the shipped requirements could not be read', String(error.message || error)));
  window.addEventListener('hashchange', fromAddress);
  syncDigits();
  showOutcome('idle', 'no check yet: press Prove', '');
  showCaret();

  /* For the browser tests. */
  return {
    loaded: loaded,
    editor: editor,
    prove: prove,
    running: running,
    last: () => last,
    shipped: () => shipped,
  };
}
