#!/usr/bin/env bash
# The main job, from a fresh machine: install what is needed, build NUV-Q.dll and run audio
# through it in the test host, which loads it as a DAW does and prints the plug-in's identity and
# the input and output levels; then opens its editor in a window (under Xvfb) and writes what it
# shows to build/screens/host-editor.png.
#   tools/run.sh [nuvq-host render options]   (default: 3 s of the generated test signal)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$repo/tools/setup.sh"
bash "$repo/tools/build.sh" --product

# shellcheck source=tools/wine-env.sh
. "$repo/tools/wine-env.sh"
nuvq_start_xvfb
nuvq_start_wineserver
trap 'nuvq_stop_wineserver; nuvq_stop_xvfb' EXIT

host="$repo/build/win/tests/host/nuvq-host.exe"
dll="$repo/build/win/NUV-Q.dll"
"$WINE" "$host" "$dll" --info
if [ $# -eq 0 ]; then
    set -- --generate 3 --out "$repo/build/nuvq-output.wav"
fi
"$WINE" "$host" "$dll" --render "$@"
mkdir -p "$repo/build/screens"
"$WINE" "$host" "$dll" --editor "$repo/build/screens/host-editor.png"
