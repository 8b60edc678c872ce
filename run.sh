#!/usr/bin/env bash
# Installs what is missing, builds (Release, incremental) and starts lumatel with the arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build
exec ./build/lumatel "$@"
