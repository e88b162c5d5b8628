#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run. Every build fails on a warning in
# the project's own code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

bash scripts/build.sh build -DDORVANE_WERROR=ON
(cd build && ctest --output-on-failure -j "$(nproc)")

# Fuzz step: each reader's fuzz target for a minute on a copy of its seed corpus (clang and
# libFuzzer in build-fuzz); any crash, sanitizer report, leak, timeout or out-of-memory fails.
bash fuzz/run_bounded.sh 60 -DDORVANE_WERROR=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
bash scripts/build.sh build-asan -DDORVANE_SANITIZE=ON -DDORVANE_BENCH=OFF -DDORVANE_WERROR=ON
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
