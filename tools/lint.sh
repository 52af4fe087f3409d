#!/usr/bin/env bash
# The lint gate: clang-tidy (.clang-tidy, and editor/.clang-tidy for the editor's numbers) over
# every source of the plug-in itself, as the Windows build compiles it. Any finding fails.
# Needs build/win configured (tools/build.sh does that).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
db="$repo/build/win/compile_commands.json"
command -v clang-tidy >/dev/null || { echo "lint.sh: clang-tidy is not installed (tools/setup.sh installs it)" >&2; exit 1; }
[ -f "$db" ] || { echo "lint.sh: no $db (run tools/build.sh first)" >&2; exit 1; }

# clang reads the mingw-w64 compiler's commands; it needs that compiler's C++ headers named, and
# -Wno-error so that the build's -Werror does not turn clang's own warnings (which .clang-tidy does not
# ask for) into errors; gcc's -Werror build is the warning gate.
cxx="$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | sort -V | tail -n 1)"
mapfile -t files < <(sed -n 's#^ *"file": "'"$repo"'/\(\(vst\|core\|base\|dsp\|toolkit\|editor\)/[^"]*\)",*$#\1#p' "$db" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "lint.sh: no sources found in $db" >&2; exit 1; }

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$repo/build/win" --quiet \
        --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$cxx" \
        --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" --extra-arg=-Wno-error >"$log" 2>&1; then
    grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
    echo "lint.sh: clang-tidy found the problems above" >&2
    exit 1
fi
echo "lint.sh: ${#files[@]} sources clean"
