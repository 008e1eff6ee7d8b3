#!/usr/bin/env bash
# The Windows build: cross-built with MinGW-w64 into build-windows/, the
# programs checked to need no MinGW runtime DLL, and a fresh wine prefix
# booted for the steps that run them (41 to 43). Takes about a minute,
# most of it compiling.
# ci-seconds: 90
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/windows.sh

echo "== cross build into build-windows/"
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDOORLOCK_WERROR=ON >/dev/null
cmake --build "$win" -j2
elapsed

echo "== the programs need no MinGW runtime DLL"
for exe in "$win/doorlock.exe" "$win/doorlock-replay.exe" "$win/tests/doorlock_tests.exe"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "   $(basename "$exe"): $(echo $dlls)"
    for dll in $dlls; do
        case "${dll,,}" in
            kernel32.dll | user32.dll | msvcrt.dll | advapi32.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
            *)
                echo "error: $(basename "$exe") needs $dll, which is not part of Windows" >&2
                exit 1
                ;;
        esac
    done
done

echo "== a fresh wine prefix in build-windows/wineprefix"
if [ -d "$WINEPREFIX" ]; then
    # A server left from an earlier run would outlive its deleted prefix.
    timeout 30 wineserver -k 2>/dev/null || true
fi
rm -rf "$work" "$WINEPREFIX" "$TMPDIR"
mkdir -p "$work" "$WINEPREFIX" "$TMPDIR"
trap wine_stop EXIT
timeout 30 wineserver -p
timeout 300 wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    echo "error: wineboot failed or took more than 300 s" >&2
    exit 1
}
elapsed
