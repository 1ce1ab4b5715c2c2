#!/usr/bin/env bash
# Writes src/MainIcon.h, the window icon, from the menu icon: the SVG rendered at 32 x 32 and
# reduced to 16 colours or fewer, so that the window shows the picture the menu shows.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
svg="$root/assets/package/org.widokan.Demo.svg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rsvg-convert --width=32 --height=32 --output="$work/icon.png" "$svg"
convert "$work/icon.png" -channel A -threshold 50% +channel +dither -colors 16 "$work/icon.xpm"
{
  echo "// The program icon: the menu icon (assets/package/org.widokan.Demo.svg) at 32 x 32 pixels"
  echo "// in 16 colours or fewer. Written by scripts/make-icon.sh."
  echo "#pragma once"
  echo
  echo "static const char* const kMainIcon[] = {"
  sed -n 's/^\(".*"\),\{0,1\}$/\1,/p' "$work/icon.xpm" | sed 's/^"\([0-9]* [0-9]* [0-9]* [0-9]*\) "/"\1"/'
  echo "};"
} >"$root/src/MainIcon.h"
clang-format -i "$root/src/MainIcon.h"
