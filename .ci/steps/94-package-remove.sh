#!/usr/bin/env bash
# The package removed again, whatever became of the steps that used it, and
# none of its files left behind.
# ci-after: 93-package-manuals.sh
# ci-seconds: 10
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/package.sh

if ! dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
    echo "   not installed: nothing to remove"
    exit 0
fi
echo "== remove it"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq doorlock >/dev/null
left=0
while IFS= read -r path; do
    if [ -f "$path" ]; then
        echo "error: $path is left after the package was removed" >&2
        left=1
    fi
done <"$files"
[ "$left" -eq 0 ]
if dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
    echo "error: doorlock is still installed" >&2
    exit 1
fi
echo "   removed; none of its files is left"
elapsed
