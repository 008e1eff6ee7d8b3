/*
 * device.js - the drawing of the device and its on-screen keys. The
 * drawing only mirrors the program's shared variables after every pass:
 * each level is read by its name in the program's registry (OPENED,
 * CLOSED, ON, ...). The keys, on the drawing's keypad and on the buttons
 * below it, are made from the program's key table.
 */
import { levelValue } from '../shared/facts.js';

const SVG_NS = 'http://www.w3.org/2000/svg';

function svgElement(name, attributes, text) {
  const element = document.createElementNS(SVG_NS, name);
  Object.keys(attributes).forEach((key) => element.setAttribute(key, attributes[key]));
  if (text !== undefined) {
    element.textContent = text;
  }
  return element;
}

export class Device {
  constructor(drawing, keyRows, readout) {
    this.drawing = drawing;
    this.keyRows = keyRows;
    this.readout = readout;
    this.previous = null;
    this.passes = 0;
  }

  /*
   * Makes the keys from the program's table and binds every element that
   * stands for one (data-key holds the key's name in a scenario).
   */
  buildKeys(keys, lockKeys) {
    const digits = keys.filter((key) => key.part === '');
    const byDigit = new Map(digits.map((key) => [Number(key.name), key]));
    const keypad = this.drawing.querySelector('#keypad');
    [[1, 2, 3], [4, 5, 6], [7, 8, 9], [null, 0, null]].forEach((row, rowIndex) => {
      row.forEach((digit, columnIndex) => {
        if (digit === null || !byDigit.has(digit)) {
          return;
        }
        const x = 72 + columnIndex * 48;
        const y = 108 + rowIndex * 52;
        /* The buttons below are the keyboard's way to the digits: the drawing's keypad is for the pointer. */
        const key = svgElement('g', {
          class: 'pad-key part', 'data-key': String(digit), tabindex: '-1', role: 'button', 'aria-label': 'Keypad digit ' + digit,
        });
        key.appendChild(svgElement('rect', { x: x, y: y, width: 40, height: 40, rx: 9 }));
        key.appendChild(svgElement('text', { x: x + 20, y: y + 27, 'text-anchor': 'middle' }, String(digit)));
        keypad.appendChild(key);
      });
    });

    const digitRow = document.createElement('div');
    digitRow.className = 'key-row digits';
    digits.slice().sort((a, b) => (Number(a.name) || 10) - (Number(b.name) || 10)).forEach((key) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = key.name;
      button.textContent = key.glyph;
      digitRow.appendChild(button);
    });
    const arrowRow = document.createElement('div');
    arrowRow.className = 'key-row arrows';
    keys.filter((key) => key.part !== '').forEach((key) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = key.name;
      const glyph = document.createElement('kbd');
      glyph.textContent = key.glyph;
      button.append(glyph, ' ' + key.part);
      arrowRow.appendChild(button);
    });
    this.keyRows.replaceChildren(digitRow, arrowRow);

    const codeOf = new Map(keys.map((key) => [key.name, key.code]));
    this.nameOf = new Map(keys.map((key) => [key.code, key.name]));
    document.querySelectorAll('[data-key]').forEach((element) => {
      const code = codeOf.get(element.dataset.key);
      if (code !== undefined) {
        lockKeys.bindPressable(element, code);
      }
    });
  }

  /* All elements that stand for a key, on the keypad, the drawing and the button rows. */
  showPressed(code, pressed) {
    const name = this.nameOf ? this.nameOf.get(code) : undefined;
    if (name === undefined) {
      return;
    }
    document.querySelectorAll('[data-key="' + name + '"]').forEach((element) => element.classList.toggle('pressed', pressed));
  }

  /* The program's facts: the level values by their names, and the names of the codes. */
  setFacts(facts, levels) {
    this.codes = facts.codes;
    const value = (variable, name) => levelValue(levels, variable, name);
    this.level = {
      coverOpen: value('cover', 'OPENED'),
      doorOpen: value('door', 'OPENED'),
      lockOpen: value('lock', 'OPENED'),
      backlightOn: value('backlight', 'ON'),
      alarmOn: [1, 2, 3].map((channel) => value('h_alarm' + channel, 'ON')),
      keySensed: value('key', 'SENSED'),
      lockButtonClicked: value('lockButton', 'CLICKED'),
    };
  }

  setState(name, value) {
    if (this.drawing.dataset[name] !== value) {
      this.drawing.dataset[name] = value;
    }
  }

  codeText(value) {
    return this.codes && this.codes[value] !== undefined ? this.codes[value] : String(value);
  }

  /* Which alarm channels started on this pass: switched on, or started again while on. */
  startedChannels(levels) {
    const started = [];
    const restarted = [];
    const previous = this.previous;
    for (let channel = 1; channel <= 3; channel++) {
      const on = levels['h_alarm' + channel] === this.level.alarmOn[channel - 1];
      const wasOn = previous !== null && previous['h_alarm' + channel] === this.level.alarmOn[channel - 1];
      if (on && !wasOn) {
        started.push(channel);
      } else if (on && previous !== null && levels.alarm_tick !== previous.alarm_tick) {
        restarted.push(channel);
      }
    }
    return started.length > 0 ? started : restarted;
  }

  /* Redraws from a pass's levels; gives the alarm channels that started. */
  render(levels) {
    const level = this.level;
    const coverOpen = levels.cover === level.coverOpen;
    const doorOpen = levels.door === level.doorOpen;
    const boltThrown = levels.lock !== level.lockOpen;
    this.setState('cover', coverOpen ? 'open' : 'shut');
    this.setState('door', doorOpen ? 'open' : 'closed');
    this.setState('bolt', boltThrown ? 'thrown' : 'drawn');
    this.setState('backlight', levels.backlight === level.backlightOn ? 'lit' : 'dark');
    for (let channel = 1; channel <= 3; channel++) {
      this.setState('alarm' + channel, levels['h_alarm' + channel] === level.alarmOn[channel - 1] ? 'on' : 'off');
    }
    this.setState('key', levels.key === level.keySensed ? 'sensed' : 'rest');
    this.setState('lockButton', levels.lockButton === level.lockButtonClicked ? 'pressed' : 'rest');

    const byId = (id) => document.getElementById(id);
    byId('door-caption').textContent =
      (doorOpen ? 'door open' : 'door closed') + ' · ' + (boltThrown ? 'bolt thrown' : 'bolt drawn');
    byId('bolt-window-text').textContent = boltThrown ? 'locked' : 'unlocked';
    byId('r-lock-state').textContent = this.codeText(levels.lock_state);
    byId('r-password-state').textContent = this.codeText(levels.password_state);
    byId('r-password').textContent = levels.password.map((digit) => (digit === -1 ? '·' : String(digit))).join('');
    byId('r-tick').textContent = String(levels.tick >>> 0);

    const started = this.startedChannels(levels);
    started.forEach((channel) => {
      const light = byId('alarm' + channel);
      light.classList.remove('ping');
      light.getBoundingClientRect(); /* restart the animation */
      light.classList.add('ping');
    });
    this.previous = levels;
    this.passes++;
    this.drawing.dataset.passes = String(this.passes);
    return started;
  }
}
