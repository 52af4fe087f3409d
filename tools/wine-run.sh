#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix. CMake uses it as
# the cross-compiling emulator, so ctest, try_run and gtest discovery go
# through here: wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
# shellcheck source=tools/wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
# Without a server already running, start one that lingers a while after the
# last client, so a run of many tests shares it and it still goes away alone.
nuvq_ensure_wineserver "${NUVQ_WINESERVER_LINGER:-30}" || exit 127
exec "$WINE" "$@"
