#!/usr/bin/env bash
# Speed of the processing road: the native Google Benchmark program and the same road through
# the DLL under Wine, each pinned to one core with repetitions (the medians are the figures).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
core="${NUVQ_BENCH_CORE:-1}"

cmake -S "$repo" -B "$repo/build/bench" -DNUVQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$repo/build/bench" -j "$(nproc)" --target nuvq_dsp_bench
bash "$repo/tools/build.sh"

echo "== native"
taskset -c "$core" "$repo/build/bench/tests/dsp/nuvq_dsp_bench" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 "$@"

echo "== through the DLL under Wine"
# shellcheck source=tools/wine-env.sh
. "$repo/tools/wine-env.sh"
nuvq_start_wineserver
trap nuvq_stop_wineserver EXIT
taskset -c "$core" "$WINE" "$repo/build/win/tests/nuvq_dll_bench.exe" "$repo/build/win/NUV-Q.dll"
