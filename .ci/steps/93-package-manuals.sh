#!/usr/bin/env bash
# The installed manual pages: man finds every one and renders it without a
# warning from groff.
# ci-after: 92-package-programs.sh
# ci-seconds: 10
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/package.sh

need_packages man-db
need_installed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the manual pages"
export LC_ALL=C.UTF-8
for page in 1:doorlock 1:doorlock-replay 1:doorlock-check 5:doorlock-scenario 5:doorlock-requirements; do
    section=${page%%:*}
    name=${page#*:}
    file=$(man -w "$section" "$name")
    echo "   $name($section): $file"
    # Rendered without a warning from groff.
    MANWIDTH=80 man --warnings -E UTF-8 "$section" "$name" 2>"$work/man.err" >"$work/man.txt"
    if [ -s "$work/man.err" ]; then
        cat "$work/man.err" >&2
        echo "error: groff warns about $name($section)" >&2
        exit 1
    fi
    grep -q "$name" "$work/man.txt"
done
elapsed

