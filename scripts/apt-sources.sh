# Reads apt's source entries and decides which entries set-up must add. Sourced by
# scripts/setup; every function takes apt's configuration folder (normally /etc/apt), so
# that the decisions can be tested on fixture folders.

# The entries apt itself reads, one per line: "type uri suite signed-by" (signed-by is "-"
# when the entry names no keyring). Both formats: the one-line "sources.list" and
# sources.list.d/*.list, and the deb822 sources.list.d/*.sources (stanzas with Enabled: no
# skipped). Files with other names are ignored, as apt ignores them.
apt_entries() { # aptdir
  local dir=$1 files=()
  [ -f "$dir/sources.list" ] && files+=("$dir/sources.list")
  local f
  for f in "$dir"/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  ((${#files[@]})) && awk '
    { sub(/#.*/, "") }
    $1 != "deb" && $1 != "deb-src" { next }
    {
      type = $1; signed = "-"; i = 2
      if ($2 ~ /^\[/) {   # options in brackets, possibly over several fields
        for (; i <= NF; i++) {
          opt = $i; gsub(/[\[\]]/, "", opt)
          if (opt ~ /^signed-by=/) { signed = substr(opt, 11) }
          if ($i ~ /\]$/) { i++; break }
        }
      }
      if (i + 1 <= NF) print type, $i, $(i + 1), signed
    }' "${files[@]}"
  files=()
  for f in "$dir"/sources.list.d/*.sources; do [ -f "$f" ] && files+=("$f"); done
  ((${#files[@]})) && awk '
    function flush(   t, u, s, nt, nu, ns, a, b, c, tv, uv, sv) {
      if (types != "" && uris != "" && suites != "" && tolower(enabled) != "no") {
        nt = split(types, tv, " "); nu = split(uris, uv, " "); ns = split(suites, sv, " ")
        for (a = 1; a <= nt; a++) for (b = 1; b <= nu; b++) for (c = 1; c <= ns; c++)
          print tv[a], uv[b], sv[c], (signed == "" ? "-" : signed)
      }
      types = uris = suites = signed = enabled = ""; field = ""
    }
    FNR == 1 { flush() }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { next }   # continuation lines (an inline key) carry nothing used here
    {
      key = tolower($0); sub(/:.*/, "", key)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
      if (key == "types") types = value
      else if (key == "uris") uris = value
      else if (key == "suites") suites = value
      else if (key == "signed-by") signed = value
      else if (key == "enabled") enabled = value
    }
    END { flush() }' "${files[@]}"
  return 0
}

# The first entry of the given type and suite: "uri signed-by", or nothing.
apt_entry_for() { # aptdir type suite
  apt_entries "$1" | awk -v t="$2" -v s="$3" '$1 == t && $3 == s { print $2, $4; exit }'
}

# Debian's own mirror and keyring ("uri signed-by"), for a machine without an entry to follow.
apt_debian_entry="http://deb.debian.org/debian /usr/share/keyrings/debian-archive-keyring.gpg"

# A deb822 stanza for one entry.
apt_stanza() { # type uri suite signed-by
  printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n' "$1" "$2" "$3"
  [ "$4" != - ] && printf 'Signed-By: %s\n' "$4"
  return 0
}

# What set-up writes for the backports suite, on the mirror of the machine's main suite
# (deb.debian.org when it has none); nothing when an entry for the suite exists.
apt_backports_entry() { # aptdir codename
  local dir=$1 suite=$2-backports
  [ -n "$(apt_entry_for "$dir" deb "$suite")" ] && return 0
  local main uri signed
  main=$(apt_entry_for "$dir" deb "$2")
  read -r uri signed <<<"${main:-$apt_debian_entry}"
  apt_stanza deb "$uri" "$suite" "$signed"
}

# What set-up writes so that "apt-get source" finds the main, updates and security suites:
# a deb-src twin of each such deb entry that has none, on the same mirror with the same
# keyring; the main suite on deb.debian.org when the machine has no entry for it at all.
apt_source_entries() { # aptdir codename
  local dir=$1 code=$2 suite entry uri signed first=1
  for suite in "$code" "$code-updates" "$code-security"; do
    [ -n "$(apt_entry_for "$dir" deb-src "$suite")" ] && continue
    entry=$(apt_entry_for "$dir" deb "$suite")
    if [ -z "$entry" ]; then
      [ "$suite" = "$code" ] || continue
      entry=$apt_debian_entry
    fi
    read -r uri signed <<<"$entry"
    ((first)) || echo
    first=0
    apt_stanza deb-src "$uri" "$suite" "$signed"
  done
}
