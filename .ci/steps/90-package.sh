#!/usr/bin/env bash
# The Debian package: built by CPack from a Release build (build-package/),
# installed on this machine with apt-get, its programs run on an installed
# example, every manual page found by man, lintian's findings shown (not
# judged: the step does not fail on them), then the package removed again,
# leaving no file behind. Refuses to start when a doorlock package is
# installed already, so it never replaces one it did not put there.
# About a minute and a half, most of it compiling.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages dpkg-dev file man-db lintian

started=$SECONDS
elapsed() { echo "   ($((SECONDS - started)) s)"; }

if dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
    echo "error: a doorlock package is installed already; remove it first (apt-get remove doorlock)" >&2
    exit 1
fi

echo "== build the package"
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDOORLOCK_WERROR=ON >/dev/null
cmake --build build-package -j2
(cd build-package && cpack)
debs=(build-package/doorlock_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "error: CPack made no single doorlock_*.deb in build-package/" >&2
    exit 1
fi
deb=$PWD/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "   $(basename "$deb"): $(stat -c %s "$deb") bytes, version $version"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '{ print "   " $6 }'
if ! dpkg-deb -f "$deb" Depends | grep -q 'libc6'; then
    echo "error: the package's Depends names no libc6: dpkg-shlibdeps did not run" >&2
    exit 1
fi
elapsed

echo "== lintian (shown, not judged)"
lintian --tag-display-limit 0 "$deb" 2>/dev/null || true
elapsed

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq doorlock >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== install it"
installed=1
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    exit 1
fi
grep -E '^(Setting up|Unpacking) ' "$work/apt.log" | sed 's/^/   /'
dpkg-query -L doorlock >"$work/files"
missing=0
while IFS= read -r path; do
    if [ ! -e "$path" ]; then
        echo "error: $path is listed by dpkg but not on disk (a dpkg path-exclude?)" >&2
        missing=1
    fi
done <"$work/files"
[ "$missing" -eq 0 ]
for program in doorlock doorlock-replay doorlock-check; do
    where=$(command -v "$program" || true)
    if [ "$where" != "/usr/bin/$program" ]; then
        echo "error: $program is found at '$where', not /usr/bin/$program" >&2
        exit 1
    fi
done
elapsed

echo "== the installed programs, on an installed example"
examples=/usr/share/doc/doorlock/examples
cd "$work"
doorlock --version | tee version.txt
grep -qF "$version" version.txt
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
view=/usr/share/doorlock/gtkwave/doorlock.gtkw
translate=$(sed -n 's/^\^1 //p' "$view")
if [ ! -f "$translate" ]; then
    echo "error: $view names the translate file '$translate', which is not there" >&2
    exit 1
fi
echo "   $view reads $translate"
cd - >/dev/null
elapsed

echo "== the manual pages"
export LC_ALL=C.UTF-8
for page in 1:doorlock 1:doorlock-replay 1:doorlock-check 5:doorlock-scenario; do
    section=${page%%:*}
    name=${page#*:}
    file=$(man -w "$section" "$name")
    echo "   $name($section): $file"
    # Rendered without a warning from groff.
    MANWIDTH=80 man --warnings -E UTF-8 "$section" "$name" 2>"$work/man.err" >"$work/man.txt"
    if [ -s "$work/man.err" ]; then
        cat "$work/man.err" >&2
        echo "error: groff warns about $name($section)" >&2
        exit 1
    fi
    grep -q "$name" "$work/man.txt"
done
elapsed

echo "== remove it"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq doorlock >/dev/null
installed=0
left=0
while IFS= read -r path; do
    if [ -f "$path" ]; then
        echo "error: $path is left after the package was removed" >&2
        left=1
    fi
done <"$work/files"
[ "$left" -eq 0 ]
if dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
    echo "error: doorlock is still installed" >&2
    exit 1
fi
echo "   removed; none of its files is left"
elapsed
