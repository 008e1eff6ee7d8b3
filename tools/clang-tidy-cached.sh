#!/usr/bin/env bash
# clang-tidy over a list of sources, several at a time, each source once,
# skipping a source whose last analysis found nothing and whose input has not
# changed since.
#
#   tools/clang-tidy-cached.sh JOBS < LIST
#
# LIST has one line per source: the build folder whose compile_commands.json
# compiles it, and the source's path from the top of the tree. A source's
# input is what clang-tidy reads: the source preprocessed by clang++ with
# its compile command (so every header it includes), the command itself, the
# source's path, .clang-tidy and clang-tidy's version; the paths of this
# clone are taken out first, so another clone of the same tree finds the
# same key. A clean result is kept as an empty file named by the key's
# sha256 in the cache folder (DOORLOCK_TIDY_CACHE, by default
# ~/.cache/doorlock/clang-tidy); a source with findings is never kept, so it
# is analysed and its findings shown on every run. A source that cannot be
# preprocessed is analysed every time.
#
# Prints one line a source (checked, or unchanged since a clean analysis),
# then a count; exit status 1 when clang-tidy reported anything.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs="${1:-2}"
cache="${DOORLOCK_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/doorlock/clang-tidy}"
mkdir -p "$cache"
export DOORLOCK_TIDY_CACHE_DIR="$cache" DOORLOCK_TIDY_ROOT="$PWD"
# What every key shares: clang-tidy's version and its configuration.
DOORLOCK_TIDY_COMMON="$( { clang-tidy --version; cat .clang-tidy; } | sha256sum | cut -d' ' -f1)"
export DOORLOCK_TIDY_COMMON

# tidy_one DB SOURCE: one source, from the cache or analysed.
tidy_one() {
    local db=$1 source=$2 root=$DOORLOCK_TIDY_ROOT key args status
    # The compile command's arguments (one a line), without the compiler,
    # its launcher, the output and -c; it runs from the build folder.
    args=$(python3 - "$db/compile_commands.json" "$root/$source" <<'EOF'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"] == sys.argv[2]:
        words = entry.get("arguments") or shlex.split(entry["command"])
        words = words[1:]
        kept, skip = [], False
        for word in words:
            if skip:
                skip = False
            elif word == "-o":
                skip = True
            elif word != "-c" and word != entry["file"]:
                kept.append(word)
        print(entry["directory"])
        print("\n".join(kept))
        break
EOF
    ) || args=
    key=
    if [ -n "$args" ]; then
        local directory
        directory=$(head -n 1 <<<"$args")
        mapfile -t flags < <(tail -n +2 <<<"$args")
        # The preprocessed source, with this clone's paths taken out.
        local preprocessed
        if preprocessed=$(cd "$directory" && clang++ -E "${flags[@]}" "$root/$source" 2>/dev/null); then
            key=$( {
                echo "$DOORLOCK_TIDY_COMMON $source"
                printf '%s\n' "${flags[@]}"
                printf '%s\n' "$preprocessed"
            } | sed "s|$root/||g; s|$root||g" | sha256sum | cut -d' ' -f1)
            if [ -e "$DOORLOCK_TIDY_CACHE_DIR/$key" ]; then
                echo "   unchanged since a clean analysis: $source"
                return 0
            fi
        fi
    fi
    status=0
    local out
    out=$(clang-tidy --quiet -p "$db" "$source" 2>/dev/null) || status=$?
    if [ -n "$out" ]; then
        printf '%s\n' "$out"
    fi
    if [ "$status" -eq 0 ] && [ -z "$out" ] && [ -n "$key" ]; then
        : >"$DOORLOCK_TIDY_CACHE_DIR/$key"
    fi
    echo "   checked: $source"
    return "$status"
}
export -f tidy_one

mapfile -t lines < <(sed '/^[[:space:]]*$/d')
status=0
if [ "${#lines[@]}" -gt 0 ]; then
    printf '%s\n' "${lines[@]}" | xargs -P "$jobs" -L 1 bash -c 'tidy_one "$0" "$1"' || status=1
fi
echo "   ${#lines[@]} sources"
exit "$status"
