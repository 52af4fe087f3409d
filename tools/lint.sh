#!/usr/bin/env bash
# The lint gate: clang-tidy (.clang-tidy, and editor/.clang-tidy for the editor's numbers) over
# every source of the plug-in, its tests and its artwork generator, each as its build compiles it:
# the plug-in and the Windows tests as the Windows build does (build/win), the native tests of
# the effect engine and the plug-in core as the native build does (build/native, its fuzz targets
# in build/native/fuzz), and the artwork generator as the Windows build's native tool build does
# (build/win/artwork-tool). Any finding fails. Needs both builds made (tools/build.sh --native).
# Left out: the DSP speed program, which only the benchmark's own configuration builds
# (tools/benchmark.sh).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
command -v clang-tidy >/dev/null || { echo "lint.sh: clang-tidy is not installed (tools/setup.sh installs it)" >&2; exit 1; }

win="$repo/build/win"
native="$repo/build/native"
fuzz="$repo/build/native/fuzz"
artwork="$repo/build/win/artwork-tool"
for db in "$win" "$native" "$fuzz" "$artwork"; do
    [ -f "$db/compile_commands.json" ] ||
        { echo "lint.sh: no $db/compile_commands.json (run tools/build.sh --native first)" >&2; exit 1; }
done

# The repository's sources below `folders` that a database compiles.
sources() {
    local db="$1" folders="$2"
    sed -n 's#^ *"file": "'"$repo"'/\(\('"$folders"'\)/[^"]*\)",*$#\1#p' "$db/compile_commands.json" | sort -u
}

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
failed=0
# clang-tidy over the files on stdin with the database `db` and any further clang arguments.
tidy() {
    local db="$1"
    shift
    xargs -r -P "$(nproc)" -n 4 clang-tidy -p "$db" --quiet --extra-arg=-Wno-error "$@" >>"$log" 2>&1 || failed=1
}

# clang reads the mingw-w64 compiler's commands; it needs that compiler's C++ headers named, and
# -Wno-error so that the builds' -Werror does not turn clang's own warnings (which .clang-tidy does
# not ask for) into errors; gcc's -Werror builds are the warning gate.
cxx="$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | sort -V | tail -n 1)"
mapfile -t winFiles < <(sources "$win" 'vst\|core\|base\|dsp\|toolkit\|editor\|tests')
# The native build compiles the engine and the core again: only its tests are its own.
mapfile -t nativeFiles < <(comm -23 <(sources "$native" 'tests') <(printf '%s\n' "${winFiles[@]}"))
mapfile -t fuzzFiles < <(comm -23 <(sources "$fuzz" 'tests') <(printf '%s\n' "${winFiles[@]}" "${nativeFiles[@]}" | sort))
mapfile -t artworkFiles < <(sources "$artwork" 'resources')
[ ${#winFiles[@]} -gt 0 ] && [ ${#nativeFiles[@]} -gt 0 ] && [ ${#fuzzFiles[@]} -gt 0 ] &&
    [ ${#artworkFiles[@]} -gt 0 ] ||
    { echo "lint.sh: a build lists none of the sources it should" >&2; exit 1; }

tidy "$win" --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$cxx" \
    --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" < <(printf '%s\n' "${winFiles[@]}")
tidy "$native" < <(printf '%s\n' "${nativeFiles[@]}")
tidy "$fuzz" < <(printf '%s\n' "${fuzzFiles[@]}")
tidy "$artwork" < <(printf '%s\n' "${artworkFiles[@]}")
if [ "$failed" -ne 0 ]; then
    grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
    echo "lint.sh: clang-tidy found the problems above" >&2
    exit 1
fi
echo "lint.sh: $((${#winFiles[@]} + ${#nativeFiles[@]} + ${#fuzzFiles[@]} + ${#artworkFiles[@]})) sources clean"
