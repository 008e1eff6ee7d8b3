/*
 * layout.js - which rows the waveform shows, in what order: the groups,
 * order, labels and closed groups of the GTKWave view file
 * (tools/gtkwave/doorlock.gtkw), and below them every signal of the dump
 * the view file leaves out, so that a variable added to the registry shows
 * whatever the view file says. Also the search for the next change.
 *
 * A layout is a tree of { kind: 'group', label, open, children } and
 * { kind: 'comment', label } and { kind: 'signal', path, label, named, decimal, signal }.
 */

const FLAG_DECIMAL = 0x4;
const FLAG_BLANK = 0x200;
const FLAG_SIGNED = 0x400;
const FLAG_TRANSLATED = 0x2000;
const FLAG_CLOSED = 0x400000;
const FLAG_GROUP_BEGIN = 0x800000;
const FLAG_GROUP_END = 0x1000000;

/*
 * Reads a GTKWave save file's trace list: flag lines (@hex), comments and
 * group markers (-text), signals (path, or +{label} path). Gives a tree of
 * { kind: 'group', label, open, children } and { kind: 'comment' | 'signal' }.
 */
export function parseViewFile(text) {
  const root = { kind: 'group', label: '', open: true, children: [] };
  const stack = [root];
  let flags = 0;
  text.split(/\r?\n/).forEach((raw) => {
    const line = raw.trim();
    if (line === '' || line[0] === '[' || line[0] === '*' || line[0] === '^' || line[0] === '#') {
      return;
    }
    if (line[0] === '@') {
      flags = parseInt(line.slice(1), 16) || 0;
      return;
    }
    const top = stack[stack.length - 1];
    if (line[0] === '-') {
      const label = line.slice(1);
      if (flags & FLAG_GROUP_BEGIN) {
        const group = { kind: 'group', label: label, open: (flags & FLAG_CLOSED) === 0, children: [] };
        top.children.push(group);
        stack.push(group);
      } else if (flags & FLAG_GROUP_END) {
        if (stack.length > 1) {
          stack.pop();
        }
      } else if (flags & FLAG_BLANK) {
        top.children.push({ kind: 'comment', label: label });
      }
      return;
    }
    let label = null;
    let path = line;
    const aliased = /^\+\{(.*)\}\s+(\S+)$/.exec(line);
    if (aliased) {
      label = aliased[1];
      path = aliased[2];
    }
    top.children.push({
      kind: 'signal',
      path: path,
      label: label || path.split('.').pop(),
      named: (flags & FLAG_TRANSLATED) !== 0,
      decimal: (flags & (FLAG_DECIMAL | FLAG_SIGNED)) !== 0,
    });
  });
  return root;
}

/* A layout of every signal of the dump, by scope, for a run without a view file. */
export function defaultLayout(signals) {
  const root = { kind: 'group', label: '', open: true, children: [] };
  const groups = new Map();
  signals.forEach((signal) => {
    const scope = signal.path.split('.').slice(0, -1).join('.');
    if (!groups.has(scope)) {
      const group = { kind: 'group', label: scope.split('.').pop(), open: true, children: [] };
      groups.set(scope, group);
      root.children.push(group);
    }
    groups.get(scope).children.push({ kind: 'signal', path: signal.path, label: signal.name, named: false, decimal: true });
  });
  return root;
}

/* The label of the group that holds the dump's signals a view file leaves out. */
export const UNLISTED_GROUP = 'not in the view file';

function eachSignalNode(node, visit) {
  node.children.forEach((child) => {
    if (child.kind === 'group') {
      eachSignalNode(child, visit);
    } else if (child.kind === 'signal') {
      visit(child);
    }
  });
}

/*
 * Attaches the dump's signals to a layout's signal rows (by path), and adds
 * the signals no row names in a group of their own at the end (dropped again
 * when a later dump has none). The tree is changed in place, so the groups
 * keep their open or closed state from run to run.
 */
export function attachSignals(tree, signals) {
  tree.children = tree.children.filter((child) => !child.unlisted);
  const byPath = new Map(signals.map((signal) => [signal.path, signal]));
  const listed = new Set();
  eachSignalNode(tree, (node) => {
    node.signal = byPath.get(node.path) || null;
    listed.add(node.path);
  });
  const rest = signals.filter((signal) => !listed.has(signal.path));
  if (rest.length > 0) {
    const group = { kind: 'group', label: UNLISTED_GROUP, open: true, unlisted: true, children: [] };
    rest.forEach((signal) => group.children.push({
      kind: 'signal', path: signal.path, label: signal.name, named: false, decimal: true, signal: signal,
    }));
    tree.children.push(group);
  }
  return tree;
}

/* Every signal row of a layout with its group's label: [[groupLabel, node], ...], in order. */
export function signalRows(tree) {
  const rows = [];
  const walk = (node, group) => node.children.forEach((child) => {
    if (child.kind === 'group') {
      walk(child, child.label);
    } else if (child.kind === 'signal' && child.signal) {
      rows.push([group, child]);
    }
  });
  walk(tree, '');
  return rows;
}

/* The rows drawn: groups, comments and signals with data, inside open groups only. */
export function visibleRows(tree) {
  const rows = [];
  const walk = (node, depth) => node.children.forEach((child) => {
    if (child.kind === 'group') {
      rows.push({ node: child, depth: depth });
      if (child.open) {
        walk(child, depth + 1);
      }
    } else if (child.kind === 'comment' || child.signal) {
      rows.push({ node: child, depth: depth });
    }
  });
  walk(tree, 0);
  return rows;
}

/*
 * The time of the nearest change of any signal of the layout strictly after
 * (direction 1) or strictly before (-1) time, or null when there is none.
 */
export function nextChange(tree, time, direction) {
  let best = null;
  signalRows(tree).forEach(([, node]) => {
    const changes = node.signal.changes;
    if (changes.length === 0) {
      return;
    }
    const at = direction > 0 ? changes.indexAt(time) + 1 : lastBefore(changes, time);
    if (at >= 0 && at < changes.length) {
      const candidate = changes.times[at];
      if (best === null || (direction > 0 ? candidate < best : candidate > best)) {
        best = candidate;
      }
    }
  });
  return best;
}

/* The index of the last change strictly before time, or -1. */
function lastBefore(changes, time) {
  const at = changes.indexAt(time);
  return at >= 0 && changes.times[at] === time ? at - 1 : at;
}
