#!/usr/bin/env bash
# A stand-in for Wine's loader: each start takes the next step of WINE_STANDIN_PLAN (words
# apart by spaces) and appends its arguments to the file WINE_STANDIN_STARTS. A step acts as
# Wine or the program would:
#   pass            the program ran and succeeded
#   fails           the program's own failure (a failed check)
#   client          Wine's client lost its server as the program started
#   server          Wine could not reach its server
#   silent          nothing at all, exit code 1
#   crash           the program crashed; Wine reports it as it does
#   crash-client    a crash, and a client error line after it
#   journal-client  an end-to-end case half-run: the journal written beside the program
#                   (the first argument after the driver), then Wine's client fails
#   journal         a whole case: fails when the folder holds a journal already, else writes one
set -uo pipefail
echo "$*" >>"$WINE_STANDIN_STARTS"
read -ra plan <<<"$WINE_STANDIN_PLAN"
step=${plan[$(( $(wc -l <"$WINE_STANDIN_STARTS") - 1 ))]:-pass}
client_error() { echo "wine client error:0: recvmsg: Connection reset by peer" >&2; }
crash() {
  echo "Unhandled exception: page fault on write access to 0x0000000000000000 in 64-bit code (0x000001400015c2)."
  echo "wine: Unhandled page fault on write access to 0000000000000000 at address 00000001400015C2 (thread 014c), starting debugger..." >&2
}
# The program's folder as a Unix path, from its Windows path (Z:\...\program.exe).
journal() { local path=${2#Z:}; path=${path//\\//}; echo "$(dirname "$path")/hidsim.log"; }
case $step in
  pass) echo "program ran"; exit 0 ;;
  fails) echo "[  FAILED  ] Suite.Check"; exit 1 ;;
  client) client_error; exit 1 ;;
  server) echo "wine: a wine server seems to be running, but I cannot connect to it." >&2; exit 1 ;;
  silent) exit 1 ;;
  crash) crash; exit 5 ;;
  crash-client) crash; client_error; exit 5 ;;
  journal-client) echo "half-run" >"$(journal "$@")"; client_error; exit 1 ;;
  journal)
    file=$(journal "$@")
    [ ! -e "$file" ] || { echo "FAIL: the folder holds a journal of an earlier run" >&2; exit 1; }
    echo "report accepted" >"$file"; exit 0 ;;
  *) echo "wine_standin: unknown step $step" >&2; exit 2 ;;
esac
