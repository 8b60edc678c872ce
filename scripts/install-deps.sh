#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Lumatel needs.
# Idempotent: prints nothing and touches nothing when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  # clang's sanitizer and libFuzzer runtimes (only recommended by clang), and llvm-symbolizer,
  # which gives their reports file and line
  libclang-rt-dev llvm
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libheif-dev libtiff-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-photo-dev libopencv-objdetect-dev opencv-data
  libdlib-dev libdlib-data
  libtbb-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libmypaint-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  openbox x11-utils  # a window manager (and xprop to wait for it) for the xcb keyboard-focus tests
  # peer readers of the PSD files we write, used only by the tests
  python3-psd-tools imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
