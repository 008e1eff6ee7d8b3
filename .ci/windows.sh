# Shared by the Windows steps (.ci/steps/4[0-3]-windows-*.sh). Sourced, not run.
#
# The cross build is build-windows/ (40-windows-build.sh makes it, with a
# fresh wine prefix of its own in build-windows/wineprefix). Wine runs with
# no display, no downloads (Mono, Gecko), no menu entries in the home
# directory, and every wine call a time limit; wine_start starts a server
# that stays up for the step, so that each program starts quickly, and ends
# it on every way out of the step.

need_packages g++-mingw-w64-x86-64 googletest wine wine64 binutils-mingw-w64-x86-64

root=$PWD
win=$root/build-windows
work=$win/ci
linux_replay=$root/build/doorlock-replay

export WINEPREFIX=$win/wineprefix
# The server's socket directory goes here too, not into /tmp.
export TMPDIR=$win/tmp
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

started=$SECONDS
elapsed() { echo "   ($((SECONDS - started)) s)"; }

# need_windows_file FILE...: fails with a pointer to the build step when a file of it is missing.
need_windows_file() {
    local file
    for file in "$@"; do
        if [ ! -e "$file" ]; then
            echo "error: $file is missing: 40-windows-build.sh makes it (see its log)" >&2
            exit 1
        fi
    done
}

wine_stop() {
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
}

# wine_start: the server of the prefix that 40-windows-build.sh booted, up until the step ends.
wine_start() {
    need_windows_file "$WINEPREFIX/system.reg"
    mkdir -p "$work" "$TMPDIR"
    trap wine_stop EXIT
    timeout 30 wineserver -p
}
