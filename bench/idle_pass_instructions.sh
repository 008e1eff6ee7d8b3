#!/usr/bin/env bash
# Instructions of one idle pass of doorlock-replay, counted by callgrind, in
# three states: the setting phase (no password yet), the password set with
# the lock open, and the rest state (password set, door shut, lock closed,
# cover open). For each, the state is reached, then N idle passes run, and
# again with 2N; the difference divided by N leaves out start-up, parsing
# and the way out, which the two runs share.
#
#   bench/idle_pass_instructions.sh [--budget MAX] [DOORLOCK_REPLAY [N]]
#
# DOORLOCK_REPLAY defaults to build/doorlock-replay, N to 100000. With
# --budget, the exit status is 1 when an idle pass in any state takes more
# than MAX instructions. The count is the same on every run of one build.
set -euo pipefail

budget=
if [ "${1:-}" = --budget ]; then
    budget="${2:?--budget needs a number of instructions}"
    shift 2
fi
replay="${1:-build/doorlock-replay}"
n="${2:-100000}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# name|steps that reach the state (each checked by its expect)
states=(
    'setting phase (no password)|expect password_state STATE_PW_UNSET\n'
    'password set, lock open|type 1234\nexpect password_state STATE_PW_SET\nexpect lock_state STATE_LOCK_OPEN\n'
    'at rest (password set, door shut, lock closed)|type 1234\ntap right\nwait 3200\nexpect lock_state STATE_LOCK_CLOSE\n'
)

instructions() {
    local steps="$1" passes="$2"
    printf "${steps}pass %d\\n" "$passes" >"$scratch/idle.scn"
    if ! valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
        "$replay" "$scratch/idle.scn" >/dev/null 2>"$scratch/valgrind.log"; then
        cat "$scratch/valgrind.log" >&2
        echo "error: $replay failed on the scenario $scratch/idle.scn" >&2
        exit 2
    fi
    sed -n 's/^summary: *//p' "$scratch/callgrind.out"
}

status=0
for state in "${states[@]}"; do
    name="${state%%|*}"
    steps="${state#*|}"
    once="$(instructions "$steps" "$n")"
    twice="$(instructions "$steps" "$((2 * n))")"
    per_pass=$(( (twice - once) / n ))
    verdict=
    if [ -n "$budget" ]; then
        if [ "$per_pass" -gt "$budget" ]; then
            verdict="  ABOVE the budget of $budget"
            status=1
        else
            verdict="  (budget $budget)"
        fi
    fi
    printf '%-50s %4d instructions per idle pass%s\n' "$name:" "$per_pass" "$verdict"
done
exit "$status"
