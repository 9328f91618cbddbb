#!/usr/bin/env bash
# The Windows zip: exactly its files (the example files README.txt names among them), README.txt
# and LICENSE.txt with CRLF line ends, and programs that import nothing but Windows' own DLLs
# (the C++ runtime is linked in).
#
#   zip_contents.sh ZIP OBJDUMP PROGRAM...
set -euo pipefail
zip_file=$1 objdump=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip_file" -d "$work"

# The example files are those README.txt names (examples\NAME), each once.
named_examples=$(grep -o 'examples\\[A-Za-z0-9._-]*[A-Za-z0-9]' "$work/README.txt" | tr '\\' / | sort -u)
[ -n "$named_examples" ] || { echo "FAIL: README.txt names no example file" >&2; exit 1; }
expected=$( (printf '%s\n' README.txt LICENSE.txt THIRD-PARTY.txt $named_examples
             for p in "$@"; do echo "$p.exe"; done) | sort)
actual=$(cd "$work" && find . -type f | sed 's|^\./||' | sort)
[ "$expected" = "$actual" ] || {
    echo "FAIL: the zip holds"$'\n'"$actual"$'\n'"expected"$'\n'"$expected" >&2
    exit 1
}
for text in README.txt LICENSE.txt THIRD-PARTY.txt; do
    if grep -q $'[^\r]$\|^$' "$work/$text"; then
        echo "FAIL: $text has a line without CR LF" >&2
        exit 1
    fi
done
# Windows' own DLLs; a MinGW runtime DLL (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) would
# have to travel with the programs.
system_dlls='^(KERNEL32|msvcrt|ADVAPI32|USER32|SHELL32|WS2_32|api-ms-win-.*)\.dll$'
for program in "$@"; do
    imports=$("$objdump" -p "$work/$program.exe" | sed -n 's/^\s*DLL Name: //p')
    [ -n "$imports" ] || { echo "FAIL: $program.exe: no import table read" >&2; exit 1; }
    while IFS= read -r dll; do
        [[ $dll =~ $system_dlls ]] || { echo "FAIL: $program.exe imports $dll" >&2; exit 1; }
    done <<<"$imports"
    echo "$program.exe imports: $(echo $imports)"
done
echo "ok: $(echo $actual)"
