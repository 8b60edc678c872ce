#!/usr/bin/env bash
# Installs what is missing, builds (Release, incremental) the lumatel program alone, without the
# tests and benchmarks, and starts it with the arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build --target lumatel
exec ./build/lumatel "$@"
