#!/usr/bin/env bash
# Builds and runs every test: a normal build with warnings as errors, a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the thread tests
# under ThreadSanitizer.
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
build "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$out/release" -j "$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
build "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DKRO_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" \
  ctest --test-dir "$out/asan" -j "$jobs" --output-on-failure

echo "== ThreadSanitizer (thread tests)"
build "$out/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRO_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$out/tsan" -j "$jobs" -L threads --output-on-failure

echo "== fuzz targets (libFuzzer, ${KRO_FUZZ_SECONDS:=45} s each)"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRO_BUILD_TESTS=OFF -DKRO_BUILD_FUZZERS=ON -DKRO_SANITIZE=address,undefined >/dev/null
cmake --build "$out/fuzz" -j "$jobs"
bash scripts/fuzz.sh "$out/fuzz" "$KRO_FUZZ_SECONDS"
