/*
 * program.js - the live lock: loads the door lock program (doorlock.js and
 * its WebAssembly), hands it the keys, and shows what it writes and the
 * levels it hands over after every pass. None of the lock's logic lives
 * here: the page only mirrors the program.
 */
import { levelNames, readFacts } from '../shared/facts.js';
import { LiveConsole } from './console.js';
import { Device } from './device.js';
import { LockKeys } from './keys.js';
import { SessionRecord } from './record.js';
import { AlarmSound } from './sound.js';

export function startLive(byId) {
  const status = byId('run-status');
  const showStatus = (text, kind) => {
    status.textContent = text;
    status.dataset.kind = kind;
  };
  const liveConsole = new LiveConsole(byId('console'), byId('follow-button'));
  const device = new Device(byId('device'), byId('keys'), byId('readout'));
  const sound = new AlarmSound(byId('sound-switch'));
  const record = new SessionRecord(byId('save-session-button'));

  let program = null; /* the program's module, once it runs */
  const keys = new LockKeys((down, code) => {
    if (program !== null) {
      (down ? program._webKeyDown : program._webKeyUp)(code);
    }
  }, (code, pressed) => device.showPressed(code, pressed));
  keys.listen(window, document);
  /* A click or touch anywhere on the device gives the lock the keyboard (its parts keep the pointer to themselves). */
  const deviceHalf = byId('device-half');
  deviceHalf.addEventListener('pointerdown', () => {
    if (!deviceHalf.contains(document.activeElement)) {
      deviceHalf.focus({ preventScroll: true });
    }
  }, true);
  const releaseAll = () => {
    keys.releaseAll();
    if (program !== null) {
      program._webReleaseAllKeys();
    }
  };
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseAll();
    }
  });

  let factsFound;
  const facts = new Promise((resolve) => {
    factsFound = resolve;
  });
  let passes = 0;
  /* The object the program is made with is the program's module itself. */
  const settings = {
    /* Standard output, byte by byte; flushed by the program at every pause. */
    stdout: (byte) => liveConsole.takeByte(byte),
    printErr: (text) => console.error(text),
    /* The lines of the session's scenario that a pass completed. */
    onRecord: (text) => record.take(text),
    onRuntimeInitialized: () => {
      const found = readFacts(settings);
      device.setFacts(found, levelNames(found.variables));
      keys.setKeys(found.keys);
      device.buildKeys(found.keys, keys);
      factsFound(found);
      record.ready(() => settings.UTF8ToString(settings._webRecordEnd()));
      program = settings;
      showStatus('running', 'running');
    },
    /* Called by the program at every pause, after it has flushed its output. */
    onPass: (levels) => {
      passes++;
      liveConsole.flush();
      device.render(levels).forEach((channel) => sound.play(channel));
      if (passes % 5 === 1) {
        showStatus('running · pass ' + passes, 'running');
      }
    },
    onAbort: (reason) => {
      liveConsole.flush();
      program = null;
      showStatus('stopped: ' + reason, 'error');
    },
  };

  if (typeof WebAssembly !== 'object') {
    showStatus('this browser cannot run WebAssembly', 'error');
  } else {
    import('../doorlock.js')
      .then((loaded) => loaded.default(settings))
      .catch((error) => showStatus('the program could not be loaded: ' + (error && error.message ? error.message : error), 'error'));
  }

  /*
   * The program's facts, once it runs (the Scenario part waits for them);
   * for the browser tests, the scenario so far and the console's text.
   */
  return {
    facts: facts,
    sessionScenario: () => record.scenario(),
    consoleText: () => byId('console').textContent,
  };
}
