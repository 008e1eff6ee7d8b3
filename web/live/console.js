/*
 * console.js - the live console: exactly the bytes the program writes,
 * appended as it writes them, following the latest panel unless the
 * reader scrolled up ("↓ latest" brings them back).
 */

const TEXT_NODE_LIMIT = 65536;

export class LiveConsole {
  constructor(view, followButton) {
    this.view = view;
    this.followButton = followButton;
    this.decoder = new TextDecoder('utf-8');
    this.pending = new Uint8Array(4096);
    this.pendingLength = 0;
    this.bytesShown = 0;
    view.addEventListener('scroll', () => {
      if (this.atBottom()) {
        followButton.hidden = true;
      }
    });
    followButton.addEventListener('click', () => {
      view.scrollTop = view.scrollHeight;
      /* The button hides itself: its focus goes to the console, never to nothing (where the lock takes keys). */
      if (document.activeElement === followButton) {
        view.focus({ preventScroll: true });
      }
      followButton.hidden = true;
    });
  }

  /* One byte of standard output. */
  takeByte(byte) {
    if (byte === null || byte === undefined) {
      return;
    }
    if (this.pendingLength === this.pending.length) {
      const larger = new Uint8Array(this.pending.length * 2);
      larger.set(this.pending);
      this.pending = larger;
    }
    this.pending[this.pendingLength++] = byte;
  }

  atBottom() {
    return this.view.scrollHeight - this.view.scrollTop - this.view.clientHeight < 24;
  }

  /* Shows the bytes taken since the last flush. */
  flush() {
    if (this.pendingLength === 0) {
      return;
    }
    /* Streaming decode: a character split across two flushes is kept whole. */
    const text = this.decoder.decode(this.pending.subarray(0, this.pendingLength), { stream: true });
    this.bytesShown += this.pendingLength;
    this.pendingLength = 0;
    if (text.length === 0) {
      return;
    }
    const follow = this.atBottom();
    const last = this.view.lastChild;
    if (last && last.nodeType === Node.TEXT_NODE && last.length < TEXT_NODE_LIMIT) {
      last.appendData(text);
    } else {
      this.view.appendChild(document.createTextNode(text));
    }
    if (follow) {
      this.view.scrollTop = this.view.scrollHeight;
    } else {
      this.followButton.hidden = false;
    }
    this.view.dataset.bytes = String(this.bytesShown);
  }
}
