/* The waveform's data: the dump reader, the view file, every signal shown, and the change search. */
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { UNKNOWN, VcdReader, parseBits } from '../../../web/wave/vcd.js';
import {
  UNLISTED_GROUP, attachSignals, defaultLayout, nextChange, parseViewFile, signalRows, visibleRows,
} from '../../../web/wave/layout.js';

const VIEW_FILE = fs.readFileSync(new URL('../../../tools/gtkwave/doorlock.gtkw', import.meta.url), 'utf8');

/* A dump as doorlock-replay writes one, with a variable the view file does not know. */
const DUMP = [
  '$comment', '  a run', '$end', '$timescale 1 ms $end',
  '$scope module doorlock $end',
  '$scope module inputs $end', '$var wire 1 A key $end', '$var wire 1 D door $end', '$upscope $end',
  '$scope module states $end', '$var integer 32 T lock_state $end', '$upscope $end',
  '$scope module extra $end', '$var integer 32 Z brand_new $end', '$upscope $end',
  '$upscope $end', '$enddefinitions $end',
  '#0', '$dumpvars', '1A', '1D', 'b10 T', 'b11111111111111111111111111111111 Z', '$end',
  '#200', '0D', '#200', '1D', '#400', '0D', 'bx1 T', '#3400', 'b11 T', 'r2.7 Z', '',
].join('\n');

function read(pieces) {
  const reader = new VcdReader();
  pieces.forEach((piece, index) => reader.push(piece, index === pieces.length - 1));
  return reader;
}

function changes(reader, path) {
  const signal = reader.signals.find((s) => s.path === path);
  return Array.from({ length: signal.changes.length }, (_, i) => [signal.changes.times[i], signal.changes.values[i]]);
}

test('the dump is read the same whole or cut anywhere, even inside a character', () => {
  const bytes = new TextEncoder().encode(DUMP.replace('a run', 'a run of 한글.scn'));
  const whole = read([bytes]);
  assert.equal(whole.error, null);
  assert.deepEqual(whole.signals.map((s) => s.path),
    ['doorlock.inputs.key', 'doorlock.inputs.door', 'doorlock.states.lock_state', 'doorlock.extra.brand_new']);
  assert.deepEqual(changes(whole, 'doorlock.inputs.door'), [[0, 1], [200, 1], [400, 0]],
    'two values at one time: the later holds');
  assert.deepEqual(changes(whole, 'doorlock.states.lock_state'), [[0, 2], [400, UNKNOWN], [3400, 3]]);
  assert.deepEqual(changes(whole, 'doorlock.extra.brand_new'), [[0, -1], [3400, 2]]);
  assert.equal(whole.endTime, 3400);
  for (let cut = 1; cut < bytes.length; cut += 7) {
    const pieces = read([bytes.subarray(0, cut), bytes.subarray(cut), new Uint8Array(0)]);
    assert.deepEqual(pieces.signals.map((s) => changes(pieces, s.path)), whole.signals.map((s) => changes(whole, s.path)),
      'cut at byte ' + cut);
  }
});

test('a faulty dump stops with its line; values of unknown identifiers are passed over', () => {
  const cases = [
    ['$enddefinitions $end\n#0\n#later\n1A\n', 'waveform line 3: bad time #later'],
    ['$enddefinitions $end #0\n', 'waveform line 1: values on the line of $enddefinitions'],
    ['$var wire 1 A a $end\n$enddefinitions $end\n#0\n1?\nb1 ?\n1A\n', null],
  ];
  for (const [dump, error] of cases) {
    assert.equal(read([new TextEncoder().encode(dump)]).error, error, dump);
  }
});

test('a long run keeps every change in order', () => {
  const lines = ['$var wire 1 A a $end', '$enddefinitions $end'];
  for (let pass = 0; pass < 1000; pass++) {
    lines.push('#' + pass * 200, (pass % 2) + 'A');
  }
  const reader = read([new TextEncoder().encode(lines.join('\n') + '\n')]);
  const all = changes(reader, 'a');
  assert.equal(all.length, 1000);
  assert.deepEqual(all[999], [199800, 1]);
  assert.equal(reader.signals[0].changes.indexAt(1000), 5);
});

test('binary vectors are signed 32-bit values; x or z makes them unknown', () => {
  const cases = [['0', 0], ['1', 1], ['1010', 10], ['1'.repeat(32), -1], ['1' + '0'.repeat(31), -2147483648],
    ['x', UNKNOWN], ['10z1', UNKNOWN]];
  for (const [bits, wanted] of cases) {
    assert.equal(parseBits(bits), wanted, bits);
  }
});

test('the view file gives the groups, labels and closed groups', () => {
  const tree = parseViewFile(VIEW_FILE);
  const groups = tree.children.filter((child) => child.kind === 'group').map((group) => group.label);
  assert.ok(groups.includes('inputs'), groups.join());
  const inputs = tree.children.find((child) => child.label === 'inputs');
  const digits = inputs.children.find((child) => child.kind === 'group');
  assert.equal(digits.open, false, 'the digits group starts closed');
  const key = inputs.children.find((child) => child.path === 'doorlock.inputs.key');
  assert.equal(key.label, 'key (0 = sensed)');
});

test('every signal of the dump is shown, whatever the view file lists', () => {
  const reader = read([new TextEncoder().encode(DUMP)]);
  const tree = attachSignals(parseViewFile(VIEW_FILE), reader.signals);
  const shown = signalRows(tree).map(([, node]) => node.signal.path).sort();
  assert.deepEqual(shown, reader.signals.map((s) => s.path).sort());
  const unlisted = tree.children.find((child) => child.label === UNLISTED_GROUP);
  assert.deepEqual(unlisted.children.map((child) => child.label), ['brand_new']);
  assert.ok(visibleRows(tree).some((row) => row.node.path === 'doorlock.extra.brand_new'));
  /* A later run without it drops the group again; the tree's closed groups stay closed. */
  attachSignals(tree, reader.signals.slice(0, 3));
  assert.equal(tree.children.some((child) => child.label === UNLISTED_GROUP), false);
  /* A view file naming a signal the dump lacks shows no row for it. */
  assert.equal(visibleRows(tree).some((row) => row.node.path === 'doorlock.outputs.lock'), false);
});

test('without a view file every signal is laid out by its scope', () => {
  const reader = read([new TextEncoder().encode(DUMP)]);
  const tree = attachSignals(defaultLayout(reader.signals), reader.signals);
  assert.deepEqual(tree.children.map((group) => [group.label, group.children.map((child) => child.label)]),
    [['inputs', ['key', 'door']], ['states', ['lock_state']], ['extra', ['brand_new']]]);
  assert.equal(signalRows(tree).length, 4);
});

test('the next change of any signal, after or before a time', () => {
  const reader = read([new TextEncoder().encode(DUMP)]);
  const tree = attachSignals(parseViewFile(VIEW_FILE), reader.signals);
  const cases = [
    [0, 1, 200], [200, 1, 400], [300, 1, 400], [400, 1, 3400], [3400, 1, null],
    [3400, -1, 400], [400, -1, 200], [200, -1, 0], [0, -1, null], [5000, -1, 3400],
  ];
  for (const [time, direction, wanted] of cases) {
    assert.equal(nextChange(tree, time, direction), wanted, time + ' ' + direction);
  }
});
