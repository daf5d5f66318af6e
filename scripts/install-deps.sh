#!/usr/bin/env bash
# Installs the Debian packages Ostelin builds and tests with.
# Idempotent: only what is missing is installed, and the package lists are
# refreshed once, only when something is missing. Works as root, uses sudo
# otherwise. Each area adds its own packages to PACKAGES below.
set -euo pipefail

PACKAGES=(
  cmake
  ninja-build
  ccache
  lld
  g++
  clang
  libclang-rt-14-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  pkg-config
  libsdl2-dev
  libgl-dev
  libegl1
  libegl-mesa0
  libgl1-mesa-dri
  libpng-dev
  zlib1g-dev
  libtiff-dev
  libfreetype-dev
  fonts-dejavu-core
  libopenal-dev
  libavformat-dev
  libavcodec-dev
  libswscale-dev
  libavutil-dev
  libswresample-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
