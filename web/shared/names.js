/*
 * names.js - a scenario's name, as a file name for the program and as text
 * for the page.
 */

/* The name the worker gives the scenario's file: the last part of a path, with no control character. */
export function scenarioFileName(name) {
  const base = String(name || '').split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f]/g, '?');
  return base === '' || base === '.' || base === '..' ? 'scenario.scn' : base;
}

/* The name of a scenario's downloads: its file name without the extension. */
export function baseName(name) {
  return scenarioFileName(name).replace(/\.[^.]*$/, '') || 'scenario';
}

/*
 * Characters that are shown escaped: the C0 and C1 controls, DEL, the
 * byte-order mark, and the marks and overrides that change the direction
 * of the text around them (which could make "x\u202Egnp.scn" read as
 * "xncs.png").
 */
const ESCAPED = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069\ufeff\\]/g;

function escapeCharacter(character) {
  if (character === '\\') {
    return '\\\\';
  }
  if (character === '\0') {
    return '\\0';
  }
  if (character === '\t') {
    return '\\t';
  }
  if (character === '\r') {
    return '\\r';
  }
  /* The character's UTF-8 bytes, as the command line writes a byte it will not show. */
  return Array.from(new TextEncoder().encode(character), (byte) => '\\x' + byte.toString(16).padStart(2, '0')).join('');
}

/*
 * A name as the page shows it: on one line, controls and direction marks
 * escaped as the command line escapes them, and cut to at most max
 * characters with an ellipsis (never in the middle of a character or an
 * escape).
 */
export function shownName(name, max = 60) {
  const pieces = Array.from(String(name), (character) => character.replace(ESCAPED, escapeCharacter));
  const sizes = pieces.map((piece) => Array.from(piece).length);
  if (sizes.reduce((sum, size) => sum + size, 0) <= max) {
    return pieces.join('');
  }
  let kept = 0;
  let length = 0;
  while (length + sizes[kept] <= max - 1) {
    length += sizes[kept++];
  }
  return pieces.slice(0, kept).join('') + '…';
}
