#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the run with a failure.
# ci-seconds: 500
# ci-seconds-cold: 900
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build-asan -G Ninja -DDOORLOCK_SANITIZE=ON -DDOORLOCK_WERROR=ON
cmake --build build-asan -j2
# The tests labelled "long" (the checker's large searches: the agreement
# of two digits and three, of --spacing and --periods over a whole range,
# a fault only three digits show, a time-out at 1 ms resolution) run the
# same functions as the checker's short tests, which run here, only over
# more states; they would take most of half an hour under the sanitizers
# and run once, in the README's test. Tests that run nothing of this build
# (tools/ctest-same-everywhere.sh: the docs' links, the man pages through
# groff) ran there too.
ctest --test-dir build-asan --output-on-failure -j2 -LE '^long$' -E "$(tools/ctest-same-everywhere.sh build-asan)"

