#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, the
# README's commands in order, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer and the
# fuzz targets.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

jobs="$(nproc)"
out="${KRO_BUILD_ROOT:-$root/build}"

build() {  # build <dir> [cmake options...]
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DKRO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== normal build"
# The tree of scripts/run.sh, configured as run.sh configures it, so that
# one of them builds it and the other finds it built.
source "$root/scripts/run_tree.sh"
configure_run_tree
cmake --build "$run_tree" -j "$jobs"
ctest --test-dir "$run_tree" -j "$jobs" --output-on-failure

echo "== the README's commands, in order"
python3 "$root/scripts/readme_commands.py"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer (clang)"
# clang: it compiles this tree in two thirds of gcc's time, and its checks'
# data is a fraction of gcc's, which each of the tests' many processes loads
# and LeakSanitizer scans at its end.
build "$out/asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DKRO_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" \
  ctest --test-dir "$out/asan" -j "$jobs" --output-on-failure

echo "== ThreadSanitizer (thread tests)"
# Only the programs of the "threads" tests (and what they depend on) are built.
cmake -S "$root" -B "$out/tsan" -G Ninja -DKRO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRO_SANITIZE=thread >/dev/null
mapfile -t thread_targets <"$out/tsan/thread_test_targets.txt"
cmake --build "$out/tsan" -j "$jobs" --target "${thread_targets[@]}"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$out/tsan" -j "$jobs" -L threads --output-on-failure

echo "== fuzz targets (libFuzzer, ${KRO_FUZZ_SECONDS:=25} s each, $jobs at once)"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRO_BUILD_TESTS=OFF -DKRO_BUILD_FUZZERS=ON -DKRO_SANITIZE=address,undefined >/dev/null
cmake --build "$out/fuzz" -j "$jobs" --target kro_fuzzers
bash scripts/fuzz.sh "$out/fuzz" "$KRO_FUZZ_SECONDS" "$jobs"
