/* Typed work kept: the draft in the browser's storage, and the undo of a replaced text. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DRAFT_CHARS_MAX, DRAFT_KEY, UndoSlot, clearDraft, loadDraft, saveDraft } from '../../../web/scenario/keep.js';

/* A storage as the browser gives it: strings only, and a quota. */
class StorageStandIn {
  constructor(quota = Infinity) {
    this.items = new Map();
    this.quota = quota;
  }

  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }

  setItem(key, value) {
    if (String(value).length > this.quota) {
      throw new Error('QuotaExceededError');
    }
    this.items.set(key, String(value));
  }

  removeItem(key) {
    this.items.delete(key);
  }
}

test('an edited scenario is kept and read back as typed, and cleared on request', () => {
  const storage = new StorageStandIn();
  assert.equal(loadDraft(storage), null);
  const text = 'type 1234\n# ü 한 \u202e\npass\n';
  assert.equal(saveDraft(storage, 'untitled.scn', text), 'kept');
  assert.deepEqual(loadDraft(storage), { name: 'untitled.scn', text });
  clearDraft(storage);
  assert.equal(loadDraft(storage), null);
});

test('a draft past the bound is not kept, and an older one is not left to come back instead', () => {
  const storage = new StorageStandIn();
  saveDraft(storage, 'untitled.scn', 'older\n');
  assert.equal(saveDraft(storage, 'untitled.scn', 'x'.repeat(DRAFT_CHARS_MAX)), 'too-long');
  assert.equal(loadDraft(storage), null);
});

test('a storage that refuses or holds something else costs the copy, never an error', () => {
  assert.equal(saveDraft(new StorageStandIn(10), 'untitled.scn', 'pass 1000\n'), 'refused');
  const refusing = { getItem() { throw new Error('SecurityError'); }, setItem() { throw new Error('SecurityError'); },
    removeItem() { throw new Error('SecurityError'); } };
  assert.equal(saveDraft(refusing, 'a.scn', 'pass\n'), 'refused');
  assert.equal(loadDraft(refusing), null);
  clearDraft(refusing);
  for (const stored of ['not json', '42', 'null', '{"name":"a.scn"}', '{"name":1,"text":"pass"}',
    JSON.stringify({ name: 'a', text: 'x'.repeat(DRAFT_CHARS_MAX) })]) {
    const storage = new StorageStandIn();
    storage.setItem(DRAFT_KEY, stored);
    assert.equal(loadDraft(storage), null, stored.slice(0, 40));
  }
});

test('undo gives back the last edited text once, through any number of unedited replacements', () => {
  const undo = new UndoSlot();
  assert.equal(undo.replacing('01-entry.scn', 'pass\n', false), false);
  assert.equal(undo.take(), null);
  assert.equal(undo.replacing('untitled.scn', 'typed\n', true), true);
  assert.deepEqual(undo.take(), { name: 'untitled.scn', text: 'typed\n' });
  assert.equal(undo.take(), null);
  undo.replacing('untitled.scn', 'typed\n', true);
  assert.equal(undo.replacing('01-entry.scn', 'pass\n', false), true);
  assert.equal(undo.replacing('02-wrong.scn', 'pass 2\n', false), true);
  assert.deepEqual(undo.take(), { name: 'untitled.scn', text: 'typed\n' });
});
