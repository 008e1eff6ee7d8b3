#!/bin/sh
# doorlock-replay --vcd on the command line: refused paths, write failures
# that are reported, and a dump that is created only for a good scenario.
#
# usage: cli.sh DOORLOCK_REPLAY SCENARIO WORKDIR
set -u

replay=$1
scenario=$2
work=$3
mkdir -p "$work"
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# expect_run NAME STATUS STDOUT(empty|text) STDERR-PATTERN ARGS...
# Standard input is $stdin (default /dev/null).
expect_run() {
    name=$1 status=$2 stdout=$3 pattern=$4
    shift 4
    "$replay" "$@" >"$work/out" 2>"$work/err" <"${stdin:-/dev/null}"
    got=$?
    [ "$got" -eq "$status" ] || fail "$name: exit status $got, wanted $status"
    if [ "$stdout" = empty ]; then
        [ ! -s "$work/out" ] || fail "$name: wrote to standard output"
    else
        grep -q 'KVRNMain init()' "$work/out" || fail "$name: no transcript on standard output"
    fi
    [ -z "$pattern" ] || grep -q -- "$pattern" "$work/err" || fail "$name: standard error lacks '$pattern': $(cat "$work/err")"
    echo "checked: $name"
}

expect_run "a dump in a missing folder" 2 empty \
    "^doorlock-replay: error: $work/missing/run.vcd: cannot create: No such file or directory\$" \
    --vcd "$work/missing/run.vcd" "$scenario"
expect_run "--vcd without a file" 2 empty "error: --vcd needs a file name" "$scenario" --vcd
expect_run "--vcd= without a file" 2 empty "error: --vcd needs a file name" --vcd= "$scenario"
expect_run "the dump on standard output" 2 empty "standard output carries the transcript" --vcd - "$scenario"
expect_run "--vcd twice" 2 empty "error: --vcd given twice" \
    --vcd "$work/a.vcd" --vcd="$work/b.vcd" "$scenario"

# The dump over the scenario or a standard stream is refused by the file's
# identity, whatever path names it, before anything is written.
cp "$scenario" "$work/story.scn"
ln -sf story.scn "$work/story-link.scn"
rm -f "$work/story-hard.scn"
ln "$work/story.scn" "$work/story-hard.scn"
printf 'other\n' >"$work/other.txt"
here=$(pwd)
# NAME | STDIN | --vcd FILE | SCENARIO | STDERR-PATTERN (run in $work)
while IFS='|' read -r name stdin vcd story pattern; do
    cd "$work" || exit 1
    expect_run "$name" 2 empty "$pattern" --vcd "$vcd" "$story"
    cd "$here" || exit 1
    cmp -s "$scenario" "$work/story.scn" || fail "$name: the scenario was overwritten"
    [ "$(cat "$work/other.txt")" = other ] || fail "$name: standard input was overwritten"
    cp "$scenario" "$work/story.scn"
    printf 'other\n' >"$work/other.txt"
done <<EOF
the same spelling|/dev/null|$work/story.scn|$work/story.scn|would overwrite the scenario '$work/story.scn'
a relative path|/dev/null|./story.scn|story.scn|would overwrite the scenario 'story.scn'
an absolute path|/dev/null|$work/story.scn|story.scn|would overwrite the scenario 'story.scn'
a symbolic link|/dev/null|$work/story-link.scn|$work/story.scn|would overwrite the scenario
a hard link|/dev/null|story-hard.scn|story.scn|would overwrite the scenario
the scenario on standard input|$work/story.scn|story.scn|-|would overwrite the scenario '-'
/dev/stdin, the scenario on it|$work/story.scn|/dev/stdin|-|would overwrite the scenario '-'
/dev/stdin|$work/other.txt|/dev/stdin|story.scn|'/dev/stdin' is standard input
/dev/stdout|/dev/null|/dev/stdout|story.scn|'/dev/stdout' is standard output, which carries the transcript
standard output by its path|/dev/null|$work/out|story.scn|is standard output, which carries the transcript
EOF
stdin=
# The null device keeps nothing: it may be standard input and the dump at once.
expect_run "the null device" 0 text "" --vcd /dev/null "$scenario"

printf 'pass\nbogus\n' >"$work/bad.scn"
rm -f "$work/bad.vcd"
expect_run "a bad scenario" 2 empty "bad.scn:2: error:" --vcd "$work/bad.vcd" "$work/bad.scn"
[ ! -e "$work/bad.vcd" ] || fail "a bad scenario still created its dump"

if [ -w /dev/full ]; then
    expect_run "a full disk" 3 text "^doorlock-replay: error: /dev/full: cannot write: No space left on device\$" \
        --vcd /dev/full "$scenario"
fi

printf 'pass\nexpect lock CLOSED\n' >"$work/failing.scn"
expect_run "a failed expect keeps its status and its dump" 1 text "expect lock" \
    --vcd "$work/failing.vcd" "$work/failing.scn"
grep -q '^\$dumpvars$' "$work/failing.vcd" || fail "the failed run's dump has no values"

expect_run "a good run" 0 text "" --vcd="$work/good.vcd" "$scenario"
[ ! -s "$work/err" ] || fail "a good run wrote to standard error"
grep -q '^\$enddefinitions \$end$' "$work/good.vcd" || fail "the good run's dump has no header"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
