/* Which keys reach the live lock: only those meant for it. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { focusOf, lockKeyFor } from '../../../web/live/keys.js';

const PAGE_KEYS = new Map([['Digit4', 52], ['ArrowLeft', 37], ['ArrowDown', 40]]);

test('the lock takes its keys when the focus is on it or on nothing, and no others', () => {
  const cases = [
    [{ code: 'Digit4' }, 'none', 52],
    [{ code: 'Digit4' }, 'lock', 52],
    [{ code: 'ArrowLeft' }, 'lock', 37],
    [{ code: 'Digit4' }, 'other', null],
    [{ code: 'ArrowDown' }, 'other', null],
    [{ code: 'Numpad4' }, 'none', null],
    [{ code: 'KeyA' }, 'lock', null],
    [{ code: 'Digit4', ctrlKey: true }, 'lock', null],
    [{ code: 'Digit4', altKey: true }, 'none', null],
    [{ code: 'ArrowLeft', metaKey: true }, 'lock', null],
  ];
  for (const [event, focus, wanted] of cases) {
    assert.equal(lockKeyFor(event, PAGE_KEYS, focus), wanted, JSON.stringify([event, focus]));
  }
});

test('the focus is on the lock inside the element marked as its keyboard', () => {
  const body = { closest: () => null };
  const inLock = { closest: (selector) => (selector === '[data-lock-keyboard]' ? {} : null) };
  const editor = { closest: () => null };
  assert.equal(focusOf(null, body), 'none');
  assert.equal(focusOf(body, body), 'none');
  assert.equal(focusOf(inLock, body), 'lock');
  assert.equal(focusOf(editor, body), 'other');
});
