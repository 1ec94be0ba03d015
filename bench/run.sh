#!/usr/bin/env bash
# Builds a release configuration without sanitizers in build-bench/, runs the
# benchmark and prints its table and the machine it ran on.
#   bench/run.sh            the table, medians of 60 start-ups
#   bench/run.sh --runs 100 more start-ups for the medians
#   bench/run.sh --dump     and every measured key's output on standard error
set -euo pipefail
cd "$(dirname "$0")/.."

# dialog (the program compared against) and libvterm come with the test
# packages.
scripts/deps.sh --test

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), Linux $(uname -r)"
echo
exec build-bench/bench/vyx_bench "$@"
