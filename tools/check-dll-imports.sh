#!/usr/bin/env bash
# Checks that a DLL imports Windows system DLLs only and exports VSTPluginMain and main.
set -euo pipefail
dll="$1"
objdump=x86_64-w64-mingw32-objdump
dump=$("$objdump" -p "$dll")
imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
allowed='^(kernel32|user32|gdi32|gdiplus|comdlg32|shell32|winmm|ole32|oleaut32|advapi32|msvcrt|shlwapi|comctl32|uxtheme|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
echo "imports:"
while read -r name; do
    [ -n "$name" ] || continue
    if [[ "$name" =~ $allowed ]]; then
        echo "  $name"
    else
        echo "  $name  <- not a Windows system DLL"
        status=1
    fi
done <<< "$imports"
for export in VSTPluginMain main; do
    if grep -Eq "^[[:space:]]*\\[ *[0-9]+\\] ${export}\$" <<< "$dump"; then
        echo "exports $export"
    else
        echo "missing export $export"
        status=1
    fi
done
exit $status
