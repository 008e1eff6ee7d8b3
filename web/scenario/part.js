/*
 * part.js - the page's Scenario part: a scenario is chosen (file picker,
 * drag and drop, typed or pasted text, a bundled example, or a shared
 * link), checked before any of it is read, run by doorlock-replay, and its
 * transcript, outcome and waveform shown.
 */
import { examples } from '../examples.js';
import { shownName } from '../shared/names.js';
import { WaveView } from '../wave/view.js';
import { CursorPanel } from './cursor.js';
import { Editor, UNTITLED } from './editor.js';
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
  });
  runner = new Runner(byId, {
    showOutcome: showOutcome,
    markLine: (line, kind) => editor.markLine(line, kind),
    onStart: (run) => {
      wave.setReader(run.reader);
      cursor.show(null, null);
    },
    onWave: () => wave.update(),
    onRunPressed: () => startRun(),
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

  function load(name, text, title) {
    runner.stop('stopped: another scenario was opened');
    editor.set(name, text);
    showOutcome('idle', title || 'ready to run: press Run', '');
  }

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

  if (examples.length > 0) {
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
    shareAddress: shareAddress,
    examples: examples,
  };
}
