#!/usr/bin/env bash
# The check to run before every commit: builds in the default build (build/)
# only what the change touched, runs the tests that cover the change, and
# checks the layout and static analysis of the changed C++ files. It takes
# a minute or two; the whole CI (.ci/run) stays the gate.
#
#   tools/quick-check.sh [BASE]
#
# The change is what differs from BASE (a commit; HEAD by default, so the
# work not yet committed, new files included); when nothing differs from
# HEAD, the last commit. A test covers the change when
#   - a program it runs (its command, or a program named in its arguments)
#     is built from a changed source or header, as the build's own
#     dependencies say (ninja -t inputs, ninja -t deps); or
#   - its command names a changed file, or a folder holding one (a scenario,
#     a man page, a script of tools/ or tests/); or
#   - a page of docs changed and it is a docs.* test (they read every page).
# Tests that took longer than DOORLOCK_QUICK_LONGEST seconds (30 by
# default) in this build's last run are listed and left to CI. The style
# check is tools/check-style.sh on the changed C++ files.
# Exit status 0 when everything passed, 1 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build
longest="${DOORLOCK_QUICK_LONGEST:-30}"
started=$SECONDS

base="${1:-HEAD}"
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "usage: tools/quick-check.sh [BASE]: '$base' is no commit" >&2
    exit 2
fi
mapfile -t changed < <({ git diff --name-only "$base"; git ls-files --others --exclude-standard; } | sort -u)
if [ "${#changed[@]}" -eq 0 ] && [ "$#" -eq 0 ]; then
    base=HEAD~1
    mapfile -t changed < <(git diff --name-only HEAD~1 HEAD)
    echo "== nothing changed since HEAD: the last commit's change"
fi
echo "== changed against $base: ${changed[*]:-(nothing)}"
if [ "${#changed[@]}" -eq 0 ]; then
    exit 0
fi
failed=()

if [ ! -f "$build/build.ninja" ]; then
    echo "== configuring $build/ (warnings as errors)"
    cmake -S . -B "$build" -G Ninja -DDOORLOCK_WERROR=ON >/dev/null || exit 1
fi
# The tests' list names a program that is not built yet with a placeholder
# (NAME_NOT_BUILT): the first time, the whole build.
if ctest --test-dir "$build" -N | grep -q '_NOT_BUILT$'; then
    echo "== building the whole of $build/ once (its test programs list their tests when built)"
    nice cmake --build "$build" -j2 || exit 1
fi

# select: the numbers of the tests that cover the change (one a line), then
# the programs they run; the tests left to CI on standard error.
select_tests() {
    ctest --test-dir "$build" --show-only=json-v1 >"$build/quick-tests.json" || return 1
    ninja -C "$build" -t deps >"$build/quick-deps.txt" 2>/dev/null || true
    python3 - "$root" "$build" "$longest" "${changed[@]}" <<'EOF'
import json, os, re, subprocess, sys

root, build, longest, changed = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
build_abs = os.path.join(root, build)
changed = {os.path.join(root, c) for c in changed}
tests = json.load(open(os.path.join(build, "quick-tests.json")))["tests"]

# The programs of the build, and the sources and headers each is made from.
targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True).stdout
programs = {os.path.join(build_abs, line.split(":")[0]) for line in targets.splitlines()
            if "_EXECUTABLE_LINKER_" in line and "[" not in line and not line.startswith("/")}
headers = {}  # object (relative to the build) -> its headers and source
current = None
for line in open(os.path.join(build, "quick-deps.txt")):
    if line and not line[0].isspace():
        current = line.split(":")[0]
        headers[current] = set()
    elif line.strip() and current:
        path = line.strip()
        headers[current].add(path if path.startswith("/") else os.path.normpath(os.path.join(build_abs, path)))

def made_from(program):
    rel = os.path.relpath(program, build_abs)
    out = subprocess.run(["ninja", "-C", build, "-t", "inputs", rel], capture_output=True, text=True).stdout
    files = set()
    for item in out.split():
        if item.startswith("/"):
            files.add(item)
        else:
            files.add(os.path.normpath(os.path.join(build_abs, item)))
            files |= headers.get(item, set())
    return files

