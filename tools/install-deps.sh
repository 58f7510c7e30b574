#!/usr/bin/env bash
# Installs what the build needs and the machine lacks (Debian, as root).
set -euo pipefail
# g++ builds the release; clang++ the sanitizer build, with its sanitizer runtimes and its
# OpenMP runtime.
packages=(cmake g++ clang libclang-rt-dev libomp-dev ninja-build libgtest-dev libgmock-dev
          libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
