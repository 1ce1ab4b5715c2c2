#!/usr/bin/env bash
# The demo's lit text, standing at three angles that show fronts, walls and curves, against the
# figures of the build before the walls became strips: as much lit text (within 2 %), as bright
# on average (within 2 %: walls lit from the wrong side fall to the ambient half), and no more
# seams or dark slivers where strips meet (pixels darker than half of both neighbours on a line
# through them) than a quarter above the reference. llvmpipe draws the same scene to the same
# pixels every time; the two builds differed by under 0.6 levels on average over the lit pixels,
# while a seam along the walls of a line of text adds hundreds of sliver pixels.
#   lit_text_look.sh SHOT_TOOL PIXELS_TOOL (e2e-pixels)
set -euo pipefail
shot=$1 pixels=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/widokan-lit-text.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
# phi theta, reference lit pixels, mean brightness (0 to 765) and slivers
while read -r phi theta lit mean slivers; do
  file="$work/scene_${phi}_${theta}.ppm"
  timeout 60 "$shot" "$file" "$phi" "$theta" || { echo "FAIL: no screenshot at $phi $theta"; exit 1; }
  read -r found_lit found_mean found_slivers < <("$pixels" text-stats "$file" | sed 's/[a-z]*=//g')
  echo "-- phi $phi theta $theta: lit $found_lit ($lit), mean $found_mean ($mean)," \
    "slivers $found_slivers ($slivers)"
  if [ "$found_slivers" -gt $((slivers * 5 / 4)) ]; then
    echo "FAIL: dark slivers at $phi $theta"
    status=1
  fi
  if [ "$found_lit" -lt $((lit * 98 / 100)) ] || [ "$found_lit" -gt $((lit * 102 / 100)) ]; then
    echo "FAIL: the lit text covers another area at $phi $theta"
    status=1
  fi
  if ! awk -v a="$found_mean" -v b="$mean" 'BEGIN { exit !(a >= 0.98 * b && a <= 1.02 * b) }'; then
    echo "FAIL: the lit text is shaded otherwise at $phi $theta"
    status=1
  fi
done <<'ANGLES'
30 20 60247 331.5 136
70 -10 31736 345.4 52
20 60 46928 335.2 83
ANGLES
exit "$status"
