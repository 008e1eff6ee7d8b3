#!/usr/bin/env bash
# Installs the build twice, as a user does (cmake --install --prefix) and as a
# package build does (a staging DESTDIR with the prefix /usr), and checks each:
# the programs, every manual page of man/, the GTKWave files, the docs and
# every example in their places; the installed view naming the translate file
# where it lies on the installed system; the installed doorlock-replay
# running an installed example from a folder outside the build.
#
#   check.sh CMAKE BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
cmake=$1
build=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check ROOT PREFIX: the tree installed under ROOT for the system path PREFIX.
check() {
    local root=$1 prefix=$2
    local expected=(
        bin/doorlock bin/doorlock-replay bin/doorlock-check
        share/doorlock/gtkwave/doorlock.gtkw share/doorlock/gtkwave/states.filter share/doorlock/lock.req
        share/doc/doorlock/README.md share/doc/doorlock/copyright
    )
    if [ -e "$root/share/doc/doorlock/changelog.Debian" ]; then
        expected+=(share/doc/doorlock/changelog.Debian)
    else
        expected+=(share/doc/doorlock/changelog.Debian.gz)
    fi
    local file name
    for file in "$source"/docs/*.md "$source"/examples/*.scn; do
        expected+=("share/doc/doorlock/${file#"$source"/}")
    done
    for file in "$source"/man/*.[1-9]; do
        [ -e "$file" ] || continue
        name=$(basename "$file")
        if [ -e "$root/share/man/man${name##*.}/$name.gz" ]; then
            expected+=("share/man/man${name##*.}/$name.gz")
        else
            expected+=("share/man/man${name##*.}/$name")
        fi
    done
    for file in "${expected[@]}"; do
        [ -f "$root/$file" ] || fail "$root/$file is not installed"
    done
    for file in bin/doorlock bin/doorlock-replay bin/doorlock-check; do
        [ -x "$root/$file" ] || fail "$root/$file is not executable"
    done
    local translate
    translate=$(sed -n 's/^\^1 //p' "$root/share/doorlock/gtkwave/doorlock.gtkw")
    if [ "$translate" != "$prefix/share/doorlock/gtkwave/states.filter" ]; then
        fail "the installed view names the translate file '$translate', not $prefix/share/doorlock/gtkwave/states.filter"
    fi
}

echo "== cmake --install --prefix"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
check "$work/prefix" "$work/prefix"
mkdir -p "$work/elsewhere"
status=0
(cd "$work/elsewhere" &&
    "$work/prefix/bin/doorlock-replay" "$work/prefix/share/doc/doorlock/examples/00-walk-through.scn" >walk.out) ||
    status=$?
[ "$status" -eq 0 ] || fail "the installed doorlock-replay ended with status $status on the installed walk-through"

echo "== DESTDIR, prefix /usr, stripped (as the package is)"
DESTDIR="$work/staging" "$cmake" --install "$build" --prefix /usr --strip >"$work/staging.log"
check "$work/staging/usr" /usr
if command -v readelf >/dev/null; then
    for file in doorlock doorlock-replay doorlock-check; do
        if readelf -S "$work/staging/usr/bin/$file" | grep -q '\.comment'; then
            fail "the stripped $file keeps its .comment section"
        fi
    done
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "both installs complete"
