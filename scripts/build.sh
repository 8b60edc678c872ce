#!/usr/bin/env bash
# Configures (once) and builds the project incrementally with Ninja: everything, or only the
# targets named with --target (and what they need).
#   scripts/build.sh [BUILD_DIR] [--target TARGET]... [extra CMake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
targets=()
options=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
fi
cmake --build "$dir" "${targets[@]}"
