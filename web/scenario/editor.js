/*
 * editor.js - the scenario's text (or the Prove part's requirements), its
 * name and line numbers, and the mark on the line a message names.
 *
 * A scenario of up to EDIT_LINES_MAX lines is edited in the text area. A
 * longer one (a generated soak, say) is kept as loaded and runs as it is;
 * the text area, which a browser lays out slowly for tens of thousands of
 * lines, then shows it read-only, EXCERPT_LINES lines at a time: from its
 * start, or around the line a message names. Line numbers are the file's.
 */
import { shownName } from '../shared/names.js';

const EDIT_LINES_MAX = 5000;
const EXCERPT_LINES = 1000;

/* The name an edited scenario runs under, unless the user named it. */
export const UNTITLED = 'untitled.scn';

function countLines(text) {
  let count = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
    count++;
  }
  return count;
}

export class Editor {
  /*
   * part: the prefix of the elements' ids, the part's own ('scenario',
   * 'prove'); untitled: the name an edited text takes.
   */
  constructor(byId, part = 'scenario', untitled = UNTITLED) {
    this.untitled = untitled;
    this.area = byId(part + '-text');
    this.gutter = byId(part + '-gutter');
    this.lineMark = byId(part + '-line-mark');
    this.note = byId(part + '-editor-note');
    this.nameView = byId(part + '-name');
    this.name = untitled;
    this.loadedText = '';
    this.longLines = null; /* the lines of a long scenario, or null while the text area holds it */
    this.excerptFirst = 0; /* index of the first line the text area shows */
    this.lineCount = 1; /* lines the text area holds */
    this.markedLine = 0; /* in the text area's lines */
    this.onEdit = () => {};
    this.area.addEventListener('input', () => {
      this.markLine(0);
      this.renumber();
      /* Edited, it is no longer the file or the example it was loaded from. */
      if (this.name !== this.untitled && this.edited()) {
        this.setName(this.untitled);
      }
      this.onEdit();
    });
    this.area.addEventListener('scroll', () => this.syncScroll());
  }

  setName(name) {
    this.name = name;
    this.nameView.textContent = shownName(name);
    this.nameView.title = shownName(name, 1024);
    this.nameView.dataset.name = name;
  }

  /* The scenario as it runs. */
  text() {
    return this.longLines !== null ? this.longLines.join('\n') : this.area.value;
  }

  /* Whether the text is the user's own: typed or changed since it was loaded. */
  edited() {
    return this.longLines === null && this.area.value !== this.loadedText && this.area.value.trim() !== '';
  }

  /* options.edited: the text is the user's own (given back by Undo, or kept from before a reload). */
  set(name, text, options = {}) {
    this.setName(name);
    this.loadedText = options.edited ? null : text;
    const lines = countLines(text);
    this.longLines = lines > EDIT_LINES_MAX ? text.split('\n') : null;
    this.excerptFirst = 0;
    this.area.readOnly = this.longLines !== null;
    this.note.hidden = this.longLines === null;
    if (this.longLines !== null) {
      this.note.textContent = 'This scenario has ' + lines + ' lines: too long to edit here. It runs as loaded; ' +
        'the editor shows ' + EXCERPT_LINES + ' of its lines at a time, around the line a message names.';
      this.showExcerpt(0);
    } else {
      this.area.value = text;
    }
    this.markLine(0);
    if (this.longLines === null) {
      this.renumber();
    }
  }

  lineHeight() {
    return parseFloat(getComputedStyle(this.area).lineHeight) || 20;
  }

  padding() {
    return parseFloat(getComputedStyle(this.area).paddingTop) || 0;
  }

  showExcerpt(first) {
    this.excerptFirst = Math.max(0, Math.min(first, this.longLines.length - EXCERPT_LINES));
    this.area.value = this.longLines.slice(this.excerptFirst, this.excerptFirst + EXCERPT_LINES).join('\n');
    this.lineCount = Math.min(EXCERPT_LINES, this.longLines.length);
    this.area.scrollTop = 0;
  }

  renumber() {
    this.lineCount = countLines(this.area.value);
    this.syncScroll();
  }

  /* The gutter numbers only the lines in view, so a long text costs no more than a short one. */
  syncScroll() {
    const height = this.lineHeight();
    const padding = this.padding();
    const first = Math.max(0, Math.floor((this.area.scrollTop - padding) / height));
    const shown = Math.ceil(this.area.clientHeight / height) + 2;
    const numbers = [];
    for (let line = first + 1; line <= Math.min(this.lineCount, first + shown); line++) {
      numbers.push(this.excerptFirst + line);
    }
    this.gutter.textContent = numbers.join('\n');
    this.gutter.style.transform = 'translateY(' + (padding + first * height - this.area.scrollTop) + 'px)';
    this.placeLineMark();
  }

  placeLineMark() {
    if (this.markedLine === 0) {
      this.lineMark.hidden = true;
      return;
    }
    this.lineMark.hidden = false;
    this.lineMark.style.top = (this.padding() + (this.markedLine - 1) * this.lineHeight() - this.area.scrollTop) + 'px';
    this.lineMark.style.height = this.lineHeight() + 'px';
  }

  /*
   * Marks a line of the text (1-based; 0 for none) and brings it into view;
   * the text cursor goes to its column (1-based; its start when not given).
   */
  markLine(line, kind, column = 1) {
    this.area.dataset.markedLine = String(line);
    this.lineMark.dataset.kind = kind || '';
    if (line > 0 && this.longLines !== null &&
        (line - 1 < this.excerptFirst || line - 1 >= this.excerptFirst + EXCERPT_LINES)) {
      this.showExcerpt(line - 1 - EXCERPT_LINES / 2);
    }
    this.markedLine = line > 0 ? line - this.excerptFirst : 0;
    if (this.markedLine > 0) {
      /* The text cursor goes to the start of the line, so the keyboard continues there. */
      let at = 0;
      for (let i = 1; i < this.markedLine && at >= 0; i++) {
        at = this.area.value.indexOf('\n', at) + 1 || -1;
      }
      if (at >= 0) {
        const end = this.area.value.indexOf('\n', at);
        const place = Math.min(at + Math.max(0, column - 1), end < 0 ? this.area.value.length : end);
        this.area.setSelectionRange(place, place);
      }
      const height = this.lineHeight();
      const wanted = (this.markedLine - 1) * height;
      if (wanted < this.area.scrollTop || wanted > this.area.scrollTop + this.area.clientHeight - 2 * height) {
        this.area.scrollTop = Math.max(0, wanted - this.area.clientHeight / 3);
      }
    }
    this.syncScroll();
  }
}
