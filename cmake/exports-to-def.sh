#!/bin/sh
# Writes the export table of a Windows program as a module-definition file, so that an
# import library can be made for it. usage: exports-to-def.sh objdump image out.def
set -eu
{
  echo "NAME $(basename "$2")"
  echo "EXPORTS"
  "$1" -p "$2" | awk '/^Export Table:/ { table = 1; next }
                      table && NF == 3 && $1 ~ /^[0-9]+$/ && $2 ~ /^0x/ { print $3 }'
} >"$3.tmp"
count=$(($(wc -l <"$3.tmp") - 2))
if [ "$count" -lt 1000 ]; then
  echo "exports-to-def: only $count exports found in $2" >&2
  exit 1
fi
mv "$3.tmp" "$3"
