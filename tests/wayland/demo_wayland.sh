#!/usr/bin/env bash
# The real demo on native Wayland, in weston nested in a private Xvfb, driven through weston's
# seat: the same scene as on X11, opaque; the outer size is the stored one; a click stops the
# spin and a drag starts it again; the wheel zooms; digits, M and N switch lights, fog and room;
# F1 shows the help box with the scene turning behind it; Escape ends it with 0, and so does the
# close button of the frame Qt draws.
#   demo_wayland.sh DEMO_BINARY [--no-decorations]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1
[ "${2:-}" != --no-decorations ] || export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
main='^Widokan, OpenGL [0-9]'

start_compositor --nested
start_program "$(folder_with run tekstura1.bmp tekstura2.bmp tekstura3.bmp)" "$demo"
pid=$PROGRAM_PID
wait_view "$pid" "$main"
drawn() { [ "$(figure "$(shot "$main" first)" lit)" -ge 1000 ]; }
wait_until 10 drawn || fail "the demo never drew its scene"
read -r ox oy ow oh <<<"$(view_geometry "$pid" "$main" outer)"
read -r cx cy cw ch <<<"$(view_geometry "$pid" "$main" client)"
note "outer $ox $oy $ow $oh, client $cx $cy $cw $ch"
# The stored bounds are the outer size; where the toolkit draws no frame that is the client size.
[ "$ow $oh" = "870 500" ] || fail "the window's outer size is $ow x $oh, not 870 x 500"
pixels=$((cw * ch))

# The scene as on X11: white, yellow and green text, brightly lit, turning; opaque everywhere.
series "$main" start 4
expect_demo_start_scene
# The toolkit's frame needs a surface with alpha, in which the scene must be opaque. A surface of
# its own has no alpha channel here, and the screenshot's alpha byte is then meaningless.
if [ -z "${QT_WAYLAND_DISABLE_WINDOWDECORATION:-}" ]; then
  alpha=$(least_alpha "$main")
  [ "$alpha" = 255 ] || fail "the window is not opaque: alpha $alpha in its client area"
fi

# A click without motion stops the spin; a drag turns the scene and leaves it spinning.
middle_x=$((cx + cw / 2)) middle_y=$((cy + ch / 2))
pointer_to $((middle_x - 200)) "$middle_y"
xdo click 1
still() { [ "$(changes_within "$main" still)" -le 50 ]; }
wait_until 5 still || fail "a click did not stop the spin"
xdo mousedown 1
for step in 1 2 3 4 5 6; do pointer_to $((middle_x - 200 + step * 30)) "$middle_y"; done
xdo mouseup 1
moving() { [ "$(changes_within "$main" spin)" -ge 1000 ]; }
wait_until 5 moving || fail "the scene did not spin after a drag"

# The wheel zooms: the text covers a quarter more or less of the view.
pointer_to "$middle_x" "$middle_y"
xdo click 1
wait_until 5 still || fail "a click did not stop the spin"
before=$(figure "$(shot "$main" near)" lit)
xdo click --repeat 6 --delay 30 5
zoomed() {
  local after
  after=$(figure "$(shot "$main" zoomed)" lit)
  [ "$after" -le $((before * 3 / 4)) ] || [ "$after" -ge $((before * 5 / 4)) ]
}
wait_until 5 zoomed || fail "the wheel did not move the camera ($before lit pixels before)"
xdo click --repeat 6 --delay 30 4

# Keys: lights 1 and 4 off darken the text; fog washes the colours; N shows the blue room.
press_until 5 1 true
keys 4
wait_until 5 shows "$main" bright "<=" 50 || fail "digits 1 and 4 did not darken the text"
keys 1 4
wait_until 5 shows "$main" bright ">=" 2000 || fail "digits 1 and 4 did not switch the lights on again"
keys m
wait_until 5 shows "$main" tint ">=" 15 || fail "M did not wash the colours towards white"
keys m
wait_until 5 shows "$main" tint "<=" 8 || fail "the second M did not clear the fog"
keys n
wait_until 5 shows "$main" blue ">=" $((pixels * 35 / 100)) || fail "N did not show the blue room"
keys n
wait_until 5 shows "$main" blue "<=" $((pixels / 100)) || fail "the second N did not remove the room"

# F1: the help box, with the scene going on behind it after a drag set it spinning again.
pointer_to $((middle_x - 200)) "$middle_y"
xdo mousedown 1
for step in 1 2 3 4 5 6; do pointer_to $((middle_x - 200 + step * 30)) "$middle_y"; done
xdo mouseup 1
keys F1
wait_until 10 has_view "$pid" '^TWidokan$' || fail "F1 opened no box titled TWidokan"
series "$main" behind-box 3
[ "$(least_change)" -ge 500 ] || fail "the scene stood still behind the help box ($(least_change) pixels changed)"
box_closed() { ! has_view "$pid" '^TWidokan$'; }
press_until 5 Return box_closed || fail "Return did not close the help box"

# The keyboard comes back to the main window once the compositor gives it the focus again.
press_until 10 Escape _gone "$pid" || fail "Escape did not end the demo"
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"

# The frame's close button asks the program to close, as the compositor's close request does:
# the form's close sequence runs and the demo ends with 0.
if [ -z "${QT_WAYLAND_DISABLE_WINDOWDECORATION:-}" ]; then
  start_program "$(folder_with closing tekstura1.bmp tekstura2.bmp tekstura3.bmp)" "$demo"
  pid=$PROGRAM_PID
  wait_view "$pid" "$main"
  read -r ox oy ow oh <<<"$(view_geometry "$pid" "$main" outer)"
  read -r cx cy cw ch <<<"$(view_geometry "$pid" "$main" client)"
  pointer_to $((ox + ow - 17)) $(((oy + cy) / 2))
  xdo click 1
  wait_for_exit 10 "$pid"
  [ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after the close button"
fi
pass
