/* The facts read from a program: here a stand-in with the exports the page asks for. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { levelNames, levelValue, readFacts } from '../../../web/shared/facts.js';

/* A program stand-in: strings live at "pointers" 1.. in a table; 0 is null. */
function fakeProgram({ codes, variables, keys, statuses, scenarioMax }) {
  const strings = [null];
  const pointer = (text) => (text === null ? 0 : strings.push(text) - 1);
  return {
    UTF8ToString: (at) => strings[at],
    _webCodeName: (value) => pointer(codes[value] === undefined ? null : codes[value]),
    _webVariableCount: () => variables.length,
    _webVariableName: (index) => pointer(variables[index][0]),
    _webVariableLevelName: (index, level) => pointer(variables[index][1] ? variables[index][1][level] : null),
    _webKeyCount: () => keys.length,
    _webKeyName: (index) => pointer(keys[index][0]),
    _webKeyCode: (index) => keys[index][1],
    _webKeyPageKey: (index) => pointer(keys[index][2]),
    _webKeyGlyph: (index) => pointer(keys[index][3]),
    _webKeyPart: (index) => pointer(keys[index][4]),
    _webExitStatusCount: () => statuses.length,
    _webExitStatus: (index) => statuses[index][0],
    _webExitStatusName: (index) => pointer(statuses[index][1]),
    _webExitStatusMeaning: (index) => pointer(statuses[index][2]),
    /* An unsigned number arrives signed when it is 2^31 or more. */
    _webScenarioSizeMax: () => scenarioMax | 0,
  };
}

test('the facts are read whole from the program, codes from -1 to 255', () => {
  const facts = readFacts(fakeProgram({
    codes: { '-1': 'NONE', 0: 'INPUT_0', 255: 'LAST' },
    variables: [['tick', null], ['door', ['CLOSED', 'OPENED']]],
    keys: [['0', 48, 'Digit0', '0', ''], ['left', 37, 'ArrowLeft', '←', 'mechanical key']],
    statuses: [[0, 'passed', 'all held'], [2, 'usage', 'nothing ran']],
    scenarioMax: 3221225472,
  }));
  assert.deepEqual(facts, {
    codes: { '-1': 'NONE', 0: 'INPUT_0', 255: 'LAST' },
    variables: [{ name: 'tick', levels: null }, { name: 'door', levels: ['CLOSED', 'OPENED'] }],
    keys: [
      { name: '0', code: 48, pageKey: 'Digit0', glyph: '0', part: '' },
      { name: 'left', code: 37, pageKey: 'ArrowLeft', glyph: '←', part: 'mechanical key' },
    ],
    exitStatuses: [{ status: 0, name: 'passed', meaning: 'all held' }, { status: 2, name: 'usage', meaning: 'nothing ran' }],
    scenarioBytesMax: 3221225472,
  });
  const levels = levelNames(facts.variables);
  assert.deepEqual(levels, { door: ['CLOSED', 'OPENED'] });
  assert.equal(levelValue(levels, 'door', 'OPENED'), 1);
  assert.equal(levelValue(levels, 'door', 'CLOSED'), 0);
  assert.throws(() => levelValue(levels, 'door', 'AJAR'), /no level AJAR for door/);
  assert.throws(() => levelValue(levels, 'tick', 'ON'), /no level ON for tick/);
});
