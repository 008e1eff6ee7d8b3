#!/usr/bin/env bash
# The checker's figures: doorlock-check in the configurations that
# docs/checker.md reports, each timed with its own report (seconds, search
# rate, peak memory) and the load of the machine before and after, since
# timings taken while others compile are noisy.
#   bench/check_figures.sh [BUILD]       (default: build)
#   CHECK_FIGURES_TEN=1 also runs --digits 10 (minutes, some GB)
set -euo pipefail
build=${1:-build}
check=$build/doorlock-check
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {
    echo "== doorlock-check $*   (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    "$check" --out "$out/c" "$@" | tail -2
}

run
run --digits 2
run --keys none
run --keys sampled --burst 4
run --digits 3 --keys none
if [ -n "${CHECK_FIGURES_TEN:-}" ]; then
    run --digits 10 --keys none
fi
echo "== done (load: $(cut -d' ' -f1-3 /proc/loadavg))"
