#!/usr/bin/env bash
# One end-to-end case: a fresh folder with the program, the case's files (info.ini,
# hidsim.ini, ...) and any extra files, then the person driver under Wine. The screenshot
# of what the program showed is kept as a PNG.
# usage: run_case.sh <scripts dir> <case dir> <program.exe> <driver.exe> <work dir> <png> [extra file...]
set -euo pipefail
scripts=$1 case_dir=$2 program=$3 driver=$4 work=$5 png=$6
shift 6
win() { printf 'Z:%s' "${1//\//\\}"; }
rm -rf "$work"
mkdir -p "$work" "$(dirname "$png")"
cp "$program" "$work/"
find "$case_dir" -maxdepth 1 -type f ! -name expect.txt -exec cp {} "$work/" \;
for extra in "$@"; do cp "$extra" "$work/"; done
rc=0
"$scripts/wine-run" "$driver" "$(win "$work/$(basename "$program")")" "$(win "$case_dir/expect.txt")" \
  "$(win "$work/screen.bmp")" || rc=$?
if [ -s "$work/screen.bmp" ]; then
  convert "$work/screen.bmp" "$png"
  echo "screenshot: $png"
fi
exit $rc
