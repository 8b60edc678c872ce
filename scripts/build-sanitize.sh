#!/usr/bin/env bash
# Configures (once) and builds the sanitized build in build-sanitize: clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage in every library, the whole application,
# its tests and the fuzz targets, no benchmarks. .ci/run and scripts/fuzz.sh share it.
#   scripts/build-sanitize.sh [--target TARGET]...
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./scripts/build.sh build-sanitize "$@" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMATEL_FUZZ=ON -DLUMATEL_BUILD_BENCH=OFF
