#!/usr/bin/env bash
# The web page: builds both of its programs (doorlock, doorlock-replay) with
# Emscripten, checks its Hangul font against the panel's texts, unit-tests
# its modules under Node's test runner, then plays a session, types, walks
# the page with Tab, runs axe-core and scenarios, uses the page by keyboard
# as a person does, and opens a bomb of a share link, in Debian's Chromium
# under the page's Content-Security-Policy (tests/web); the Prove part's
# checks (the default one, --spacing 150-250 and a violated requirement)
# are compared with the native doorlock-check's. Expected duration: about
# three minutes when the packages are installed; installing emscripten and
# chromium on a fresh machine adds a few minutes.
# ci-seconds: 200
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages emscripten chromium python3-fonttools python3-brotli fonts-dejavu-core
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    need_packages nodejs npm
fi

need_build doorlock-check

echo "== the page's font holds every Hangul syllable the panel writes"
tools/make-web-font.sh --check

echo "== the page's modules, under Node's test runner"
node --test tests/web/unit/*.test.mjs

echo "== build the page"
timeout 600 web/build.sh build-web -DDOORLOCK_WERROR=ON

echo "== pack the page; the browser test serves the unpacked tarball"
# So the test shows that the tarball holds the whole page.
rm -f build-web/doorlock-web-*.tar.gz
cmake --build build-web --target package
tarball=$(ls build-web/doorlock-web-*.tar.gz)
rm -rf build-web/unpacked
mkdir -p build-web/unpacked
tar -xzf "$tarball" -C build-web/unpacked
page=$(ls -d build-web/unpacked/doorlock-web-*)
echo "   $tarball: $(stat -c %s "$tarball") bytes, $(tar -tzf "$tarball" | grep -vc '/$') files"

echo "== install the tests' npm dependencies (from the lock file)"
# playwright-core drives the system's Chromium; it never downloads a browser.
# axe-core checks the page's accessibility (levels A and AA).
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
(cd tests/web && timeout 300 npm ci --no-audit --no-fund)

echo "== browser test"
# The test starts and stops its own local server and browser; the time-out
# is a last resort against a hung browser (the whole group is ended).
# The Prove part's checks are compared with the native checker of build/.
(cd tests/web && DOORLOCK_WEB_DIR="$PWD/../../$page" DOORLOCK_CHECK="$PWD/../../build/doorlock-check" DOORLOCK_PROVE_SPACING=1 \
    timeout --kill-after=10 420 node --test --test-timeout=180000 doorlock-page.test.js scenario-page.test.js keyboard-page.test.js \
    person-page.test.js prove-page.test.js)
