/*
 * waveform.js - the waveform of a scenario run, drawn on a canvas from the
 * run's Value Change Dump.
 *
 * VcdReader takes the dump in pieces as the run writes it, so a run that is
 * stopped still shows everything up to its last pass. The signals are laid
 * out as the GTKWave view file (tools/gtkwave/doorlock.gtkw) lays them out:
 * the same groups, order, labels and collapsed groups. Levels are drawn as
 * lines, the states as labelled segments with the names of their codes, the
 * timer stamps as segments with their values.
 *
 * Only what is on screen is drawn: for each signal the first change in view
 * is found by binary search, and from each drawn change the next one is
 * looked up past the next pixel, so a frame costs at most a few searches per
 * pixel column, however long the run.
 */
'use strict';

(function () {
  /* ------------------------------------------------------------ storage */

  /* A growing list of (time, value) changes in typed arrays. */
  class Changes {
    constructor() {
      this.times = new Float64Array(64);
      this.values = new Int32Array(64);
      this.length = 0;
    }

    push(time, value) {
      if (this.length > 0 && this.times[this.length - 1] === time) {
        this.values[this.length - 1] = value; /* two values at one time: the later one holds */
        return;
      }
      if (this.length === this.times.length) {
        const times = new Float64Array(this.length * 2);
        const values = new Int32Array(this.length * 2);
        times.set(this.times);
        values.set(this.values);
        this.times = times;
        this.values = values;
      }
      this.times[this.length] = time;
      this.values[this.length] = value;
      this.length++;
    }

    /* Index of the last change at or before time, or -1. */
    indexAt(time) {
      let low = 0;
      let high = this.length - 1;
      let found = -1;
      while (low <= high) {
        const middle = (low + high) >> 1;
        if (this.times[middle] <= time) {
          found = middle;
          low = middle + 1;
        } else {
          high = middle - 1;
        }
      }
      return found;
    }
  }

  /* Unknown and high-impedance values of a level, kept apart from 0 and 1. */
  const UNKNOWN = -2147483648;

  /* ------------------------------------------------------------- reader */

  /*
   * Reads a Value Change Dump piece by piece: header (scopes and variables),
   * time lines, and value changes of scalars and binary vectors.
   */
  class VcdReader {
    constructor() {
      this.decoder = new TextDecoder('utf-8');
      this.rest = '';
      this.inHeader = true;
      this.scopes = [];
      this.signals = []; /* { path, name, width, changes } */
      this.byId = new Map();
      this.time = 0;
      this.endTime = 0;
      this.headerWords = [];
      this.error = null;
      this.lineNumber = 0;
    }

    /* Takes the next bytes of the dump; final is true after the last. */
    push(bytes, final) {
      const text = this.rest + this.decoder.decode(bytes, { stream: !final });
      const lines = text.split('\n');
      this.rest = final ? '' : lines.pop();
      for (let i = 0; i < lines.length && this.error === null; i++) {
        this.lineNumber++;
        this.line(lines[i].trim());
      }
    }

    fail(message) {
      this.error = 'waveform line ' + this.lineNumber + ': ' + message;
    }

    line(text) {
      if (text === '') {
        return;
      }
      if (this.inHeader) {
        this.headerWords.push(...text.split(/\s+/));
        this.header();
        return;
      }
      const first = text.charCodeAt(0);
      if (first === 35 /* # */) {
        const time = Number(text.slice(1));
        if (!Number.isFinite(time)) {
          this.fail('bad time ' + text);
          return;
        }
        this.time = time;
        this.endTime = Math.max(this.endTime, time);
      } else if (first === 98 /* b */ || first === 66 /* B */) {
        const space = text.search(/\s/);
        this.set(text.slice(space + 1).trim(), parseBits(text.slice(1, space)));
      } else if (text[0] === '$') {
        /* $dumpvars, $end and the like carry no values of their own. */
      } else if ('01xXzZ'.indexOf(text[0]) >= 0) {
        this.set(text.slice(1), text[0] === '0' ? 0 : text[0] === '1' ? 1 : UNKNOWN);
      } else if (first === 114 /* r */) {
        const space = text.search(/\s/);
        this.set(text.slice(space + 1).trim(), Math.trunc(Number(text.slice(1, space))));
      }
    }

    set(id, value) {
      const signals = this.byId.get(id);
      if (signals === undefined) {
        return;
      }
      for (const signal of signals) {
        signal.changes.push(this.time, value);
      }
    }

    /* Consumes whole $... $end sections of the header. */
    header() {
      const words = this.headerWords;
      for (;;) {
        const end = words.indexOf('$end');
        if (words.length === 0 || end < 0) {
          if (words.length > 0 && words[0] === '$enddefinitions') {
            /* "$enddefinitions $end" has its $end on the same line in practice */
          }
          return;
        }
        const section = words.splice(0, end + 1);
        const keyword = section[0];
        if (keyword === '$scope') {
          this.scopes.push(section[2]);
        } else if (keyword === '$upscope') {
          this.scopes.pop();
        } else if (keyword === '$var') {
          const width = Number(section[2]);
          const id = section[3];
          const name = section[4];
          const signal = { path: this.scopes.concat([name]).join('.'), name: name, width: width, changes: new Changes() };
          this.signals.push(signal);
          if (!this.byId.has(id)) {
            this.byId.set(id, []);
          }
          this.byId.get(id).push(signal);
        } else if (keyword === '$enddefinitions') {
          this.inHeader = false;
          if (words.length > 0) {
            this.fail('values on the line of $enddefinitions');
          }
          return;
        }
      }
    }
  }

  /* A binary vector as a signed 32-bit number; x or z anywhere makes it unknown. */
  function parseBits(bits) {
    if (/[^01]/.test(bits)) {
      return UNKNOWN;
    }
    let value = 0;
    for (let i = 0; i < bits.length; i++) {
      value = ((value << 1) | (bits.charCodeAt(i) - 48)) | 0;
    }
    return value;
  }

  /* ------------------------------------------------------------- layout */

  const FLAG_DECIMAL = 0x4;
  const FLAG_BLANK = 0x200;
  const FLAG_SIGNED = 0x400;
  const FLAG_TRANSLATED = 0x2000;
  const FLAG_CLOSED = 0x400000;
  const FLAG_GROUP_BEGIN = 0x800000;
  const FLAG_GROUP_END = 0x1000000;

  /*
   * Reads a GTKWave save file's trace list: flag lines (@hex), comments and
   * group markers (-text), signals (path, or +{label} path). Gives a tree of
   * { kind: 'group', label, open, children } and { kind: 'comment' | 'signal' }.
   */
  function parseViewFile(text) {
    const root = { kind: 'group', label: '', open: true, children: [] };
    const stack = [root];
    let flags = 0;
    text.split(/\r?\n/).forEach((raw) => {
      const line = raw.trim();
      if (line === '' || line[0] === '[' || line[0] === '*' || line[0] === '^' || line[0] === '#') {
        return;
      }
      if (line[0] === '@') {
        flags = parseInt(line.slice(1), 16) || 0;
        return;
      }
      const top = stack[stack.length - 1];
      if (line[0] === '-') {
        const label = line.slice(1);
        if (flags & FLAG_GROUP_BEGIN) {
          const group = { kind: 'group', label: label, open: (flags & FLAG_CLOSED) === 0, children: [] };
          top.children.push(group);
          stack.push(group);
        } else if (flags & FLAG_GROUP_END) {
          if (stack.length > 1) {
            stack.pop();
          }
        } else if (flags & FLAG_BLANK) {
          top.children.push({ kind: 'comment', label: label });
        }
        return;
      }
      let label = null;
      let path = line;
      const aliased = /^\+\{(.*)\}\s+(\S+)$/.exec(line);
      if (aliased) {
        label = aliased[1];
        path = aliased[2];
      }
      top.children.push({
        kind: 'signal',
        path: path,
        label: label || path.split('.').pop(),
        named: (flags & FLAG_TRANSLATED) !== 0,
        decimal: (flags & (FLAG_DECIMAL | FLAG_SIGNED)) !== 0,
      });
    });
    return root;
  }

  /* A layout of every signal of the dump, by scope, for a run without a view file. */
  function defaultLayout(signals) {
    const root = { kind: 'group', label: '', open: true, children: [] };
    const groups = new Map();
    signals.forEach((signal) => {
      const scope = signal.path.split('.').slice(0, -1).join('.');
      if (!groups.has(scope)) {
        const group = { kind: 'group', label: scope.split('.').pop(), open: true, children: [] };
        groups.set(scope, group);
        root.children.push(group);
      }
      groups.get(scope).children.push({ kind: 'signal', path: signal.path, label: signal.name, named: false, decimal: true });
    });
    return root;
  }

  /* ------------------------------------------------------------- drawing */

  const ROW = 22;
  const AXIS = 26;
  const LABELS = 240;
  const MIN_SPAN = 10; /* ms: the closest zoom */

  const COLOURS = {
    background: '#12151a',
    labels: '#1a1e25',
    grid: '#252a33',
    axis: '#8b95a3',
    text: '#d7dde5',
    dim: '#7d8794',
    group: '#e8c766',
    level: '#4cd07d',
    bus: '#6fb3ff',
    busFill: 'rgba(111, 179, 255, 0.12)',
    idle: '#56606d',
    unknown: '#ff6b6b',
    cursor: '#ffcc33',
  };

  /* Tick spacing: 1, 2 or 5 times a power of ten, about every 110 pixels. */
  function tickStep(msPerPixel) {
    const raw = msPerPixel * 110;
    const power = Math.pow(10, Math.floor(Math.log10(Math.max(raw, 1e-9))));
    for (const factor of [1, 2, 5, 10]) {
      if (factor * power >= raw) {
        return Math.max(1, factor * power);
      }
    }
    return 10 * power;
  }

  class WaveView {
    /*
     * canvas: where to draw. options.codeName(value) gives a code's name or
     * null; options.onCursor(time) is told when the cursor moves.
     */
    constructor(canvas, options) {
      this.canvas = canvas;
      this.context = canvas.getContext('2d');
      this.options = options || {};
      this.reader = null;
      this.layout = null;
      this.viewFile = null;
      this.rows = [];
      this.start = 0;
      this.end = 1000;
      this.cursor = null;
      this.framePending = false;
      this.drawn = []; /* what the last frame drew: { label, path, segments } per signal row */
      this.textWidths = new Map();
      this.bindInput();
      new ResizeObserver(() => this.requestDraw()).observe(canvas.parentElement);
    }

    /* The GTKWave view file's text; the layout of every later run. */
    setViewFile(text) {
      this.viewFile = text === null ? null : parseViewFile(text);
      this.relayout();
    }

    /* A new run: its reader (fed by the caller) and an empty view. */
    setReader(reader) {
      this.reader = reader;
      this.cursor = null;
      this.start = 0;
      this.end = 1000;
      this.fitted = true;
      this.relayout();
    }

    /* Called after the reader took more of the dump. */
    update() {
      if (this.layout === null || this.rows.length === 0 || this.layoutSignals !== this.reader.signals.length) {
        this.relayout();
      }
      if (this.fitted) {
        this.fit();
      }
      this.requestDraw();
    }

    relayout() {
      const signals = this.reader ? this.reader.signals : [];
      this.layoutSignals = signals.length;
      const byPath = new Map(signals.map((signal) => [signal.path, signal]));
      const tree = this.viewFile || defaultLayout(signals);
      /* Keep the open/closed choice of groups across runs: the tree is shared. */
      const attach = (node) => {
        if (node.kind === 'signal') {
          node.signal = byPath.get(node.path) || null;
        } else if (node.children) {
          node.children.forEach(attach);
        }
      };
      attach(tree);
      this.layout = tree;
      this.flatten();
    }

    flatten() {
      const rows = [];
      const walk = (node, depth) => {
        node.children.forEach((child) => {
          if (child.kind === 'group') {
            rows.push({ node: child, depth: depth });
            if (child.open) {
              walk(child, depth + 1);
            }
          } else if (child.kind === 'comment' || child.signal) {
            rows.push({ node: child, depth: depth });
          }
        });
      };
      if (this.layout) {
        walk(this.layout, 0);
      }
      this.rows = rows;
      const height = AXIS + rows.length * ROW + 4;
      this.canvas.style.height = height + 'px';
      this.requestDraw();
    }

    get endTime() {
      return this.reader ? this.reader.endTime : 0;
    }

    fit() {
      this.start = 0;
      this.end = Math.max(this.endTime, MIN_SPAN * 10);
      this.fitted = true;
      this.requestDraw();
    }

    /* Zooms by factor (below 1 is closer) around the time at pixel x of the plot. */
    zoom(factor, atTime) {
      const span = this.end - this.start;
      const center = atTime === undefined ? this.start + span / 2 : atTime;
      const limit = Math.max(this.endTime, MIN_SPAN * 10) * 1.5;
      const newSpan = Math.min(Math.max(span * factor, MIN_SPAN), limit);
      const ratio = (center - this.start) / span;
      this.start = center - ratio * newSpan;
      this.end = this.start + newSpan;
      this.fitted = false;
      this.clampView();
      this.requestDraw();
    }

    pan(deltaMs) {
      this.start += deltaMs;
      this.end += deltaMs;
      this.fitted = false;
      this.clampView();
      this.requestDraw();
    }

    clampView() {
      const span = this.end - this.start;
      const last = Math.max(this.endTime, span);
      if (this.start < -span * 0.25) {
        this.start = -span * 0.25;
      }
      if (this.start > last - span * 0.75) {
        this.start = last - span * 0.75;
      }
      this.end = this.start + span;
    }

    setCursor(time) {
      this.cursor = time === null ? null : Math.max(0, Math.min(time, this.endTime));
      if (this.options.onCursor) {
        this.options.onCursor(this.cursor);
      }
      this.requestDraw();
    }

    plotWidth() {
      return Math.max(10, this.canvas.clientWidth - LABELS);
    }

    timeAtX(x) {
      return this.start + ((x - LABELS) / this.plotWidth()) * (this.end - this.start);
    }

    xAtTime(time) {
      return LABELS + ((time - this.start) / (this.end - this.start)) * this.plotWidth();
    }

    /* The value a signal holds at a time, or null before its first change. */
    valueAt(signal, time) {
      const index = signal.changes.indexAt(time);
      return index < 0 ? null : signal.changes.values[index];
    }

    /* How a value is written for a row: state names, decimal numbers, levels. */
    valueText(node, value) {
      if (value === null) {
        return '';
      }
      if (value === UNKNOWN) {
        return 'x';
      }
      if (node.named && this.options.codeName) {
        const name = this.options.codeName(value);
        if (name) {
          return name;
        }
      }
      return String(value);
    }

    bindInput() {
      const canvas = this.canvas;
      let drag = null;
      canvas.addEventListener('pointerdown', (event) => {
        const bounds = canvas.getBoundingClientRect();
        const x = event.clientX - bounds.left;
        const y = event.clientY - bounds.top;
        if (x < LABELS) {
          this.clickLabel(y);
          return;
        }
        canvas.setPointerCapture(event.pointerId);
        drag = { x: x, start: this.start, moved: false };
      });
      canvas.addEventListener('pointermove', (event) => {
        if (drag === null) {
          return;
        }
        const bounds = canvas.getBoundingClientRect();
        const dx = event.clientX - bounds.left - drag.x;
        if (Math.abs(dx) > 3) {
          drag.moved = true;
        }
        if (drag.moved) {
          const span = this.end - this.start;
          this.start = drag.start - (dx / this.plotWidth()) * span;
          this.end = this.start + span;
          this.fitted = false;
          this.clampView();
          this.requestDraw();
        }
      });
      const release = (event) => {
        if (drag === null) {
          return;
        }
        if (!drag.moved && event.type === 'pointerup') {
          const bounds = canvas.getBoundingClientRect();
          this.setCursor(this.timeAtX(event.clientX - bounds.left));
        }
        drag = null;
      };
      canvas.addEventListener('pointerup', release);
      canvas.addEventListener('pointercancel', release);
      canvas.addEventListener('wheel', (event) => {
        event.preventDefault();
        const bounds = canvas.getBoundingClientRect();
        const x = event.clientX - bounds.left;
        const span = this.end - this.start;
        if (event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
          const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
          this.pan((delta / this.plotWidth()) * span);
        } else {
          this.zoom(Math.pow(1.0015, event.deltaY), x >= LABELS ? this.timeAtX(x) : undefined);
        }
      }, { passive: false });
      canvas.addEventListener('keydown', (event) => {
        const span = this.end - this.start;
        const handled = {
          ArrowLeft: () => (this.cursor !== null && !event.shiftKey ? this.stepCursor(-1) : this.pan(-span / 8)),
          ArrowRight: () => (this.cursor !== null && !event.shiftKey ? this.stepCursor(1) : this.pan(span / 8)),
          '+': () => this.zoom(0.5, this.cursor === null ? undefined : this.cursor),
          '=': () => this.zoom(0.5, this.cursor === null ? undefined : this.cursor),
          '-': () => this.zoom(2, this.cursor === null ? undefined : this.cursor),
          Home: () => this.fit(),
        }[event.key];
        if (handled) {
          event.preventDefault();
          handled();
        }
      });
    }

    /* The time of the nearest change of any shown signal after (direction 1) or before (-1) time, or null. */
    nextChange(time, direction) {
      let best = null;
      const visit = (node) => node.children.forEach((child) => {
        if (child.kind === 'group') {
          visit(child);
          return;
        }
        const changes = child.signal ? child.signal.changes : null;
        if (!changes || changes.length === 0) {
          return;
        }
        const at = changes.indexAt(direction > 0 ? time : time - 1e-9);
        const index = direction > 0 ? at + 1 : at;
        if (index >= 0 && index < changes.length) {
          const candidate = changes.times[index];
          if (best === null || (direction > 0 ? candidate < best : candidate > best)) {
            best = candidate;
          }
        }
      });
      if (this.layout) {
        visit(this.layout);
      }
      return best;
    }

    /* Moves the cursor to the next or previous change, keeping it in view. */
    stepCursor(direction) {
      const time = this.nextChange(this.cursor, direction);
      if (time === null) {
        return;
      }
      const span = this.end - this.start;
      if (time < this.start || time > this.end) {
        this.start = time - span / 2;
        this.end = this.start + span;
        this.fitted = false;
        this.clampView();
      }
      this.setCursor(time);
    }

    clickLabel(y) {
      const index = Math.floor((y - AXIS) / ROW);
      const row = this.rows[index];
      if (row && row.node.kind === 'group') {
        row.node.open = !row.node.open;
        this.flatten();
      }
    }

    requestDraw() {
      if (this.framePending) {
        return;
      }
      this.framePending = true;
      requestAnimationFrame(() => {
        this.framePending = false;
        this.draw();
      });
    }

    textWidth(text) {
      let width = this.textWidths.get(text);
      if (width === undefined) {
        width = this.context.measureText(text).width;
        if (this.textWidths.size > 4096) {
          this.textWidths.clear();
        }
        this.textWidths.set(text, width);
      }
      return width;
    }

    draw() {
      const canvas = this.canvas;
      const ratio = window.devicePixelRatio || 1;
      const width = canvas.clientWidth;
      const height = canvas.clientHeight;
      if (width === 0 || height === 0) {
        return;
      }
      if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
      }
      const g = this.context;
      g.setTransform(ratio, 0, 0, ratio, 0, 0);
      g.font = '12px ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace';
      g.textBaseline = 'middle';
      g.fillStyle = COLOURS.background;
      g.fillRect(0, 0, width, height);
      g.fillStyle = COLOURS.labels;
      g.fillRect(0, 0, LABELS, height);

      this.drawAxis(g, width, height);
      this.drawn = [];
      this.rows.forEach((row, index) => {
        const top = AXIS + index * ROW;
        this.drawRow(g, row, top, width);
      });
      if (this.cursor !== null) {
        const x = this.xAtTime(this.cursor);
        if (x >= LABELS && x <= width) {
          g.strokeStyle = COLOURS.cursor;
          g.lineWidth = 1;
          g.beginPath();
          g.moveTo(Math.round(x) + 0.5, 0);
          g.lineTo(Math.round(x) + 0.5, height);
          g.stroke();
          const label = Math.round(this.cursor) + ' ms';
          g.fillStyle = COLOURS.cursor;
          g.fillRect(x + 2, 3, this.textWidth(label) + 8, 18);
          g.fillStyle = '#12151a';
          g.fillText(label, x + 6, 12);
        }
      }
      canvas.dataset.start = String(this.start);
      canvas.dataset.end = String(this.end);
      canvas.dataset.rows = String(this.rows.length);
    }

    drawAxis(g, width, height) {
      const msPerPixel = (this.end - this.start) / this.plotWidth();
      const step = tickStep(msPerPixel);
      const first = Math.ceil(this.start / step) * step;
      g.strokeStyle = COLOURS.grid;
      g.fillStyle = COLOURS.axis;
      g.lineWidth = 1;
      g.beginPath();
      for (let t = first; t <= this.end; t += step) {
        const x = Math.round(this.xAtTime(t)) + 0.5;
        g.moveTo(x, AXIS - 6);
        g.lineTo(x, height);
      }
      g.stroke();
      for (let t = first; t <= this.end; t += step) {
        const x = this.xAtTime(t);
        g.fillText(String(t), x + 3, AXIS / 2);
      }
      g.fillStyle = COLOURS.labels;
      g.fillRect(0, 0, LABELS, AXIS);
      g.fillStyle = COLOURS.dim;
      g.fillText('time (ms)', 8, AXIS / 2);
      g.strokeStyle = COLOURS.axis;
      g.beginPath();
      g.moveTo(0, AXIS - 0.5);
      g.lineTo(width, AXIS - 0.5);
      g.stroke();
    }

    drawRow(g, row, top, width) {
      const node = row.node;
      const middle = top + ROW / 2;
      const indent = 8 + row.depth * 14;
      g.save();
      g.beginPath();
      /* A comment has the whole row; a label stops where the plot begins. */
      g.rect(0, top, node.kind === 'comment' ? width : LABELS - 4, ROW);
      g.clip();
      if (node.kind === 'comment') {
        g.fillStyle = COLOURS.background;
        g.fillRect(LABELS, top + 1, width - LABELS, ROW - 2);
      }
      if (node.kind === 'group') {
        g.fillStyle = COLOURS.group;
        g.fillText((node.open ? '▾ ' : '▸ ') + node.label, indent, middle);
      } else if (node.kind === 'comment') {
        g.fillStyle = COLOURS.dim;
        g.fillText(node.label, indent, middle);
      } else {
        g.fillStyle = COLOURS.text;
        g.fillText(node.label, indent, middle);
      }
      g.restore();
      if (node.kind !== 'signal') {
        return;
      }
      g.save();
      g.beginPath();
      g.rect(LABELS, top, width - LABELS, ROW);
      g.clip();
      const segments = node.signal.width === 1 ? this.drawLevel(g, node, top) : this.drawBus(g, node, top);
      g.restore();
      this.drawn.push({ label: node.label, path: node.path, segments: segments });
    }

    /*
     * Walks the changes in view: calls visit(from, to, value, crowded) for
     * each drawn piece. Pieces narrower than a pixel are merged into one
     * crowded piece, found by searching past the next pixel.
     */
    walk(signal, visit) {
      const changes = signal.changes;
      const lastTime = this.endTime;
      if (changes.length === 0) {
        return;
      }
      const pixel = (this.end - this.start) / this.plotWidth();
      let index = Math.max(changes.indexAt(this.start), 0);
      while (index < changes.length) {
        const from = changes.times[index];
        if (from > this.end) {
          break;
        }
        let next = index + 1;
        let to = next < changes.length ? changes.times[next] : lastTime;
        let crowded = false;
        if (next < changes.length && to - from < pixel) {
          /* Several changes within a pixel: one crowded piece up to the last of them. */
          next = changes.indexAt(from + pixel);
          to = changes.times[next];
          crowded = true;
        }
        visit(from, Math.max(to, from), changes.values[index], crowded);
        index = next;
      }
    }

    drawLevel(g, node, top) {
      const high = top + 5;
      const low = top + ROW - 5;
      const segments = [];
      let lastY = null;
      g.lineWidth = 1.5;
      g.strokeStyle = COLOURS.level;
      g.beginPath();
      this.walk(node.signal, (from, to, value, crowded) => {
        const x0 = Math.max(this.xAtTime(from), LABELS - 2);
        const x1 = Math.min(this.xAtTime(to), this.canvas.clientWidth + 2);
        segments.push([from, to, value]);
        if (crowded) {
          g.fillStyle = COLOURS.level;
          g.fillRect(x0, high, Math.max(x1 - x0, 1), low - high);
          lastY = null;
          return;
        }
        if (value === UNKNOWN) {
          g.fillStyle = COLOURS.unknown;
          g.fillRect(x0, high, Math.max(x1 - x0, 1), low - high);
          lastY = null;
          return;
        }
        const y = value === 0 ? low : high;
        if (lastY === null) {
          g.moveTo(x0, y);
        } else {
          g.lineTo(x0, y);
        }
        g.lineTo(x1, y);
        lastY = y;
      });
      g.stroke();
      return segments;
    }

    drawBus(g, node, top) {
      const upper = top + 4;
      const lower = top + ROW - 4;
      const middle = top + ROW / 2;
      const segments = [];
      this.walk(node.signal, (from, to, value, crowded) => {
        const x0 = this.xAtTime(from);
        const x1 = Math.max(this.xAtTime(to), x0 + (crowded ? 1 : 0));
        const text = crowded ? '' : this.valueText(node, value);
        segments.push([from, to, crowded ? null : text]);
        const idle = !crowded && value === -1 && !node.named;
        const slope = Math.min(3, (x1 - x0) / 2);
        g.beginPath();
        g.moveTo(x0, middle);
        g.lineTo(x0 + slope, upper);
        g.lineTo(x1 - slope, upper);
        g.lineTo(x1, middle);
        g.lineTo(x1 - slope, lower);
        g.lineTo(x0 + slope, lower);
        g.closePath();
        g.fillStyle = crowded ? COLOURS.bus : idle ? 'transparent' : COLOURS.busFill;
        g.fill();
        g.strokeStyle = idle ? COLOURS.idle : value === UNKNOWN ? COLOURS.unknown : COLOURS.bus;
        g.lineWidth = 1;
        g.stroke();
        /* The label, where there is room: kept on screen while its segment is. */
        const left = Math.max(x0, LABELS) + slope + 3;
        const right = Math.min(x1, this.canvas.clientWidth) - slope - 3;
        if (text !== '' && right - left > 8) {
          g.fillStyle = idle ? COLOURS.dim : COLOURS.text;
          if (this.textWidth(text) <= right - left) {
            g.fillText(text, left, middle);
          } else {
            g.save();
            g.beginPath();
            g.rect(left, top, right - left, ROW);
            g.clip();
            g.fillText(text, left, middle);
            g.restore();
          }
        }
      });
      return segments;
    }
  }

  self.DoorlockWave = { VcdReader: VcdReader, WaveView: WaveView, UNKNOWN: UNKNOWN };
})();
