#!/usr/bin/env bash
# When wine-run starts a program again: each case gives the stand-in loader a plan of what
# each start does, then checks the runner's exit code, how often the program was started and
# what the runner said.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVEL_WINE_LOADER=$here/wine_standin.sh DISPLAY=:standin
failures=0

check() { # name, plan, runner options, exit code, starts, text the runner says, text it must not say
  local name=$1 options=() output rc starts
  read -ra options <<<"$3"
  export WINE_STANDIN_PLAN=$2 WINE_STANDIN_STARTS=$work/$name.starts
  output=$("$here/../wine-run" "${options[@]}" --prefix "$work/prefix" program.exe --flag 2>&1)
  rc=$?
  starts=$(wc -l <"$WINE_STANDIN_STARTS")
  local problems=()
  [ "$rc" = "$4" ] || problems+=("exit code $rc, expected $4")
  [ "$starts" = "$5" ] || problems+=("$starts starts, expected $5")
  grep -qF -- "$6" <<<"$output" || problems+=("no line with '$6'")
  [ -z "${7:-}" ] || ! grep -qF -- "$7" <<<"$output" || problems+=("a line with '$7'")
  [ "$(sort -u "$WINE_STANDIN_STARTS")" = "program.exe --flag" ] || problems+=("other arguments")
  if ((${#problems[@]})); then
    printf 'FAIL %s: %s\n--- output\n%s\n' "$name" "$(IFS=';'; echo "${problems[*]}")" "$output"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

again="Wine itself failed running program.exe (exit code 1): wine client error:0: recvmsg: Connection reset by peer; starting it again"
check client-then-pass   "client pass"       ""       0  2 "$again"
check server-then-pass   "server pass"       ""       0  2 "wine: a wine server seems to be running, but I cannot connect to it.; starting it again"
check silent-then-pass   "silent pass"       ""       0  2 "(exit code 1): no output at all; starting it again"
check client-twice       "client client"     ""       1  2 "Wine failed a second time: wine client error:0"
check client-then-fails  "client fails"      ""       1  2 "[  FAILED  ] Suite.Check"
check program-fails      "fails pass"        ""       1  1 "program.exe exit code 1" "Wine"
check program-crashes    "crash pass"        ""       5  1 "wine: Unhandled page fault" "Wine itself"
check crash-then-client  "crash-client pass" ""       5  1 "program.exe exit code 5" "Wine itself"
check passes             "pass"              ""       0  1 "program ran" "Wine"
check once-client        "client pass"       "--once" 75 1 "Wine itself failed running program.exe (exit code 1): wine client error:0" "starting it again"
check once-program-fails "fails pass"        "--once" 1  1 "program.exe exit code 1" "Wine"
echo "wine-run retry: $failures failed"
[ $failures -eq 0 ]
