#!/usr/bin/env bash
# usage: tests/firmware/compare-replay.sh LINUX_REPLAY BOARD_REPLAY_ELF WORKDIR [--soak]
#
# doorlock-replay built for the board, run in QEMU, must do what the build
# for this machine does: for every checked-in scenario (tests/scenarios,
# tests/cli, examples), in both encodings, the same exit status, standard
# output and standard error, and with --vcd the same waveform file. The
# usage and file errors are compared too. (Not a directory given as the
# scenario: semihosting reads it as an empty file, see docs/firmware.md.) --soak adds the wrap soak
# (tests/soak/wrap_soak.scn, 21.5 million passes; see docs/firmware.md for
# how long it takes). Every QEMU run has a time limit: a run that hangs is
# reported as such, never waited on.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 3 ]; then
    echo "usage: $0 LINUX_REPLAY BOARD_REPLAY_ELF WORKDIR [--soak]" >&2
    exit 2
fi
linux=$1
board=$2
work=$3
soak=${4:-}
runner=tools/run-on-board.sh
# Seconds for one scenario in QEMU (each takes well under one), and for the soak.
limit=60
soak_limit=900

rm -rf "$work"
mkdir -p "$work"
failed=0
count=0

# compare LIMIT NAME ARG...: runs both builds with ARG... and compares what they did.
compare() {
    local limit=$1 name=$2
    shift 2
    local out=$work/$name
    local linux_args=() board_args=() arg
    # --vcd files get a name of their own for each build.
    for arg in "$@"; do
        case $arg in
            @VCD@) linux_args+=("$out.linux.vcd") board_args+=("$out.board.vcd") ;;
            *) linux_args+=("$arg") board_args+=("$arg") ;;
        esac
    done
    local status_linux=0 status_board=0
    "$linux" "${linux_args[@]}" </dev/null >"$out.linux" 2>"$out.linux.err" || status_linux=$?
    timeout --kill-after=10 "$limit" "$runner" "$board" "${board_args[@]}" \
        >"$out.board" 2>"$out.board.err" || status_board=$?
    local problem=
    if [ "$status_board" -eq 124 ] || [ "$status_board" -eq 137 ]; then
        problem="no end within $limit s in QEMU (hung?)"
    elif [ "$status_board" -ne "$status_linux" ]; then
        problem="exit status $status_board, the Linux build's $status_linux"
    elif ! cmp -s "$out.board" "$out.linux"; then
        problem="standard output differs ($out.board, $out.linux)"
    elif ! cmp -s "$out.board.err" "$out.linux.err"; then
        problem="standard error differs ($out.board.err, $out.linux.err)"
    elif [ -e "$out.linux.vcd" ] && ! cmp -s "$out.board.vcd" "$out.linux.vcd"; then
        problem="waveform differs ($out.board.vcd, $out.linux.vcd)"
    fi
    count=$((count + 1))
    if [ -n "$problem" ]; then
        echo "FAIL $name: $problem" >&2
        failed=$((failed + 1))
    else
        echo "ok   $name (status $status_linux)"
    fi
}

shopt -s nullglob
for scn in tests/scenarios/*.scn tests/cli/*.scn examples/*.scn; do
    name=$(echo "${scn%.scn}" | tr / _)
    compare "$limit" "$name.utf8" "$scn"
    compare "$limit" "$name.cp949" --cp949 "$scn"
done
for scn in examples/*.scn; do
    name=$(echo "${scn%.scn}" | tr / _)
    compare "$limit" "$name.vcd" --vcd @VCD@ "$scn"
done
compare "$limit" help --help
compare "$limit" version --version
compare "$limit" option-twice --cp949 --cp949 tests/scenarios/first_panel.scn
compare "$limit" unknown-option --frobnicate tests/scenarios/first_panel.scn
compare "$limit" two-scenarios tests/scenarios/first_panel.scn examples/01-first-start.scn
compare "$limit" vcd-without-file --vcd
compare "$limit" missing-file tests/scenarios/no_such_scenario.scn
compare "$limit" vcd-cannot-create --vcd "$work/no/such/dir/run.vcd" tests/scenarios/first_panel.scn
if [ "$soak" = --soak ]; then
    started=$SECONDS
    compare "$soak_limit" wrap-soak tests/soak/wrap_soak.scn
    echo "     (the soak took $((SECONDS - started)) s in QEMU)"
fi

if [ "$failed" -ne 0 ]; then
    echo "error: $failed of $count runs differ between the board and this machine" >&2
    exit 1
fi
echo "all $count runs the same on the board and on this machine"
