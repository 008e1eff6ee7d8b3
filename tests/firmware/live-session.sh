#!/usr/bin/env bash
# usage: tests/firmware/live-session.sh DOORLOCK_ELF WORKDIR
#
# The firmware on the emulated board, used as a person would: QEMU runs
# doorlock.elf with the board's serial port on a terminal (tmux), and the
# test types on it and reads the panels. It sets the password, closes the
# lock with the up arrow, opens it with the password typed in one burst
# (the keys must be taken in the order typed), closes the door and
# sees the lock close by itself after 3 s of real time (SysTick's clock).
# Bytes that make no key (a letter, F5, Esc, Alt-5) change nothing. Ctrl-A x
# then ends QEMU, which must exit cleanly. Every wait has a time limit, and
# QEMU itself one more, so nothing here can hang.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -ne 2 ]; then
    echo "usage: $0 DOORLOCK_ELF WORKDIR" >&2
    exit 2
fi
elf=$(realpath "$1")
work=$2
mkdir -p "$work"
log=$work/session.txt
socket=doorlock-firmware-$$
tm() { tmux -L "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; }
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "---- the terminal so far ($log):" >&2
    cat "$log" >&2 || true
    exit 1
}

# snapshot: the whole terminal, scrollback included, lines joined as written.
snapshot() { tm capture-pane -p -J -S - -t lock >"$log" 2>/dev/null || true; }
count() { snapshot; grep -cF -- "$1" "$log" || true; }

# wait_for TEXT N [SECONDS]: until TEXT is on N lines of the terminal.
wait_for() {
    local text=$1 n=$2 limit=${3:-10} start=$SECONDS
    while [ "$(count "$text")" -lt "$n" ]; do
        if [ $((SECONDS - start)) -ge "$limit" ]; then
            fail "'$text' not seen $n times within $limit s"
        fi
        sleep 0.1
    done
}

# type_key KEY TEXT N: sends KEY (tmux key name), then waits for TEXT on N lines.
type_key() {
    tm send-keys -t lock "$1"
    wait_for "$2" "$3"
}

panels() { count "-----------------------------------------------------"; }

echo "== start: qemu-system-arm -M mps2-an385 -nographic -kernel $elf"
# The pane's shell writes QEMU's exit status to a file: tmux does not always
# collect the exit status of a pane's command (it has left timeout unreaped).
# Under that shell, timeout must keep QEMU in the terminal's foreground.
status_file=$work/qemu-status
rm -f "$status_file"
tm new-session -d -s lock -x 120 -y 50 \
    "timeout --foreground --kill-after=5 120 qemu-system-arm -M mps2-an385 -nographic -kernel '$elf'; echo \$? >'$status_file'"
tm set-option -t lock remain-on-exit on >/dev/null
wait_for "KVRNMain init()" 1
wait_for "alarm3 = 꺼짐" 1
[ "$(panels)" -eq 1 ] || fail "more than one panel at start-up"

echo "== bytes that are no key change nothing"
tm send-keys -t lock x F5 Escape M-5
sleep 1.5
[ "$(panels)" -eq 1 ] || fail "a byte that is no key made a panel"

echo "== set the password 4321"
type_key 4 "비밀번호4-1-1-1" 1
type_key 3 "비밀번호43-1-1" 1
type_key 2 "비밀번호432-1" 1
type_key 1 "비밀번호4321" 1
wait_for "백라이트 = 꺼짐" 1

echo "== close the lock (up arrow)"
type_key Up "STATE_LOCK_CLOSE" 1
wait_for "잠금장치 = 닫힘" 1

echo "== enter the password, typed fast (in one burst, taken in the order typed): the lock opens"
tm send-keys -t lock 4321
# Five panels showed the lock open before it was closed; the sixth is the opening.
wait_for "잠금장치 = 열림" 6
snapshot
tail -n 7 "$log" | grep -qF "STATE_PW_SET" || fail "the last panel does not show STATE_PW_SET"

echo "== close the door (right arrow): the lock closes by itself after 3 s"
type_key Right "문 = 닫힘" 1
started=$(date +%s%N)
wait_for "KVRNLock autoLock()" 1 10
took=$((($(date +%s%N) - started) / 1000000))
echo "   auto-lock after $took ms"
if [ "$took" -lt 2700 ] || [ "$took" -gt 6000 ]; then
    fail "the auto-lock came after $took ms, not about 3000"
fi
wait_for "잠금장치 = 닫힘" 2

echo "== Ctrl-A x ends QEMU"
tm send-keys -t lock C-a x
start=$SECONDS
while [ ! -s "$status_file" ]; do
    [ $((SECONDS - start)) -lt 10 ] || fail "QEMU still running 10 s after Ctrl-A x"
    sleep 0.1
done
status=$(cat "$status_file")
snapshot
[ "$status" = 0 ] || fail "QEMU ended with status $status"
echo "live session passed ($(panels) panels; the terminal is in $log)"
