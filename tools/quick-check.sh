#!/usr/bin/env bash
# The check to run before every commit: builds only what the change touched,
# in a build folder of its own without link-time optimisation, runs the tests
# that cover the change but for the long ones, and checks the layout and
# static analysis of the changed C++ files. It takes a minute or two; the
# whole CI (.ci/run) stays the gate.
#
#   tools/quick-check.sh [BASE]
#
# The change is what differs from BASE (a commit; HEAD by default, so the
# work not yet committed, new files included); when nothing differs from
# HEAD, the last commit. The build folder is build-quick/ (DOORLOCK_QUICK_BUILD
# moves it), configured with warnings as errors and without link-time
# optimisation, so a changed module costs its compile and plain links; its
# first run builds the whole of it, through the compiler cache. A test covers
# the change when
#   - a file of the build that its command names (a program, a man page, a
#     planted copy of src/) is made from a changed file, as the build's own
#     dependencies say (ninja -t inputs for the explicit ones, ninja -t deps
#     for the headers each object read); or
#   - its command names a changed file, or a folder holding one (a scenario,
#     a script of tools/ or tests/); or
#   - a page of docs changed and it is a docs.* test (they read every page); or
#   - the build's description changed (a CMakeLists.txt or a .cmake file the
#     configuration read): then every test does.
# Tests labelled "long" (tests/CMakeLists.txt) are listed and left to CI, and
# so are those labelled "agreement" (two searches of the checker compared)
# and "tables" (the tables of every requirement pattern in the timed search)
# unless the change reaches the checker's own inputs: check/, tests/check/,
# tests/check.cmake, tests/faults/, requirements/.
# Only the files of the build that the chosen tests name are built. The
# style check is tools/check-style.sh on the changed C++ files.
# Exit status 0 when everything passed, 1 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${DOORLOCK_QUICK_BUILD:-build-quick}"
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
    echo "== configuring $build/ (warnings as errors, no link-time optimisation)"
    cmake -S . -B "$build" -G Ninja -DDOORLOCK_WERROR=ON -DDOORLOCK_LTO=OFF >/dev/null || exit 1
fi
# The test programs list their tests when they are built: the first time,
# the whole build.
if [ ! -f "$build/quick-whole-build.stamp" ]; then
    echo "== building the whole of $build/ once (its test programs list their tests when built)"
    nice cmake --build "$build" -j2 || exit 1
    : >"$build/quick-whole-build.stamp"
fi

