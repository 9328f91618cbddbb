#!/usr/bin/env bash
# Installs the library from a build tree into a fresh prefix and builds examples/consumer
# against the installed files only, once with CMake (find_package(Kalm)) and once with
# pkg-config; each program must print the lengthening the dialogue shows for the same element.
# usage: installed_consumer.sh BUILD_DIR SOURCE_DIR TRANSCRIPT
set -euo pipefail
build=$1 source=$2 transcript=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component library >/dev/null

# The digits of the dialogue's result row, "2.15" and "0.66".
read -r mm percent < <(grep 'LENGTHENED FOR' "$transcript" |
    sed -E 's/.*: *([0-9.]+) mm *\( *([0-9.]+) %\).*/\1 \2/')
expected="lengthening $mm mm ($percent %)"

check() {
    local name=$1 output
    output=$("${@:2}")
    if [[ $output != "$expected, kalm "* ]]; then
        echo "$name printed '$output', expected '$expected, kalm ...'" >&2
        exit 1
    fi
    echo "$name: $output"
}

cmake -S "$source/examples/consumer" -B "$work/cmake" -G Ninja \
      -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
check "CMake, C, shared" "$work/cmake/lengthening_c"
check "CMake, C++, static" "$work/cmake/lengthening_cpp"
if ldd "$work/cmake/lengthening_cpp" | grep -q libkalm; then
    echo "the static consumer loads libkalm.so" >&2
    exit 1
fi

libdir=$(dirname "$(find "$work/prefix" -name kalm.pc)")
export PKG_CONFIG_PATH=$libdir
# The prefix is outside the loader's folders: the program finds libkalm.so.1 through the rpath
# that the developers' documentation shows, with no LD_LIBRARY_PATH.
# shellcheck disable=SC2046
cc -o "$work/pkgconfig" "$source/examples/consumer/lengthening.c" $(pkg-config --cflags --libs kalm) \
   -Wl,-rpath,"$(pkg-config --variable=libdir kalm)"
check "pkg-config, C, shared, rpath" env -u LD_LIBRARY_PATH "$work/pkgconfig"
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/pkgconfig-static" "$source/examples/consumer/lengthening.cpp" \
    $(pkg-config --cflags kalm) "$(pkg-config --variable=libdir kalm)/libkalm.a" \
    $(pkg-config --static --libs-only-l kalm | sed 's/-lkalm//')
check "pkg-config, C++, static" "$work/pkgconfig-static"
