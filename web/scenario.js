/*
 * scenario.js - the page's Scenario part: a scenario is chosen (file picker,
 * drag and drop, pasted text, a bundled example, or a shared link), run by
 * doorlock-replay in a Web Worker, and its transcript, outcome and waveform
 * are shown. The run's outcome is read from the program's exit status and
 * its message on standard error, as on the command line.
 */
'use strict';

(function () {
  const byId = (id) => document.getElementById(id);
  const editor = byId('scenario-text');
  const gutter = byId('scenario-gutter');
  const lineMark = byId('scenario-line-mark');
  const editorNote = byId('scenario-editor-note');
  const nameView = byId('scenario-name');
  const fileInput = byId('scenario-file');
  const exampleSelect = byId('scenario-example');
  const runButton = byId('run-button');
  const stopButton = byId('stop-button');
  const shareButton = byId('share-button');
  const shareLink = byId('share-link');
  const outcome = byId('scenario-outcome');
  const outcomeMessage = byId('scenario-message');
  const transcriptView = byId('transcript');
  const transcriptNote = byId('transcript-note');
  const downloadTranscript = byId('download-transcript');
  const downloadVcd = byId('download-vcd');
  const dropZone = byId('scenario');
  const cursorValues = byId('cursor-values');
  const cursorPanel = byId('cursor-panel');
  const cursorTitle = byId('cursor-title');
  const waveCanvas = byId('wave-canvas');

  /* Limits that keep the tab responsive and its memory bounded. */
  const SCENARIO_BYTES_MAX = 4 << 20;
  const TRANSCRIPT_BYTES_MAX = 32 << 20;
  const VCD_BYTES_MAX = 32 << 20;
  const TRANSCRIPT_SHOWN_MAX = 1 << 19; /* characters in the console; the download has all */
  const TRANSCRIPT_FRAME_MAX = 1 << 15; /* characters added to the console per frame */

  /* ------------------------------------------------------------ editor */

  let scenarioName = 'scenario.scn';

  function setName(name) {
    scenarioName = name;
    nameView.textContent = name;
  }

  function lineHeight() {
    return parseFloat(getComputedStyle(editor).lineHeight) || 20;
  }

  /*
   * A scenario of up to EDIT_LINES_MAX lines is edited in the text area. A
   * longer one (a generated soak, say) is kept as loaded and runs as it is;
   * the text area, which a browser lays out slowly for tens of thousands of
   * lines, then shows it read-only, EXCERPT_LINES lines at a time: from its
   * start, or around the line a message names. Line numbers are the file's.
   */
  const EDIT_LINES_MAX = 5000;
  const EXCERPT_LINES = 1000;
  let longLines = null; /* the lines of a long scenario, or null while the text area holds it */
  let excerptFirst = 0; /* index of the first line the text area shows */
  let lineCount = 1; /* lines the text area holds */

  /* The scenario as it runs. */
  function scenarioText() {
    return longLines !== null ? longLines.join('\n') : editor.value;
  }

  function countLines(text) {
    let count = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
      count++;
    }
    return count;
  }

  function showExcerpt(first) {
    excerptFirst = Math.max(0, Math.min(first, longLines.length - EXCERPT_LINES));
    editor.value = longLines.slice(excerptFirst, excerptFirst + EXCERPT_LINES).join('\n');
    lineCount = Math.min(EXCERPT_LINES, longLines.length);
    editor.scrollTop = 0;
  }

  function renumber() {
    lineCount = countLines(editor.value);
    syncScroll();
  }

  /* The gutter numbers only the lines in view, so a long text costs no more than a short one. */
  function syncScroll() {
    const height = lineHeight();
    const padding = parseFloat(getComputedStyle(editor).paddingTop) || 0;
    const first = Math.max(0, Math.floor((editor.scrollTop - padding) / height));
    const shown = Math.ceil(editor.clientHeight / height) + 2;
    const numbers = [];
    for (let line = first + 1; line <= Math.min(lineCount, first + shown); line++) {
      numbers.push(excerptFirst + line);
    }
    gutter.textContent = numbers.join('\n');
    gutter.style.transform = 'translateY(' + (padding + first * height - editor.scrollTop) + 'px)';
    placeLineMark();
  }

  let markedLine = 0; /* in the text area's lines */

  function placeLineMark() {
    if (markedLine === 0) {
      lineMark.hidden = true;
      return;
    }
    const padding = parseFloat(getComputedStyle(editor).paddingTop) || 0;
    lineMark.hidden = false;
    lineMark.style.top = (padding + (markedLine - 1) * lineHeight() - editor.scrollTop) + 'px';
    lineMark.style.height = lineHeight() + 'px';
  }

  /* Marks a line of the scenario (1-based; 0 for none) and brings it into view. */
  function markLine(line, kind) {
    editor.dataset.markedLine = String(line);
    lineMark.dataset.kind = kind || '';
    if (line > 0 && longLines !== null && (line - 1 < excerptFirst || line - 1 >= excerptFirst + EXCERPT_LINES)) {
      showExcerpt(line - 1 - EXCERPT_LINES / 2);
    }
    markedLine = line > 0 ? line - excerptFirst : 0;
    if (markedLine > 0) {
      const wanted = (markedLine - 1) * lineHeight();
      if (wanted < editor.scrollTop || wanted > editor.scrollTop + editor.clientHeight - 2 * lineHeight()) {
        editor.scrollTop = Math.max(0, wanted - editor.clientHeight / 3);
      }
    }
    syncScroll();
  }

  function setScenario(name, text) {
    setName(name);
    const lines = countLines(text);
    longLines = lines > EDIT_LINES_MAX ? text.split('\n') : null;
    excerptFirst = 0;
    editor.readOnly = longLines !== null;
    editorNote.hidden = longLines === null;
    if (longLines !== null) {
      editorNote.textContent = 'This scenario has ' + lines + ' lines: too long to edit here. It runs as loaded; ' +
        'the editor shows ' + EXCERPT_LINES + ' of its lines at a time, around the line a message names.';
      showExcerpt(0);
    } else {
      editor.value = text;
    }
    markLine(0);
    if (longLines === null) {
      renumber();
    }
  }

  editor.addEventListener('input', () => {
    markLine(0);
    renumber();
  });
  editor.addEventListener('scroll', syncScroll);

  /* ------------------------------------------------------------ sources */

  /* A file's bytes as scenario text, or an error that says why it is none. */
  function decodeScenario(bytes) {
    if (bytes.length > SCENARIO_BYTES_MAX) {
      throw new Error('the file is ' + bytes.length + ' bytes; a scenario may have at most ' + SCENARIO_BYTES_MAX);
    }
    const zero = bytes.indexOf(0);
    if (zero >= 0) {
      throw new Error('not a text file (a zero byte at offset ' + zero + ')');
    }
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (error) {
      throw new Error('not a text file (not UTF-8)');
    }
  }

  async function openFile(file) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      setScenario(file.name, decodeScenario(bytes));
      showOutcome('idle', 'ready to run', '');
    } catch (error) {
      showOutcome('error', file.name + ': cannot be run', error.message);
    }
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) {
      openFile(fileInput.files[0]);
    }
    fileInput.value = '';
  });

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

  const examples = self.doorlockExamples || [];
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
      setScenario(example.name, example.text);
      showOutcome('idle', 'ready to run', '');
    }
    exampleSelect.value = '';
  });

  /* --------------------------------------------------------- share link */

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) {
      bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
  }

  /* The bytes put through a compression stream; more than limit bytes out is an error. */
  async function squeeze(bytes, stream, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      length += value.length;
      if (limit !== undefined && length > limit) {
        reader.cancel();
        throw new Error('the scenario unpacks to more than ' + limit + ' bytes');
      }
      parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  /* The page's address with the scenario in its fragment: #scenario=NAME:DATA (deflate-raw, base64url). */
  async function shareAddress() {
    const packed = await squeeze(new TextEncoder().encode(scenarioText()), new CompressionStream('deflate-raw'));
    const url = new URL(location.href);
    url.hash = 'scenario=' + encodeURIComponent(scenarioName) + ':' + toBase64Url(packed);
    return url.href;
  }

  async function fromAddress() {
    const match = /^#scenario=([^:]*):([A-Za-z0-9_-]*)$/.exec(location.hash);
    if (!match) {
      return false;
    }
    try {
      const name = decodeURIComponent(match[1]) || 'shared.scn';
      const packed = fromBase64Url(match[2]);
      const bytes = await squeeze(packed, new DecompressionStream('deflate-raw'), SCENARIO_BYTES_MAX);
      setScenario(name, decodeScenario(bytes));
      return true;
    } catch (error) {
      showOutcome('error', 'the link holds no readable scenario', String(error.message || error));
      return false;
    }
  }

  /* Browsers take addresses of a few megabytes at most; a link should stay far below. */
  const ADDRESS_MAX = 1 << 20;

  shareButton.addEventListener('click', async () => {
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

  /* ------------------------------------------------------------- output */

  function showOutcome(kind, title, message) {
    outcome.dataset.kind = kind;
    outcome.textContent = title;
    outcomeMessage.textContent = message;
    outcomeMessage.hidden = message === '';
  }

  /* Everything one run produced; kept until the next run. */
  let run = null;

  function newRun(name) {
    return {
      name: name,
      worker: null,
      transcript: [],
      transcriptBytes: 0,
      vcd: [],
      vcdBytes: 0,
      reader: new DoorlockWave.VcdReader(),
      passes: [], /* [elapsedMs, transcript length after the pass] of every pass that wrote */
      decoder: new TextDecoder('utf-8'),
      shown: 0,
      codes: {},
      levels: {},
      joined: null,
      ended: false,
    };
  }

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

  function baseName(name) {
    return name.replace(/\.[^.]*$/, '') || 'scenario';
  }

  /*
   * The console gets the decoded text once per frame, however many pieces
   * arrived, each frame's whole lines as a block of their own: the browser
   * then lays out only the new block, never the whole transcript again.
   * Whether it follows the end is noted when the reader scrolls, not
   * measured on every piece.
   */
  let pendingText = '';
  let transcriptFramePending = false;
  let followTranscript = true;

  transcriptView.addEventListener('scroll', () => {
    followTranscript = transcriptView.scrollHeight - transcriptView.scrollTop - transcriptView.clientHeight < 24;
  });

  let transcriptComplete = false; /* the run has ended: the last line may lack its line end */

  /* Shows the pending whole lines, at most a frame's worth; the rest waits for the next frame. */
  function flushTranscript() {
    transcriptFramePending = false;
    let cut;
    if (pendingText.length > TRANSCRIPT_FRAME_MAX) {
      cut = pendingText.lastIndexOf('\n', TRANSCRIPT_FRAME_MAX - 1) + 1 || TRANSCRIPT_FRAME_MAX;
    } else {
      cut = transcriptComplete ? pendingText.length : pendingText.lastIndexOf('\n') + 1;
    }
    if (cut > 0) {
      const block = document.createElement('div');
      block.textContent = pendingText.slice(0, cut);
      pendingText = pendingText.slice(cut);
      transcriptView.appendChild(block);
      if (followTranscript) {
        transcriptView.scrollTop = transcriptView.scrollHeight;
      }
    }
    if (pendingText.length > TRANSCRIPT_FRAME_MAX || (pendingText !== '' && (transcriptComplete || pendingText.includes('\n')))) {
      scheduleTranscript();
    } else if (transcriptComplete && pendingText === '') {
      transcriptView.dataset.shown = 'all';
    }
  }

  function scheduleTranscript() {
    if (!transcriptFramePending) {
      transcriptFramePending = true;
      requestAnimationFrame(flushTranscript);
    }
  }

  function showTranscriptText(text) {
    if (run.shown + text.length > TRANSCRIPT_SHOWN_MAX) {
      text = text.slice(0, TRANSCRIPT_SHOWN_MAX - run.shown);
      transcriptNote.hidden = false;
      transcriptNote.textContent = 'The console shows the first ' + TRANSCRIPT_SHOWN_MAX +
        ' characters; the downloaded transcript has all of it.';
    }
    run.shown += text.length;
    pendingText += text;
    scheduleTranscript();
  }

  function appendTranscript(bytes) {
    run.transcript.push(bytes);
    run.transcriptBytes += bytes.length;
    if (run.shown < TRANSCRIPT_SHOWN_MAX) {
      showTranscriptText(run.decoder.decode(bytes, { stream: true }));
    }
  }

  function stopWorker() {
    if (run && run.worker) {
      run.worker.terminate();
      run.worker = null;
    }
    runButton.disabled = false;
    stopButton.disabled = true;
  }

  function onChunk(message) {
    if (message.transcript.length > 0) {
      appendTranscript(message.transcript);
    }
    if (message.vcd.length > 0) {
      run.vcd.push(message.vcd);
      run.vcdBytes += message.vcd.length;
      run.reader.push(message.vcd, false);
      wave.update();
    }
    message.passes.forEach((pass) => run.passes.push(pass));
    outcome.dataset.bytes = String(run.transcriptBytes);
    if (run.transcriptBytes > TRANSCRIPT_BYTES_MAX || run.vcdBytes > VCD_BYTES_MAX) {
      const transcript = run.transcriptBytes > TRANSCRIPT_BYTES_MAX;
      const limit = (transcript ? TRANSCRIPT_BYTES_MAX : VCD_BYTES_MAX) / (1 << 20);
      endRun('stopped', 'stopped: the ' + (transcript ? 'transcript' : 'waveform') + ' grew past ' + limit + ' MiB',
        'The run was stopped to keep the page responsive; what it wrote up to then is kept.');
    }
  }

  /* "NAME:LINE: ..." of the program's messages: the line, or 0. */
  function messageLine(message) {
    const prefix = scenarioFileName(run.name) + ':';
    if (!message.startsWith(prefix)) {
      return 0;
    }
    const match = /^(\d+):/.exec(message.slice(prefix.length));
    return match ? Number(match[1]) : 0;
  }

  /* The name the worker gives the scenario's file (see replay-worker.js). */
  function scenarioFileName(name) {
    const base = String(name || '').split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f]/g, '?');
    return base === '' || base === '.' || base === '..' ? 'scenario.scn' : base;
  }

  function onEnd(status, message) {
    const text = message.trim();
    const line = messageLine(text);
    if (status === 0) {
      endRun('passed', 'passed: the scenario ran to its end and every expect held', text);
    } else if (status === 1) {
      endRun('failed', 'failed: an expect did not hold' + (line ? ' (line ' + line + ')' : ''), text, line);
    } else if (status === 2) {
      endRun('error', 'scenario error' + (line ? ' in line ' + line : '') + ': nothing ran', text, line);
    } else if (status === 3) {
      endRun('error', 'the run could not write all its output', text);
    } else {
      endRun('error', 'the program ended with status ' + status, text);
    }
  }

  /* The run is over: however it ended, keep and offer what it wrote. */
  function endRun(kind, title, message, line) {
    if (run === null || run.ended) {
      return;
    }
    stopWorker();
    run.ended = true;
    const tail = run.decoder.decode();
    if (tail && run.shown < TRANSCRIPT_SHOWN_MAX) {
      showTranscriptText(tail);
    }
    transcriptComplete = true;
    scheduleTranscript();
    run.reader.push(new Uint8Array(0), true);
    wave.update();
    showOutcome(kind, title, message);
    outcome.dataset.status = kind;
    markLine(line || 0, kind);
    const base = baseName(run.name);
    offerDownload(downloadTranscript, run.transcript, 'text/plain;charset=utf-8', base + '.out');
    if (run.vcdBytes > 0) {
      offerDownload(downloadVcd, run.vcd, 'text/plain', base + '.vcd');
    }
    if (run.reader.error) {
      outcomeMessage.hidden = false;
      outcomeMessage.textContent += (outcomeMessage.textContent ? '\n' : '') + run.reader.error;
    }
    document.body.dataset.scenarioRun = kind;
  }

  function startRun() {
    if (run && !run.ended) {
      return;
    }
    const text = scenarioText();
    const size = new TextEncoder().encode(text).length;
    if (size > SCENARIO_BYTES_MAX) {
      showOutcome('error', 'not run: the scenario is too long',
        'It has ' + size + ' bytes; a scenario may have at most ' + SCENARIO_BYTES_MAX + '.');
      return;
    }
    revoke(downloadTranscript);
    revoke(downloadVcd);
    transcriptView.textContent = '';
    pendingText = '';
    transcriptComplete = false;
    delete transcriptView.dataset.shown;
    followTranscript = true;
    transcriptNote.hidden = true;
    markLine(0);
    run = newRun(scenarioName);
    wave.setReader(run.reader);
    showCursor(null);
    document.body.dataset.scenarioRun = 'running';
    showOutcome('running', 'running ' + run.name + '…', '');
    runButton.disabled = true;
    stopButton.disabled = false;
    let worker;
    try {
      worker = new Worker('replay-worker.js');
    } catch (error) {
      endRun('error', 'this browser cannot start a worker', String(error.message || error));
      return;
    }
    run.worker = worker;
    const thisRun = run;
    worker.onmessage = (event) => {
      if (run !== thisRun || run.ended) {
        return;
      }
      const message = event.data;
      if (message.type === 'names') {
        run.codes = message.codes;
        run.levels = message.levels;
        wave.requestDraw();
      } else if (message.type === 'chunk') {
        onChunk(message);
      } else if (message.type === 'end') {
        onEnd(message.status, message.message);
      } else if (message.type === 'failed') {
        endRun('error', 'the replay program failed', message.message);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      endRun('error', 'the replay program could not be loaded', event.message || 'worker error');
    };
    worker.postMessage({ name: run.name, text: text });
  }

  runButton.addEventListener('click', startRun);
  stopButton.addEventListener('click', () => {
    if (run && !run.ended) {
      endRun('stopped', 'stopped: the run was stopped; what it wrote so far is kept', '');
    }
  });

  /* ------------------------------------------------------------- cursor */

  function codeName(value) {
    return run && run.codes[value] !== undefined ? run.codes[value] : null;
  }

  /* The whole transcript as one array, made once the run has ended. */
  function transcriptBytes() {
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

  /* The last pass at or before time that wrote something: [index into run.passes] or -1. */
  function passAt(time) {
    let low = 0;
    let high = run.passes.length - 1;
    let found = -1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (run.passes[middle][0] <= time) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return found;
  }

  function showCursor(time) {
    cursorValues.textContent = '';
    if (time === null || run === null) {
      cursorTitle.textContent = 'Click the waveform to place the cursor.';
      cursorPanel.textContent = '';
      return;
    }
    const rows = [];
    const walk = (node, group) => {
      node.children.forEach((child) => {
        if (child.kind === 'group') {
          walk(child, child.label);
        } else if (child.kind === 'signal' && child.signal) {
          rows.push([group, child]);
        }
      });
    };
    walk(wave.layout, '');
    rows.forEach(([group, node]) => {
      const value = wave.valueAt(node.signal, time);
      const term = document.createElement('dt');
      term.textContent = node.label;
      term.title = group;
      const description = document.createElement('dd');
      const levels = run.levels[node.signal.name];
      description.textContent = wave.valueText(node, value) +
        (levels && (value === 0 || value === 1) ? ' ' + levels[value] : '');
      description.dataset.signal = node.signal.name;
      const pair = document.createElement('div');
      pair.append(term, description);
      cursorValues.appendChild(pair);
    });
    const index = passAt(time);
    if (index < 0) {
      cursorTitle.textContent = 'At ' + Math.round(time) + ' ms: no panel written yet.';
      cursorPanel.textContent = '';
      return;
    }
    const [passTime, end] = run.passes[index];
    const begin = index > 0 ? run.passes[index - 1][1] : 0;
    const text = new TextDecoder('utf-8').decode(transcriptBytes().subarray(begin, end));
    cursorTitle.textContent = passTime === Math.round(time)
      ? 'At ' + passTime + ' ms the pass wrote:'
      : 'At ' + Math.round(time) + ' ms; last written by the pass at ' + passTime + ' ms:';
    cursorPanel.textContent = text;
    cursorPanel.dataset.pass = String(passTime);
  }

  const wave = new DoorlockWave.WaveView(waveCanvas, {
    codeName: codeName,
    onCursor: showCursor,
  });
  byId('wave-zoom-in').addEventListener('click', () => wave.zoom(0.5, wave.cursor === null ? undefined : wave.cursor));
  byId('wave-zoom-out').addEventListener('click', () => wave.zoom(2, wave.cursor === null ? undefined : wave.cursor));
  byId('wave-fit').addEventListener('click', () => wave.fit());

  fetch('doorlock.gtkw')
    .then((response) => (response.ok ? response.text() : null))
    .catch(() => null)
    .then((text) => wave.setViewFile(text));

  /* For the browser test and for curious people: the drawn view and its data. */
  window.doorlockScenario = {
    wave: wave,
    run: () => run,
    setScenario: setScenario,
    start: startRun,
    shareAddress: shareAddress,
  };

  setScenario(examples.length > 0 ? examples[0].name : 'scenario.scn', examples.length > 0 ? examples[0].text : '');
  showOutcome('idle', 'no run yet', '');
  /* A shared link opens with its scenario and runs it; so does one pasted into this tab's address bar. */
  function runFromAddress() {
    fromAddress().then((loaded) => {
      if (loaded) {
        if (run && !run.ended) {
          endRun('stopped', 'stopped: another scenario was opened', '');
        }
        startRun();
      }
    });
  }
  window.addEventListener('hashchange', runFromAddress);
  runFromAddress();
})();
