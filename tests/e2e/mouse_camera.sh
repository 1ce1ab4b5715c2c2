#!/usr/bin/env bash
# The mouse camera with the real pointer, on a form that draws three coloured boxes: the picture
# turns while dragging with the left button, keeps turning after the release, stops after a
# click, and the wheel changes the drawn size.
#   mouse_camera.sh PROBE_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe=$1

start_display
start_program "$(folder_with probe)" "$probe"
pid=$PROGRAM_PID
win=$(main_window "$pid")
settle "$win"
xdo windowactivate --sync "$win" >/dev/null

# Pixels of the three boxes in a screenshot.
coloured() {
  local line
  line=$(stats_line "$1")
  awk -v l="$line" 'BEGIN {n = split(l, f, /[ =]/); for (i = 1; i < n; i += 2) v[f[i]] = f[i + 1];
    print v["red"] + v["green"] + v["blue"]}'
}
drawn() { [ "$(coloured "$(shot "$win" first)")" -ge 2000 ]; }
wait_until 10 drawn || fail "the probe never drew its boxes"

# Holds when two screenshots ~300 ms apart are equal; sets held. still NAME
held=""
still() {
  held=$(changes_within "$win" "$1")
  [ "$held" = 0 ]
}
wait_until 3 still idle || fail "the picture changes before any mouse input ($held pixels)"

read -r _ _ width height <<<"$(client_geometry "$win")"
cx=$((width / 2 - 100))
cy=$((height / 2 - 60))

# A left drag of 12 steps of (12, 6) pixels: 2.4 degrees about Y and 1.2 about X a step.
before=$(shot "$win" before-drag)
xdo mousemove --window "$win" "$cx" "$cy"
sleep 0.1
xdo mousedown 1
drag_to() {
  local i
  for i in $(seq "$1" "$2"); do
    xdo mousemove --window "$win" $((cx + 12 * i)) $((cy + 6 * i))
    sleep 0.03
  done
}
# True once a fresh screenshot differs from an earlier one in more than 500 pixels.
changed=0
moved_from() {
  changed=$(pixels_differing "$1" "$(shot "$win" "$2")")
  [ "$changed" -gt 500 ]
}
drag_to 1 6
wait_until 3 moved_from "$before" mid-drag ||
  fail "the picture did not turn during the drag ($changed pixels changed)"
drag_to 7 12
wait_until 3 moved_from "$E2E_WORK/mid-drag.ppm" late-drag ||
  fail "the picture stopped following the drag ($changed pixels changed)"
# Once the last move is drawn the picture holds still with the pointer: no spin while held.
wait_until 3 still held || fail "the picture kept moving while the button was held still ($held pixels)"
note "drag: the picture follows the pointer and holds still with it"

xdo mouseup 1
spinning=""
turning() {
  spinning=$(changes_within "$win" after-release)
  [ "$spinning" -gt 500 ]
}
wait_until 2 turning || fail "the scene did not keep turning after the release ($spinning pixels)"
note "release: still turning ($spinning pixels changed in 300 ms)"

# A click stops the spin; left alone, the damped spin would run for about four seconds more.
xdo click 1
wait_until 1 still after-click ||
  fail "the scene kept turning after a click ($held pixels changed in 300 ms)"
note "click: the spin stopped"

# Wheel: away from the user moves the eye away (smaller), towards the user brings it nearer.
size0=$(coloured "$(shot "$win" wheel-0)")
size1=""
smaller() {
  size1=$(coloured "$(shot "$win" wheel-away)")
  [ "$size1" -lt $((size0 * 8 / 10)) ]
}
xdo click --repeat 3 --delay 40 4
wait_until 5 smaller || fail "three wheel steps away did not shrink the boxes ($size0 -> $size1 pixels)"
size2=""
larger() {
  size2=$(coloured "$(shot "$win" wheel-towards)")
  [ "$size2" -gt $((size0 * 12 / 10)) ]
}
xdo click --repeat 5 --delay 40 5
wait_until 5 larger || fail "five wheel steps towards did not enlarge the boxes ($size0 -> $size2 pixels)"
note "wheel: $size0 -> $size1 (3 away) -> $size2 (5 towards) pixels"

press "$win" Escape
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
