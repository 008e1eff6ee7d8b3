#!/usr/bin/env bash
# Runs the doorlock-replay commands that README.md and docs/*.md show, and
# checks that the README's test command is the one CI runs and that its
# quick start builds every program the README runs.
#
#   tools/readme-commands.sh DOORLOCK_REPLAY [REPOSITORY]
#
# Every line of a ```sh block that starts with ./build/doorlock-replay is run
# with bash, with DOORLOCK_REPLAY in place of ./build/doorlock-replay, from a
# scratch folder that links to the repository's top-level entries (so paths
# such as examples/... resolve, and files the command writes stay out of the
# repository). Its exit status must be 0, or N when the line ends with the
# comment "# exits N". Other lines (builds, installs, viewers) are not run.
set -euo pipefail

replay="${1:?usage: tools/readme-commands.sh DOORLOCK_REPLAY [REPOSITORY]}"
root="${2:-$(cd "$(dirname "$0")/.." && pwd)}"
replay="$(cd "$(dirname "$replay")" && pwd)/$(basename "$replay")"
cd "$root"

failures=0
ran=0

# The README's test command must be, word for word, what .ci/run runs, and
# its install line must name the packages .ci/run installs first.
test_command="$(grep -m1 -E '^cmake .*&& ctest ' README.md || true)"
if [ -z "$test_command" ] || ! grep -Fqx -- "$test_command" .ci/run; then
    echo "README.md: the test command is not the one .ci/run runs: $test_command"
    failures=$((failures + 1))
fi
readme_packages="$(grep -m1 -E '^sudo apt-get install ' README.md | sed 's/^sudo apt-get install //' || true)"
ci_packages="$(grep -m1 -E '^need_packages ' .ci/run | sed 's/^need_packages //' || true)"
if [ -z "$readme_packages" ] || [ "$readme_packages" != "$ci_packages" ]; then
    echo "README.md: the install line ($readme_packages) differs from .ci/run's first need_packages ($ci_packages)"
    failures=$((failures + 1))
fi

# The quick start builds every program that the README runs from ./build/.
quick_build="$(grep -m1 -E '^cmake .*--target ' README.md || true)"
if [ -z "$quick_build" ]; then
    echo "README.md: no quick-start build line (cmake ... --target ...) found"
    failures=$((failures + 1))
else
    targets=" $(echo "$quick_build" | sed -E 's/.*--target ([^&]*).*/\1/') "
    for program in $(grep -oE '\./build/[A-Za-z0-9_-]+' README.md | sort -u | sed 's|^\./build/||'); do
        if [[ "$targets" != *" $program "* ]]; then
            echo "README.md: runs ./build/$program, which the quick start does not build: $quick_build"
            failures=$((failures + 1))
        fi
    done
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for entry in "$root"/* "$root"/.[!.]*; do
    [ -e "$entry" ] || continue
    ln -s "$entry" "$scratch/$(basename "$entry")"
done

for page in README.md docs/*.md; do
    number=0
    in_sh=0
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        stripped="${line#"${line%%[![:space:]]*}"}"
        if [ "$in_sh" -eq 0 ]; then
            [[ "$stripped" =~ ^\`\`\`sh[[:space:]]*$ ]] && in_sh=1
            continue
        fi
        if [[ "$stripped" == '```'* ]]; then
            in_sh=0
            continue
        fi
        [[ "$stripped" == ./build/doorlock-replay* ]] || continue

        expected=0
        if [[ "$stripped" =~ \#[[:space:]]*exits[[:space:]]+([0-9]+)[[:space:]]*$ ]]; then
            expected="${BASH_REMATCH[1]}"
        fi
        command="${stripped//.\/build\/doorlock-replay/\"\$DOORLOCK_REPLAY\"}"
        status=0
        (cd "$scratch" && DOORLOCK_REPLAY="$replay" timeout 120 bash -c "$command") \
            >"$scratch/.out" 2>&1 || status=$?
        ran=$((ran + 1))
        if [ "$status" -ne "$expected" ]; then
            echo "$page:$number: exit status $status, documented $expected: $stripped"
            tail -n 5 "$scratch/.out" | sed 's/^/    /'
            failures=$((failures + 1))
        fi
    done <"$page"
done

if [ "$ran" -eq 0 ]; then
    echo "no ./build/doorlock-replay command found: the pages or this check are broken"
    exit 1
fi
echo "$ran commands run, $failures failed"
[ "$failures" -eq 0 ]
