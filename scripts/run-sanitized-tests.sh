#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer (any finding
# aborts) and runs every test under it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${QUELM_SETUP_DONE:-}" ] || scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUELM_SANITIZE=ON \
    ${QUELM_CONFIGURE_ARGS:-}
cmake --build build-asan -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2 || {
    status=$?
    scripts/failure-digest.sh build-asan
    exit $status
}
