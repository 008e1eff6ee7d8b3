#!/usr/bin/env python3
"""usage: tools/check-layout.py [ROOT]

The shape of the checker's sources (check/ below ROOT, by default the top
of this clone), three rules:

- no circle of includes: a module (foo.h with foo.cpp) includes, through
  either file, only modules that do not lead back to it;
- no file over 600 lines;
- no function whose body is over 60 lines.

A function is found by the layout that .clang-format gives the sources
(tools/check-style.sh keeps it): its opening brace alone on a line at the
left margin, its closing brace at the left margin too. Its body is the lines
between the two.

The functions in LONG_FUNCTIONS are let through while they are split; each
is listed with the file it is in. One listed that is no longer too long is
named on standard output, so that the list can shrink.

Status 1 on a finding, with one line for each: FILE:LINE: what.
"""
import os
import re
import sys

MAX_FILE_LINES = 600
MAX_FUNCTION_LINES = 60

# Functions still over the bound, in files being changed for other work.
LONG_FUNCTIONS = {
    ("check/timed.cpp", "timedBoundary"),
    ("check/zones.cpp", "zoneStoreInsert"),
}

include_re = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
name_re = re.compile(r'([A-Za-z_][A-Za-z_0-9:~]*)\s*\(')


def sources(root):
    found = []
    for folder, _, names in os.walk(os.path.join(root, "check")):
        for name in names:
            if name.endswith((".cpp", ".h")):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def module(path):
    return os.path.splitext(path)[0]


def include_graph(root, files):
    """Module to the modules of check/ it includes, each with the file and line that includes it."""
    graph = {}
    for path in files:
        edges = graph.setdefault(module(path), {})
        with open(os.path.join(root, path), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = include_re.match(line)
                if not match:
                    continue
                target = os.path.normpath(os.path.join(os.path.dirname(path), match.group(1)))
                if target.startswith("check" + os.sep) and os.path.exists(os.path.join(root, target)):
                    if module(target) != module(path):
                        edges.setdefault(module(target), "%s:%d" % (path, number))
    return graph


def circles(graph):
    """The strongly connected components of more than one module (Tarjan's algorithm, iterative)."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    found = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, {})))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def function_name(lines, brace):
    """The name of the function whose body opens at lines[brace]: the last name before a '(' in its head."""
    head = []
    i = brace - 1
    while i >= 0 and lines[i].strip() and not lines[i].rstrip().endswith((";", "}", "*/")):
        head.insert(0, lines[i].strip())
        i -= 1
    text = " ".join(head)
    text = text[: text.find("(") + 1] if "(" in text else text
    names = name_re.findall(text)
    return names[-1] if names else "?"


def long_functions(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as text:
        lines = text.read().split("\n")
    found = []
    opened = None
    for number, line in enumerate(lines):
        if line == "{":
            opened = number
        elif line.startswith("}") and opened is not None:
            body = number - opened - 1
            if body > MAX_FUNCTION_LINES:
                found.append((opened + 1, function_name(lines, opened), body))
            opened = None
    return len(lines) - (1 if lines and lines[-1] == "" else 0), found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = sources(root)
    if not files:
        print("tools/check-layout.py: no check/ folder below %s" % root, file=sys.stderr)
        return 2
    findings = []
    graph = include_graph(root, files)
    for component in circles(graph):
        links = []
        for member in component:
            for target, where in sorted(graph[member].items()):
                if target in component:
                    links.append("%s includes %s" % (where, target))
        findings.append("a circle of includes among %s: %s" % (", ".join(component), "; ".join(links)))
    let_through = set()
    for path in files:
        count, functions = long_functions(root, path)
        if count > MAX_FILE_LINES:
            findings.append("%s:%d: %d lines, over %d" % (path, count, count, MAX_FILE_LINES))
        for line, name, body in functions:
            if (path, name) in LONG_FUNCTIONS:
                let_through.add((path, name))
                continue
            findings.append(
                "%s:%d: the function %s has a body of %d lines, over %d" % (path, line, name, body, MAX_FUNCTION_LINES)
            )
    for path, name in sorted(LONG_FUNCTIONS - let_through):
        if os.path.exists(os.path.join(root, path)):
                print("no longer too long, to leave out of LONG_FUNCTIONS: %s %s" % (path, name))
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
