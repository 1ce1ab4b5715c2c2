#!/usr/bin/env bash
# Installs the Debian packages needed to build, run, test and benchmark Widokan.
# Only packages that are missing are installed; through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  qt6-base-dev libxkbcommon-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libfontconfig-dev libfreetype-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs fonts-liberation2
  libgtest-dev
  xvfb xauth openbox xdotool x11-utils imagemagick
  weston qt6-wayland
  librsvg2-bin desktop-file-utils appstream dpkg-dev lintian meson ninja-build
  libstb-dev libftgl-dev libxdamage-dev libqt6opengl6-dev
  clang libclang-rt-14-dev clang-tidy cppcheck
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
