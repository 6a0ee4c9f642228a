#!/usr/bin/env bash
# Installs the Debian packages the engine, its tools and its tests need.
# Only what is missing is installed; run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang python3
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri
  libgtk-3-dev libayatana-appindicator3-dev libwebkit2gtk-4.1-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-liberation2
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcurl4-openssl-dev libsecret-1-dev libssl-dev openssl libpng-dev libjpeg-dev libmpg123-dev
  libcdio-dev libcdio-paranoia-dev
  zlib1g-dev libvorbis-dev libogg-dev libtinyxml2-dev
  liblua5.1-0-dev libtolua++5.1-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps openbox xdotool
  locales
)

# One query for all of them: it runs before every start of the game (scripts/run.sh).
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
               sed -n 's/:install ok installed$//p' | tr '\n' ' ') " || true
missing=()
for p in "${PACKAGES[@]}"; do
  if [[ "$installed" != *" $p "* ]]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
