#!/usr/bin/env bash
# The Debian package, built by CPack from a Release build (build-package/),
# its dependencies checked (dpkg-shlibdeps ran) and lintian's findings shown
# (not judged: the step does not fail on them). 91-package-use.sh installs it.
# About a minute and a half, most of it compiling.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages dpkg-dev file lintian

started=$SECONDS
elapsed() { echo "   ($((SECONDS - started)) s)"; }

echo "== build the package"
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDOORLOCK_WERROR=ON >/dev/null
cmake --build build-package -j2
(cd build-package && cpack)
debs=(build-package/doorlock_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "error: CPack made no single doorlock_*.deb in build-package/" >&2
    exit 1
fi
deb=$PWD/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "   $(basename "$deb"): $(stat -c %s "$deb") bytes, version $version"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '{ print "   " $6 }'
if ! dpkg-deb -f "$deb" Depends | grep -q 'libc6'; then
    echo "error: the package's Depends names no libc6: dpkg-shlibdeps did not run" >&2
    exit 1
fi
elapsed

echo "== lintian (shown, not judged)"
lintian --tag-display-limit 0 "$deb" 2>/dev/null || true
elapsed
