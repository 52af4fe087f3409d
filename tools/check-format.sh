#!/usr/bin/env bash
# The tree's one format (.clang-format): a dry run over every C++ source and header git tracks;
# any line clang-format would change is an error. `--fix` rewrites the files instead.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is not installed (tools/setup.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "check-format.sh: the files above differ from .clang-format; run bash tools/check-format.sh --fix" >&2
    exit 1
fi
echo "check-format.sh: ${#files[@]} files in format"
