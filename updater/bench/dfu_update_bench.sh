#!/usr/bin/env bash
# Benchmark (not a test): the wall time of a complete simulated DFU update of a
# 60000-byte image, from the click on Update to the success box, against the sum of the
# waits the update prescribes for it on the Windows version the program sees:
#   the bootloader wait (one restart wait) + 1000 ms before the worker
#   + 25 ms after each of the 30 block reports + 3000 ms before the restart
#   + the finishing wait (one restart wait).
# Prints one BENCH line (see scripts/bench): best and median of the runs.
# usage: dfu_update_bench.sh [runs]   (after scripts/build mingw-x86_64)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-3}
win="$root/build/mingw-x86_64"
work="$root/build/bench/dfu_update"
case_dir="$work/case"
rm -rf "$case_dir" && mkdir -p "$case_dir"
printf 'window\npress: 380 200\nbox\ntext: Your device has been successfully updated.\nfirmware-size: 60000\nflash: keyboard firmware.bin\n' \
  >"$case_dir/expect.txt"
# 60000 bytes: the sample image repeated.
cat "$root/updater/sample/firmware.bin" "$root/updater/sample/firmware.bin" >"$case_dir/firmware.bin"
walls=() prescribed=0
for run in $(seq "$runs"); do
  out=$("$root/updater/tests/e2e/run_case.sh" "$root/scripts" "$case_dir" "$win/updater/Pellworth-sim.exe" \
    "$win/updater/tests/person.exe" "$work/run$run" "$work/run$run" \
    "$root/updater/sample/info.ini" "$root/updater/sample/hidsim.ini" "$root/updater/sample/Skins.xml" \
    "$root/updater/sample/Buttons.xml" "$root/updater/sample/skins" | tr -d '\r')
  wall=$(sed -n 's/^a box came after \([0-9]*\) ms$/\1/p' <<<"$out")
  read -r major minor < <(sed -n 's/^windows version: \([0-9]*\)\.\([0-9]*\)$/\1 \2/p' <<<"$out")
  restart=$(( major > 6 || minor > 1 ? 5000 : 15000 ))
  prescribed=$(( restart + 1000 + 30 * 25 + 3000 + restart ))
  grep -q "flash of keyboard equals" <<<"$out" || { echo "run $run: the flash does not equal the image" >&2; exit 1; }
  walls+=("$wall")
done
sorted=($(printf '%s\n' "${walls[@]}" | sort -n))
printf 'BENCH\tDFU update under Wine\t60000-byte image, click on Update to the success box\tms\t%s\t%s\tthe waits it prescribes\t%s\t%s\tlower\t1.05\n' \
  "${sorted[0]}" "${sorted[$(( ${#sorted[@]} / 2 ))]}" "$prescribed" "$prescribed"
