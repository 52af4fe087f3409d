#!/usr/bin/env bash
# Every test, from a fresh machine: install what is needed, build both sides, then run the
# Windows tests under Wine and the native tests (effect engine, plug-in core, fuzz targets)
# under the sanitizers, the concurrency test under ThreadSanitizer among them.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$repo/tools/setup.sh"
# One format for the whole tree: a file out of format fails the run before anything is built.
bash "$repo/tools/check-format.sh"
bash "$repo/tools/build.sh" --native
# The lint gate: clang-tidy over the plug-in's own sources, as the Windows build compiles them.
bash "$repo/tools/lint.sh"

# shellcheck source=tools/wine-env.sh
. "$repo/tools/wine-env.sh"
# The display first: a Wine session begun without one can never open a window.
nuvq_start_xvfb
nuvq_start_wineserver
trap 'nuvq_stop_wineserver; nuvq_stop_xvfb' EXIT

# Every test run checks the UI's thread rules: a host call made with the UI lock held or from an
# idle thread, or drawing with the instance lock held, ends the test process.
export NUVQ_CHECK_THREADS=1

status=0
(cd "$repo/build/native" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$repo/build/win" && ctest --output-on-failure -j "$jobs") || status=1
exit $status
