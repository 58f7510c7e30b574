#!/usr/bin/env bash
# Builds the library and the example programs in Release and runs each program in a folder of
# its own, with standard input from the null device. Data files a program reads from its current
# directory (*.dat in its source folder) are copied there first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANUM_TESTS=OFF >/dev/null
cmake --build "$root/build"
programs=$(find "$root/build/programs" -maxdepth 1 -type f -executable 2>/dev/null | sort || true)
if [ -z "$programs" ]; then
  echo "The library is built; no program is built yet."
  exit 0
fi
for program in $programs; do
  name=$(basename "$program")
  out="$root/output/$name"
  rm -rf "$out" && mkdir -p "$out"
  find "$root/examples/$name" -maxdepth 1 -name '*.dat' -exec cp {} "$out" \;
  echo "== $name"
  (cd "$out" && "$program" </dev/null) || echo "$name ended with exit code $?"
  for file in "$out"/*; do
    [ -f "$file" ] && echo "   output file: $file"
  done
done
