/* The page's one binary search. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { lastAtOrBefore } from '../../../web/shared/search.js';

test('the last key at or before a value, over empty, single, repeated and outlying values', () => {
  const cases = [
    [[], 5, -1],
    [[10], 9, -1],
    [[10], 10, 0],
    [[10], 11, 0],
    [[0, 200, 200, 400], 200, 2],
    [[0, 200, 200, 400], 199.5, 0],
    [[0, 200, 200, 400], 1e12, 3],
    [[0, 200, 200, 400], -1, -1],
  ];
  for (const [keys, value, wanted] of cases) {
    assert.equal(lastAtOrBefore(keys.length, (i) => keys[i], value), wanted, JSON.stringify([keys, value]));
  }
});
