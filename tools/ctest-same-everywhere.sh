#!/usr/bin/env bash
# Prints a CTest regular expression (for -E) naming the tests of a build
# tree that run nothing of that build: no program, library or file of the
# tree appears in their command (the docs' links, the man pages rendered by
# groff, a checked-in file against iconv). Their result is the same in every
# build, so CI runs them once, in the README's test run (build/), and the
# other builds leave them out. Prints a pattern that matches no test when
# there are none.
#
#   tools/ctest-same-everywhere.sh BUILD_DIR
set -euo pipefail
tree="$(cd "${1:?usage: tools/ctest-same-everywhere.sh BUILD_DIR}" && pwd)"
ctest --test-dir "$tree" --show-only=json-v1 | python3 -c '
import json, re, sys
tree = sys.argv[1]
names = []
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if command and not any(tree in word for word in command):
        names.append(re.escape(test["name"]))
print("^(" + "|".join(names) + ")$" if names else "^$no-test")
' "$tree"
