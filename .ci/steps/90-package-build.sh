#!/usr/bin/env bash
# The Debian package, made by CPack from the GCC Release build that
# 25-build-matrix.sh made (build-matrix/gcc-Release; a Release build of its
# own in build-package-tree/ when that one is missing), put in build-package/,
# its dependencies checked (dpkg-shlibdeps ran) and lintian's findings shown
# (not judged: the step does not fail on them). 91-package-install.sh installs it.
# ci-after: 25-build-matrix.sh
# ci-seconds: 30
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages dpkg-dev file lintian

echo "== build the package"
tree=build-matrix/gcc-Release
if [ ! -f "$tree/CPackConfig.cmake" ]; then
    echo "   no $tree: a Release build of its own"
    tree=build-package-tree
    rm -rf "$tree"
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDOORLOCK_WERROR=ON >/dev/null
fi
cmake --build "$tree" -j2
rm -rf build-package "$tree"/doorlock_*.deb
(cd "$tree" && cpack)
mkdir -p build-package
mv "$tree"/doorlock_*.deb build-package/
# The package's name, version and the like, as the steps that install it see them.
. .ci/package.sh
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
