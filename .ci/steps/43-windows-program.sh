#!/usr/bin/env bash
# doorlock.exe itself, under wine: it starts, writes the trace line and the
# first panel in code page 949 with CRLF line ends, keeps running, and is
# ended from outside.
# ci-after: 42-windows-replay.sh
# ci-seconds: 20
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/windows.sh

need_build doorlock-replay
need_windows_file "$win/doorlock.exe"
smoke_pid=
wine_start
stop_all() {
    if [ -n "$smoke_pid" ]; then
        kill "$smoke_pid" 2>/dev/null || true
    fi
    wine_stop
}
trap stop_all EXIT

# What one pass writes, in code page 949; doorlock.exe writes to a file in
# text mode, so every line end is CRLF there.
printf 'pass\n' | "$linux_replay" --cp949 - | sed 's/$/\r/' >"$work/smoke.expected"
expected_size=$(stat -c %s "$work/smoke.expected")
# The file exists before the program starts, so the wait below never races its creation.
: >"$work/smoke.out"
timeout 120 wine "$win/doorlock.exe" >"$work/smoke.out" 2>"$work/smoke.err" </dev/null &
smoke_pid=$!
# Wait for the first pass (wine may take a while to start the program)...
for _ in $(seq 600); do
    size=$(stat -c %s "$work/smoke.out" 2>/dev/null || echo 0)
    if [ "$size" -ge "$expected_size" ] || ! kill -0 "$smoke_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
# ...then let it run ten more passes.
sleep 2
if ! kill -0 "$smoke_pid" 2>/dev/null; then
    status=0
    wait "$smoke_pid" || status=$?
    smoke_pid=
    cat "$work/smoke.err" >&2
    echo "error: doorlock.exe ended by itself (status $status); it must run until it is ended" >&2
    exit 1
fi
if ! cmp "$work/smoke.out" "$work/smoke.expected"; then
    echo "error: doorlock.exe wrote other bytes than $work/smoke.expected:" >&2
    od -c "$work/smoke.out" | head -40 >&2
    exit 1
fi
echo "   running after the first panel; wrote $expected_size bytes, as expected"
kill -TERM "$smoke_pid"
status=0
wait "$smoke_pid" || status=$?
smoke_pid=
if [ "$status" -eq 124 ]; then
    echo "error: doorlock.exe did not end when told to" >&2
    exit 1
fi
echo "   ended from outside (status $status)"
elapsed
