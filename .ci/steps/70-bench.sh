#!/usr/bin/env bash
# Benchmarks, run briefly so that they keep working: the timings of a shared
# CI machine prove nothing, so no figure is checked here (docs/performance.md
# has the figures and how to measure them; 65-idle-pass.sh checks the
# instruction count, which is repeatable). build-bench/ builds only the
# benchmark and the doorlock-replay it starts.
# ci-seconds: 30
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages libbenchmark-dev

cmake -S . -B build-bench -G Ninja -DDOORLOCK_BENCHMARKS=ON -DBUILD_TESTING=OFF -DDOORLOCK_WERROR=ON
cmake --build build-bench -j2 --target doorlock_bench
build-bench/bench/doorlock_bench --benchmark_min_time=0.05
