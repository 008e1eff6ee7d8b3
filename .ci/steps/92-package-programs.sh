#!/usr/bin/env bash
# The installed programs, run on an installed example: doorlock-replay with a
# waveform and as a suite, doorlock with keys from a pipe, doorlock-check, and
# the installed GTKWave view's translate file.
# ci-after: 91-package-install.sh
# ci-seconds: 15
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/package.sh

need_installed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the installed programs, on an installed example"
examples=/usr/share/doc/doorlock/examples
cd "$work"
doorlock --version | tee version.txt
# The package version is the program's, then the Debian revision (1.0-1).
grep -qF "doorlock ${version%-*}" version.txt
doorlock-replay --vcd walk.vcd "$examples/00-walk-through.scn" >walk.out
grep -q 'KVRNLock autoLock()' walk.out
grep -q '^\$enddefinitions' walk.vcd
echo "   doorlock-replay: $examples/00-walk-through.scn passed, waveform written"
if doorlock-replay --help | grep -q -- '--check'; then
    doorlock-replay --check "$examples"
fi
# The lock itself, keys from a pipe: the first four digits set the password.
# It runs until it is ended, so it is ended after two seconds.
status=0
printf '1234' | timeout 2 doorlock >live.out 2>live.err || status=$?
if [ "$status" -ne 124 ]; then
    cat live.err >&2
    echo "error: doorlock ended by itself (status $status); it must run until it is ended" >&2
    exit 1
fi
grep -q '비밀번호1234' live.out
echo "   doorlock: the password set from a pipe"
doorlock-check --digits 1 --out check >check.txt
tail -n 2 check.txt | sed 's/^/   /'
# The installed lock.req reads (status 4 while its requirements are listed as not checked).
status=0
doorlock-check --digits 1 --keys none --no-builtin --requirements /usr/share/doorlock/lock.req --out check \
    >lock-req.txt || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 4 ]; then
    echo "error: doorlock-check did not read /usr/share/doorlock/lock.req (status $status)" >&2
    exit 1
fi
echo "   /usr/share/doorlock/lock.req: $(grep -c ' not checked \| holds ' lock-req.txt) requirements read"
view=/usr/share/doorlock/gtkwave/doorlock.gtkw
translate=$(sed -n 's/^\^1 //p' "$view")
if [ ! -f "$translate" ]; then
    echo "error: $view names the translate file '$translate', which is not there" >&2
    exit 1
fi
echo "   $view reads $translate"
elapsed

