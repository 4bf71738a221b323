#!/usr/bin/env bash
# Checks a built updater image: its machine, the GUI subsystem and the manifest's requests.
# usage: check_pe_image.sh <exe> <objdump> <expected "file" text>
set -euo pipefail
exe=$1 objdump=$2 expected=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
kind=$(file -b "$exe")
[[ $kind == *"$expected"* ]] || fail "not a $expected image: $kind"
headers=$("$objdump" -p "$exe")
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers" || fail "not a GUI subsystem image"
for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            'requestedExecutionLevel level="asInvoker"' \
            '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'; do
  grep -aqF "$want" "$exe" || fail "manifest lacks: $want"
done
echo "ok: $expected, GUI subsystem, manifest"
