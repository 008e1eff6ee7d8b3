/*
 * keep.js - nothing the user typed is lost: the edited scenario is kept in
 * the browser's storage, so that it survives a reload, and text that a new
 * scenario replaces is kept for Undo.
 *
 * The storage is passed in (localStorage on the page): one entry, bounded,
 * and a storage that refuses (full, or turned off) costs the copy, never
 * the page.
 */

export const DRAFT_KEY = 'doorlock.scenario.draft';
/* Characters kept across a reload: well inside the few MB a browser gives a page. */
export const DRAFT_CHARS_MAX = 1 << 20;

/* Keeps the edited scenario: 'kept', 'too-long' (nothing kept) or 'refused' (the storage would not). */
export function saveDraft(storage, name, text) {
  if (text.length + name.length > DRAFT_CHARS_MAX) {
    clearDraft(storage);
    return 'too-long';
  }
  try {
    storage.setItem(DRAFT_KEY, JSON.stringify({ name: name, text: text }));
    return 'kept';
  } catch (error) {
    return 'refused';
  }
}

/* The kept scenario, { name, text }, or null when there is none or it is not one. */
export function loadDraft(storage) {
  let draft;
  try {
    draft = JSON.parse(storage.getItem(DRAFT_KEY));
  } catch (error) {
    return null;
  }
  if (draft === null || typeof draft !== 'object' || typeof draft.name !== 'string' || typeof draft.text !== 'string' ||
      draft.text.length + draft.name.length > DRAFT_CHARS_MAX) {
    return null;
  }
  return { name: draft.name, text: draft.text };
}

export function clearDraft(storage) {
  try {
    storage.removeItem(DRAFT_KEY);
  } catch (error) {
    /* A storage that cannot be read holds nothing of ours. */
  }
}

/*
 * The text a new scenario replaced, while the user may still want it back:
 * kept only when it was edited (a file or an example is still where it came
 * from), and given back once. Replacing an unedited text (another example
 * chosen after the first) keeps what was kept before, so Undo still brings
 * back what the user typed.
 */
export class UndoSlot {
  constructor() {
    this.kept = null;
  }

  /* Notes what is about to be replaced; true when there is something to undo. */
  replacing(name, text, edited) {
    if (edited) {
      this.kept = { name: name, text: text };
    }
    return this.kept !== null;
  }

  /* The replaced scenario, { name, text }, once; null when there is none. */
  take() {
    const kept = this.kept;
    this.kept = null;
    return kept;
  }

  forget() {
    this.kept = null;
  }
}
