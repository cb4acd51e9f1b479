#!/usr/bin/env bash
# Installs the Debian packages qelta builds and runs with, when any are missing.
# As root it installs them without questions, showing apt's progress; otherwise it prints the
# one command to run as root, with the same options.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libimgui-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libvorbis-dev libfluidsynth-dev timgm6mb-soundfont libsndfile1-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libpng-dev libjpeg62-turbo-dev zlib1g-dev
  lua5.4 liblua5.4-dev
  xvfb xauth
)
if [ "${QELTA_WITH_CLANG:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Recommended packages are left out: neither the build nor qelta needs them.
install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  echo "qelta: installing ${#missing[@]} Debian packages and what they need: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  "${install[@]}"
else
  echo "qelta needs these Debian packages; as root, run:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
