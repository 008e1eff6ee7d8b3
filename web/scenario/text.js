/*
 * text.js - bytes as scenario text, checked: no more than the program
 * reads, no zero byte, well-formed UTF-8. A file's size is checked before
 * any of it is read.
 */

/* The scenario text of bytes, or an Error that says why they are none. */
export function decodeScenario(bytes, maxBytes) {
  if (bytes.length > maxBytes) {
    throw new Error(tooLong(bytes.length, maxBytes));
  }
  const zero = bytes.indexOf(0);
  if (zero >= 0) {
    throw new Error('not a text file (a zero byte at offset ' + zero + ')');
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (error) {
    throw new Error('not a text file (not UTF-8)');
  }
}

export function tooLong(size, maxBytes) {
  return 'the scenario is ' + size + ' bytes; a scenario may have at most ' + maxBytes;
}

/* A file (a Blob with a size) read as scenario text: refused by its size before a byte is read. */
export async function readScenarioFile(file, maxBytes) {
  if (file.size > maxBytes) {
    throw new Error(tooLong(file.size, maxBytes));
  }
  return decodeScenario(new Uint8Array(await file.arrayBuffer()), maxBytes);
}
