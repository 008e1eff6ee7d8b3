/* Scenario text from bytes and files: checked before it is read. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decodeScenario, readScenarioFile } from '../../../web/scenario/text.js';

test('bytes are scenario text only when they are small enough, have no zero byte and are UTF-8', () => {
  const enc = (text) => new TextEncoder().encode(text);
  assert.equal(decodeScenario(enc('pass\n한글\n'), 100), 'pass\n한글\n');
  assert.equal(decodeScenario(enc(''), 0), '');
  const refused = [
    [enc('x'.repeat(11)), /11 bytes; a scenario may have at most 10/],
    [Uint8Array.of(0x70, 0x00), /zero byte at offset 1/],
    [Uint8Array.of(0xc3, 0x28), /not UTF-8/],
    [Uint8Array.of(0xed, 0xa0, 0x80), /not UTF-8/],
  ];
  for (const [bytes, message] of refused) {
    assert.throws(() => decodeScenario(bytes, 10), message);
  }
});

test('a file larger than the limit is refused by its size, before any of it is read', async () => {
  let reads = 0;
  const huge = { size: 1 << 30, name: 'huge.scn', arrayBuffer: async () => { reads++; return new ArrayBuffer(0); } };
  await assert.rejects(readScenarioFile(huge, 16 << 20), /1073741824 bytes; a scenario may have at most 16777216/);
  assert.equal(reads, 0);
  const small = new Blob(['type 1234\n']);
  assert.equal(await readScenarioFile(small, 16 << 20), 'type 1234\n');
});
