#!/usr/bin/env bash
# The DLL exports exactly its seven entry points under their plain names and
# imports nothing but Windows system DLLs.
set -euo pipefail
dll="$1"
objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"
dump=$("$objdump" -p "$dll")

grep -q "^Magic.*020b" <<<"$dump" || { echo "not a 64-bit PE (PE32+)"; exit 1; }

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' <<<"$dump" | sort)
expected=$(printf '%s\n' ChangeCompo GetMaxCompo GetMenuCompo GetTypOp Identity PElectro SupImage | sort)
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; exit 1
fi

system='^(kernel32|user32|gdi32|comctl32|msvcrt|advapi32|ntdll|ole32|oleaut32|shell32|uxtheme|api-ms-win-.*)\.dll$'
bad=$(grep 'DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | grep -Ev "$system" || true)
if [ -n "$bad" ]; then echo "non-system imports: $bad"; exit 1; fi
echo "exports and imports as expected"
