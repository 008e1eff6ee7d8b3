#!/usr/bin/env bash
# Every checked-in scenario gives, through doorlock-replay.exe under wine,
# the same exit status, standard output and standard error as the Linux
# build, and the expected transcript where there is one, in UTF-8 and in
# code page 949.
# ci-after: 41-windows-tests.sh
# ci-seconds: 60
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/windows.sh

need_build doorlock-replay
need_windows_file "$win/doorlock-replay.exe"
wine_start

shopt -s nullglob
scenarios=(tests/scenarios/*.scn examples/*.scn)
failed=0
for scn in "${scenarios[@]}"; do
    name=${scn%.scn}
    for mode in utf8 cp949; do
        options=()
        [ "$mode" = cp949 ] && options=(--cp949)
        out=$work/$(echo "$name" | tr / _).$mode
        status_linux=0
        "$linux_replay" "${options[@]}" "$scn" </dev/null >"$out.linux" 2>"$out.linux.err" || status_linux=$?
        status_win=0
        timeout 60 wine "$win/doorlock-replay.exe" "${options[@]}" "$scn" </dev/null >"$out.win" 2>"$out.win.err" || status_win=$?
        problem=
        if [ "$status_win" -ne "$status_linux" ]; then
            problem="exit status $status_win, the Linux build's $status_linux"
        elif ! cmp -s "$out.win" "$out.linux"; then
            problem="standard output differs from the Linux build's ($out.win, $out.linux)"
        elif ! tr -d '\r' <"$out.win.err" | cmp -s - "$out.linux.err"; then
            # Standard error is text for a person: CRLF line ends on Windows.
            problem="standard error differs from the Linux build's ($out.win.err, $out.linux.err)"
        elif [ "$mode" = utf8 ] && [ -e "$name.out" ] && ! cmp -s "$out.win" "$name.out"; then
            problem="transcript differs from $name.out"
        fi
        if [ -n "$problem" ]; then
            echo "   FAIL $scn ($mode): $problem" >&2
            failed=1
        fi
    done
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "   ${#scenarios[@]} scenarios, UTF-8 and code page 949: the same bytes as on Linux"
elapsed
