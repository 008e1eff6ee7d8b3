#!/usr/bin/env bash
# Waveforms: .ci/run installs GTKWave before the README's test run configures
# build/, so that run reads the dumps back with GTKWave's vcd2fst and
# fst2vcd, beside the other waveform and example tests. This step checks
# that the read-back test was there; it runs nothing a second time.
# ci-seconds: 5
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

need_packages gtkwave
ran_in_readme_test vcd.read_back_by_gtkwave
