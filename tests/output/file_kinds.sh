#!/usr/bin/env bash
# file_kinds.sh - every file a program writes where the user points it, into
# every kind of file there is: a new name, a regular file (replaced whole,
# its permissions kept), a device that takes everything (null), a device
# that takes nothing (full: an error, status as documented), a FIFO (its
# reader gets the file), a link to a file and a link to a missing file (the
# target written, the link left a link), a folder (refused), and a folder
# the user may not write in (refused, nothing made). Nothing is ever
# replaced by a file of another kind, and no temporary file is left behind.
#
#   file_kinds.sh WRITER PROGRAM... (see the writers below)
#
# The devices are made here (mknod, as root) so that nothing of the
# machine's /dev is at stake; without root the machine's own are used. The
# read-only folder is written by an unprivileged user when run as root.
set -u
writer=$1
shift
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
failures=0

fail() {
    echo "FAIL [$writer, $kind]: $*"
    failures=$((failures + 1))
}

# The writers: run NAME writes the program's file at the path NAME; marker
# is text the file holds; the statuses of a run that wrote it, of one that
# could not create it and of one that could not write it.
case $writer in
junit) # doorlock-replay --check --junit FILE
    replay=$1
    run() { "$replay" --check --junit "$1" "$examples/01-first-start.scn" >/dev/null 2>"$scratch/stderr"; }
    marker='<testsuites'
    ok=0 cannot_create=2 cannot_write=3
    ;;
vcd) # doorlock-replay --vcd FILE
    replay=$1
    run() { "$replay" --vcd "$1" "$examples/01-first-start.scn" >/dev/null 2>"$scratch/stderr"; }
    marker='$timescale'
    ok=0 cannot_create=2 cannot_write=3
    ;;
record) # doorlock --record FILE, ended by SIGTERM (the record is completed then)
    doorlock=$1
    run() {
        "$doorlock" --record "$1" </dev/null >/dev/null 2>"$scratch/stderr" &
        local pid=$!
        sleep 0.5
        kill -TERM "$pid" 2>/dev/null
        wait "$pid"
        local status=$?
        # Ended by the signal, as it should: that is a record written.
        [ "$status" -eq 143 ] && return 0
        return "$status"
    }
    marker='# doorlock session record'
    ok=0 cannot_create=2 cannot_write=1
    ;;
counterexample) # doorlock-check --out DIR: the counterexample DIR/auto-locks.scn of a planted fault
    checker=$1
    run() {
        local folder
        folder=$(dirname "$1")
        # The checker names the file: the kind under test is put at that name.
        if [ "$(basename "$1")" != auto-locks.scn ]; then
            echo "the counterexample's name is auto-locks.scn" >&2
            return 99
        fi
        "$checker" --property auto-locks --out "$folder" >/dev/null 2>"$scratch/stderr"
        local status=$?
        [ "$status" -eq 1 ] && return 0 # violated: the counterexample written
        return "$status"
    }
    marker='expect '
    ok=0 cannot_create=2 cannot_write=2
    ;;
*)
    echo "unknown writer $writer" >&2
    exit 2
    ;;
esac
name=file.out
[ "$writer" = counterexample ] && name=auto-locks.scn

# The devices: private ones as root, so that a fault could not harm the machine's.
if [ "$(id -u)" -eq 0 ] && mknod "$scratch/null" c 1 3 2>/dev/null && mknod "$scratch/full" c 1 7 2>/dev/null; then
    chmod 666 "$scratch/null" "$scratch/full"
    null_device=$scratch/null full_device=$scratch/full
else
    null_device=/dev/null full_device=/dev/full
fi

# No temporary file may be left in a folder after a run.
no_leftovers() {
    local left
    left=$(find "$1" -name '*.part-*' 2>/dev/null)
    [ -z "$left" ] || fail "temporary files left: $left"
}

holds_marker() {
    grep -qF -- "$marker" "$1"
}

# A fresh folder for each kind.
folder() {
    local dir=$scratch/$1
    mkdir -p "$dir"
    echo "$dir"
}

# --- a new name
kind=new
d=$(folder new)
run "$d/$name"; s=$?
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
[ -f "$d/$name" ] && holds_marker "$d/$name" || fail "no file written"
no_leftovers "$d"

# --- a regular file: replaced whole, its permissions kept
kind=regular
d=$(folder regular)
echo old >"$d/$name"
chmod 640 "$d/$name"
run "$d/$name"; s=$?
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
holds_marker "$d/$name" || fail "not written"
grep -q '^old$' "$d/$name" && fail "the old text is still there"
[ "$(stat -c %a "$d/$name")" = 640 ] || fail "permissions $(stat -c %a "$d/$name"), wanted 640"
no_leftovers "$d"

