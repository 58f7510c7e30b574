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
# A copy of each program's standard output shows whether its last line ended: the script's own
# lines start on a fresh line. Line buffering keeps its order with standard error, as on a
# terminal.
console=$(mktemp)
trap 'rm -f "$console"' EXIT
for program in $programs; do
  name=$(basename "$program")
  out="$root/output/$name"
  rm -rf "$out" && mkdir -p "$out"
  data=()
  for file in "$root/examples/$name"/*.dat; do
    [ -f "$file" ] && cp "$file" "$out" && data+=("$(basename "$file")")
  done
  echo "== $name"
  status=0
  (cd "$out" && stdbuf -oL "$program" </dev/null) | tee "$console" || status=$?
  if [ -s "$console" ] && [ -n "$(tail -c 1 "$console")" ]; then echo; fi
  [ "$status" -eq 0 ] || echo "$name ended with exit code $status"
  for file in "$out"/*; do
    [ -f "$file" ] || continue
    if [[ " ${data[*]} " == *" $(basename "$file") "* ]]; then
      echo "   data file it read: $file"
    else
      echo "   output file: $file"
    fi
  done
done
