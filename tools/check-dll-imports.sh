#!/usr/bin/env bash
# Checks that a DLL imports Windows system DLLs only, exports VSTPluginMain and main, and holds
# nothing that takes the thread runtime's per-thread record.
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
# Nothing of the plug-in's takes the thread runtime's per-thread record: a compiler thread_local
# (emulated, "__emutls_v.") or a function-local static with a guard ("_ZGV", whose first use
# takes the runtime's once-lock). That record's thread slot is never given back, so a host that
# loads and unloads the library again and again would run out of slots. The one emulated
# variable allowed is the C++ runtime's own record of exceptions in flight, reached only when an
# exception is thrown.
symbols=$(x86_64-w64-mingw32-nm "$dll" | sed -n 's/.* \(__emutls_v\.[^ ]*\|_ZGV[^ ]*\)$/\1/p' |
    grep -v '^__emutls_v\._ZZN12_GLOBAL__N_110get_globalEvE6global$' || true)
if [ -n "$symbols" ]; then
    echo "per-thread records of the thread runtime taken by:"
    printf '%s\n' "$symbols" | sed 's/^/  /'
    status=1
else
    echo "no thread_local and no guarded static"
fi
exit $status
