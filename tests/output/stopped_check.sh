#!/usr/bin/env bash
# stopped_check.sh CHECKER - doorlock-check ended by SIGTERM, SIGINT or
# SIGHUP while it searches ends with that signal and leaves nothing it made:
# the --out folders it created for the counterexamples (still empty) are
# removed, and no temporary file is left.
set -u
checker=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
for signal in TERM INT HUP; do
    out=$scratch/$signal/made/deeper
    mkdir -p "$scratch/$signal"
    # A search long enough to be under way when the signal comes: every
    # state kept (--no-symmetry), six digit values.
    # SIGINT is ignored in a background job of a script: it gets its default back here.
    env --default-signal=INT "$checker" --keys none --digits 6 --no-symmetry --out "$out" >/dev/null 2>"$scratch/stderr" &
    pid=$!
    sleep 1
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    number=$(kill -l "$signal")
    if [ "$status" -ne $((128 + number)) ]; then
        echo "FAIL [$signal]: status $status, wanted $((128 + number)): $(cat "$scratch/stderr")"
        failures=$((failures + 1))
    fi
    if [ -n "$(ls -A "$scratch/$signal")" ]; then
        echo "FAIL [$signal]: left behind: $(cd "$scratch/$signal" && find .)"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "a stopped check leaves nothing behind"
