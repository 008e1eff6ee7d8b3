#!/usr/bin/env bash
# doorlock-check on the real system: the default check (every property, two
# digits, 200 ms, the queued key model), the sampled key model (its reorder
# is reported as a known limit, and its counterexample must fail when
# replayed), and the agreement of two digits with three. Fails when a
# property is violated.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

cmake -S . -B build -G Ninja
cmake --build build -j2 --target doorlock-check doorlock-replay
out=build/check-ci
rm -rf "$out"

echo "== default check"
build/doorlock-check --out "$out/default"

echo "== sampled key model"
build/doorlock-check --keys sampled --out "$out/sampled"
status=0
build/doorlock-replay "$out/sampled/opens-only-by-typed-password.scn" >/dev/null || status=$?
if [ "$status" -ne 1 ]; then
    echo "the sampled counterexample did not fail at its expect (status $status)" >&2
    exit 1
fi

echo "== two digits and three agree"
build/doorlock-check --json --keys sampled --out "$out/two" | grep -o '"name": "[a-z-]*", "verdict": "[a-zA-Z ]*"' >"$out/two.txt"
build/doorlock-check --json --keys sampled --digits 3 --out "$out/three" | grep -o '"name": "[a-z-]*", "verdict": "[a-zA-Z ]*"' >"$out/three.txt"
diff "$out/two.txt" "$out/three.txt"
