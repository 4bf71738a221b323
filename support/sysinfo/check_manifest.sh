#!/bin/sh
# Checks that a DLL carries a manifest as resource 24/2 asking for administrator rights
# and UI access (resource data lies in the file as it is).
# usage: check_manifest.sh readobj file.dll
set -eu
readobj=$1 dll=$2
"$readobj" --coff-resources "$dll" | grep -A4 "Type: MANIFEST (ID 24)" | grep -q "Name: (ID 2)" ||
  { echo "$dll: no manifest resource 24/2" >&2; exit 1; }
grep -aq "<requestedExecutionLevel level=.requireAdministrator. uiAccess=.true." "$dll" ||
  { echo "$dll: the manifest does not ask for administrator rights and UI access" >&2; exit 1; }
