#!/usr/bin/env bash
# Checks what the Windows build ships: intro.exe imports only the system DLLs
# the program is written against, carries no symbols, and fits in 64 KiB.
#   check-exe.sh INTRO_EXE [OBJDUMP]
set -euo pipefail
exe="${1:?usage: check-exe.sh INTRO_EXE [OBJDUMP]}"
objdump="${2:-x86_64-w64-mingw32-objdump}"
limit=65536
allowed="GDI32.dll GLU32.dll KERNEL32.dll OPENGL32.dll USER32.dll msvcrt.dll"
status=0

size=$(stat -c %s "$exe")
echo "size: $size bytes (limit $limit)"
if [ "$size" -ge "$limit" ]; then
  echo "FAIL: intro.exe is $size bytes, the limit is $limit" >&2
  status=1
fi

headers=$(timeout 60 "$objdump" -p "$exe")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -u | tr '\n' ' ')
echo "imports: $imports"
for dll in $imports; do
  if ! grep -qw -- "$dll" <<<"$allowed"; then
    echo "FAIL: imports $dll, which is not a system DLL the program uses" >&2
    status=1
  fi
done
# Each of these carries calls the program makes; one missing means the
# program was linked against something else (or not at all).
for dll in $allowed; do
  if ! grep -qw -- "$dll" <<<"$imports"; then
    echo "FAIL: does not import $dll" >&2
    status=1
  fi
done

if grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers"; then
  echo "subsystem: Windows GUI"
else
  echo "FAIL: not a Windows GUI program (no console must open)" >&2
  status=1
fi

sections=$(timeout 60 "$objdump" -h "$exe")
if grep -qE '[[:space:]]\.debug|[[:space:]]UPX' <<<"$sections"; then
  echo "FAIL: debug sections or a packer's sections left in:" >&2
  grep -E '[[:space:]]\.debug|[[:space:]]UPX' <<<"$sections" >&2
  status=1
fi
symbols=$(timeout 60 "$objdump" -t "$exe")
if grep -q '^\[ *[0-9]' <<<"$symbols"; then
  echo "FAIL: the symbol table was not stripped" >&2
  status=1
fi
exit $status
