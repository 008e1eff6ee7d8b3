#!/usr/bin/env bash
# Coverage of the system (src/) by the test suite, measured with gcov
# and read by gcovr: the step fails below 100% of the lines or of the
# branches. A branch the system can never take is excluded in the code,
# with its reason on the same line (GCOVR_EXCL_...); docs/hacking.md lists
# them. The summary is printed here; the HTML report is kept in
# build-cov/coverage/index.html. Most of its time is the suite.
# ci-seconds: 350
# ci-seconds-cold: 450
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages gcovr

cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOORLOCK_COVERAGE=ON -DDOORLOCK_WERROR=ON
cmake --build build-cov -j2
find build-cov -name '*.gcda' -delete
# The long tests (label "long": the checker's large searches, such as the
# agreement of two and three digits) take minutes unoptimised and counted
# and reach no line or branch of src/ the others miss, so they are left to
# the other builds: the step's figure is then that of the suite without
# them, which can only be lower, so leaving them out hides no untested
# line. Tests that run nothing of this build (tools/ctest-same-everywhere.sh)
# cannot reach src/ and ran in the README's test.
ctest --test-dir build-cov -j2 --output-on-failure -LE '^long$' -E "$(tools/ctest-same-everywhere.sh build-cov)"


# gcov reads the counts once, into coverage.json with the lines' summary
# and the HTML report beside it; the branches' summary and the verdict are
# read from that file (-a), which takes no gcov run.
mkdir -p build-cov/coverage
counts=build-cov/coverage/coverage.json
echo "== lines of src/"
gcovr -r . build-cov --filter 'src/' --exclude-unreachable-branches --exclude-throw-branches \
    --txt --json "$counts" --html-details build-cov/coverage/index.html
echo "== branches of src/"
gcovr -r . -a "$counts" --filter 'src/' --branches
echo "== exclusions in src/"
grep -n 'GCOVR_EXCL' src/* || true
gcovr -r . -a "$counts" --filter 'src/' --fail-under-line 100 --fail-under-branch 100 >/dev/null
echo "coverage of src/: 100% of lines and branches (report: build-cov/coverage/index.html)"
