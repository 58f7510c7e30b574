#!/usr/bin/env bash
# Builds the library and every test, then runs them all with CTest.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer and is compiled
# by clang++, so that every run checks the second compiler as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  # clang's OpenMP runtime loses track of its own thread structures when a kept-alive team grows
  # (a program of two parallel regions, 4 then 64 threads, shows it). Teams that are not kept
  # alive leave the leak check to the library's memory alone.
  export KMP_HOT_TEAMS_MAX_LEVEL=0
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DORVANUM_SANITIZE=ON -DORVANUM_BENCHMARKS=OFF >/dev/null
else
  build="$root/build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANUM_TESTS=ON >/dev/null
fi
cmake --build "$build"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
