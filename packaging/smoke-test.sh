#!/usr/bin/env bash
# Builds the Debian package from an already built tree, unpacks it into a scratch root and runs
# the installed programs there.
#   smoke-test.sh BUILD_DIR SOURCE_DIR
# cpack writes into a scratch directory of its own (-B), so the test never meets the package or
# the staging tree of a `make package` in the same build directory.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$build/packaging-smoke
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cd "$build"
# Without a configured maintainer the package target must stop and say how to set one; the
# test then packs with a maintainer of its own, whose reserved domain says it is no address.
maintainer=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' CPackConfig.cmake)
maintainer_flags=()
if [ -z "$maintainer" ]; then
    if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/unset" \
        >"$scratch/unset.log" 2>&1; then
        fail "cpack made a package without a maintainer"
    fi
    tr -s ' \n' '  ' <"$scratch/unset.log" \
        | grep -qF 'configure with -DKALM_PACKAGE_MAINTAINER="Name <address>"' \
        || { cat "$scratch/unset.log"; fail "no maintainer message"; }
    [ ! -e "$scratch/unset" ] || [ -z "$(find "$scratch/unset" -name '*.deb')" ] \
        || fail "a .deb was left behind without a maintainer"
    maintainer="kalm package test <package-test@kalm.invalid>"
    maintainer_flags=(-D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$maintainer")
fi
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" "${maintainer_flags[@]}" \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack"; }
packages=("$scratch"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack wrote no single .deb"
package=${packages[0]}
echo "package: $(basename "$package") ($(stat -c %s "$package") bytes)"

# The control fields. Depends comes from dpkg-shlibdeps alone, which writes the C library with
# the version that the programs' symbols need.
dpkg-deb -I "$package" >"$scratch/info"
cat "$scratch/info"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends =~ (^|, )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends is '$depends'"
[ "$(dpkg-deb -f "$package" Package)" = kalm ] || fail "package name"
[ "$(dpkg-deb -f "$package" Maintainer)" = "$maintainer" ] || fail "Maintainer"

# Exactly the programs, their pages and the documentation, nothing that other install rules
# might drag in.
root=$scratch/root
dpkg -x "$package" "$root"
actual=$(cd "$root" && find . -type f | sort)
doc_files=(README.md README.ru.md changelog.Debian.gz copyright bench/README.md
    docs/DEVELOPING.md docs/antenna-yagi-144.png docs/curves-boom.png docs/mounting.svg
    docs/sheet-yagi-144.png
    docs/web-kalmen.png docs/web-kalmir.png examples/README.md examples/yagi-144-12el.csv
    examples/yagi-144-12el.expected.txt examples/yagi-144-12el.kalmir.expected.txt
    examples/yagi-144-5el.expected.txt examples/yagi-144-5el.nec
    examples/yagi-432-4el.expected.txt examples/yagi-432-4el.maa
    examples/yagi-50-3el.expected.txt examples/yagi-50-3el.yag)
expected=$( (printf '%s\n' ./usr/bin/kalm ./usr/bin/kalmen ./usr/bin/kalmir \
    ./usr/libexec/kalm/kalm-pictures \
    ./usr/share/man/man1/kalm.1.gz ./usr/share/man/man1/kalmen.1.gz ./usr/share/man/man1/kalmir.1.gz \
    ./usr/share/man/ru/man1/kalmir.1.gz ./usr/share/man/ru/man1/kalm.1.gz \
    ./usr/share/locale/ru/LC_MESSAGES/kalm.mo
    printf './usr/share/doc/kalm/%s\n' "${doc_files[@]}") | sort)
[ "$actual" = "$expected" ] || fail "package files:
$actual
expected:
$expected"
doc=$root/usr/share/doc/kalm
for readme in README.md README.ru.md; do
    cmp -s "$doc/$readme" "$source/$readme" || fail "$readme is not the source's"
done
# The installed example gives the cut list beside it.
env -i PATH=/usr/bin:/bin "$root/usr/bin/kalm" cutlist "$doc/examples/yagi-144-12el.csv" \
    --freq 144.3 --boom 20 --boom-length 5500 --way bonded >"$scratch/yagi.out" \
    || fail "kalm cutlist on the installed example ended with status $?"
cmp -s "$scratch/yagi.out" "$doc/examples/yagi-144-12el.expected.txt" \
    || fail "kalm cutlist on the installed example differs from the cut list beside it"
# The installed kalm draws through the picture program it hands the sheet to.
env -i PATH=/usr/bin:/bin ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} "$root/usr/bin/kalm" sheet "$doc/examples/yagi-144-12el.csv" \
    --freq 144.3 --boom 20 --boom-length 5500 --way bonded -o "$scratch/sheet.pdf" \
    || fail "kalm sheet on the installed example ended with status $?"