# select_tests: the numbers of the tests that cover the change (one line),
# then the files of the build they name (one line); the long tests left to
# CI on standard error.
select_tests() {
    ctest --test-dir "$build" --show-only=json-v1 >"$build/quick-tests.json" || return 1
    ninja -C "$build" -t deps >"$build/quick-deps.txt" 2>/dev/null || true
    python3 - "$root" "$build" "${changed[@]}" <<'EOF'
import json, os, re, subprocess, sys

root, build, changed = sys.argv[1], sys.argv[2], sys.argv[3:]
build_abs = os.path.join(root, build)
changed = {os.path.join(root, c) for c in changed}
tests = json.load(open(os.path.join(build, "quick-tests.json")))["tests"]

def ninja(*args):
    return subprocess.run(["ninja", "-C", build, "-t", *args], capture_output=True, text=True).stdout

def absolute(path):
    return path if path.startswith("/") else os.path.normpath(os.path.join(build_abs, path))

# Every file the build makes (relative to the build folder).
outputs = set()
for line in ninja("targets", "all").splitlines():
    name, _, rule = line.rpartition(": ")
    if name and not name.startswith("/") and rule != "phony":
        outputs.add(name)
# The headers and the source each object was compiled from.
headers = {}
current = None
for line in open(os.path.join(build, "quick-deps.txt")):
    if line and not line[0].isspace():
        current = line.split(":")[0]
        headers[current] = set()
    elif line.strip() and current:
        headers[current].add(absolute(line.strip()))

made = {}
def made_from(output):
    """The files of the tree an output of the build is made from."""
    if output not in made:
        files = {absolute(output)}
        for item in ninja("inputs", output).split():
            files.add(absolute(item))
            files |= headers.get(item, set())
        made[output] = files
    return made[output]

# A change to the build's description: every test covers it.
description = {absolute(p) for p in ninja("inputs", "build.ninja").split()}
everything = bool(description & changed)
docs_changed = any(c.endswith(".md") for c in changed)

# The agreements of two searches of the checker (label "agreement": the
# planted faults under --periods and --spacing, the reduced search against
# the full one) and the timed tables of every requirement pattern (label
# "tables") check the checker's own code: they run when a change reaches
# it (check/, its tests, the planted faults, the shipped requirements) and
# are otherwise left to CI with the long ones.
checker_inputs = [os.path.join(root, d) for d in ("check", "tests/check", "tests/faults", "requirements")]
checker_changed = any(c.startswith(d + "/") for c in changed for d in checker_inputs) or \
    os.path.join(root, "tests/check.cmake") in changed

chosen, long_ones, needed = [], [], set()
for number, test in enumerate(tests, start=1):
    words = []
    for word in test.get("command") or []:
        words.append(word)
        words.extend(re.split(r"[=|;]", word))
    workdir, labels = root, []
    for prop in test.get("properties", []):
        if prop["name"] == "WORKING_DIRECTORY":
            workdir = prop["value"]
        elif prop["name"] == "LABELS":
            labels = prop["value"]
    named = set()  # outputs of the build the command names
    covers = everything or (docs_changed and test["name"].startswith("docs."))
    for word in words:
        if not word:
            continue
        path = word if word.startswith("/") else os.path.normpath(os.path.join(workdir, word))
        if path == build_abs or path.startswith(build_abs + "/"):
            rel = os.path.relpath(path, build_abs)
            if rel in outputs:
                named.add(rel)
        elif path != root and os.path.exists(path) or path in changed:
            if any(c == path or c.startswith(path + "/") for c in changed):
                covers = True
    if not covers:
        covers = any(made_from(output) & changed for output in named)
    if not covers:
        continue
    if "long" in labels or (("agreement" in labels or "tables" in labels) and not checker_changed):
        long_ones.append(test["name"])
        continue
    chosen.append(str(number))
    needed |= named

print(" ".join(chosen))
print(" ".join(sorted(needed)))
print("\n".join(long_ones), file=sys.stderr)
EOF
}

# A new source joins the build when its description is read again (the
# test folders are globbed): bring build.ninja up to date first.
ninja -C "$build" build.ninja >/dev/null || exit 1
echo "== which tests cover the change"
selection=$(select_tests 2>"$build/quick-long.txt") || { cat "$build/quick-long.txt"; exit 1; }
targets=$(sed -n 2p <<<"$selection")
if [ -n "$targets" ]; then
    echo "== building what they run ($((SECONDS - started)) s): $targets"
    # shellcheck disable=SC2086
    nice cmake --build "$build" -j2 --target $targets || failed+=(build)
    # A test program lists its tests when it is built, and a changed build
    # description is read again: select again.
    selection=$(select_tests 2>"$build/quick-long.txt") || failed+=(selection)
fi
numbers=$(sed -n 1p <<<"$selection")
if grep -q . "$build/quick-long.txt"; then
    echo "== left to CI: labelled long, or agreement or tables (the checker's own inputs unchanged):"
    sed '/^$/d; s/^/   /' "$build/quick-long.txt"
fi
if [ -z "$numbers" ]; then
    echo "== no test covers the change"
elif [[ " ${failed[*]} " != *" build "* ]]; then
    count=$(wc -w <<<"$numbers")
    echo "== running the $count tests that cover it ($((SECONDS - started)) s)"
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
    echo "== style of the changed C++ files ($((SECONDS - started)) s)"
    tools/check-style.sh "${cpp[@]}" || failed+=(style)
fi

echo "== $((SECONDS - started)) s in all"
if [ "${#failed[@]}" -gt 0 ]; then
    echo "== FAILED: ${failed[*]}"
    exit 1
fi
echo "== passed (the whole CI, .ci/run, stays the gate)"
