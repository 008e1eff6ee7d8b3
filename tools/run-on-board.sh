#!/usr/bin/env bash
# usage: tools/run-on-board.sh ELF [ARG...]
#
# Runs a program built for the board (cmake/arm-none-eabi.cmake) in QEMU's
# emulation of it, with semihosting on: the program reads and writes the
# host's files (relative to the current directory) and its standard streams
# are this script's, and its exit status is this script's. The arguments
# are passed on as its command line; each is quoted for the C library's
# start-up, which splits the line, so an argument may hold spaces but no
# quote character. It is the same as
#
#   qemu-system-arm -M mps2-an385 -nographic \
#       -semihosting-config enable=on,target=native -kernel ELF -append "ARG..."
#
# Standard input is not passed on to the program: the emulated serial port
# reads it too (-nographic), and the two would split it between them.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 ELF [ARG...]" >&2
    exit 2
fi
elf=$1
shift
line=
for arg in "$@"; do
    case $arg in
        *\'* | *\"*)
            echo "$0: error: an argument with a quote character cannot be passed: $arg" >&2
            exit 2
            ;;
    esac
    line+="${line:+ }'$arg'"
done
exec qemu-system-arm -M mps2-an385 -nographic -semihosting-config enable=on,target=native \
    -kernel "$elf" -append "$line" </dev/null
