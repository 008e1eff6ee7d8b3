#!/usr/bin/env bash
# The instructions of an idle pass of doorlock-replay in the default build
# (build/), counted by callgrind in the setting phase, with the password set
# and at rest: the step fails when any is above its budget. The count is the
# same on every run of one build, so it can be checked where a timing
# cannot (docs/performance.md). Takes about ten seconds.
# ci-seconds: 15
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages valgrind
need_build doorlock-replay
bench/idle_pass_instructions.sh --budget 100 build/doorlock-replay
