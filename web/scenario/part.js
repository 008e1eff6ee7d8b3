/*
 * part.js - the page's Scenario part: a scenario is chosen (file picker,
 * drag and drop, typed or pasted text, a bundled example, or a shared
 * link), checked before any of it is read, run by doorlock-replay, and its
 * transcript, outcome and waveform shown.
 *
 * What the user typed is never lost: a scenario that replaces edited text
 * offers Undo, and the edited text is kept in the browser's storage, so a
 * reload brings it back (keep.js).
 */

/* The browser's storage, or one that keeps nothing where the page may not have it. */
function pageStorage() {
  try {
    if (window.localStorage) {
      return window.localStorage;
    }
  } catch (error) {
    /* Storage turned off for this page. */
  }
  return { getItem: () => null, setItem: () => { throw new Error('no storage'); }, removeItem: () => {} };
}

const DRAFT_SAVE_MS = 400;
import { examples } from '../examples.js';
import { shownName } from '../shared/names.js';
import { WaveView } from '../wave/view.js';
import { CursorPanel } from './cursor.js';
import { Editor, UNTITLED } from './editor.js';
import { UndoSlot, clearDraft, loadDraft, saveDraft } from './keep.js';
import { Runner } from './run.js';
import { ADDRESS_MAX, isShareFragment, readShareFragment, shareFragment } from './share.js';
import { readScenarioFile, tooLong } from './text.js';

