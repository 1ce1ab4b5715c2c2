#!/usr/bin/env bash
# The real demo under a window manager: its title, where its outer frame stands, Enter to
# maximise and restore, and Escape to end it with exit code 0, with no dialog at any point.
#   entry_window.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

start_display
dir=$(folder_with run tekstura1.bmp tekstura2.bmp tekstura3.bmp)
start_program "$dir" "$demo"
pid=$PROGRAM_PID

expect_no_dialog() {
  local boxes
  boxes=$(dialogs_of "$pid")
  [ -z "$boxes" ] || fail "a dialog appeared $1: $(title_of "${boxes%%$'\n'*}")"
}

win=$(main_window "$pid")
title=$(title_of "$win")
note "title: $title"
[[ "$title" =~ ^Widokan,\ OpenGL\ [0-9]+\.[0-9]+ ]] ||
  fail "the title is '$title', not 'Widokan, OpenGL ' and a version"
expect_no_dialog "at start-up"

# The outer frame is known once openbox has framed the window.
wait_until 10 outer_geometry "$win" >/dev/null || fail "the window was never framed"
outer_is() { [ "$(outer_geometry "$win")" = "$1" ]; }
outer_is "193 169 870 500" ||
  fail "outer frame at $(outer_geometry "$win") (x y width height), expected 193 169 870 500"
note "outer frame: $(outer_geometry "$win")"

maximised() { is_maximised "$win" && outer_is "0 0 1600 1200"; }
restored() { ! is_maximised "$win" && outer_is "193 169 870 500"; }

press "$win" Return
wait_until 10 maximised ||
  fail "Enter did not maximise the window: outer $(outer_geometry "$win"), $(xprop -id "$win" _NET_WM_STATE)"
note "maximised: client $(client_geometry "$win")"
expect_no_dialog "after Enter"

press "$win" Return
wait_until 10 restored ||
  fail "the second Enter did not restore the window: outer $(outer_geometry "$win")"
note "restored: outer $(outer_geometry "$win")"
expect_no_dialog "after the second Enter"

press "$win" Escape
wait_until 10 _gone "$pid" || {
  expect_no_dialog "after Escape"
  fail "the demo did not end after Escape"
}
wait_for_exit 1 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
