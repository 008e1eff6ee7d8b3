#!/usr/bin/env bash
# The soundness fuzzer of the timed search (tools/soundness_fuzz.py) on a
# fixed sample: one-line timing mutations of src/ (seed 1, indexes 0 to 15:
# two of each kind), each built into doorlock-check in build-soundness/ and
# checked with --spacing 150-250 against --periods over four spacings of
# that range (one digit key, no key model). Fails when --spacing says
# "holds" of a property that --periods finds violated; a mutation that does
# not compile or that the checker refuses is reported, not failed.
# DOORLOCK_SOUNDNESS_SEED and DOORLOCK_SOUNDNESS_COUNT change the sample.
# Its 15 distinct mutations, each built and searched, take about 100
# processor seconds with a warm compiler cache; it runs at low priority
# (the fuzzer lowers its own), so beside a busy step it waits most of its
# time: the time below is its wall time in CI.
# ci-seconds: 420
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages g++ cmake ninja-build python3 ccache
mkdir -p build-soundness
python3 tools/soundness_fuzz.py --seed "${DOORLOCK_SOUNDNESS_SEED:-1}" --count "${DOORLOCK_SOUNDNESS_COUNT:-16}" \
    --range 150-250 --report build-soundness/report.json
