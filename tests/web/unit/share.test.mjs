/* Share links: base64url, the checks before decoding, and the round trip. */
import assert from 'node:assert/strict';
import { test } from 'node:test';
import zlib from 'node:zlib';
import {
  ADDRESS_MAX, INFLATE_STEP, RUN_AT_ONCE_MAX, fromBase64Url, inflateBounded, isShareFragment, readShareFragment, shareFragment, toBase64Url,
} from '../../../web/scenario/share.js';

const MAX = 16 << 20;

test('base64url agrees with Node\'s for every length of tail', () => {
  for (let length = 0; length < 12; length++) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 97 + 251) & 255);
    const wanted = Buffer.from(bytes).toString('base64url');
    assert.equal(toBase64Url(bytes), wanted, 'length ' + length);
    assert.deepEqual(fromBase64Url(wanted), bytes, 'length ' + length);
  }
});

test('data that is not base64url is refused before decoding, with the reason', () => {
  const cases = [
    ['AAAA==', /'=' \(links carry no padding\) at position 5/],
    ['AA+A', /character "\+" at position 3/],
    ['AA/A', /character "\/" at position 3/],
    ['AA A', /character " " at position 3/],
    ['AA%41', /character "%" at position 3/],
    ['AAAAA', /cut short \(5 characters/],
  ];
  for (const [data, message] of cases) {
    assert.throws(() => fromBase64Url(data), message, data);
  }
});

function fragment(name, bytes) {
  return '#scenario=' + name + ':' + zlib.deflateRawSync(Buffer.from(bytes)).toString('base64url');
}

test('a link made by the page reads back to its name and text, and waits for Run', async () => {
  const text = '# shared\ntype 1234\ntap up\npass\nexpect lock CLOSED\n';
  const hash = await shareFragment('my case: 1/2 ü.scn', text);
  assert.ok(isShareFragment(hash));
  assert.deepEqual(await readShareFragment(hash, MAX), { name: 'my case: 1/2 ü.scn', text, runAtOnce: false });
});

test('a link runs at once only when it asks to and its scenario is small', async () => {
  const small = await shareFragment('s.scn', 'pass\n', true);
  assert.ok(small.endsWith('&run'));
  assert.equal((await readShareFragment(small, MAX)).runAtOnce, true);
  const large = await shareFragment('l.scn', '#'.repeat(RUN_AT_ONCE_MAX) + '\npass\n', true);
  assert.equal((await readShareFragment(large, MAX)).runAtOnce, false);
});

test('every link that cannot be read says why', async () => {
  const cases = [
    ['no colon', '#scenario=name-only', /no ":"/],
    ['padding', '#scenario=a.scn:AAAA==', /no padding/],
    ['a character outside the alphabet', '#scenario=a.scn:AA.A', /character "\."/],
    ['no data', '#scenario=a.scn:', /holds no data/],
    ['data that does not inflate', '#scenario=a.scn:AAAA', /does not unpack/],
    ['a name that is not percent-encoded UTF-8', '#scenario=%E0%A4%A:AAAA', /not percent-encoded/],
    ['a name too long', '#scenario=' + 'n'.repeat(2000) + ':AAAA', /longer than 1024/],
    ['a link too long', '#scenario=a.scn:' + 'A'.repeat(ADDRESS_MAX), /at most 1048576/],
    ['a bomb', fragment('bomb.scn', Buffer.alloc(MAX + 1, 0x23)), /unpacks to more than 16777216 bytes/],
    ['a zero byte', fragment('z.scn', [0x70, 0, 0x0a]), /zero byte at offset 1/],
    ['bytes that are not UTF-8', fragment('u.scn', [0x70, 0xff, 0x0a]), /not UTF-8/],
  ];
  for (const [what, hash, message] of cases) {
    await assert.rejects(readShareFragment(hash, MAX), message, what);
  }
});

test('a fragment that is not a scenario link is not taken for one', () => {
  for (const hash of ['', '#scenario', '#scenario-title', '#other=1']) {
    assert.equal(isShareFragment(hash), false, hash);
  }
});

/*
 * A stand-in for a browser's decompression stream fed a bomb: each input
 * chunk is unpacked whole, at once, into ratio times its size of output,
 * handed on in 16 KiB pieces; it counts what it made.
 */
function bombStream(ratio) {
  const made = { bytes: 0 };
  const stream = new TransformStream({
    transform(chunk, controller) {
      for (let left = chunk.length * ratio; left > 0; left -= 16384) {
        const piece = new Uint8Array(Math.min(left, 16384));
        made.bytes += piece.length;
        controller.enqueue(piece);
      }
    },
  });
  return { stream, made };
}

test('a bomb is stopped while it unpacks: little more than the limit is ever made', async () => {
  const { stream, made } = bombStream(1032);
  const packed = new Uint8Array(ADDRESS_MAX * 3 / 4);
  await assert.rejects(inflateBounded(packed, stream, MAX), /unpacks to more than 16777216 bytes/);
  assert.ok(made.bytes <= MAX + 2 * 1032 * INFLATE_STEP, 'made ' + (made.bytes >> 20) + ' MiB');
});

test('a scenario larger than one step of input unpacks whole, byte for byte', async () => {
  const lines = [];
  for (let i = 0; i < 20000; i++) {
    lines.push('# line ' + i + ' ' + ((i * 2654435761) >>> 0).toString(36));
  }
  const text = lines.join('\n') + '\n';
  const hash = await shareFragment('long.scn', text);
  assert.ok(hash.length > 4 * INFLATE_STEP);
  assert.equal((await readShareFragment(hash, MAX)).text, text);
  /* Cut anywhere past its start, the data is refused as cut short, not taken as a scenario. */
  await assert.rejects(readShareFragment(hash.slice(0, hash.length - 4000), MAX), /does not unpack/);
});
