#!/usr/bin/env bash
# The real demo, started in a folder with its three textures, driven with the keyboard: white,
# yellow and green text that moves; the help box on F1 with the scene turning behind it; fog on M,
# the blue room on N, lights 1 and 4 off on the digits; Enter maximises; Escape ends it.
#   demo_scene.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

start_display
start_demo "$demo"
pixels=$((width * height))

# The scene at start: bitmap text (grey to white), yellow and green 3D text, lit, turning.
series "$win" start 4
expect_demo_start_scene

# F1: the help box, with the scene going on behind it; Return closes it.
press "$win" F1
box=""
box_open() {
  box=$(windows_of "$pid" '^TWidokan$' | head -n 1)
  [ -n "$box" ]
}
wait_until 10 box_open || fail "F1 opened no box titled TWidokan"
note "help box: $(client_geometry "$box") (x y width height)"
series "$win" behind-box 3
[ "$(least_change)" -ge 500 ] ||
  fail "the scene stood still behind the help box ($(least_change) pixels changed)"
press "$box" Return
box_closed() { [ -z "$(windows_of "$pid" '^TWidokan$')" ]; }
wait_until 10 box_closed || fail "Return did not close the help box"
[ -z "$(dialogs_of "$pid")" ] || fail "another box is open after the help box"

# M: fog washes the colours towards white; M again clears it.
press "$win" m
wait_until 5 shows "$win" tint ">=" 15 || fail "M did not wash the colours towards white"
series "$win" fog 3
figures_note "fog" tint mean
at_least "$(min_figure tint)" 15 || fail "M did not wash the colours towards white"
press "$win" m
wait_until 5 shows "$win" tint "<=" 8 || fail "the second M did not clear the fog"

# N: the blue room fills most of the view; N again removes it.
press "$win" n
wait_until 5 shows "$win" blue ">=" $((pixels * 35 / 100)) || fail "N did not show the blue room"
series "$win" room 2
figures_note "room" blue
[ "$(min_figure blue)" -ge $((pixels * 35 / 100)) ] || fail "N did not show the blue room"
press "$win" n
wait_until 5 shows "$win" blue "<=" $((pixels / 100)) || fail "the second N did not remove the room"

# Digits 1 and 4 switch the demo's two lights off: only the ambient half of each colour is left.
press "$win" 1
press "$win" 4
wait_until 5 shows "$win" bright "<=" 50 || fail "digits 1 and 4 did not darken the text"
series "$win" dark 3
figures_note "lights 1 and 4 off" bright lit
[ "$(max_figure lit)" -ge 1000 ] || fail "the text vanished instead of darkening"
[ "$(max_figure bright)" -le 50 ] || fail "digits 1 and 4 did not darken the text"

# Enter maximises; the new projection sets the lights up again.
press "$win" Return
maximised() { is_maximised "$win" && [ "$(client_geometry "$win" | cut -d' ' -f3)" = 1600 ]; }
wait_until 10 maximised || fail "Enter did not maximise the window ($(client_geometry "$win"))"
sleep 0.1
series "$win" maximised 3
figures_note "maximised" bright lit
[ "$(figure "${SHOTS[0]}" width)" = 1600 ] || fail "the screenshot of the maximised window is not 1600 wide"
[ "$(max_figure bright)" -ge 5000 ] || fail "the lights did not come back with the new projection"

press "$win" Escape
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
