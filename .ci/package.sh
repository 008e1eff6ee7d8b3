# Shared by the package steps (.ci/steps/9[1-4]-package-*.sh). Sourced, not run.
#
# 90-package-build.sh makes build-package/doorlock_*.deb; 91 installs it,
# 92 and 93 use it, 94 removes it (94 runs whether 92 and 93 passed or not,
# so the machine is left as it was). The list of the package's files, taken
# when it is installed, is build-package/installed-files.

root=$PWD
debs=(build-package/doorlock_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "error: no single doorlock_*.deb in build-package/ (CPack in 90-package-build.sh made none, or more than one)" >&2
    exit 1
fi
deb=$root/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
files=$root/build-package/installed-files

started=$SECONDS
elapsed() { echo "   ($((SECONDS - started)) s)"; }

# need_installed: the steps that use the package stop when it is not there.
need_installed() {
    if ! dpkg-query -W -f='${Status}' doorlock 2>/dev/null | grep -q 'install ok installed'; then
        echo "error: the doorlock package is not installed (did 91-package-install.sh pass?)" >&2
        exit 1
    fi
}
