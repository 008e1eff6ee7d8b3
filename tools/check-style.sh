#!/usr/bin/env bash
# Layout and static analysis of every tracked C++ file:
#   clang-format  the layout of .clang-format
#   clang-tidy    the checks of .clang-tidy, with the compile commands of a
#                 build configured here (build-tidy/, and build-tidy-fuzz/
#                 for the fuzz targets when clang++ is there), several
#                 sources at a time, each once, a source unchanged since a
#                 clean analysis skipped (tools/clang-tidy-cached.sh)
#   cppcheck      with the suppressions of .cppcheck-suppressions, and what
#                 it needs to know of Emscripten from tools/emscripten.cfg;
#                 its build folder (DOORLOCK_CPPCHECK_CACHE, by default
#                 ~/.cache/doorlock/cppcheck) keeps what it found of each
#                 file, so an unchanged file is not analysed again
#
#   tools/check-style.sh                  check; status 1 on any finding
#   tools/check-style.sh --fix            rewrite the files to the layout, then check
#   tools/check-style.sh [--fix] FILE...  the same for these files only (a
#                                         header is analysed through one
#                                         source: its own, NAME.cpp beside
#                                         it, or else the first that
#                                         includes it; tools/quick-check.sh)
#
# The file list is what git tracks, so new files are checked as they are added.
set -uo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
case "${1:-}" in
-*)
    echo "usage: tools/check-style.sh [--fix] [FILE...]" >&2
    exit 2
    ;;
esac
chosen=("$@")

mapfile -t files < <(git ls-files '*.cpp' '*.h')
mapfile -t sources < <(git ls-files '*.cpp')
if [ "${#chosen[@]}" -gt 0 ]; then
    # Only the chosen tracked C++ files; for clang-tidy and cppcheck, a
    # chosen header stands for one source that compiles it: its own, or
    # else the first that includes it. Analysing every includer would
    # find nothing more in the header and cost the most of a quick check
    # (src/Defind.h is included by some 50 sources); the whole check,
    # without FILE, analyses every source.
    declare -A tracked=()
    for file in "${files[@]}"; do tracked[$file]=1; done
    files=()
    picked=()
    for file in "${chosen[@]}"; do
        [ -n "${tracked[$file]:-}" ] || continue
        files+=("$file")
        case "$file" in
            *.cpp) picked+=("$file") ;;
            *.h)
                if [ -n "${tracked[${file%.h}.cpp]:-}" ]; then
                    picked+=("${file%.h}.cpp")
                else
                    mapfile -t -O "${#picked[@]}" picked < <(git grep -l -F "$(basename "$file")\"" -- '*.cpp' | head -n 1)
                fi
                ;;
        esac
    done
    mapfile -t sources < <(printf '%s\n' "${picked[@]}" | sort -u | sed '/^$/d')
    if [ "${#files[@]}" -eq 0 ]; then
        echo "== no tracked C++ file among them: nothing to check"
        exit 0
    fi
fi
jobs="${DOORLOCK_CHECK_JOBS:-2}"
failed=()

echo "== clang-format: ${#files[@]} files"
if [ "$fix" -eq 1 ]; then
    clang-format -i "${files[@]}"
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    failed+=(clang-format)
    echo "(tools/check-style.sh --fix rewrites them)"
fi

echo "== clang-tidy: ${#sources[@]} sources"
# The trees are only configured, never built, so they go without the
# compiler cache.
cmake -S . -B build-tidy -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOORLOCK_LTO=OFF -DDOORLOCK_WERROR=ON \
    -DDOORLOCK_CCACHE=OFF "-DDOORLOCK_BENCHMARKS=$( [ -e /usr/include/benchmark/benchmark.h ] && echo ON || echo OFF)" >/dev/null ||
    failed+=(cmake)
databases=(build-tidy)
if command -v clang++ >/dev/null; then
    cmake -S . -B build-tidy-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DDOORLOCK_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOORLOCK_WERROR=ON \
        -DDOORLOCK_CCACHE=OFF >/dev/null && databases+=(build-tidy-fuzz)
fi
# Each source goes with the first build that compiles it; the others (sources
# of another platform) are listed as not checked.
: >build-tidy/tidy-jobs
for source in "${sources[@]}"; do
    found=""
    for db in "${databases[@]}"; do
        if grep -q "\"file\": \"$PWD/$source\"" "$db/compile_commands.json"; then
            found="$db"
            break
        fi
    done
    if [ -n "$found" ]; then
        printf '%s %s\n' "$found" "$source" >>build-tidy/tidy-jobs
    else
        echo "not built here, not checked by clang-tidy: $source"
    fi
done
if ! tools/clang-tidy-cached.sh "$jobs" <build-tidy/tidy-jobs; then
    failed+=(clang-tidy)
fi

echo "== cppcheck: ${#sources[@]} sources"
cppcheck_cache="${DOORLOCK_CPPCHECK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/doorlock/cppcheck}"
mkdir -p "$cppcheck_cache"
if [ "${#sources[@]}" -gt 0 ] && ! cppcheck --cppcheck-build-dir="$cppcheck_cache" -j "$jobs" --std=c++17 --language=c++ --library=googletest --library=posix --library=tools/emscripten.cfg \
    --enable=warning,style,performance,portability --inline-suppr \
    --suppressions-list=.cppcheck-suppressions --error-exitcode=1 --quiet \
    --template='{file}:{line}: {severity}: {message} [{id}]' "${sources[@]}"; then
    failed+=(cppcheck)
fi

if [ "${#failed[@]}" -ne 0 ]; then
    echo "== findings from: ${failed[*]}"
    exit 1
fi
echo "== no findings"
