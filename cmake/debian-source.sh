#!/usr/bin/env bash
# Fetches the upstream source of a Debian source package with apt-get, into DEST (once): the
# cross build compiles a library that Debian packages only for Linux from its own source.
# The package lists go to DEST's own apt state; the machine's apt setup is not touched.
#
#   debian-source.sh PACKAGE DEST
set -euo pipefail
package=$1
mkdir -p "$2"
dest=$(cd "$2" && pwd)
[ -f "$dest/.complete" ] && exit 0
rm -rf "$dest"
mkdir -p "$dest/apt/lists/partial" "$dest/download"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
# The source lists come from the same archive as the machine's own binary packages: the first
# URI of its apt sources that serves this release.
archive=$(
    { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
      sed -nE 's/^deb +(\[[^]]*\] +)?([^ ]+) +([^ ]+).*/URIs: \2\nSuites: \3\n/p' \
          /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
    } | awk -v suite="$suite" '
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite && uri != "" && !found) { print uri; found = 1 } }
        /^$/ { uri = "" }')
if [ -z "$archive" ]; then
    echo "debian-source.sh: no apt source of this machine serves $suite" >&2
    exit 1
fi
cat >"$dest/apt/debian-src.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$dest/apt"
             -o "Dir::State::Lists=$dest/apt/lists" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update >"$dest/apt/update.log" 2>&1 ||
    { echo "debian-source.sh: apt-get update for the source lists failed:" >&2
      tail -5 "$dest/apt/update.log" >&2; exit 1; }
(cd "$dest/download" && apt-get "${apt_options[@]}" source --download-only "$package" \
    >"$dest/apt/source.log" 2>&1) ||
    { echo "debian-source.sh: apt-get source $package failed:" >&2
      tail -5 "$dest/apt/source.log" >&2; exit 1; }
tar -xf "$dest"/download/*.orig.tar.* -C "$dest" --strip-components=1
touch "$dest/.complete"
