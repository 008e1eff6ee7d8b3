#!/usr/bin/env bash
# The optimised builds a user picks most, besides the default one: GCC and
# Clang in Release, link-time optimised, each from scratch with warnings as
# errors (tools/build-matrix.sh, in build-matrix/), and on each the part of
# the suite that optimisation and the compiler can make differ: the lock's
# unit tests and scenarios, the programs' command lines, files and terminal
# (timing among them). The checker's runs and the pages' checks (labels
# "checker" and "pages") give the same answers from the same code in every
# build, but for undefined behaviour, which the sanitizer build is there to
# find: they run in the README's test, as do the tests labelled "long". Clang's
# link-time optimisation needs llvm-ar, which llvm brings; the step fails
# when either build comes out without it. Each build starts from scratch;
# its compiles come from ccache and Clang's link-time code generation from
# ~/.cache/doorlock/lto-clang-Release, kept from the run before on the same
# machine. About six minutes on a fresh machine; tools/build-matrix.sh with no argument builds all eight
# configurations (Debug, RelWithDebInfo and MinSizeRel too).
# ci-seconds: 350
# ci-seconds-cold: 450
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages g++ clang llvm cmake ninja-build libgtest-dev libgmock-dev python3

mkdir -p build-matrix
tools/build-matrix.sh --test gcc-Release clang-Release | tee build-matrix/summary.txt
for config in gcc-Release clang-Release; do
    if ! grep -q "^$config .* LTO on " build-matrix/summary.txt; then
        echo "error: $config was built without link-time optimisation (build-matrix/$config.log)" >&2
        exit 1
    fi
done
