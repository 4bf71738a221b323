#!/usr/bin/env bash
# One end-to-end case: a fresh folder with the program, any extra files or folders (the
# sample skin), and the case's own files and folders (info.ini, hidsim.ini, skins, ...),
# which replace extras of the same name; a case's "faults.ini" is appended to hidsim.ini and
# its "isp.ini" to snxhidlib.ini, and a script line "firmware-size: N" cuts or pads
# firmware.bin to N bytes ("file-size: FILE N" any file of the folder), and "copy: FILE NEW"
# copies a file of the folder under another name; "folder: NAME" puts the program and its
# files into a subfolder NAME of the work folder. Then the person driver under Wine
# follows the case's script (expect.txt); each screenshot is kept as <png prefix>-<name>.png.
# When Wine itself fails under the driver, the case runs once more in a fresh folder.
# Then the checks of the simulated bus in the script:
#   journal: TEXT           the bus journal (hidsim.log) has a line with TEXT
#   no-journal: TEXT        it has none
#   journal-order: A >> B   a line with B comes after the first line with A
#   flash: DEVICE FILE      the device's programmed flash starts with FILE, zeros after it
#   same: FILE OTHER        two files of the folder are equal byte for byte
#   isp-log: TEXT           the call log of the stand-in SnxHidLib.dll has a line with TEXT
#   no-isp-log: TEXT        it has none
# usage: run_case.sh <scripts dir> <case dir> <program.exe> <driver.exe> <work dir> <png prefix> [extra file or folder...]
set -euo pipefail
scripts=$1 case_dir=$2 program=$3 driver=$4 work=$5 png=$6
shift 6
win() { printf 'Z:%s' "${1//\//\\}"; }
# A fresh work folder with the program and the case's files.
prepare() {
  rm -rf "$work"
  mkdir -p "$work/shots" "$app" "$(dirname "$png")"
  cp "$program" "$app/"
  for extra in "$@"; do cp -r "$extra" "$app/"; done
  find "$case_dir" -mindepth 1 -maxdepth 1 ! -name expect.txt ! -name faults.ini ! -name isp.ini -exec cp -r {} "$app/" \;
  [ -f "$case_dir/faults.ini" ] && cat "$case_dir/faults.ini" >>"$app/hidsim.ini"
  [ -f "$case_dir/isp.ini" ] && cat "$case_dir/isp.ini" >>"$app/snxhidlib.ini"
  local size file new
  size=$(sed -n 's/^firmware-size: //p' "$case_dir/expect.txt")
  [ -n "$size" ] && truncate -s "$size" "$app/firmware.bin"
  while read -r file size; do truncate -s "$size" "$app/$file"; done < <(sed -n 's/^file-size: //p' "$case_dir/expect.txt")
  while read -r file new; do cp "$app/$file" "$app/$new"; done < <(sed -n 's/^copy: //p' "$case_dir/expect.txt")
}
# The person driver follows the script; 75 when Wine itself failed under it.
drive() {
  local started rc=0
  started=$(date +%s)
  "$scripts/wine-run" --once "$driver" "$(win "$app/$(basename "$program")")" "$(win "$case_dir/expect.txt")" \
    "$(win "$work/shots")" || rc=$?
  echo "the case took $(($(date +%s) - started)) s"
  return $rc
}
sub=$(sed -n 's/^folder: //p' "$case_dir/expect.txt")
app=$work${sub:+/$sub}
rc=0
prepare "$@"
drive || rc=$?
# A half-run case may have left a journal or a flash image: the second run starts afresh.
if [ $rc -eq 75 ]; then
  echo "run_case: Wine itself failed (its line is above); running the case again in a fresh folder"
  rc=0
  prepare "$@"
  drive || rc=$?
  if [ $rc -eq 75 ]; then
    echo "run_case: Wine failed a second time"
    rc=1
  fi
fi
for bmp in "$work"/shots/*.bmp; do
  [ -s "$bmp" ] || continue
  convert "$bmp" "$png-$(basename "$bmp" .bmp).png"
  echo "screenshot: $png-$(basename "$bmp" .bmp).png"
done

fail() { echo "FAIL: $*" >&2; rc=1; }
while IFS= read -r line; do
  case $line in
    "journal: "*)
      grep -qF -- "${line#journal: }" "$app/hidsim.log" 2>/dev/null || fail "no journal line with '${line#journal: }'" ;;
    "journal-order: "*)
      order=${line#journal-order: } first=${order%% >> *} then=${order#* >> }
      at=$(grep -nF -- "$first" "$app/hidsim.log" 2>/dev/null | head -n1 | cut -d: -f1)
      later=$(grep -nF -- "$then" "$app/hidsim.log" 2>/dev/null | tail -n1 | cut -d: -f1)
      [ -n "$at" ] && [ -n "$later" ] && [ "$later" -gt "$at" ] || fail "no journal line with '$then' after '$first'" ;;
    "no-journal: "*)
      ! grep -qF -- "${line#no-journal: }" "$app/hidsim.log" 2>/dev/null || fail "a journal line with '${line#no-journal: }'" ;;
    "isp-log: "*)
      grep -qF -- "${line#isp-log: }" "$app/snxhidlib.log" 2>/dev/null || fail "no ISP call log line with '${line#isp-log: }'" ;;
    "no-isp-log: "*)
      ! grep -qF -- "${line#no-isp-log: }" "$app/snxhidlib.log" 2>/dev/null || fail "an ISP call log line with '${line#no-isp-log: }'" ;;
    "same: "*)
      read -r file other <<<"${line#same: }"
      if cmp -s "$app/$file" "$app/$other"; then echo "$file equals $other"; else fail "$file differs from $other"; fi ;;
    "flash: "*)
      read -r device file <<<"${line#flash: }"
      flash="$app/hidsim-$device.flash" size=$(stat -c %s "$app/$file")
      if [ ! -f "$flash" ]; then
        fail "no flash image of $device"
      elif ! cmp -s -n "$size" "$flash" "$app/$file" || [ "$(stat -c %s "$flash")" -lt "$size" ]; then
        fail "the flash of $device does not start with $file"
      elif [ -n "$(tail -c +$((size + 1)) "$flash" | tr -d '\0' | head -c 1)" ]; then
        fail "the flash of $device has more than zeros after $file"
      else
        echo "flash of $device equals $file ($size bytes) and zeros after it"
      fi ;;
  esac
done <"$case_dir/expect.txt"
if [ $rc -ne 0 ] && [ -f "$app/hidsim.log" ]; then
  echo "-- bus journal:"; cat "$app/hidsim.log"
fi
if [ $rc -ne 0 ] && [ -f "$app/snxhidlib.log" ]; then
  echo "-- ISP call log:"; cat "$app/snxhidlib.log"
fi
exit $rc
