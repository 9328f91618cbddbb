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
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; fail "cpack"; }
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
[[ $(dpkg-deb -f "$package" Maintainer) == "KALMIR/KALMEN maintainers <"* ]] || fail "Maintainer"

# Exactly the programs and their pages, nothing that other install rules might drag in.
root=$scratch/root
dpkg -x "$package" "$root"
actual=$(cd "$root" && find . -type f | sort)
expected=$(printf '%s\n' ./usr/bin/kalmen ./usr/bin/kalmir \
    ./usr/share/man/man1/kalmen.1.gz ./usr/share/man/man1/kalmir.1.gz \
    ./usr/share/man/ru/man1/kalmir.1.gz)
[ "$actual" = "$expected" ] || fail "package files:
$actual
expected:
$expected"
for program in kalmen kalmir; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done
for page in man1/kalmen.1 man1/kalmir.1 ru/man1/kalmir.1; do
    source_page=$source/man/${page/man1\//}
    zcat "$root/usr/share/man/$page.gz" | cmp -s - "$source_page" \
        || fail "$page.gz is not $source_page"
done

# The installed programs on example E2 in a pipe: way 2, 432 MHz, element 4 mm, boom 15 mm,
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

echo "package smoke test passed"
