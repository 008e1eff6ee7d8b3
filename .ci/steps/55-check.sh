#!/usr/bin/env bash
# doorlock-check on the real system runs in the README's test run (CTest's
# check.* tests): the default check (every property, all ten digit values,
# 200 ms, the queued key model), the sampled key model (its reorder reported as a
# known limit, its counterexample failing when replayed), and the agreement
# of two digits with three, in the default build. This step checks that
# they were there; it runs none of them a second time.
# ci-seconds: 5
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ran_in_readme_test check.the_real_system_keeps_every_promise \
    check.the_sampled_key_query_reorders_a_burst_as_a_known_limit \
    check.two_digits_and_three_give_the_same_verdicts
