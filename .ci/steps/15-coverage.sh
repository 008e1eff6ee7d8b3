#!/usr/bin/env bash
# Coverage of the system (src/) by the test suite, measured with gcov and
# read by gcovr: the step fails below 100% of the lines or of the branches.
# The counts come from the sanitizer step's build and suite run
# (10-sanitize.sh, in build-asan/, where src/ alone is compiled unoptimised
# with gcov's counters), so this step only reads them: a failure here is an
# untested line or branch, listed in the summary below. A branch the system
# can never take is excluded in the code, with its reason on the same line
# or the line above (GCOVR_EXCL_...); docs/hacking.md lists them. The
# summary is printed here; the HTML report is kept in
# build-asan/coverage/index.html.
# ci-after: 10-sanitize.sh
# ci-seconds: 30
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages gcovr

if [ ! -f build-asan/coverage-suite.status ]; then
    echo "error: no counts in build-asan/: the sanitizer step's suite did not run to its end (bash .ci/steps/10-sanitize.sh runs it)" >&2
    exit 1
fi
if [ "$(cat build-asan/coverage-suite.status)" != 0 ]; then
    echo "note: the sanitizer step's suite failed (10-sanitize.sh): a test that ended early wrote no counts, so a figure below 100% may be that failure's"
fi

# gcov reads the counts once, into coverage.json with the lines' summary
# and the HTML report beside it; the branches' summary and the verdict are
# read from that file (-a), which takes no gcov run.
mkdir -p build-asan/coverage
counts=build-asan/coverage/coverage.json
echo "== lines of src/"
gcovr -r . build-asan --filter 'src/' --exclude-unreachable-branches --exclude-throw-branches \
    --txt --json "$counts" --html-details build-asan/coverage/index.html
echo "== branches of src/"
gcovr -r . -a "$counts" --filter 'src/' --branches
echo "== exclusions in src/"
grep -n 'GCOVR_EXCL' src/* || true
if ! gcovr -r . -a "$counts" --filter 'src/' --fail-under-line 100 --fail-under-branch 100 >/dev/null; then
    echo "error: coverage of src/ is below 100%: the summaries above list the lines and branches no test took" >&2
    exit 1
fi
echo "coverage of src/: 100% of lines and branches (report: build-asan/coverage/index.html)"
