/*
 * view.js - the waveform of a scenario run, drawn on a canvas: levels as
 * lines, the states as labelled segments with the names of their codes, the
 * timer stamps as segments with their values; zoom, pan and a cursor by
 * mouse and keyboard.
 *
 * Only what is on screen is drawn: for each signal the first change in view
 * is found by binary search, and from each drawn change the next one is
 * looked up past the next pixel, so a frame costs at most a few searches per
 * pixel column, however long the run.
 */
import { UNKNOWN } from './vcd.js';
import { attachSignals, defaultLayout, nextChange, parseViewFile, visibleRows } from './layout.js';

/* ------------------------------------------------------------- drawing */

const ROW = 22;
const AXIS = 26;
/* The label column: a share of the width, so a narrow screen leaves most of it to the plot. */
const LABELS_MAX = 240;
const LABELS_MIN = 96;
const LABELS_SHARE = 0.3;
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

export class WaveView {
  /*
   * canvas: where to draw. options.codeName(value) gives a code's name or
   * null; options.onCursor(time) is told when the cursor moves;
   * options.groupBar, when given, gets a button per group that opens and
   * closes it (the keyboard's way to them).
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
    this.labels = LABELS_MAX;
    this.runEnd = 0; /* how far the run has gone, when its dump has not yet said */
    this.groupButtons = [];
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
    this.runEnd = 0;
    this.relayout();
  }

  /* The run has gone on to elapsedMs: the view reaches that far, its levels held since their last change. */
  setRunEnd(elapsedMs) {
    this.runEnd = Math.max(this.runEnd, elapsedMs);
    if (this.fitted) {
      this.fit();
    }
    this.requestDraw();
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
    /* The view file's tree is kept across runs, so its groups stay open or closed as the reader left them. */
    this.layout = attachSignals(this.viewFile || defaultLayout(signals), signals);
    this.makeGroupButtons();
    this.flatten();
  }

  /* A button per group of the layout, in its order (a nested group named after its parent's). */
  makeGroupButtons() {
    const bar = this.options.groupBar;
    if (!bar) {
      return;
    }
    const groups = [];
    const walk = (node, prefix) => node.children.forEach((child) => {
      if (child.kind === 'group') {
        const label = prefix + child.label;
        groups.push([child, label]);
        walk(child, label + ' › ');
      }
    });
    walk(this.layout, '');
    const same = groups.length === this.groupButtons.length &&
      groups.every(([node], index) => this.groupButtons[index].node === node);
    if (same) {
      return;
    }
    bar.textContent = '';
    this.groupButtons = groups.map(([node, label]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'small-button group-button';
      button.textContent = label;
      button.setAttribute('aria-controls', this.canvas.id);
      button.addEventListener('click', () => {
        node.open = !node.open;
        this.flatten();
      });
      bar.appendChild(button);
      return { node: node, button: button };
    });
  }

  syncGroupButtons() {
    this.groupButtons.forEach(({ node, button }) => {
      button.setAttribute('aria-expanded', String(node.open));
      button.dataset.open = String(node.open);
    });
  }

  flatten() {
    this.rows = this.layout ? visibleRows(this.layout) : [];
    this.syncGroupButtons();
    const height = AXIS + this.rows.length * ROW + 4;
    this.canvas.style.height = height + 'px';
    this.requestDraw();
  }

  get endTime() {
    return Math.max(this.reader ? this.reader.endTime : 0, this.runEnd);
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
    return Math.max(10, this.canvas.clientWidth - this.labels);
  }

  timeAtX(x) {
    return this.start + ((x - this.labels) / this.plotWidth()) * (this.end - this.start);
  }

  xAtTime(time) {
    return this.labels + ((time - this.start) / (this.end - this.start)) * this.plotWidth();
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
      if (x < this.labels) {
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
        this.zoom(Math.pow(1.0015, event.deltaY), x >= this.labels ? this.timeAtX(x) : undefined);
      }
    }, { passive: false });
    canvas.addEventListener('keydown', (event) => {
      const span = this.end - this.start;
      const handled = {
        ArrowLeft: () => (this.cursor !== null && !event.shiftKey ? this.stepCursor(-1) : this.pan(-span / 8)),
        ArrowRight: () => (this.cursor !== null && !event.shiftKey ? this.stepCursor(1) : this.pan(span / 8)),
        /* The cursor at the middle of what is in view: the keyboard's click. */
        Enter: () => this.setCursor((this.start + this.end) / 2),
        ' ': () => this.setCursor((this.start + this.end) / 2),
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

  /* Moves the cursor to the next or previous change, keeping it in view. */
  stepCursor(direction) {
    const time = this.layout ? nextChange(this.layout, this.cursor, direction) : null;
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
    this.labels = Math.round(Math.min(LABELS_MAX, Math.max(LABELS_MIN, width * LABELS_SHARE)));
    const g = this.context;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.font = '12px ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace';
    g.textBaseline = 'middle';
    g.fillStyle = COLOURS.background;
    g.fillRect(0, 0, width, height);
    g.fillStyle = COLOURS.labels;
    g.fillRect(0, 0, this.labels, height);

    this.drawAxis(g, width, height);
    this.drawn = [];
    this.rows.forEach((row, index) => {
      const top = AXIS + index * ROW;
      this.drawRow(g, row, top, width);
    });
    if (this.cursor !== null) {
      const x = this.xAtTime(this.cursor);
      if (x >= this.labels && x <= width) {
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
    canvas.dataset.labels = String(this.labels);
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
    g.fillRect(0, 0, this.labels, AXIS);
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
    g.rect(0, top, node.kind === 'comment' ? width : this.labels - 4, ROW);
    g.clip();
    if (node.kind === 'comment') {
      g.fillStyle = COLOURS.background;
      g.fillRect(this.labels, top + 1, width - this.labels, ROW - 2);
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
    g.rect(this.labels, top, width - this.labels, ROW);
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
      const x0 = Math.max(this.xAtTime(from), this.labels - 2);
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
      const left = Math.max(x0, this.labels) + slope + 3;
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

