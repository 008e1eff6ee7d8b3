/* The lock's keys held and let go: auto-repeat is the held key, never a new press. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LockKeys } from '../../../web/live/keys.js';

function keyEvent(type, code, repeat = false) {
  const event = new Event(type, { cancelable: true });
  Object.assign(event, { code, repeat, ctrlKey: false, altKey: false, metaKey: false });
  return event;
}

test('a held key reaches the program once down, again on every repeat, and once up wherever the focus went', () => {
  const sent = [];
  const shown = [];
  const keys = new LockKeys((down, code) => sent.push([down, code]), (code, pressed) => shown.push([code, pressed]));
  keys.setKeys([{ name: '4', code: 52, pageKey: 'Digit4' }, { name: 'right', code: 39, pageKey: 'ArrowRight' }]);
  const target = new EventTarget();
  const body = { closest: () => null };
  const editor = { closest: () => null };
  const page = { body: body, activeElement: body };
  keys.listen(target, page);

  const down = keyEvent('keydown', 'Digit4');
  target.dispatchEvent(down);
  assert.equal(down.defaultPrevented, true, 'the page does not act on the lock\'s key');
  target.dispatchEvent(keyEvent('keydown', 'Digit4', true));
  target.dispatchEvent(keyEvent('keydown', 'Digit4', true));
  page.activeElement = editor;
  const typed = keyEvent('keydown', 'ArrowRight');
  target.dispatchEvent(typed);
  assert.equal(typed.defaultPrevented, false, 'the editor keeps its arrow');
  target.dispatchEvent(keyEvent('keyup', 'Digit4'));
  target.dispatchEvent(keyEvent('keyup', 'ArrowRight'));
  assert.deepEqual(sent, [[true, 52], [true, 52], [true, 52], [false, 52]]);
  assert.deepEqual(shown, [[52, true], [52, false]]);
});

test('a page that loses the focus lets every held key go', () => {
  const shown = [];
  const keys = new LockKeys(() => {}, (code, pressed) => shown.push([code, pressed]));
  keys.setKeys([{ name: '4', code: 52, pageKey: 'Digit4' }]);
  const target = new EventTarget();
  const body = { closest: () => null };
  keys.listen(target, { body: body, activeElement: body });
  target.dispatchEvent(keyEvent('keydown', 'Digit4'));
  keys.releaseAll();
  assert.deepEqual(shown, [[52, true], [52, false]]);
  assert.equal(keys.held.size, 0);
});
