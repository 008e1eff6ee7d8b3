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
#
# Then the timed search that keeps one state per class of digit renamings
# against the one that keeps every state (--no-symmetry), over three digit
# values, where the full one takes minutes and gigabytes (CTest compares
# them over two): the same verdicts and the same classes of lock states, on
# the real system at one spacing and over a range, and on every planted
# fault above at one spacing; and the explicit search over four digit
# values on the real system and on the planted fault that only a third
# digit value shows. The key model enters the timed search only in
# property 2, whose queue argument (check/timed.cpp) reads no stored
# state: under --keys none it is the same search as under queued, minus
# that argument. So the real system is compared under queued, and under
# none only its reduced search runs (seconds), which must store as many
# states, edges and pairs as queued's and give the same verdicts but
# property 2's; were it ever to differ, its full search runs and is
# compared too. The full search under none repeated queued's to the state
# (88 processor seconds and 7 GiB over 150-250): the real system's timed
# part took 229 processor seconds with it and 117 without.
# ci-seconds: 700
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
if [ "$missing" -ne 0 ]; then
    exit "$missing"
fi

# compare NAME CHECKER ARGS [SETTING...]: the reduced and the full timed
# search agree (ARGS joined by |; a setting -DRUN=FOLDER -DRUN_ARGS=ARGS
# reads the reduced search from run_once.cmake's folder).
compare() {
    echo "== $1: $3, one state per class of renamings and every state"
    cmake -DCHECK="$2" -DWORK="build/check-renamings-ci/$1" -DARGS="$3" "${@:4}" -P tests/check/compare_renamings.cmake
}
# reduced NAME ARGS: the reduced search of the real system, run once, kept in a folder; prints the folder.
reduced() {
    local folder="build/check-renamings-ci/$1-reduced"
    cmake -DCHECK=build/doorlock-check -DWORK="$folder" -DARGS="$2" -P tests/check/run_once.cmake >&2
    echo "$folder"
}
# same_search A B: the two runs (folders of run_once.cmake) stored the same
# states, edges and pairs, and gave the same verdicts but property 2's.
same_search() {
    local counts='"(lock_states|concrete_states|real_passes|classes|states|transitions|pairs)": [0-9]+'
    local verdicts='"name": "[a-z-]+", "verdict": "[a-zA-Z ]+"'
    [ "$(cat "$1/status.txt")" = "$(cat "$2/status.txt")" ] &&
        [ "$(grep -oE "$counts" "$1/stdout.json")" = "$(grep -oE "$counts" "$2/stdout.json")" ] &&
        [ "$(grep -oE "$verdicts" "$1/stdout.json" | grep -v opens-only-by-typed-password)" = \
            "$(grep -oE "$verdicts" "$2/stdout.json" | grep -v opens-only-by-typed-password)" ]
}
# full_finds_violation NAME CHECKER PROPERTY ARGS...: the search that keeps
# every state finds PROPERTY violated (status 1), where the reduced one is
# stopped by the renaming check.
full_finds_violation() {
    local name=$1 checker=$2 property=$3
    shift 3
    echo "== $name: $*, every state (the renaming check stops the reduced search)"
    local out=build/check-renamings-ci/$name
    mkdir -p build/check-renamings-ci
    rm -rf "$out"
    local status=0
    "$checker" "$@" --no-symmetry --property "$property" --out "$out" > "$out.txt" 2>&1 || status=$?
    if [ "$status" -ne 1 ] || ! grep -q "$property  *VIOLATED" "$out.txt"; then
        cat "$out.txt" >&2
        echo "error: $name: $property not found violated (status $status)" >&2
        return 1
    fi
}
need_build doorlock-check
for spacing in 200-200 150-250; do
    queued="--digits|3|--keys|queued|--spacing|$spacing"
    queued_run=$(reduced "real-$spacing-queued" "$queued")
    compare "real-$spacing-queued" build/doorlock-check "$queued" -DRUN="$queued_run" -DRUN_ARGS="$queued"
    none="--digits|3|--keys|none|--spacing|$spacing"
    none_run=$(reduced "real-$spacing-none" "$none")
    if same_search "$queued_run" "$none_run"; then
        echo "== real-$spacing-none: $none, the same search as under queued (states, edges, pairs, verdicts): compared above"
    else
        echo "== real-$spacing-none: not the same search as under queued: compared on its own"
        compare "real-$spacing-none" build/doorlock-check "$none" -DRUN="$none_run" -DRUN_ARGS="$none"
    fi
done
# Over four digit values the explicit search (the timed one keeping every
# state does not fit in memory there): every property but the pairs of runs,
# whose full search over four takes 3 minutes and 11 GB (three compare it).
edge_properties=""
for property in opens-only-by-right password-fixed lock-agrees alarms-end entry-times-out auto-locks \
    backlight-dims key-always-opens recoverable; do
    edge_properties="$edge_properties|--property|$property"
done
compare "real-explicit-4-none" build/doorlock-check "--digits|4|--keys|none$edge_properties"
# and the planted fault that only a third digit value shows, which both find
need_build doorlock-check-entry_digit_matches_unlike_stored
compare "planted-explicit-4-entry_digit_matches_unlike_stored" \
    build/tests/doorlock-check-entry_digit_matches_unlike_stored "--digits|4|--keys|none$edge_properties"
for patch in tests/faults/*.patch; do
    name=$(basename "$patch" .patch)
    if [[ "$refused" == *" $name "* || "$promises" == *" $name "* ]]; then
        continue
    fi
    # It reads the password at the typed digit's place: a digit used as an
    # index, which the build's digit scan names. Over two digit values no
    # swap shows it (the README's run compares it there); over three the
    # run-time renaming check stops the reduced search, as it must (CTest's
    # a_digit_used_as_an_index_stops_the_timed_check_of_three_digits), and
    # the full search finds the opening it makes.
    if [ "$name" = third_comparison_swapped ]; then
        need_build "doorlock-check-$name"
        full_finds_violation "planted-$name" "build/tests/doorlock-check-$name" opens-only-by-right \
            --digits 3 --keys none --spacing 200-200
        continue
    fi
    need_build "doorlock-check-$name"
    compare "planted-$name" "build/tests/doorlock-check-$name" "--digits|3|--keys|none|--spacing|200-200"
done
