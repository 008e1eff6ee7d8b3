#!/usr/bin/env bash
# Builds the project in several configurations, each from scratch in its own
# folder build-matrix/COMPILER-TYPE/, with warnings as errors, and prints a
# table: built or not, link-time optimisation on or off, seconds taken, and
# the tests' result when asked for.
#
#   tools/build-matrix.sh [--test] [COMPILER-TYPE...]
#
# COMPILER is gcc or clang, TYPE a CMake build type (Debug, Release,
# RelWithDebInfo, MinSizeRel); without any, all eight. --test also runs the
# part of each one's CTest suite that its optimisation and compiler can make
# differ: the lock's unit tests and scenarios, the programs' command lines,
# files and terminal, the checker's unit tests. It leaves to the default
# build the tests labelled "long", "checker" (the checker's runs: their
# answers come from the same code in every build, and undefined behaviour,
# the one way a build could change them, is the sanitizer build's to find)
# and "pages" (the pages and installed files; tests/CMakeLists.txt), and the
# tests that run nothing of the build (tools/ctest-same-everywhere.sh).
# ccache is used when it is installed (CMakeLists.txt picks it up).
# Exit status 0 when every configuration built (and passed), 1 otherwise.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

run_tests=0
if [ "${1:-}" = "--test" ]; then
    run_tests=1
    shift
fi
configs=("$@")
if [ "${#configs[@]}" -eq 0 ]; then
    for compiler in gcc clang; do
        for type in Debug Release RelWithDebInfo MinSizeRel; do
            configs+=("$compiler-$type")
        done
    done
fi

summary=()
failed=0
for config in "${configs[@]}"; do
    compiler=${config%%-*}
    type=${config#*-}
    # Clang's link-time code generation of each module is kept between runs
    # (~/.cache/doorlock/lto-CONFIG), as ccache keeps the compiles: the
    # folder below is built from scratch, its links are not.
    extra=()
    case "$compiler" in
        gcc) cxx=g++ ;;
        clang)
            cxx=clang++
            extra=(-DDOORLOCK_LTO_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/doorlock/lto-$config")
            ;;
        *)
            echo "error: unknown compiler '$compiler' in '$config' (gcc or clang)" >&2
            exit 2
            ;;
    esac
    case "$type" in
        Debug | Release | RelWithDebInfo | MinSizeRel) ;;
        *)
            echo "error: unknown build type '$type' in '$config'" >&2
            exit 2
            ;;
    esac
    dir=build-matrix/$config
    log=build-matrix/$config.log
    rm -rf "$dir"
    mkdir -p build-matrix
    echo "== $config"
    started=$SECONDS
    result=built
    if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE="$type" \
            -DDOORLOCK_WERROR=ON "${extra[@]}" >"$log" 2>&1; then
        result="configure FAILED"
    elif ! cmake --build "$dir" >>"$log" 2>&1; then
        result="build FAILED"
    fi
    seconds=$((SECONDS - started))
    lto=$(sed -n 's/^-- Link-time optimisation: \([a-z]*\).*/\1/p' "$log" | head -n 1)
    tests=
    if [ "$result" = built ] && [ "$run_tests" -eq 1 ]; then
        tests_started=$SECONDS
        if ctest --test-dir "$dir" -j2 --output-on-failure -LE '^(long|checker|pages)$' \
                -E "$(tools/ctest-same-everywhere.sh "$dir")" \
                >>"$log" 2>&1; then
            tests="tests passed"
        else
            tests="tests FAILED"
        fi
        tests="$tests ($((SECONDS - tests_started)) s)"
    fi
    if [ "$result" != built ] || [[ "$tests" == *FAILED* ]]; then
        failed=1
        tail -n 40 "$log"
    fi
    summary+=("$(printf '%-22s %-18s %4d s   LTO %-4s %s' "$config" "$result" "$seconds" "${lto:-off}" "$tests")")
done

echo
echo "== configurations (logs in build-matrix/CONFIG.log)"
printf '%s\n' "${summary[@]}"
exit "$failed"
