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
# The checker's agreement of two and three digits explores millions of
# states and would take most of half an hour under the sanitizers; the
# release build runs it, and every other checker test runs here. Tests that
# run nothing of this build (tools/ctest-same-everywhere.sh: the docs'
# links, the man pages through groff) ran in the README's test.
ctest --test-dir build-asan --output-on-failure -j2 -E "^check\.two_digits_and_three|$(tools/ctest-same-everywhere.sh build-asan)"

