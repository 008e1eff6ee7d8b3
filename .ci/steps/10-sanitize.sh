#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the run with a failure. The
# same build measures the coverage of the system: its modules (src/) are
# compiled unoptimised with gcov's counters besides the sanitizers
# (-DDOORLOCK_COVERAGE=ON), so this one suite run also writes the counts
# that 15-coverage.sh reads and judges. Their figures are the same as a
# build of their own would give (docs/hacking.md, What CI checks): that
# took a second build and a second run of the suite. A failure here is a
# test's or a sanitizer's report (the failing test's output is printed);
# a line or branch of src/ left untested fails 15-coverage.sh.
# ci-seconds: 470
# ci-seconds-cold: 900
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The counts are those of this run alone: the coverage step reads the
# suite's status, written when the suite has run (none when the build
# failed), so that it never judges an earlier run's counts and can say
# when its counts come from a run that failed.
rm -f build-asan/coverage-suite.status
cmake -S . -B build-asan -G Ninja -DDOORLOCK_SANITIZE=ON -DDOORLOCK_COVERAGE=ON -DDOORLOCK_WERROR=ON
cmake --build build-asan -j2
find build-asan -name '*.gcda' -delete
# The tests labelled "long" (the checker's large searches: the agreement
# of two digits and three, of --spacing and --periods over a whole range,
# a fault only three digits show, a time-out at 1 ms resolution, every
# state kept over five digit values) run the
# same functions as the checker's short tests, which run here, only over
# more states; they would take most of half an hour under the sanitizers
# and run once, in the README's test. They reach no line or branch of src/
# the others miss, and leaving them out can only lower the coverage figure,
# so it hides no untested line. The tests labelled "agreement" (the two
# searches, --periods and --spacing, over the same spacings on each planted
# fault) also run once, in the README's test: they run the same search code
# on one-line variants of src/, whose copies gcov does not count; under the
# sanitizers each planted checker still runs its own test (its search and
# counterexample), the timed search runs on the real lock's requirements and
# on seven planted faults, the not-checked verdict among them, and the two
# searches are compared on the real lock and on three planted faults (the
# check.spacing_and_periods_agree_on_* tests not labelled "agreement").
# Tests that run nothing of this build
# (tools/ctest-same-everywhere.sh: the docs' links, the man pages through
# groff) ran there too, and cannot reach src/.
status=0
ctest --test-dir build-asan --output-on-failure -j2 -LE '^(long|agreement)$' -E "$(tools/ctest-same-everywhere.sh build-asan)" ||
    status=$?
echo "$status" >build-asan/coverage-suite.status
exit "$status"
