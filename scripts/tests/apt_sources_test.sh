#!/usr/bin/env bash
# The entries set-up would add to apt's sources, decided over fixture folders in place of
# /etc/apt: each case writes a folder, then compares the backports and deb-src entries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../apt-sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
key=/usr/share/keyrings/debian-archive-keyring.gpg

DEB822_DEFAULT="Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $key

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: $key"

check() { # case, expected backports entry, expected deb-src entries
  local dir=$work/$1 got before=$failures
  got=$(apt_backports_entry "$dir" bookworm)
  if [ "$got" != "$2" ]; then
    printf 'FAIL %s: backports entry\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$got"; failures=$((failures + 1))
  fi
  got=$(apt_source_entries "$dir" bookworm)
  if [ "$got" != "$3" ]; then
    printf 'FAIL %s: deb-src entries\n--- expected\n%s\n--- got\n%s\n' "$1" "$3" "$got"; failures=$((failures + 1))
  fi
  ((failures > before)) || echo "ok $1"
}
fixture() { # case, relative path, content
  mkdir -p "$work/$1/sources.list.d" "$(dirname "$work/$1/$2")"
  printf '%s\n' "$3" > "$work/$1/$2"
}
stanza() { # type uri suite [keyring]
  printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n' "$1" "$2" "$3"
  [ -z "${4:-}" ] || printf 'Signed-By: %s\n' "$4"
}

# Current Debian 12 images: deb822 only, no sources.list; a disabled third-party list
# (apt reads only *.list and *.sources) must not count.
fixture deb822-only sources.list.d/debian.sources "$DEB822_DEFAULT"
fixture deb822-only sources.list.d/other.list.disabled "deb http://mirror.invalid/debian bookworm-backports main"
check deb822-only "$(stanza deb http://deb.debian.org/debian bookworm-backports $key)" \
  "$(stanza deb-src http://deb.debian.org/debian bookworm $key; echo
     stanza deb-src http://deb.debian.org/debian bookworm-updates $key; echo
     stanza deb-src http://deb.debian.org/debian-security bookworm-security $key)"

# Older images: one-line format only, with a mirror of their own and no keyring option.
fixture one-line sources.list "# local mirror
deb http://ftp.example.org/debian/ bookworm main contrib
deb http://ftp.example.org/debian/ bookworm-updates main
deb http://security.example.org/debian-security bookworm-security main"
check one-line "$(stanza deb http://ftp.example.org/debian/ bookworm-backports)" \
  "$(stanza deb-src http://ftp.example.org/debian/ bookworm; echo
     stanza deb-src http://ftp.example.org/debian/ bookworm-updates; echo
     stanza deb-src http://security.example.org/debian-security bookworm-security)"

# Both formats; the one-line file carries options and already has deb-src for the main suite,
# and a deb822 stanza turned off with Enabled: no is not an entry.
fixture both sources.list "deb [arch=amd64 signed-by=/etc/keys/a.gpg] http://mirror.example.net/debian bookworm main
deb-src [signed-by=/etc/keys/a.gpg] http://mirror.example.net/debian bookworm main"
fixture both sources.list.d/security.sources "$(stanza deb http://mirror.example.net/debian-security bookworm-security /etc/keys/a.gpg)"
fixture both sources.list.d/extra.sources "Types: deb deb-src
URIs: http://mirror.example.net/debian
Suites: bookworm-updates
Components: main"
fixture both sources.list.d/off.sources "$(stanza deb http://off.example.net/debian bookworm-backports; echo Enabled: no)"
check both "$(stanza deb http://mirror.example.net/debian bookworm-backports /etc/keys/a.gpg)" \
  "$(stanza deb-src http://mirror.example.net/debian-security bookworm-security /etc/keys/a.gpg)"

# Neither: no entries at all; Debian's own mirror is the fallback.
mkdir -p "$work/neither/sources.list.d"
check neither "$(stanza deb http://deb.debian.org/debian bookworm-backports $key)" \
  "$(stanza deb-src http://deb.debian.org/debian bookworm $key)"

# A machine that ran set-up before: backports and deb-src present, nothing more is written.
fixture again sources.list.d/debian.sources "$DEB822_DEFAULT"
fixture again sources.list.d/debian-backports.sources "$(stanza deb http://deb.debian.org/debian bookworm-backports $key)"
fixture again sources.list.d/debian-src.sources "Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main

$(stanza deb-src http://deb.debian.org/debian-security bookworm-security)"
check again "" ""

# Backports in a one-line file beside deb822 main entries.
fixture backports-line sources.list.d/debian.sources "$DEB822_DEFAULT"
fixture backports-line sources.list.d/backports.list "deb http://deb.debian.org/debian bookworm-backports main"
check backports-line "" \
  "$(stanza deb-src http://deb.debian.org/debian bookworm $key; echo
     stanza deb-src http://deb.debian.org/debian bookworm-updates $key; echo
     stanza deb-src http://deb.debian.org/debian-security bookworm-security $key)"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all apt source cases passed"
