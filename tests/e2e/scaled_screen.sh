#!/usr/bin/env bash
# The same form at scale 1 and 2 (QT_SCALE_FACTOR): the bitmap text is twice as tall at scale 2,
# and a drag of 50 logical pixels turns the scene 10 degrees at both scales.
#   scaled_screen.sh PROBE_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe=$1

# The height in pixels of the text's white rows at a scale: measure SCALE; sets TEXT_HEIGHT, PHI.
measure() {
  local scale=$1
  start_display
  start_program "$(folder_with "scale-$scale")" env QT_SCALE_FACTOR="$scale" "$probe"
  local win
  win=$(main_window "$PROGRAM_PID")
  settle "$win"
  _text_drawn() { TEXT_HEIGHT=$(figure "$(shot "$win" "scale-$scale")" neutral_height); [ "$TEXT_HEIGHT" -gt 0 ]; }
  wait_until 10 _text_drawn || fail "scale $scale: no text drawn"
  # A 50-logical-pixel drag to the right, in device pixels of the X server.
  local step=$((10 * scale)) x=$((60 * scale)) y=$((60 * scale)) i
  xdo mousemove --window "$win" "$x" "$y"
  xdo mousedown 1
  for i in 1 2 3 4 5; do
    xdo mousemove --window "$win" $((x + step * i)) "$y"
    sleep 0.05
  done
  xdo mouseup 1
  _turned() { [[ "$(title_of "$win")" == *Phi=10,* ]]; }
  wait_until 5 _turned || fail "scale $scale: a 50-pixel drag gave '$(title_of "$win")', not Phi=10"
  note "scale $scale: text $TEXT_HEIGHT px high; after the drag: $(title_of "$win")"
  press "$win" Escape
  wait_for_exit 10 "$PROGRAM_PID"
}

measure 1
single=$TEXT_HEIGHT
measure 2
double=$TEXT_HEIGHT
awk -v a="$single" -v b="$double" 'BEGIN {exit !(b >= 2 * a - 2 && b <= 2 * a + 2)}' ||
  fail "the text is $single px high at scale 1 and $double px at scale 2, not twice as high"
pass
