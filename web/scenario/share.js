/*
 * share.js - a scenario in the page's address, so that a link reproduces
 * it: the fragment #scenario=NAME:DATA, NAME percent-encoded, DATA the
 * scenario's text compressed with deflate and written in base64url (no
 * padding). A link that ends in &run runs its scenario as soon as it is
 * opened, when the scenario is small; any other is loaded and waits for Run.
 * Nothing is sent anywhere.
 *
 * Every part of a link is checked before it is decoded, and a link that
 * cannot be read says why.
 */
import { decodeScenario } from './text.js';

/* Browsers take addresses of a few megabytes at most; a link stays far below. */
export const ADDRESS_MAX = 1 << 20;
/* A link that asks to run at once does so only for a scenario of at most this many bytes. */
export const RUN_AT_ONCE_MAX = 4096;
const NAME_MAX = 1024;
const PREFIX = '#scenario=';
/* The Prove part's links hold its requirements the same way, under a prefix of their own. */
export const REQUIREMENTS_PREFIX = '#requirements=';
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

export function toBase64Url(bytes) {
  let out = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const chunk = (bytes[i] << 16) | ((bytes[i + 1] || 0) << 8) | (bytes[i + 2] || 0);
    const count = Math.min(3, bytes.length - i) + 1;
    for (let j = 0; j < count; j++) {
      out += ALPHABET[(chunk >> (18 - 6 * j)) & 63];
    }
  }
  return out;
}

/* Each character's value in base64url, -1 for the rest: a link of a million characters is read in milliseconds. */
const VALUE = new Int8Array(128).fill(-1);
for (let i = 0; i < ALPHABET.length; i++) {
  VALUE[ALPHABET.charCodeAt(i)] = i;
}

const valueOf = (code) => (code < 128 ? VALUE[code] : -1);

/* base64url without padding to bytes; an Error that names the first fault. */
export function fromBase64Url(text) {
  for (let i = 0; i < text.length; i++) {
    if (valueOf(text.charCodeAt(i)) < 0) {
      const shown = text[i] === '=' ? "'=' (links carry no padding)" : 'character ' + JSON.stringify(text[i]);
      throw new Error('the data has ' + shown + ' at position ' + (i + 1) + ': not base64url');
    }
  }
  if (text.length % 4 === 1) {
    throw new Error('the data is cut short (' + text.length + ' characters cannot be base64url)');
  }
  const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
  let at = 0;
  for (let i = 0; i < text.length; i += 4) {
    let chunk = 0;
    const count = Math.min(4, text.length - i);
    for (let j = 0; j < 4; j++) {
      chunk = (chunk << 6) | (j < count ? VALUE[text.charCodeAt(i + j)] : 0);
    }
    for (let j = 0; j < count - 1; j++) {
      bytes[at++] = (chunk >> (16 - 8 * j)) & 255;
    }
  }
  return bytes;
}

/* Input handed to a decompression stream at a time: deflate unpacks at most about 1032 bytes per byte. */
export const INFLATE_STEP = 1024;

function joined(parts, length) {
  const out = new Uint8Array(length);
  let at = 0;
  parts.forEach((part) => {
    out.set(part, at);
    at += part.length;
  });
  return out;
}

/*
 * The bytes put through a compression stream, unbounded: for what the page
 * itself made.
 */
async function squeeze(bytes, stream) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) {
      return joined(parts, length);
    }
    length += value.length;
    parts.push(value);
  }
}

/*
 * The bytes put through a decompression stream, bounded while they are
 * read: the input goes in INFLATE_STEP bytes at a time, and the next step
 * is written only once the output of the last has been read and counted
 * (the stream holds a write back until its output is taken). So a packed
 * bomb never unpacks more than one step past limit: more than limit bytes
 * out is an Error that says so, as soon as it is seen.
 */
export async function inflateBounded(packed, stream, limit, step = INFLATE_STEP) {
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const parts = [];
  let length = 0;
  let over = false;
  const reading = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        return;
      }
      length += value.length;
      if (length > limit) {
        over = true;
        parts.length = 0;
        await reader.cancel().catch(() => {});
        return;
      }
      parts.push(value);
    }
  })();
  /* Whichever side fails first, the other's failure is expected and not left unheard. */
  reading.catch(() => {});
  try {
    for (let at = 0; at < packed.length && !over; at += step) {
      await writer.write(packed.subarray(at, at + step));
    }
    if (!over) {
      await writer.close();
    }
  } catch (error) {
    if (!over) {
      await reading.catch(() => {});
      throw error;
    }
  }
  await reading;
  if (over) {
    throw new Error('the scenario unpacks to more than ' + limit + ' bytes');
  }
  return joined(parts, length);
}

/* The fragment of a link to the scenario (runAtOnce adds &run); prefix: REQUIREMENTS_PREFIX for requirements. */
export async function shareFragment(name, text, runAtOnce = false, prefix = PREFIX) {
  const packed = await squeeze(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  return prefix + encodeURIComponent(name) + ':' + toBase64Url(packed) + (runAtOnce ? '&run' : '');
}

/* Whether a fragment is meant as a link to a scenario (readable or not). */
export function isShareFragment(hash, prefix = PREFIX) {
  return hash.startsWith(prefix);
}

/*
 * The scenario of a link's fragment: { name, text, runAtOnce }, or an Error
 * that says what is wrong with the link. maxBytes is the largest scenario.
 */
export async function readShareFragment(hash, maxBytes, prefix = PREFIX) {
  if (hash.length > ADDRESS_MAX) {
    throw new Error('the link is ' + hash.length + ' characters long; a link holds at most ' + ADDRESS_MAX);
  }
  let body = hash.slice(prefix.length);
  let runAtOnce = false;
  if (body.endsWith('&run')) {
    body = body.slice(0, -'&run'.length);
    runAtOnce = true;
  }
  const colon = body.indexOf(':');
  if (colon < 0) {
    throw new Error('the link has no ":" between the scenario\'s name and its data');
  }
  const encodedName = body.slice(0, colon);
  if (encodedName.length > NAME_MAX) {
    throw new Error('the scenario\'s name in the link is longer than ' + NAME_MAX + ' characters');
  }
  let name;
  try {
    name = decodeURIComponent(encodedName) || 'shared.scn';
  } catch (error) {
    throw new Error('the scenario\'s name in the link is not percent-encoded UTF-8');
  }
  const packed = fromBase64Url(body.slice(colon + 1));
  if (packed.length === 0) {
    throw new Error('the link holds no data');
  }
  let bytes;
  try {
    bytes = await inflateBounded(packed, new DecompressionStream('deflate-raw'), maxBytes);
  } catch (error) {
    throw /unpacks to more/.test(error.message) ? error : new Error('the data does not unpack (not deflate, or cut short)');
  }
  const text = decodeScenario(bytes, maxBytes);
  return { name, text, runAtOnce: runAtOnce && bytes.length <= RUN_AT_ONCE_MAX };
}
