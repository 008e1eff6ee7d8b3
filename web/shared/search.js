/*
 * search.js - the one binary search of the page: the index of the last of
 * count sorted keys at or before a value.
 */

/* keyAt(i) gives the i-th key, ascending; the answer is -1 when every key is after value. */
export function lastAtOrBefore(count, keyAt, value) {
  let low = 0;
  let high = count - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (keyAt(middle) <= value) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}
