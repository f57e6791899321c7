#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${QUELM_SETUP_DONE:-}" ] || scripts/setup.sh
# shellcheck disable=SC2086 # QUELM_CONFIGURE_ARGS holds several arguments
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUELM_CONFIGURE_ARGS:-}
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2 || {
    status=$?
    scripts/failure-digest.sh build
    exit $status
}