[ "$(head -c 5 "$scratch/sheet.pdf")" = "%PDF-" ] || fail "kalm sheet wrote no PDF"
# The installed kalm finds its Russian catalogue beside its own folder.
env -i PATH=/usr/bin:/bin "$root/usr/bin/kalm" --lang ru --help | grep -q '^Использование: kalm' \
    || fail "the installed kalm writes no Russian with --lang ru"
# The changelog: Debian's format, the package's version and maintainer, gzipped without a name
# or time stamp (gzip -n), so that a rebuilt package is the same.
changelog=$(zcat "$doc/changelog.Debian.gz")
version=$(dpkg-deb -f "$package" Version)
[[ $(head -n 1 <<<"$changelog") == "kalm ($version) unstable; urgency=medium" ]] \
    || fail "changelog's first line: $(head -n 1 <<<"$changelog")"
grep -qxF " -- $maintainer  Tue, 22 Dec 2026 12:00:00 +0000" <<<"$changelog" \
    || fail "changelog's trailer: $(tail -n 1 <<<"$changelog")"
[ "$(od -An -tx1 -j3 -N5 "$doc/changelog.Debian.gz" | tr -d ' ')" = 0000000000 ] \
    || fail "changelog.Debian.gz carries a name or a time stamp"
# The copyright: the machine-readable format with the licence text of LICENSE.
copyright=$doc/copyright
head -n 1 "$copyright" | grep -qxF \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    || fail "copyright's Format line"
grep -qxF "Copyright: 2026 The KALMIR and KALMEN authors" "$copyright" || fail "copyright holder"
grep -qF "$(sed -n 5p "$source/LICENSE")" "$copyright" || fail "copyright lacks the licence text"
if command -v lintian >/dev/null; then
    # Errors fail the test; warnings are shown in its log.
    lintian --fail-on error --info "$package" || fail "lintian reports errors"
else
    echo "lintian is not installed: the package was not checked with it"
fi
for program in kalm kalmen kalmir; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done
for page in man1/kalm.1 man1/kalmen.1 man1/kalmir.1 ru/man1/kalmir.1; do
    source_page=$source/man/${page/man1\//}
    zcat "$root/usr/share/man/$page.gz" | cmp -s - "$source_page" \
        || fail "$page.gz is not $source_page"
done

# The installed programs on the 432 MHz pass in a pipe: way 2, 432 MHz, element 4 mm, boom 15 mm,
# end distance 30 mm, then stop. No locale is set, as under CI: the output is UTF-8.
run_e2() { # run_e2 PROGRAM OUTPUT
    local status=0
    printf '2\n432\n4\n15\n30\n0\n' | env -i PATH=/usr/bin:/bin timeout 20 "$root/usr/bin/$1" \
        >"$2" || status=$?
    [ $status -eq 0 ] || fail "$1 ended with status $status"
}
expect_line() { # expect_line FILE LINE
    grep -qxF -- "$2" "$1" || {
        cat "$1"
        fail "no line «$2» in the output of $(basename "$1")"
    }
}

run_e2 kalmen "$scratch/kalmen.out"
expect_line "$scratch/kalmen.out" "       THE ELEMENT MOUNTING WAY 2"
expect_line "$scratch/kalmen.out" "    Frequency (MHz)                                           ? 432"
expect_line "$scratch/kalmen.out" "    Distance from the boom end               (min:    2.03 mm)? 30"
expect_line "$scratch/kalmen.out" \
    "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    2.15 mm  (  0.66 %)"
[ "$(tail -n 1 "$scratch/kalmen.out")" = "    0-stop, 1-other data, 2-other mounting way (0)0" ] \
    || fail "kalmen's last line is '$(tail -n 1 "$scratch/kalmen.out")'"

run_e2 kalmir "$scratch/kalmir.out"
expect_line "$scratch/kalmir.out" \
    "    ПОЛУВОЛНОВЫЙ ВИБРАТОР СЛЕДУЕТ УДЛИНИТЬ НА:    2.15 мм  ( 0.66 %)"

# The installed kalm on the same element.
env -i PATH=/usr/bin:/bin "$root/usr/bin/kalm" element --way insulated --freq 432 --element 4 \
    --boom 15 --end 30 >"$scratch/kalm.out" || fail "kalm element ended with status $?"
expect_line "$scratch/kalm.out" "lengthening              2.15 mm (0.66 %)"

echo "package smoke test passed"