# --- the null device: written into, still a device
kind=null-device
d=$(folder null-device)
# The checker names its file: there the name is a link to the device.
if [ "$writer" = counterexample ]; then ln -s "$null_device" "$d/$name"; path=$d/$name; else path=$null_device; fi
run "$path"; s=$?
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
[ -c "$null_device" ] || fail "$null_device is no longer a character device"
no_leftovers "$d"
no_leftovers "$(dirname "$null_device")"

# --- the full device: an error, still a device
kind=full-device
d=$(folder full-device)
if [ "$writer" = counterexample ]; then ln -s "$full_device" "$d/$name"; path=$d/$name; else path=$full_device; fi
run "$path"; s=$?
[ "$s" -eq "$cannot_write" ] || fail "status $s, wanted $cannot_write: $(cat "$scratch/stderr")"
grep -q 'No space left on device' "$scratch/stderr" || fail "no reason given: $(cat "$scratch/stderr")"
[ -c "$full_device" ] || fail "$full_device is no longer a character device"
no_leftovers "$d"
no_leftovers "$(dirname "$full_device")"

# --- a FIFO: its reader gets the whole file, and it stays a FIFO
kind=fifo
d=$(folder fifo)
mkfifo "$d/$name"
timeout 60 cat "$d/$name" >"$scratch/fifo-read" &
reader=$!
run "$d/$name"; s=$?
wait "$reader"
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
[ -p "$d/$name" ] || fail "no longer a FIFO"
holds_marker "$scratch/fifo-read" || fail "the reader got nothing"
no_leftovers "$d"

# --- a link to a file: the file written, the link still a link to it
kind=link
d=$(folder link)
mkdir "$d/elsewhere"
echo old >"$d/elsewhere/target"
ln -s elsewhere/target "$d/$name"
run "$d/$name"; s=$?
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
[ -L "$d/$name" ] || fail "the link was replaced"
[ "$(readlink "$d/$name")" = elsewhere/target ] || fail "the link points elsewhere now"
holds_marker "$d/elsewhere/target" || fail "the link's target was not written"
no_leftovers "$d"

# --- a link to a missing file: that file made, the link kept
kind=dangling-link
d=$(folder dangling-link)
mkdir "$d/elsewhere"
ln -s elsewhere/target "$d/$name"
run "$d/$name"; s=$?
[ "$s" -eq "$ok" ] || fail "status $s, wanted $ok: $(cat "$scratch/stderr")"
[ -L "$d/$name" ] || fail "the link was replaced"
[ -f "$d/elsewhere/target" ] && holds_marker "$d/elsewhere/target" || fail "the link's target was not made"
no_leftovers "$d"

# --- a folder: refused, left as it was
kind=folder
d=$(folder folder)
mkdir "$d/$name"
run "$d/$name"; s=$?
[ "$s" -eq "$cannot_create" ] || fail "status $s, wanted $cannot_create: $(cat "$scratch/stderr")"
[ -d "$d/$name" ] || fail "the folder was replaced"
[ -z "$(ls -A "$d/$name")" ] || fail "something was written into the folder"
no_leftovers "$d"

# --- a folder the user may not write in: refused, nothing made (as another user when root)
kind=read-only-folder
d=$(folder read-only)
chmod 555 "$d"
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
        chmod 755 "$scratch"
        chmod 666 "$scratch/stderr" 2>/dev/null || touch "$scratch/stderr"
        chmod 666 "$scratch/stderr"
        as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    else
        echo "skipped [$writer, $kind]: no way to run as another user"
        as_user() { return 77; }
    fi
else
    as_user() { "$@"; }
fi
case $writer in
junit) as_user "$replay" --check --junit "$d/$name" "$examples/01-first-start.scn" >/dev/null 2>"$scratch/stderr" ;;
vcd) as_user "$replay" --vcd "$d/$name" "$examples/01-first-start.scn" >/dev/null 2>"$scratch/stderr" ;;
record) as_user "$doorlock" --record "$d/$name" </dev/null >/dev/null 2>"$scratch/stderr" ;;
counterexample) as_user "$checker" --property auto-locks --out "$d" >/dev/null 2>"$scratch/stderr" ;;
esac
s=$?
if [ "$s" -ne 77 ]; then
    [ "$s" -eq "$cannot_create" ] || fail "status $s, wanted $cannot_create: $(cat "$scratch/stderr")"
    grep -q 'Permission denied' "$scratch/stderr" || fail "no reason given: $(cat "$scratch/stderr")"
    [ -z "$(ls -A "$d")" ] || fail "something was made: $(ls -A "$d")"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "every kind of file as it should be for $writer"
