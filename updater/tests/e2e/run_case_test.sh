#!/usr/bin/env bash
# The case runner under a stand-in for Wine's loader: a case that Wine broke runs once more
# in a fresh folder (the stand-in's whole case fails when it finds the journal of the broken
# one), a second such failure fails the case, and the program's own failure is never run again.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../../scripts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVEL_WINE_LOADER=$scripts/tests/wine_standin.sh DISPLAY=:standin
mkdir -p "$work/case"
echo "journal: report accepted" >"$work/case/expect.txt"
touch "$work/Pellworth-sim.exe" "$work/person.exe"
failures=0

check() { # name, plan, exit code, starts, text the runner says
  local output rc starts
  export WINE_STANDIN_PLAN=$2 WINE_STANDIN_STARTS=$work/$1.starts
  output=$("$here/run_case.sh" "$scripts" "$work/case" "$work/Pellworth-sim.exe" "$work/person.exe" \
    "$work/run-$1" "$work/shots/$1" 2>&1)
  rc=$?
  starts=$(wc -l <"$WINE_STANDIN_STARTS")
  if [ "$rc" = "$3" ] && [ "$starts" = "$4" ] && grep -qF -- "$5" <<<"$output"; then
    echo "ok $1"
  else
    printf 'FAIL %s: exit code %s (expected %s), %s starts (expected %s), looked for "%s"\n--- output\n%s\n' \
      "$1" "$rc" "$3" "$starts" "$4" "$5" "$output"
    failures=$((failures + 1))
  fi
}

check wine-then-whole   "journal-client journal"        0 2 "running the case again in a fresh folder"
check wine-twice        "journal-client journal-client" 1 2 "run_case: Wine failed a second time"
check program-fails     "fails journal"                 1 1 "FAIL: no journal line with 'report accepted'"
check whole             "journal"                       0 1 "the case took"
echo "run_case retry: $failures failed"
[ $failures -eq 0 ]
