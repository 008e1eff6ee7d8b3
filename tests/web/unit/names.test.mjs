/* The page's names: file names for the program, names shown on one line. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { baseName, scenarioFileName, shownName } from '../../../web/shared/names.js';

test('a scenario name becomes a plain file name the program can open', () => {
  const cases = [
    ['mine.scn', 'mine.scn'],
    ['folder/sub/mine.scn', 'mine.scn'],
    ['C:\\Users\\me\\mine.scn', 'mine.scn'],
    ['', 'scenario.scn'],
    ['.', 'scenario.scn'],
    ['..', 'scenario.scn'],
    ['a/..', 'scenario.scn'],
    ['line\nbreak\u001b[31m.scn', 'line?break?[31m.scn'],
    ['run.vcd', 'run.vcd'],
  ];
  for (const [name, wanted] of cases) {
    assert.equal(scenarioFileName(name), wanted, JSON.stringify(name));
  }
  assert.equal(baseName('dir/05-auto-lock.scn'), '05-auto-lock');
  assert.equal(baseName('.scn'), 'scenario');
});

test('a name is shown on one line with controls and direction marks escaped as the command line escapes bytes', () => {
  const cases = [
    ['plain.scn', 'plain.scn'],
    ['tab\there', 'tab\\there'],
    ['nul\0', 'nul\\0'],
    ['cr\r', 'cr\\r'],
    ['line\nend', 'line\\x0aend'],
    ['esc\u001b[2J', 'esc\\x1b[2J'],
    ['del\u007f', 'del\\x7f'],
    ['c1\u0085', 'c1\\xc2\\x85'],
    ['back\\slash', 'back\\\\slash'],
    ['invoice-red\u202Egnp.scn', 'invoice-red\\xe2\\x80\\xaegnp.scn'],
    ['isolate\u2067x\u2069', 'isolate\\xe2\\x81\\xa7x\\xe2\\x81\\xa9'],
    ['mark\u200F', 'mark\\xe2\\x80\\x8f'],
    ['bom\uFEFF', 'bom\\xef\\xbb\\xbf'],
    ['한글 이름.scn', '한글 이름.scn'],
  ];
  for (const [name, wanted] of cases) {
    assert.equal(shownName(name), wanted, JSON.stringify(name));
  }
});

test('a long name is cut to the limit with an ellipsis, never inside a character or an escape', () => {
  assert.equal(shownName('x'.repeat(60)), 'x'.repeat(60), 'a name of exactly the limit is whole');
  assert.equal(shownName('x'.repeat(61)), 'x'.repeat(59) + '…');
  assert.equal(Array.from(shownName('x'.repeat(100000))).length, 60, 'a huge name is bounded');
  /* An escape that would cross the limit is left out whole. */
  const cut = shownName('x'.repeat(57) + '\u202E' + 'y'.repeat(10));
  assert.equal(cut, 'x'.repeat(57) + '…');
  /* A character outside the BMP counts once and is never split. */
  const emoji = shownName('😀'.repeat(80), 10);
  assert.equal(emoji, '😀'.repeat(9) + '…');
  assert.equal(shownName('abcdef', 4), 'abc…');
});
