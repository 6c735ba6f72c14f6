#!/usr/bin/env bash
# scripts/lib/apt.sh on apt configurations written here, in a temporary
# directory: which entries it finds offering a component, and which it
# copies (binary Debian entries offering main) in which form. Where apt-get
# is there, apt itself then reads each derived configuration back, so the
# copies are checked as apt understands them. Exits non-zero on a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/apt.sh"
as_root() { "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

# new_case NAME: an empty apt configuration of its own.
new_case() {
  case_name=$1
  VELQUIN_APT_ETC="$work/$1"
  mkdir -p "$VELQUIN_APT_ETC/sources.list.d" "$VELQUIN_APT_ETC/lists"
}

expect_offers() {
  apt_offers "$1" "$2" || fail "expected some $1 entry to offer $2"
}
expect_no_offer() {
  if apt_offers "$1" "$2"; then fail "expected no $1 entry to offer $2"; fi
}

# expect_file NAME: compares sources.list.d/NAME with the text on stdin.
expect_file() {
  local file="$VELQUIN_APT_ETC/sources.list.d/$1"
  if [ ! -f "$file" ]; then
    fail "$1 was not written"
    return
  fi
  if ! diff -u - "$file" >&2; then fail "$1 differs from the expected text"; fi
}
expect_no_file() {
  [ ! -e "$VELQUIN_APT_ETC/sources.list.d/$1" ] || fail "$1 was written"
}

# expect_apt_targets TEXT: the index targets apt itself reads from the
# configuration ("TYPE SITE SUITE COMPONENT" a line, sorted), when apt-get
# is there. An entry given twice is only a warning to apt (a copy of main
# beside the machine's own source entry for main).
expect_apt_targets() {
  command -v apt-get >/dev/null || return 0
  local got
  got=$(apt-get -o Dir::Etc::sourcelist="$VELQUIN_APT_ETC/sources.list" \
          -o Dir::Etc::sourceparts="$VELQUIN_APT_ETC/sources.list.d" \
          -o Dir::State::Lists="$VELQUIN_APT_ETC/lists" \
          indextargets --no-release-info --format '$(TARGET_OF) $(SITE) $(RELEASE) $(COMPONENT)' 2>&1 |
          grep -v '^W: Target .* is configured multiple times' | sort -u) || true
  if [ "$got" != "$(sort -u)" ]; then
    fail "apt reads other targets:"$'\n'"$got"
  fi
}

# --- deb822 -------------------------------------------------------------
new_case deb822
cat > "$VELQUIN_APT_ETC/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# a comment inside the stanza
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: contrib
  main
Architectures: amd64

Types: deb
URIs: http://mirror.example/debian
Suites: trixie
Components: main
Enabled: no
SOURCES
cat > "$VELQUIN_APT_ETC/sources.list.d/vendor.sources" <<'SOURCES'
Types: deb
URIs: https://vendor.example/node_20.x
Suites: nodistro
Components: main
SOURCES
expect_offers deb main
expect_offers deb-src main
expect_offers deb-src contrib
expect_no_offer deb non-free
expect_no_offer deb-src non-free
expect_no_offer deb contrib-free
apt_derive_entries deb "non-free non-free-firmware" derived || fail "nothing derived"
# The deb-src stanza, the switched-off one and the vendor's are not copied;
# the stanza of both types is copied once, as a binary one.
expect_file derived.sources <<'SOURCES'
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: non-free non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: non-free non-free-firmware
Architectures: amd64

SOURCES
expect_no_file derived.list
expect_offers deb non-free
rm "$VELQUIN_APT_ETC/sources.list.d/vendor.sources"
expect_apt_targets <<'TARGETS'
deb http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm non-free
deb http://mirror.example/debian bookworm non-free-firmware
deb http://mirror.example/debian bookworm-updates main
deb http://mirror.example/debian bookworm-updates non-free
deb http://mirror.example/debian bookworm-updates non-free-firmware
deb http://mirror.example/debian-security bookworm-security contrib
deb http://mirror.example/debian-security bookworm-security main
deb http://mirror.example/debian-security bookworm-security non-free
deb http://mirror.example/debian-security bookworm-security non-free-firmware
deb-src http://mirror.example/debian bookworm contrib
deb-src http://mirror.example/debian bookworm main
deb-src http://mirror.example/debian-security bookworm-security contrib
deb-src http://mirror.example/debian-security bookworm-security main
TARGETS

# Source entries from binary stanzas only: the existing deb-src stanza is
# not copied again as a source one either.
apt_derive_entries deb-src "main non-free" sources || fail "nothing derived"
expect_file sources.sources <<'SOURCES'
Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main non-free
Architectures: amd64

SOURCES

# --- one-line entries ----------------------------------------------------
new_case one-line
cat > "$VELQUIN_APT_ETC/sources.list" <<'LIST'
# deb http://mirror.example/debian sid main
deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://mirror.example/debian bookworm main contrib
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian bookworm main
  deb http://mirror.example/debian-security bookworm-security main # security
deb https://vendor.example/apt stable main
LIST
cat > "$VELQUIN_APT_ETC/sources.list.d/extra.list" <<'LIST'
deb http://mirror.example/debian bookworm-backports main
LIST
expect_offers deb main
expect_offers deb-src main
expect_no_offer deb-src contrib
expect_no_offer deb non-free
apt_derive_entries deb "non-free" derived || fail "nothing derived"
expect_no_file derived.sources
expect_file derived.list <<'LIST'
deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://mirror.example/debian bookworm non-free
deb http://mirror.example/debian-security bookworm-security non-free
deb http://mirror.example/debian bookworm-backports non-free
LIST
expect_offers deb non-free
apt_derive_entries deb-src "main non-free" sources || fail "nothing derived"
expect_file sources.list <<'LIST'
deb-src [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://mirror.example/debian bookworm main non-free
deb-src http://mirror.example/debian-security bookworm-security main non-free
deb-src http://mirror.example/debian bookworm-backports main non-free
LIST
expect_offers deb-src non-free
sed -i '/vendor.example/d' "$VELQUIN_APT_ETC/sources.list"
expect_apt_targets <<'TARGETS'
deb http://mirror.example/debian bookworm contrib
deb http://mirror.example/debian bookworm main
deb http://mirror.example/debian bookworm non-free
deb http://mirror.example/debian bookworm-backports main
deb http://mirror.example/debian bookworm-backports non-free
deb http://mirror.example/debian-security bookworm-security main
deb http://mirror.example/debian-security bookworm-security non-free
deb-src http://mirror.example/debian bookworm main
deb-src http://mirror.example/debian bookworm non-free
deb-src http://mirror.example/debian-security bookworm-security main
deb-src http://mirror.example/debian-security bookworm-security non-free
deb-src http://mirror.example/debian-security bookworm-security non-free
deb-src http://mirror.example/debian bookworm-backports main
deb-src http://mirror.example/debian bookworm-backports non-free
TARGETS

# --- both formats: the stanzas are copied, the one-line entries not --------
new_case both
printf 'deb http://mirror.example/debian bookworm main\n' > "$VELQUIN_APT_ETC/sources.list"
printf 'Types: deb\nURIs: http://mirror.example/debian\nSuites: trixie\nComponents: main\n' \
  > "$VELQUIN_APT_ETC/sources.list.d/debian.sources"
apt_derive_entries deb "non-free" derived || fail "nothing derived"
expect_no_file derived.list
expect_file derived.sources <<'SOURCES'
Types: deb
URIs: http://mirror.example/debian
Suites: trixie
Components: non-free

SOURCES

# --- nothing to copy: only sources, a vendor's entries, no files --------
new_case nothing
printf 'deb-src http://mirror.example/debian bookworm main\n' > "$VELQUIN_APT_ETC/sources.list"
printf 'deb https://vendor.example/apt stable main\n' > "$VELQUIN_APT_ETC/sources.list.d/vendor.list"
if apt_derive_entries deb "non-free" derived; then fail "derived from no binary Debian entry"; fi
expect_no_file derived.list
expect_no_file derived.sources
new_case empty
expect_no_offer deb main
if apt_derive_entries deb "non-free" derived; then fail "derived from nothing"; fi

# --- the machine's own configuration, copied ------------------------------
# Whatever it holds, every derived entry must be of the type asked for and
# offer exactly the components asked for.
if [ -d /etc/apt ]; then
  new_case machine
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$VELQUIN_APT_ETC/"
  cp /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
    "$VELQUIN_APT_ETC/sources.list.d/" 2>/dev/null || true
  rm -f "$VELQUIN_APT_ETC"/sources.list.d/velquinfont-*
  if apt_offers deb main; then
    if apt_derive_entries deb-src "main non-free" derived; then
      for f in "$VELQUIN_APT_ETC"/sources.list.d/derived.*; do
        if grep -E '^(Types|Components):' "$f" | grep -vqxE 'Types: deb-src|Components: main non-free'; then
          fail "$f has other types or components"
        fi
        if grep -vE '^(#|$|Types:|deb-src )' "$f" | grep -qE '^deb '; then
          fail "$f has binary entries"
        fi
      done
    else
      echo "note: no binary Debian entry offers main on this machine" >&2
    fi
  fi
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "apt entries: all cases pass"
