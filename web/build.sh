#!/usr/bin/env bash
# Builds the web page into build-web/ (or the folder given as the first
# argument; further arguments go to cmake, e.g. -DDOORLOCK_WERROR=ON) with
# Debian's Emscripten. Serve that folder with any static file server, e.g.:
# python3 -m http.server -d build-web 8000
# `cmake --build build-web --target package` packs the page as a tarball.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
if [ "$#" -gt 0 ]; then
    shift
fi
# Emscripten's JavaScript helpers (acorn) are found only through NODE_PATH
# when the node on PATH is not Debian's.
export NODE_PATH=/usr/share/nodejs
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
emcmake cmake -S "$root" -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$out" -j2
echo "web page built in $out"
