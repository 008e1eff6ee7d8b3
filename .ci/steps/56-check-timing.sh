#!/usr/bin/env bash
# doorlock-check over every spacing of a range (the timed search): the real
# system keeps every promise for passes 150 to 250 ms apart, and --spacing
# 200-200 gives the default check's verdicts, and the listed spacings
# 195,200,205 give the explicit search's (with one digit key, which keeps
# the explicit search small; the other agreements and the planted timing
# fault run with CTest). Fails when a property is violated or the verdicts
# differ.
# ci-seconds: 60
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_build doorlock-check doorlock-replay
out=build/check-timing-ci
rm -rf "$out"
mkdir -p "$out"

echo "== every spacing from 150 to 250 ms"
build/doorlock-check --spacing 150-250 --out "$out/range" | tee "$out/range.txt"
if grep -E "VIOLATED|not checked" "$out/range.txt"; then
    echo "a property is not shown to hold for every spacing" >&2
    exit 1
fi

echo "== one spacing: the default check's verdicts"
build/doorlock-check --json --out "$out/default" | grep -o '"name": "[a-z-]*", "verdict": "[a-zA-Z ]*"' >"$out/default.txt"
build/doorlock-check --json --spacing 200-200 --out "$out/spacing" | grep -o '"name": "[a-z-]*", "verdict": "[a-zA-Z ]*"' >"$out/spacing.txt"
diff "$out/default.txt" "$out/spacing.txt"

echo "== listed spacings 195,200,205 (one digit key): the explicit search's verdicts"
verdicts='"name": "[a-z-]*", "verdict": "[a-zA-Z ]*"'
build/doorlock-check --json --digits 1 --keys none --periods 195,200,205 --out "$out/listed-periods" | grep -o "$verdicts" >"$out/listed-periods.txt"
build/doorlock-check --json --digits 1 --keys none --spacing 195,200,205 --out "$out/listed-spacing" | grep -o "$verdicts" >"$out/listed-spacing.txt"
diff "$out/listed-periods.txt" "$out/listed-spacing.txt"
