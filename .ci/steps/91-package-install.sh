#!/usr/bin/env bash
# The Debian package that 90-package-build.sh made, installed on this machine
# with apt-get; every file it lists is on disk and the programs are found in
# /usr/bin. Refuses to start when a doorlock package is installed already, so
# it never replaces one it did not put there.
# ci-after: 90-package-build.sh
# ci-seconds: 20
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
. .ci/package.sh

if dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
    echo "error: a doorlock package is installed already; remove it first (apt-get remove doorlock)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== install it"
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    exit 1
fi
grep -E '^(Setting up|Unpacking) ' "$work/apt.log" | sed 's/^/   /'
dpkg-query -L doorlock >"$files"
missing=0
while IFS= read -r path; do
    if [ ! -e "$path" ]; then
        echo "error: $path is listed by dpkg but not on disk (a dpkg path-exclude?)" >&2
        missing=1
    fi
done <"$files"
[ "$missing" -eq 0 ]
for program in doorlock doorlock-replay doorlock-check; do
    where=$(command -v "$program" || true)
    if [ "$where" != "/usr/bin/$program" ]; then
        echo "error: $program is found at '$where', not /usr/bin/$program" >&2
        exit 1
    fi
done
elapsed

