#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60). New inputs go to a scratch folder; the committed seeds are only read.
# Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ -n "${QUELM_SETUP_DONE:-}" ] || scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUELM_FUZZ=ON -DQUELM_BUILD_UI=OFF ${QUELM_CONFIGURE_ARGS:-}
cmake --build build-fuzz -j2 --target SysExImageFuzz SynthDefinitionFuzz
# The synth definition reader works in pieces of 4156 characters, so its inputs go far
# beyond that, at full length from the start.
for target in SysExImageFuzz:sysex:8192 SynthDefinitionFuzz:synth:100000; do
    IFS=: read -r name folder max_len <<< "$target"
    seeds="fuzz/corpus/$folder"
    scratch="build-fuzz/scratch/$name"
    mkdir -p "$scratch"
    echo "== $name for ${seconds}s"
    "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -len_control=0 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$name-" "$scratch" "$seeds" 2>&1 | tail -n 12
done