/* factsReady: a promise of the program's facts (the largest scenario among them). */
export function startScenarioPart(byId, factsReady) {
  const outcome = byId('scenario-outcome');
  const outcomeMessage = byId('scenario-message');
  const showOutcome = (kind, title, message) => {
    outcome.dataset.kind = kind;
    outcome.textContent = title;
    outcomeMessage.textContent = message;
    outcomeMessage.hidden = message === '';
  };

  const editor = new Editor(byId);
  const cursor = new CursorPanel(byId);
  let runner = null;
  const wave = new WaveView(byId('wave-canvas'), {
    codeName: (value) => (runner && runner.run && runner.run.codes[value] !== undefined ? runner.run.codes[value] : null),
    onCursor: (time) => cursor.show(time, runner.run, wave, () => runner.transcriptBytes()),
    groupBar: byId('wave-groups'),
  });
  /* A counterexample's run puts the waveform's cursor at its last pass, where its last expect fails. */
  let cursorAtFailure = false;
  runner = new Runner(byId, {
    showOutcome: showOutcome,
    markLine: (line, kind) => editor.markLine(line, kind),
    onStart: (run) => {
      wave.setReader(run.reader);
      cursor.show(null, null);
    },
    onWave: () => wave.update(),
    onProgress: (elapsedMs) => wave.setRunEnd(elapsedMs),
    onRunPressed: () => startRun(),
    onEnd: (run, kind) => {
      if (cursorAtFailure && kind === 'failed') {
        wave.setCursor(run.progress.elapsedMs);
      }
      cursorAtFailure = false;
    },
  });

  async function startRun() {
    if (runner.running()) {
      return;
    }
    const text = editor.text();
    const size = new TextEncoder().encode(text).length;
    const { scenarioBytesMax } = await factsReady;
    if (size > scenarioBytesMax) {
      showOutcome('error', 'not run: the scenario is too long', tooLong(size, scenarioBytesMax) + '.');
      return;
    }
    runner.start(editor.name, text);
  }

  /* The notice above the editor: what happened to the user's text, with Undo or Forget when they apply. */
  const noticeBar = byId('scenario-notice');
  const noticeText = byId('scenario-notice-text');
  const undoButton = byId('undo-button');
  const forgetButton = byId('forget-button');
  const showNotice = (text, buttons = {}) => {
    noticeText.textContent = text;
    undoButton.hidden = !buttons.undo;
    forgetButton.hidden = !buttons.forget;
    noticeBar.dataset.shown = text === '' ? 'no' : 'yes';
  };

  const storage = pageStorage();
  const undo = new UndoSlot();
  let draftTimer = 0;
  function saveDraftNow() {
    clearTimeout(draftTimer);
    draftTimer = 0;
    if (!editor.edited()) {
      return;
    }
    const kept = saveDraft(storage, editor.name, editor.text());
    if (kept !== 'kept' && undoButton.hidden) {
      showNotice(kept === 'too-long'
        ? 'This scenario is too long to be kept in the browser: a reload would lose it.'
        : 'The browser does not let the page keep this scenario: a reload would lose it.');
    }
  }

  /* Replaces the editor's scenario; true when the text it held was edited and Undo brings it back. */
  function replaceWith(name, text, options) {
    const edited = editor.edited();
    const canUndo = undo.replacing(editor.name, edited ? editor.text() : '', edited);
    runner.stop('stopped: another scenario was opened');
    editor.set(name, text, options);
    return canUndo;
  }

  function load(name, text, title) {
    const canUndo = replaceWith(name, text);
    showOutcome('idle', title || 'ready to run: press Run', '');
    showNotice(canUndo ? 'Your edited scenario was replaced by ' + shownName(name) + '.' : '', { undo: canUndo });
  }

  undoButton.addEventListener('click', () => {
    const kept = undo.take();
    if (kept === null) {
      return;
    }
    const canUndo = replaceWith(kept.name, kept.text, { edited: true });
    saveDraftNow();
    showOutcome('idle', 'ready to run: press Run', '');
    showNotice(canUndo ? 'Your edited scenario is back; Undo again for the one it replaced.' : 'Your edited scenario is back.',
      { undo: canUndo });
    /* The button may have hidden itself: the focus goes to the text, never to nothing (where the lock would take keys). */
    if (!canUndo) {
      editor.area.focus();
    }
  });
  forgetButton.addEventListener('click', () => {
    clearDraft(storage);
    clearTimeout(draftTimer);
    draftTimer = 0;
    if (examples.length > 0) {
      load(examples[0].name, examples[0].text);
    } else {
      load(UNTITLED, '');
    }
    noticeText.textContent = 'No longer kept in this browser. ' + noticeText.textContent;
    (undoButton.hidden ? editor.area : undoButton).focus();
  });
  window.addEventListener('pagehide', saveDraftNow);

  /* A file's size is checked before a byte of it is read. */
  async function openFile(file) {
    try {
      const { scenarioBytesMax } = await factsReady;
      load(file.name, await readScenarioFile(file, scenarioBytesMax));
    } catch (error) {
      showOutcome('error', shownName(file.name) + ': cannot be run', error.message);
    }
  }

  const fileInput = byId('scenario-file');
  byId('open-file-button').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) {
      openFile(fileInput.files[0]);
    }
    fileInput.value = '';
  });

  const dropZone = byId('scenario');
  dropZone.addEventListener('dragover', (event) => {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) {
      event.preventDefault();
      dropZone.classList.add('dropping');
    }
  });
  dropZone.addEventListener('dragleave', (event) => {
    if (!dropZone.contains(event.relatedTarget)) {
      dropZone.classList.remove('dropping');
    }
  });
  dropZone.addEventListener('drop', (event) => {
    dropZone.classList.remove('dropping');
    if (event.dataTransfer && event.dataTransfer.files.length > 0) {
      event.preventDefault();
      openFile(event.dataTransfer.files[0]);
    }
  });
  /* Anywhere else a dropped file would be opened by the browser in place of the page: refused there. */
  const outsideDropZone = (event) => !(event.target instanceof Node && dropZone.contains(event.target));
  window.addEventListener('dragover', (event) => {
    if (outsideDropZone(event)) {
      event.preventDefault();
      if (event.dataTransfer) {
        event.dataTransfer.dropEffect = 'none';
      }
    }
  });
  window.addEventListener('drop', (event) => {
    if (outsideDropZone(event)) {
      event.preventDefault();
    }
  });

  /* The examples: chosen from the list with the mouse or the keyboard, loaded when the choice is made. */
  const exampleSelect = byId('scenario-example');
  examples.forEach((example, index) => {
    const option = document.createElement('option');
    option.value = String(index);
    const story = (example.text.split('\n')[0] || '').replace(/^#\s*/, '');
    option.textContent = example.name + (story ? ' · ' + story : '');
    exampleSelect.appendChild(option);
  });
  exampleSelect.addEventListener('change', () => {
    const example = examples[Number(exampleSelect.value)];
    if (example) {
      load(example.name, example.text);
    }
  });
  editor.onEdit = () => {
    exampleSelect.value = '';
    if (draftTimer === 0) {
      draftTimer = setTimeout(saveDraftNow, DRAFT_SAVE_MS);
    }
  };

  const shareLink = byId('share-link');
  async function shareAddress() {
    const url = new URL(location.href);
    url.hash = await shareFragment(editor.name, editor.text());
    return url.href;
  }
  byId('share-button').addEventListener('click', async () => {
    const address = await shareAddress();
    if (address.length > ADDRESS_MAX) {
      showOutcome('error', 'no link: the scenario is too long for one',
        'Compressed it still takes ' + address.length + ' characters; share the file instead.');
      return;
    }
    shareLink.href = address;
    shareLink.hidden = false;
    history.replaceState(null, '', address);
    try {
      await navigator.clipboard.writeText(address);
      shareLink.textContent = 'link copied';
    } catch (error) {
      shareLink.textContent = 'link to this scenario';
    }
  });

  /*
   * A shared link opens with its scenario loaded and shown; it runs when
   * Run is pressed, or at once when the link asks and the scenario is small.
   * So does a link pasted into this tab's address bar.
   */
  async function fromAddress() {
    if (!isShareFragment(location.hash)) {
      return;
    }
    try {
      const { scenarioBytesMax } = await factsReady;
      const shared = await readShareFragment(location.hash, scenarioBytesMax);
      load(shared.name, shared.text, 'from a shared link: press Run to run it');
      if (shared.runAtOnce) {
        startRun();
      }
    } catch (error) {
      showOutcome('error', 'the link holds no readable scenario', error.message);
    }
  }

  fetch('doorlock.gtkw')
    .then((response) => (response.ok ? response.text() : null))
    .catch(() => null)
    .then((text) => wave.setViewFile(text));
  byId('wave-zoom-in').addEventListener('click', () => wave.zoom(0.5, wave.cursor === null ? undefined : wave.cursor));
  byId('wave-zoom-out').addEventListener('click', () => wave.zoom(2, wave.cursor === null ? undefined : wave.cursor));
  byId('wave-fit').addEventListener('click', () => wave.fit());

  const draft = loadDraft(storage);
  showNotice('');
  if (draft !== null) {
    editor.set(draft.name, draft.text, { edited: true });
    showNotice('The scenario you were editing is back (this browser kept it).', { forget: true });
  } else if (examples.length > 0) {
    editor.set(examples[0].name, examples[0].text);
  } else {
    editor.set(UNTITLED, '');
  }
  showOutcome('idle', 'no run yet', '');
  window.addEventListener('hashchange', fromAddress);
  fromAddress();

  /* For the browser tests and for curious people: the drawn view and its data. */
  return {
    wave: wave,
    run: () => runner.run,
    setScenario: (name, text) => load(name, text),
    start: startRun,
    /* A checker's counterexample: loaded, shown and run. */
    openCounterexample: (name, text) => {
      load(name, text, 'a counterexample from the Prove part');
      cursorAtFailure = true;
      byId('scenario-title').focus();
      startRun();
    },
    shareAddress: shareAddress,
    examples: examples,
  };
}
