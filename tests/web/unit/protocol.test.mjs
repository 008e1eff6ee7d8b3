/* The worker protocol and what an exit status means. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  SCENARIO_FOLDER, WAVEFORM_FOLDER, messageLine, outcomeOf, progressText, replayArguments, runRequest,
} from '../../../web/shared/protocol.js';

/* The program's table of exit statuses, as shared/facts.js reads it. */
const STATUSES = [
  { status: 0, name: 'passed', meaning: 'the run ended and everything asked held' },
  { status: 1, name: 'failed', meaning: 'an expect or a property did not hold' },
  { status: 2, name: 'usage', meaning: 'a usage or input error: nothing ran' },
  { status: 3, name: 'output', meaning: 'the output could not be written in full' },
];

test('an exit status and its message give the outcome and the line, from the program\'s table', () => {
  const cases = [
    [0, 'a.scn:9: note', 'passed', 0, /^passed: the run ended and everything asked held$/],
    [1, 'a.scn:5: expect door: wanted CLOSED (0), got OPENED (1)', 'failed', 5, /^failed: .* \(line 5\)$/],
    [2, "a.scn:3: error: unknown step 'jump'", 'error', 3, /^usage: .*nothing ran \(line 3\)$/],
    [2, 'cannot open a.scn: No such file', 'error', 0, /^usage: a usage or input error: nothing ran$/],
    [3, 'a.scn: cannot write', 'error', 0, /^output: the output could not be written in full$/],
    [134, '', 'error', 0, /^the program ended with status 134$/],
  ];
  for (const [status, message, kind, line, title] of cases) {
    const outcome = outcomeOf(status, message, 'a.scn', STATUSES);
    assert.equal(outcome.kind, kind, status + ' ' + message);
    assert.equal(outcome.line, line, status + ' ' + message);
    assert.match(outcome.title, title);
  }
});

test('the line is read only after the scenario\'s own name', () => {
  assert.equal(messageLine('a:1.scn:7: error: x', 'a:1.scn'), 7);
  assert.equal(messageLine('other.scn:7: error: x', 'a.scn'), 0);
  assert.equal(messageLine('a.scn:x7: error', 'a.scn'), 0);
});

test('the worker takes exactly a name and a text, both strings', () => {
  assert.deepEqual(runRequest({ name: 'a.scn', text: 'pass\n', extra: 1 }), { name: 'a.scn', text: 'pass\n' });
  for (const bad of [null, 'text', { name: 'a' }, { name: 1, text: '' }, { name: 'a', text: new Uint8Array(1) }]) {
    assert.throws(() => runRequest(bad), /takes \{ name, text \}/);
  }
});

test('the waveform lies outside the scenario\'s folder, so no scenario name meets it', () => {
  const args = replayArguments('run.vcd');
  assert.deepEqual(args.slice(2), ['--', 'run.vcd']);
  assert.ok(args[1].startsWith(WAVEFORM_FOLDER + '/'));
  assert.notEqual(WAVEFORM_FOLDER, SCENARIO_FOLDER);
});

test('a run\'s progress reads as passes, the lock\'s time and a rate', () => {
  const cases = [
    [{ passes: 0, elapsedMs: 0 }, 0, '0 passes · 0 ms of lock time'],
    [{ passes: 1, elapsedMs: 0 }, 150, '1 pass · 0 ms of lock time'],
    [{ passes: 61, elapsedMs: 12049 }, 1000, '61 passes · 12.0 s of lock time · 61 passes/s'],
    [{ passes: 1234567, elapsedMs: 200 * 1234566 }, 12500, '1,234,567 passes · 68 h 35 min of lock time · 98,765 passes/s'],
    [{ passes: 1000, elapsedMs: 200000 }, 2000, '1,000 passes · 3 min 20 s of lock time · 500 passes/s'],
  ];
  for (const [progress, wallMs, wanted] of cases) {
    assert.equal(progressText(progress, wallMs), wanted);
  }
});
