#!/usr/bin/env bash
# One end-to-end case: a fresh folder with the program, any extra files or folders (the
# sample skin, a firmware file), then the case's own files (info.ini, hidsim.ini, ...),
# which take their place; then the person driver under Wine. The screenshots of what the
# program showed are kept as PNG files: <png>, and <png stem>-NAME.png for each further one.
# usage: run_case.sh <scripts dir> <case dir> <program.exe> <driver.exe> <work dir> <png> [extra file or folder...]
set -euo pipefail
scripts=$1 case_dir=$2 program=$3 driver=$4 work=$5 png=$6
shift 6
win() { printf 'Z:%s' "${1//\//\\}"; }
rm -rf "$work"
mkdir -p "$work" "$(dirname "$png")"
cp "$program" "$work/"
for extra in "$@"; do cp -r "$extra" "$work/"; done
find "$case_dir" -mindepth 1 -maxdepth 1 ! -name expect.txt -exec cp -r {} "$work/" \;
rc=0
"$scripts/wine-run" "$driver" "$(win "$work/$(basename "$program")")" "$(win "$case_dir/expect.txt")" \
  "$(win "$work/screen.bmp")" || rc=$?
if [ -s "$work/screen.bmp" ]; then
  convert "$work/screen.bmp" "$png"
  echo "screenshot: $png"
fi
for bmp in "$work"/screen-*.bmp; do
  [ -s "$bmp" ] || continue
  shot="${png%.png}-$(basename "$bmp" .bmp | sed 's/^screen-//').png"
  convert "$bmp" "$shot"
  echo "screenshot: $shot"
done
exit $rc
