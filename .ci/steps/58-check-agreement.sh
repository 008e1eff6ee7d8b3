#!/usr/bin/env bash
# Every planted fault of tests/faults is checked by --periods LIST and by
# --spacing LIST, which must agree on every property (CTest's
# check.spacing_and_periods_agree_on_the_planted_* tests, labelled
# "agreement", in the README's test run). This step checks that each
# planted fault has its test there, so a new fault cannot be left out; it
# runs none of them a second time. The faults the checker refuses by design
# (a clock read the build's scan stops, a pass that reads the count's
# parity, which --spacing stops with status 2, a digit value used otherwise
# than copied or compared for equality, which the build's digit scan
# stops) have none; nor have the
# faults planted for the lock's promises stated as requirements in
# requirements/lock.req, which only the explicit search decides so far
# (their tests run doorlock-check --no-builtin --requirements lock.req).
# ci-seconds: 5
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

refused=" count_read_directly start_parity_decides helper_reads_parity digit_compared_by_order lock_opens_on_2222 "
promises=" right_password_ignored_with_door_open first_setting_digit_locks wrong_entry_sounds_cancel_channel
  dropped_digit_sounds_tone closing_cover_sounds_channel_3 locked_door_opens_with_cover_open
  door_open_keeps_auto_lock_time light_times_from_first_key "
promises=" $(echo $promises) "
missing=0
for patch in tests/faults/*.patch; do
    name=$(basename "$patch" .patch)
    if [[ "$refused" == *" $name "* ]]; then
        continue
    fi
    if [[ "$promises" == *" $name "* ]]; then
        echo "   $name: a promise's fault, decided by the explicit search only (lock.req)"
        continue
    fi
    if ! ctest --test-dir build -N -R "^check\.spacing_and_periods_agree_on_the_planted_${name}_at_" |
        grep -q '^Total Tests: 1$'; then
        echo "error: the planted fault $name has no agreement test in the README's test run" >&2
        missing=1
    else
        echo "   $name: --periods and --spacing compared in the README's test run"
    fi
done
exit "$missing"
