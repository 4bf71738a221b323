#!/bin/sh
# Checks that a DLL exports exactly the names given, and nothing else.
# usage: check-exports.sh objdump file.dll name...
set -eu
objdump=$1 dll=$2
shift 2
found=$("$objdump" -p "$dll" | awk '/^Export Table:/ { table = 1; next }
  table && NF == 3 && $1 ~ /^[0-9]+$/ && $2 ~ /^0x/ { print $3 }' | sort)
wanted=$(printf '%s\n' "$@" | sort)
if [ "$found" != "$wanted" ]; then
  echo "check-exports: $dll exports [$(echo $found)], expected [$(echo $wanted)]" >&2
  exit 1
fi
