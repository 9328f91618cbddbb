#!/usr/bin/env bash
# Configures and builds the project as if GoogleTest and Google Benchmark were not installed:
# the configure step must say so on one line, and the programs must build and run a pass.
#   without_test_libraries.sh SOURCE_DIR SCRATCH_DIR GENERATOR CXX_COMPILER
set -euo pipefail
source=$1 scratch=$2 generator=$3 compiler=$4
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$scratch"
cmake -S "$source" -B "$scratch" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$scratch.log" 2>&1 || { cat "$scratch.log"; fail "configure"; }
notes=$(grep -c '^-- Tests and benchmarks off: ' "$scratch.log" || true)
[ "$notes" -eq 1 ] || { cat "$scratch.log"; fail "$notes notes on what is off, not one"; }
grep '^-- Tests and benchmarks off: ' "$scratch.log"
grep -q 'unit tests (GoogleTest' "$scratch.log" && grep -q 'benchmarks (Google Benchmark' \
    "$scratch.log" || fail "the note does not name both libraries"

cmake --build "$scratch" -j 4 >>"$scratch.log" 2>&1 || { tail -n 40 "$scratch.log"; fail "build"; }
[ ! -e "$scratch/bench/model_bench" ] || fail "the benchmark was built"
for program in kalmen kalmir; do
    output=$(printf '2\n432\n4\n15\n30\n0\n' | "$scratch/programs/$program")
    grep -q ' 2.15 ' <<<"$output" || { echo "$output"; fail "$program wrote no result 2.15"; }
done
echo "built without GoogleTest and Google Benchmark"
