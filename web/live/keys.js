/*
 * keys.js - which keys reach the live lock, and how.
 *
 * The lock takes a key of its own (the digits of the main row and the
 * arrows, as the program's key table names them) only when the key is
 * meant for it: when the focus is on the lock (the device part of the page:
 * its drawing and on-screen keys) or on nothing at all. A key typed into
 * the scenario editor, the Examples list, a button or the waveform stays
 * there. Pointer presses on the drawing and the on-screen keys hold a key
 * for as long as they are held.
 */

/*
 * The key code the lock takes for a keydown or keyup, or null. pageKeys
 * maps KeyboardEvent.code to the program's key code; focus is 'lock' (the
 * focus is in the lock's part), 'none' (on the page's body) or 'other'.
 */
export function lockKeyFor(event, pageKeys, focus) {
  if (focus === 'other' || event.ctrlKey || event.altKey || event.metaKey) {
    return null;
  }
  const code = pageKeys.get(event.code);
  return code === undefined ? null : code;
}

/* Where the focus is, as lockKeyFor asks: the lock's part is the element marked data-lock-keyboard. */
export function focusOf(element, documentBody) {
  if (element === null || element === documentBody) {
    return 'none';
  }
  return element.closest('[data-lock-keyboard]') !== null ? 'lock' : 'other';
}

/*
 * Sends the keyboard's and the pointer's presses to the program: send(down,
 * code) reaches it, showPressed(code, pressed) marks the elements of a key.
 */
export class LockKeys {
  constructor(send, showPressed) {
    this.send = send;
    this.showPressed = showPressed;
    this.pageKeys = new Map();
    this.held = new Set();
  }

  /* The program's keys: [{ name, code, pageKey }]. */
  setKeys(keys) {
    this.pageKeys = new Map(keys.map((key) => [key.pageKey, key.code]));
  }

  listen(target, documentRef) {
    target.addEventListener('keydown', (event) => {
      const code = lockKeyFor(event, this.pageKeys, focusOf(documentRef.activeElement, documentRef.body));
      if (code === null) {
        return;
      }
      event.preventDefault();
      /* Auto-repeat of a held key: the program counts it as the held key, never as a new press. */
      if (event.repeat || this.held.has(code)) {
        if (this.held.has(code)) {
          this.send(true, code);
        }
        return;
      }
      this.held.add(code);
      this.showPressed(code, true);
      this.send(true, code);
    });
    /* A key let go is always let go, wherever the focus went meanwhile. */
    target.addEventListener('keyup', (event) => {
      const code = this.pageKeys.get(event.code);
      if (code === undefined || !this.held.has(code)) {
        return;
      }
      this.held.delete(code);
      this.showPressed(code, false);
      this.send(false, code);
    });
  }

  /* A page that loses the focus never hears the key-up events: every key is let go. */
  releaseAll() {
    this.held.forEach((code) => this.showPressed(code, false));
    this.held.clear();
  }

  /* A press that ends at once still reaches the program: the press is marked until asked about. */
  tap(code) {
    this.send(true, code);
    this.send(false, code);
    this.showPressed(code, true);
    setTimeout(() => this.showPressed(code, false), 150);
  }

  /* An element that stands for a key: pointer presses hold it, Enter or space taps it. */
  bindPressable(element, code) {
    let activePointer = null;
    element.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || activePointer !== null) {
        return;
      }
      event.preventDefault();
      activePointer = event.pointerId;
      if (element.setPointerCapture) {
        element.setPointerCapture(event.pointerId);
      }
      this.showPressed(code, true);
      this.send(true, code);
    });
    const release = (event) => {
      if (activePointer === null || event.pointerId !== activePointer) {
        return;
      }
      activePointer = null;
      this.showPressed(code, false);
      this.send(false, code);
    };
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
    element.addEventListener('lostpointercapture', release);
    element.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat) {
          this.tap(code);
        }
      }
    });
  }
}
