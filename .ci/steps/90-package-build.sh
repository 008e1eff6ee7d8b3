#!/usr/bin/env bash
# The Debian package, made by CPack from a Release build of its own in
# build-package-tree/, compiled and linked with the flags of dpkg-buildflags
# (-DDOORLOCK_DPKG_BUILDFLAGS=ON), put in build-package/, its dependencies
# checked (dpkg-shlibdeps ran), and judged by lintian: any error or warning
# fails the step (its informational tags are listed). 91-package-install.sh
# installs it.
# ci-seconds: 120
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages dpkg-dev file lintian

echo "== build the package"
tree=build-package-tree
rm -rf "$tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDOORLOCK_WERROR=ON \
    -DDOORLOCK_DPKG_BUILDFLAGS=ON >/dev/null
cmake --build "$tree" -j2
rm -rf build-package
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

echo "== lintian: no error and no warning"
status=0
lintian --display-info --show-overrides --tag-display-limit 0 "$deb" >build-package/lintian.txt 2>&1 || status=$?
sed 's/^/   /' build-package/lintian.txt
if [ "$status" -gt 1 ]; then
    echo "error: lintian could not check the package (status $status)" >&2
    exit 1
fi
if grep -qE '^(E|W): ' build-package/lintian.txt; then
    echo "error: lintian finds errors or warnings in the package (above)" >&2
    exit 1
fi
if ! grep -q . build-package/lintian.txt; then
    echo "   (nothing)"
fi
elapsed
