/* The Prove part's reading of the checker: its command line, progress line, messages and report. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  OUT_NAME, OUT_OF_MEMORY, REQUIREMENTS_FILE, checkArguments, checkRequest, digitsDefault, digitsMax, figuresText, messagePlace, progressLine,
  progressText,
  resultRows,
} from '../../../web/prove/check.js';

test('the choices give the command line the native checker takes', () => {
  const base = { keys: 'queued', digits: '2', periods: '200, 300', spacing: ' 150 - 250 ', builtin: true };
  const json = ['--json', '--out', OUT_NAME];
  const cases = [
    [{ timing: 'period' }, [...json, '--keys', 'queued', '--digits', '2']],
    [{ timing: 'periods' }, [...json, '--keys', 'queued', '--digits', '2', '--periods', '200,300']],
    [{ timing: 'spacing', keys: 'none', digits: '3' }, [...json, '--keys', 'none', '--digits', '3', '--spacing', '150-250']],
    [{ timing: 'period', builtin: false },
      [...json, '--keys', 'queued', '--digits', '2', '--no-builtin', '--requirements', REQUIREMENTS_FILE]],
    /* No digits: the checker's own default, the same command line as the native default check. */
    [{ timing: 'period', digits: '' }, [...json, '--keys', 'queued']],
    [{ timing: 'spacing', keys: 'sampled', digits: ' ' }, [...json, '--keys', 'sampled', '--spacing', '150-250']],
  ];
  for (const [choices, args] of cases) {
    assert.deepEqual(checkArguments({ ...base, ...choices }), args);
  }
});

test('the digits go up to ten where the checker keeps one state per class of renamings, else to three', () => {
  const cases = [
    ['queued', 'period', 10], ['none', 'periods', 10], ['none', 'period', 10],
    ['sampled', 'period', 3], ['queued', 'spacing', 10], ['none', 'spacing', 10],
  ];
  for (const [keys, timing, most] of cases) {
    assert.equal(digitsMax(keys, timing), most, keys + ' ' + timing);
  }
});

test('the default digits shown are ten, two under the sampled key model that keeps every state', () => {
  assert.deepEqual(['queued', 'none', 'sampled'].map(digitsDefault), [10, 10, 2]);
});

test('a worker takes only strings and plainly named files', () => {
  assert.deepEqual(checkRequest({ args: ['--json'], files: [{ name: 'lock.req', text: 'x' }] }),
    { args: ['--json'], files: [{ name: 'lock.req', text: 'x' }] });
  const refused = [null, 'text', { args: '--json', files: [] }, { args: [1], files: [] }, { args: [] },
    { args: [], files: [{ name: '../etc/passwd', text: '' }] }, { args: [], files: [{ name: 'a.req', text: 3 }] },
    { args: [], files: [null] }];
  for (const data of refused) {
    assert.throws(() => checkRequest(data), /a check takes/, JSON.stringify(data));
  }
});

test('the progress line is read, and any other text is not', () => {
  assert.deepEqual(progressLine('doorlock-check: 120345 states, 3001 queued, 95000 passes/s   '),
    { states: 120345, queued: 3001, rate: 95000 });
  for (const line of ['', '                    ', 'doorlock-check: cannot read lock.req', 'doorlock-check: 12 states']) {
    assert.equal(progressLine(line), null, line);
  }
  assert.equal(progressText({ states: 120345, queued: 3001, rate: 95000 }, 88e6),
    '120,345 states, 3,001 queued, 95,000 passes/s · memory 88 MB');
});

test('a check that ran out of memory is told from the other failures', () => {
  assert.match("doorlock-check: out of memory: the check needs more than the page's limit", OUT_OF_MEMORY);
  assert.match("first\ndoorlock-check: out of memory: the check needs more than the page's limit", OUT_OF_MEMORY);
  for (const other of ['doorlock-check: --digits must be 1 to 10', 'lock.req:3:1: error: out of memory']) {
    assert.doesNotMatch(other, OUT_OF_MEMORY);
  }
});

test('a message about the requirements gives its line and column', () => {
  const cases = [
    ["lock.req:167:72: error: cover takes CLOSED, OPENED or a number, not 'OPEN'\n    ...\n   ^", { line: 167, column: 72 }],
    ['lock.req:3: error: a line is longer than 4096 bytes', { line: 3, column: 0 }],
    ['doorlock-check: --digits must be 1 to 10, not \'11\'', null],
    ['other.req:3:1: error', null],
    ['first line\nlock.req:9:2: error: second', { line: 9, column: 2 }],
  ];
  for (const [message, place] of cases) {
    assert.deepEqual(messagePlace(message, 'lock.req'), place, message);
  }
});

test('the report gives the checked properties, then the requirements, with their counterexamples by name', () => {
  const report = {
    properties: [
      { number: 1, name: 'opens-only-by-right', verdict: 'holds', checked: 100, in: 'states', note: '', counterexamples: [] },
      { number: 2, name: 'opens-only-by-typed-password', verdict: 'skipped', checked: 0, in: '', note: '', counterexamples: [] },
    ],
    requirements: [
      { name: 'mine', file: 'lock.req', line: 167, verdict: 'VIOLATED', checked: 1, in: 'passes', note: 'held',
        never_met: '', counterexamples: ['check-out/mine.scn'] },
      { name: 'quiet', file: 'lock.req', line: 170, verdict: 'holds vacuously', checked: 9, in: 'passes', note: '',
        never_met: '', counterexamples: [] },
    ],
    states: 100075, transitions: 700525, seconds: 1.234, peak_bytes: 88e6,
  };
  const rows = resultRows(report);
  assert.deepEqual(rows.map((row) => [row.name, row.where, row.verdict]), [
    ['opens-only-by-right', '#1', 'holds'], ['mine', 'lock.req:167', 'violated'], ['quiet', 'lock.req:170', 'holds vacuously']]);
  assert.deepEqual(rows[1].counterexamples, ['mine.scn']);
  assert.equal(figuresText(report), '100,075 states · 700,525 transitions · 1.23 s · peak memory 88 MB');
});
