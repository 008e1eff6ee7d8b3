#!/usr/bin/env bash
# The GoogleTest suite, built for Windows by 40-windows-build.sh, passes
# under wine.
# ci-after: 40-windows-build.sh
# ci-seconds: 60
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/windows.sh

need_windows_file "$win/tests/doorlock_tests.exe"
wine_start
timeout 600 wine "$win/tests/doorlock_tests.exe" --gtest_brief=1 --gtest_color=no </dev/null
elapsed
