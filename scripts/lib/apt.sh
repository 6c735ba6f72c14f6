# Shared by scripts/setup and scripts/windows/install-packages (sourced, not
# run): running as root, finding the packages that are missing, and deriving
# apt entries from the machine's own Debian entries.
#
# The apt configuration read and written is the one under $VELQUIN_APT_ETC
# (default /etc/apt: sources.list and sources.list.d/*.list, *.sources), so
# that the derivation can be tried on a copy: tests/scripts/apt-entries-test.sh
# (a ctest case) runs it on synthetic configurations.

VELQUIN_APT_ETC=${VELQUIN_APT_ETC:-/etc/apt}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Prints, one a line, each named package that is not installed.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

# The files apt reads its entries from, in the two formats.
apt_list_files() {
  local f
  for f in "$VELQUIN_APT_ETC/sources.list" "$VELQUIN_APT_ETC"/sources.list.d/*.list; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}
apt_sources_files() {
  local f
  for f in "$VELQUIN_APT_ETC"/sources.list.d/*.sources; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}

# The awk programs read both formats into the same terms: an entry has types
# (deb, deb-src), a mirror, components, and for the copy its other fields;
# only enabled entries count. MODE "offers" prints "yes" when some entry of
# type WANT offers component COMPONENT. MODE "derive" prints a copy of each
# Debian entry (its mirror's address names debian) whose types include deb
# and whose components include main, with the types replaced by TYPE and
# the components by COMPONENTS, in the entry's own format; its other fields
# (mirror, suites, options, keys) are kept as they are. Third-party
# entries that also call a component main are not copied.
#
# deb822 stanzas (.sources): fields "Name: value", continuation lines begin
# with a blank, comment lines with '#', stanzas end at a blank line or at the
# end of a file; "Enabled: no" switches a stanza off.
apt_awk_sources='
  function has(list, word,   n, i, w) {
    n = split(list, w, /[[:space:]]+/)
    for (i = 1; i <= n; i++) if (w[i] == word) return 1
    return 0
  }
  function flush(   i) {
    if (nfields > 0 && tolower(enabled) != "no") {
      if (mode == "offers" && has(types, want) && has(components, component)) found = 1
      if (mode == "derive" && has(types, "deb") && has(components, "main") &&
          tolower(uris) ~ /debian/) {
        for (i = 1; i <= nfields; i++) {
          if (fields[i] == "\001types") printf "Types: %s\n", type
          else if (fields[i] == "\001components") printf "Components: %s\n", newcomponents
          else printf "%s", fields[i]
        }
        printf "\n"
      }
    }
    nfields = 0; types = components = enabled = uris = last = ""
  }
  FNR == 1 { flush() }
  /^#/ { next }
  /^[[:space:]]*$/ { flush(); next }
  /^[[:space:]]/ {
    if (last == "types") types = types " " $0
    else if (last == "components") components = components " " $0
    else if (last != "" && last != "enabled") {
      fields[nfields] = fields[nfields] $0 "\n"
      if (last == "uris") uris = uris " " $0
    }
    next
  }
  {
    name = $0; sub(/:.*/, "", name); value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
    last = tolower(name)
    if (last == "types") { types = value; fields[++nfields] = "\001types"; next }
    if (last == "components") { components = value; fields[++nfields] = "\001components"; next }
    if (last == "enabled") { enabled = value; next }
    if (last == "uris") uris = value
    fields[++nfields] = $0 "\n"
  }
  END { flush(); if (mode == "offers" && found) print "yes" }
'

# One-line entries (.list): "TYPE [ OPTIONS ] URI SUITE COMPONENT...", where
# the options may hold blanks inside the brackets; '#' starts a comment.
apt_awk_list='
  {
    line = $0; sub(/#.*/, "", line)
    n = split(line, t, /[[:space:]]+/); start = (t[1] == "") ? 2 : 1
    if (n < start + 2) next
    kind = t[start]; i = start + 1; options = ""
    if (substr(t[i], 1, 1) == "[") {
      options = t[i]
      while (options !~ /\]$/ && i < n) { i++; options = options " " t[i] }
      i++
    }
    uri = t[i]; suite = t[i + 1]; comps = ""
    for (k = i + 2; k <= n; k++) if (t[k] != "") comps = comps " " t[k]
    if (uri == "" || suite == "" || comps == "") next
    if (mode == "offers" && kind == want && (comps " ") ~ (" " component " ")) found = 1
    if (mode == "derive" && kind == "deb" && (comps " ") ~ / main / && tolower(uri) ~ /debian/)
      print type (options != "" ? " " options : "") " " uri " " suite " " newcomponents
  }
  END { if (mode == "offers" && found) print "yes" }
'

# apt_offers TYPE COMPONENT: succeeds when some enabled entry of that type
# (deb or deb-src) offers the component.
apt_offers() {
  local answer=""
  local -a files
  mapfile -t files < <(apt_sources_files)
  if [ ${#files[@]} -gt 0 ]; then
    answer=$(awk -v mode=offers -v want="$1" -v component="$2" "$apt_awk_sources" "${files[@]}")
  fi
  mapfile -t files < <(apt_list_files)
  if [ -z "$answer" ] && [ ${#files[@]} -gt 0 ]; then
    answer=$(awk -v mode=offers -v want="$1" -v component="$2" "$apt_awk_list" "${files[@]}")
  fi
  [ -n "$answer" ]
}

# apt_derive_entries TYPE "COMPONENTS" NAME: writes, as
# sources.list.d/NAME.sources, a copy of each enabled binary Debian stanza
# that offers 'main', with TYPE as its type and COMPONENTS as its components,
# keeping the machine's mirror, suites and keys; when there is none, the
# same from the one-line entries as NAME.list. Fails when neither has one.
apt_derive_entries() {
  local type=$1 components=$2 out="$VELQUIN_APT_ETC/sources.list.d/$3"
  local tmp written=1
  local -a files
  tmp=$(mktemp)
  mapfile -t files < <(apt_sources_files)
  if [ ${#files[@]} -gt 0 ]; then
    awk -v mode=derive -v type="$type" -v newcomponents="$components" "$apt_awk_sources" \
      "${files[@]}" > "$tmp"
    if [ -s "$tmp" ]; then
      as_root install -m 644 "$tmp" "$out.sources"
      written=0
    fi
  fi
  mapfile -t files < <(apt_list_files)
  if [ $written -ne 0 ] && [ ${#files[@]} -gt 0 ]; then
    awk -v mode=derive -v type="$type" -v newcomponents="$components" "$apt_awk_list" \
      "${files[@]}" > "$tmp"
    if [ -s "$tmp" ]; then
      as_root install -m 644 "$tmp" "$out.list"
      written=0
    fi
  fi
  rm -f "$tmp"
  return $written
}
