#!/usr/bin/env python3
"""usage: tools/stack-depth.py BUILD_DIR [ROOT...]

The worst stack depth of a program built with -fcallgraph-info=su, from the
call graphs (*.ci) that GCC writes beside the object files: for each root
(main unless given), the largest sum of frame sizes along any call path.
Interrupt handlers (every root after the first) come on top of the first
root's worst path, each with the 32 bytes that the Cortex-M processor
stacks on entry (plus 4 for the alignment it may add); handlers of one
priority do not nest, so the deepest of them counts.

Fails (status 1) on what it cannot bound: a frame of dynamic size, a call
through a pointer, recursion, or a function reached with no frame size
known (one not compiled here, such as a C library function).
"""
import glob
import os
import re
import sys

EXCEPTION_FRAME = 32 + 4

node_re = re.compile(r'node: \{ title: "([^"]+)" label: "((?:[^"\\]|\\.)*)"')
edge_re = re.compile(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"')
size_re = re.compile(r'\\n(\d+) bytes \(([a-z,]+)\)')


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    roots = sys.argv[2:] or ["main"]
    frames = {}
    kinds = {}
    calls = {}
    files = glob.glob(os.path.join(sys.argv[1], "**", "*.ci"), recursive=True)
    if not files:
        print(f"error: no call graph (*.ci) under {sys.argv[1]}", file=sys.stderr)
        return 1
    for path in files:
        with open(path, encoding="utf-8") as graph:
            for line in graph:
                node = node_re.search(line)
                if node:
                    size = size_re.search(node.group(2))
                    if size:
                        frames[node.group(1)] = int(size.group(1))
                        kinds[node.group(1)] = size.group(2)
                    continue
                edge = edge_re.search(line)
                if edge:
                    calls.setdefault(edge.group(1), set()).add(edge.group(2))

    problems = []
    worst = {}

    def depth(name, path):
        if name in path:
            problems.append("recursion: " + " -> ".join(path + [name]))
            return 0
        if name in worst:
            return worst[name][0]
        if name not in frames:
            problems.append(f"no frame size for {name} (called by {path[-1] if path else 'nobody'})")
            return 0
        if kinds[name] != "static":
            problems.append(f"{name}: frame of {kinds[name]} size")
        deepest, via = 0, []
        for callee in sorted(calls.get(name, ())):
            if callee == "__indirect_call":
                problems.append(f"{name}: a call through a pointer")
                continue
            below = depth(callee, path + [name])
            if below > deepest:
                deepest, via = below, worst.get(callee, (0, []))[1]
        worst[name] = (frames[name] + deepest, [name] + via)
        return worst[name][0]

    total = depth(roots[0], [])
    print(f"{roots[0]}: {total} bytes: " + " -> ".join(worst.get(roots[0], (0, []))[1]))
    deepest_handler = 0
    for root in roots[1:]:
        d = depth(root, [])
        print(f"{root}: {d} bytes + {EXCEPTION_FRAME} stacked on entry")
        deepest_handler = max(deepest_handler, d + EXCEPTION_FRAME)
    total += deepest_handler
    if problems:
        for problem in sorted(set(problems)):
            print("error: " + problem, file=sys.stderr)
        return 1
    print(f"worst stack depth: {total} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
