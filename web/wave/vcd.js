/*
 * vcd.js - reads the Value Change Dump a scenario run writes, piece by piece
 * as it arrives, so that a run that is stopped still shows everything up to
 * its last pass: the header (scopes and variables), the time lines, and the
 * value changes of scalars, binary vectors and reals.
 */
import { lastAtOrBefore } from '../shared/search.js';

/* A growing list of (time, value) changes in typed arrays. */
export class Changes {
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
    return lastAtOrBefore(this.length, (index) => this.times[index], time);
  }
}

/* Unknown and high-impedance values of a level, kept apart from 0 and 1. */
export const UNKNOWN = -2147483648;

/* ------------------------------------------------------------- reader */

/*
 * Reads a Value Change Dump piece by piece: header (scopes and variables),
 * time lines, and value changes of scalars and binary vectors.
 */
export class VcdReader {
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
export function parseBits(bits) {
  if (/[^01]/.test(bits)) {
    return UNKNOWN;
  }
  let value = 0;
  for (let i = 0; i < bits.length; i++) {
    value = ((value << 1) | (bits.charCodeAt(i) - 48)) | 0;
  }
  return value;
}

