#!/usr/bin/env bash
# Checks that a SnxHidLib.dll exports the 24 SnxISP_ functions by their plain names (no
# i686 __stdcall decoration such as "@8") and nothing under a decorated name.
# usage: check_exports.sh <objdump> <dll> [missing function]
set -euo pipefail
objdump=$1 dll=$2 missing=${3:-}
names=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -o 'SnxISP_[A-Za-z0-9_@]*' || true)
if grep -q '@' <<<"$names"; then echo "decorated exports in $dll:"; grep '@' <<<"$names"; exit 1; fi
for f in GetDevNum SetDevNum SetDevIndex GetDevName GetISPProcessPos SetPassword SetChipName SetVendorID \
         SetProductID LoadSN8FileData LoadBuffer StartISP GetLastErrorCode IsWorkFinished SetXtalEnable \
         GetSN8CheckSum WriteData ReadData GetChipSeries LoadHexFileData LoadBinBuffer LoadHexBuffer \
         SetCodeSecurity SetResetFlag; do
  if [ "$f" = "$missing" ]; then
    ! grep -qx "SnxISP_$f" <<<"$names" || { echo "$dll exports SnxISP_$f"; exit 1; }
  else
    grep -qx "SnxISP_$f" <<<"$names" || { echo "$dll lacks SnxISP_$f"; exit 1; }
  fi
done
