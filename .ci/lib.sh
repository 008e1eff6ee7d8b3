# Shared by .ci/run and its steps. Sourced, not run, from the top of the tree.

# The compiler cache (CMakeLists.txt compiles through ccache when it is
# installed): the paths it hashes relative to this clone, so that a clone
# in another folder hits what this one compiled, and room for every
# configuration CI builds (under 1 GB: 0.37 GB measured; docs/hacking.md).
export CCACHE_BASEDIR="$PWD"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

# need_packages PKG...: installs the Debian packages that are missing. Steps
# that run at the same time take turns: one apt-get at a time.
need_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "== installing: ${missing[*]}"
    (
        flock 9
        if [ -z "${DOORLOCK_APT_UPDATED:-}" ]; then
            apt-get update -qq
        fi
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    ) 9>/tmp/doorlock-ci-apt.lock
    export DOORLOCK_APT_UPDATED=1
}

# need_build TARGET...: brings the targets of build/, the README's build
# tree, up to date. build/ is configured only when it is not yet (CI's
# first step configures it), and steps that run at the same time take turns.
need_build() {
    mkdir -p build
    (
        flock 9
        if [ ! -f build/build.ninja ]; then
            cmake -S . -B build -G Ninja >/dev/null
        fi
        cmake --build build --target "$@"
    ) 9>build/.ci-lock
}

# section NAME: a visible header in the CI log.
section() {
    echo
    echo "===================================================================="
    echo "== $*"
    echo "===================================================================="
}

# ran_in_readme_test NAME...: fails unless every named CTest test is
# registered in build/. The README's test command runs every registered
# test, so a test found here ran (and its failure failed that command):
# this guards against a test silently left out, without running it twice.
# (-FA: a test that needs a fixture is counted alone, without its setup.)
ran_in_readme_test() {
    local name missing=0
    for name in "$@"; do
        if ! ctest --test-dir build -N -FA '.*' -R "^${name//./\\.}\$" | grep -q '^Total Tests: 1$'; then
            echo "error: the README's test run has no test $name" >&2
            missing=1
        else
            echo "   $name: ran in the README's test run"
        fi
    done
    return "$missing"
}
