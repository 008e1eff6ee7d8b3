#!/usr/bin/env bash
# The Cortex-M3 board (MPS2 with the AN385 image) under QEMU, cross-built
# with cmake/arm-none-eabi.cmake into build-firmware/:
#  (a) doorlock-replay.elf, semihosted, gives for every checked-in scenario,
#      in both encodings and with --vcd, and for the wrap soak, the same exit
#      status, standard output and standard error as the Linux build;
#  (b) doorlock.elf, the firmware, on the emulated serial port in tmux: the
#      password set, the lock closed and opened, auto-lock after 3 s of real
#      time, ended with Ctrl-A x;
#  (c) the firmware's footprint within its budgets, and no heap linked in.
# Every QEMU run has a time limit. About two minutes, half of it the soak.
# ci-seconds: 120
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib qemu-system-arm tmux python3

started=$SECONDS
elapsed() { echo "   ($((SECONDS - started)) s)"; }

echo "== Linux doorlock-replay, for the comparison"
need_build doorlock-replay

echo "== cross build into build-firmware/"
cmake -S . -B build-firmware -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/arm-none-eabi.cmake" -DDOORLOCK_WERROR=ON >/dev/null
cmake --build build-firmware -j2
elapsed

echo "== (a) doorlock-replay on the board against the Linux build"
tests/firmware/compare-replay.sh build/doorlock-replay build-firmware/doorlock-replay.elf build-firmware/compare --soak |
    grep -v '^ok '
elapsed

echo "== (b) the firmware on the emulated serial port"
tests/firmware/live-session.sh build-firmware/doorlock.elf build-firmware/live
elapsed

echo "== (c) footprint"
tests/firmware/footprint.sh build-firmware
elapsed
