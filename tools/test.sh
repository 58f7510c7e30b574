#!/usr/bin/env bash
# Builds the library and every test, then runs them all with CTest.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANUM_SANITIZE=ON -DORVANUM_BENCHMARKS=OFF >/dev/null
else
  build="$root/build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANUM_TESTS=ON >/dev/null
fi
cmake --build "$build"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
