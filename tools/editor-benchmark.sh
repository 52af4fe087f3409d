#!/usr/bin/env bash
# Whether the audio waits for the screen: block times of a paced audio thread through NUV-Q.dll
# with the editor closed, open and idle, and open while effects, programs, pop-ups and a menu
# change, then of 8 instances with every editor open while effects and programs change on all,
# under Wine on a virtual display. Prints one table row per phase.
#
#   bash tools/editor-benchmark.sh [--seconds N]      (N seconds per phase, 10 by default)
#
# Wine, the wineserver and the display are pinned to NUVQ_BENCH_CORES (default 2,3), away from
# whatever else the machine runs; set it empty to leave them unpinned.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores="${NUVQ_BENCH_CORES-2,3}"

bash "$repo/tools/build.sh"

# Everything started from here on (display, wineserver, the program) inherits the cores.
if [ -n "$cores" ]; then
    taskset -pc "$cores" $$ >/dev/null
fi

# shellcheck source=tools/wine-env.sh
. "$repo/tools/wine-env.sh"
# The display first: a Wine session begun without one can never open a window.
nuvq_start_xvfb
nuvq_start_wineserver
trap 'nuvq_stop_wineserver; nuvq_stop_xvfb' EXIT

log="$repo/build/editor-benchmark-wine.log"
echo "== editor benchmark (cores: ${cores:-all}; Wine's own output in $log)"
"$WINE" "$repo/build/win/tests/host/nuvq_editor_bench.exe" "$@" "$repo/build/win/NUV-Q.dll" 2>"$log"
