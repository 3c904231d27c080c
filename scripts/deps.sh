#!/usr/bin/env bash
# Installs the Debian 12 packages the engine, its tests and the demo need; does nothing when all are there.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config libsfml-dev libpugixml-dev libzip-dev zipcmp zipmerge ziptool
  liblzma-dev libfreetype-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libmpg123-dev libopusfile-dev libopenal-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri fonts-dejavu-core fonts-vlgothic
  xdotool ffmpeg sox zip unzip p7zip-full clang-format libssl-dev patchelf libespeak-ng-dev espeak-ng-data)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
