/*
 * record.js - the live session as a scenario. The program writes the
 * session down while it runs (platform/session_record.h): the lines it
 * completes reach the page after every pass, and the line that closes the
 * passes still open is asked for when the scenario is saved. The text so
 * far plus that line is a whole scenario at every moment.
 */

export class SessionRecord {
  constructor(saveButton) {
    this.saveButton = saveButton;
    this.parts = [];
    this.length = 0;
    this.closingLine = () => '';
    this.link = null;
    saveButton.addEventListener('click', () => this.save());
  }

  /* closingLine() gives the line that closes the passes still open. */
  ready(closingLine) {
    this.closingLine = closingLine;
    this.saveButton.disabled = false;
  }

  /* Lines a pass completed. */
  take(text) {
    this.parts.push(text);
    this.length += text.length;
    if (this.parts.length > 1024) {
      this.parts.splice(0, this.parts.length, this.parts.join(''));
    }
    this.saveButton.dataset.length = String(this.length);
  }

  scenario() {
    return this.parts.join('') + this.closingLine();
  }

  save() {
    if (this.link !== null) {
      URL.revokeObjectURL(this.link.href);
    }
    this.link = document.createElement('a');
    this.link.href = URL.createObjectURL(new Blob([this.scenario()], { type: 'text/plain' }));
    this.link.download = 'session.scn';
    this.link.click();
  }
}