# What each program is made from, kept between the two selections of one run
# while the build's description stays the same.
graph_file = os.path.join(build, "quick-graph.json")
graph = {}
try:
    if os.path.getmtime(graph_file) > os.path.getmtime(os.path.join(build, "build.ninja")):
        graph = json.load(open(graph_file))
except (OSError, ValueError):
    graph = {}
if set(graph) != programs:
    graph = {p: sorted(made_from(p)) for p in programs}
    json.dump(graph, open(graph_file, "w"))
touched = {p for p in programs if set(graph[p]) & changed}

# The cost of each test in this build's last run.
cost = {}
try:
    for line in open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")):
        parts = line.split()
        if len(parts) == 3:
            cost[parts[0]] = float(parts[2])
except OSError:
    pass

docs_changed = any(c.endswith(".md") for c in changed)
chosen, long_ones, needed = [], [], set()
for number, test in enumerate(tests, start=1):
    words = []
    for word in test.get("command") or []:
        words.append(word)
        for part in re.split(r"[=|]", word):
            words.append(part)
    workdir = root
    for prop in test.get("properties", []):
        if prop["name"] == "WORKING_DIRECTORY":
            workdir = prop["value"]
    paths = set()
    for word in words:
        if not word:
            continue
        path = word if word.startswith("/") else os.path.normpath(os.path.join(workdir, word))
        if os.path.exists(path) or path in programs:
            paths.add(path)
    uses = {p for p in paths if p in programs}
    covers = bool(uses & touched)
    for path in paths - programs:
        if path == root or path == build_abs or path.startswith(build_abs + "/"):
            continue
        if any(c == path or c.startswith(path + "/") for c in changed):
            covers = True
    if docs_changed and test["name"].startswith("docs."):
        covers = True
    if not covers:
        continue
    if cost.get(test["name"], 0) > longest:
        long_ones.append(f'{test["name"]} ({cost[test["name"]]:.0f} s)')
        continue
    chosen.append(str(number))
    needed |= {os.path.relpath(p, build_abs) for p in uses}

print(" ".join(chosen))
print(" ".join(sorted(needed)))
print("\n".join(long_ones), file=sys.stderr)
EOF
}

echo "== which tests cover the change"
rm -f "$build/quick-graph.json"
selection=$(select_tests 2>"$build/quick-long.txt") || { cat "$build/quick-long.txt"; exit 1; }
programs=$(sed -n 2p <<<"$selection")
if [ -n "$programs" ]; then
    echo "== building what they run: $programs"
    # shellcheck disable=SC2086
    nice cmake --build "$build" -j2 --target $programs || failed+=(build)
    # A test program lists its tests when it is built: select again.
    selection=$(select_tests 2>"$build/quick-long.txt") || failed+=(selection)
fi
numbers=$(sed -n 1p <<<"$selection")
if [ -s "$build/quick-long.txt" ] && grep -q . "$build/quick-long.txt"; then
    echo "== left to CI, each longer than $longest s in the last run:"
    sed '/^$/d; s/^/   /' "$build/quick-long.txt"
fi
if [ -z "$numbers" ]; then
    echo "== no test covers the change"
elif [[ " ${failed[*]} " != *" build "* ]]; then
    count=$(wc -w <<<"$numbers")
    echo "== running the $count tests that cover it"
    if ! ctest --test-dir "$build" -j2 --output-on-failure -I "0,0,0,${numbers// /,}" >"$build/quick-ctest.log" 2>&1; then
        failed+=(tests)
        sed -n '/tests passed\|The following tests FAILED/,$p; /Output from these tests/,/^$/p' "$build/quick-ctest.log"
        grep -E '\*\*\*Failed|Failed  ' "$build/quick-ctest.log" | head -n 40
        echo "   (the whole log: $build/quick-ctest.log)"
    else
        grep -E 'tests passed' "$build/quick-ctest.log" | sed 's/^/   /'
    fi
fi

mapfile -t cpp < <(printf '%s\n' "${changed[@]}" | grep -E '\.(cpp|h)$' | while read -r f; do [ -e "$f" ] && echo "$f"; done)
if [ "${#cpp[@]}" -gt 0 ]; then
    echo "== style of the changed C++ files"
    tools/check-style.sh "${cpp[@]}" || failed+=(style)
fi

echo "== $((SECONDS - started)) s"
if [ "${#failed[@]}" -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
fi
echo "== passed (the whole CI, .ci/run, stays the gate)"
