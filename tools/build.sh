#!/usr/bin/env bash
# Builds the Windows side into build/win and, with --native, the native effect-engine and
# plug-in-core tests (sanitizers) into build/native, with the core's fuzz targets (clang) in
# build/native/fuzz and the concurrency test (ThreadSanitizer) in build/native/tsan. With
# --product only NUV-Q.dll and the test host are built (the main job needs nothing else; the tests
# are built by the test command). Assumes tools/setup.sh has run.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

targets=()
[ "${1:-}" = "--product" ] && targets=(--target NUV-Q nuvq-host)

cmake -S "$repo" -B "$repo/build/win" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$repo/build/win" -j "$jobs" "${targets[@]}"

if [ "${1:-}" = "--native" ]; then
    cmake -S "$repo" -B "$repo/build/native" -DNUVQ_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    cmake --build "$repo/build/native" -j "$jobs"
fi
