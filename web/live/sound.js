/*
 * sound.js - a short tone for each alarm channel when it sounds, off until
 * the switch turns it on (browsers let a page make sound only after a
 * gesture: the switch is one).
 */

const TONES = {
  /* key tone: one short high beep */
  1: { wave: 'sine', notes: [[1319, 0, 0.09]] },
  /* wrong password: two low buzzes */
  2: { wave: 'square', notes: [[392, 0, 0.14], [311, 0.18, 0.2]] },
  /* entry cancelled: a falling triple */
  3: { wave: 'triangle', notes: [[880, 0, 0.1], [660, 0.12, 0.1], [440, 0.24, 0.16]] },
};

export class AlarmSound {
  constructor(soundSwitch) {
    this.soundSwitch = soundSwitch;
    this.audio = null;
    soundSwitch.checked = false;
    soundSwitch.addEventListener('change', () => this.switched());
  }

  switched() {
    if (!this.soundSwitch.checked) {
      return;
    }
    if (typeof AudioContext !== 'function') {
      this.soundSwitch.checked = false;
      this.soundSwitch.disabled = true;
      this.soundSwitch.parentElement.title = 'This browser has no Web Audio';
      return;
    }
    if (this.audio === null) {
      this.audio = new AudioContext();
    }
    this.audio.resume();
  }

  play(channel) {
    if (!this.soundSwitch.checked || this.audio === null) {
      return;
    }
    const audio = this.audio;
    const start = audio.currentTime + 0.01;
    const tone = TONES[channel];
    tone.notes.forEach(([frequency, offset, length]) => {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = tone.wave;
      oscillator.frequency.value = frequency;
      const begin = start + offset;
      gain.gain.setValueAtTime(0.0001, begin);
      gain.gain.exponentialRampToValueAtTime(tone.wave === 'square' ? 0.06 : 0.2, begin + 0.008);
      gain.gain.exponentialRampToValueAtTime(0.0001, begin + length);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(begin);
      oscillator.stop(begin + length + 0.02);
    });
  }
}
