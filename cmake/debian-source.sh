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
cat >"$dest/apt/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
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
