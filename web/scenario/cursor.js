/*
 * cursor.js - beside the waveform, what the cursor's time holds: every
 * signal's value (levels with their names, such as "0 CLOSED") and the text
 * that the pass at that time wrote, or the latest pass before it that wrote
 * anything.
 */
import { lastAtOrBefore } from '../shared/search.js';
import { signalRows } from '../wave/layout.js';

export class CursorPanel {
  constructor(byId) {
    this.values = byId('cursor-values');
    this.panel = byId('cursor-panel');
    this.title = byId('cursor-title');
  }

  /* run: the Runner's run (its passes, levels); wave: the WaveView; transcriptBytes(): the transcript. */
  show(time, run, wave, transcriptBytes) {
    this.values.textContent = '';
    if (time === null || run === null) {
      this.title.textContent = 'Click the waveform, or press Enter on it, to place the cursor.';
      this.panel.textContent = '';
      return;
    }
    signalRows(wave.layout).forEach(([group, node]) => {
      const value = wave.valueAt(node.signal, time);
      const term = document.createElement('dt');
      term.textContent = node.label;
      term.title = group;
      const description = document.createElement('dd');
      const levels = run.levels[node.signal.name];
      description.textContent = wave.valueText(node, value) +
        (levels && (value === 0 || value === 1) ? ' ' + levels[value] : '');
      description.dataset.signal = node.signal.name;
      const pair = document.createElement('div');
      pair.append(term, description);
      this.values.appendChild(pair);
    });
    const index = lastAtOrBefore(run.passes.length, (i) => run.passes[i][0], time);
    if (index < 0) {
      this.title.textContent = 'At ' + Math.round(time) + ' ms: no panel written yet.';
      this.panel.textContent = '';
      return;
    }
    const [passTime, end] = run.passes[index];
    const begin = index > 0 ? run.passes[index - 1][1] : 0;
    this.title.textContent = passTime === Math.round(time)
      ? 'At ' + passTime + ' ms the pass wrote:'
      : 'At ' + Math.round(time) + ' ms; last written by the pass at ' + passTime + ' ms:';
    this.panel.textContent = new TextDecoder('utf-8').decode(transcriptBytes().subarray(begin, end));
    this.panel.dataset.pass = String(passTime);
  }
}
