#!/usr/bin/env bash
# The demo when Wayland fails it: the compositor ends under it, no compositor answers, or there is
# no EGL. Each run on a compositor of its own.
#   wayland_faults.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1
folder=$(folder_with run tekstura1.bmp tekstura2.bmp tekstura3.bmp)

# One line naming the display, and status 1: expect_failure SECONDS LINE
expect_failure() {
  wait_for_exit "$1" "$pid"
  [ "$PROGRAM_RC" = 1 ] || fail "exit code $PROGRAM_RC, not 1 ($(cat "$PROGRAM_LOG"))"
  [ "$(cat "$PROGRAM_LOG")" = "$2" ] || fail "standard error was: $(cat "$PROGRAM_LOG")"
}

note "the compositor ends while the demo runs"
start_compositor
start_program "$folder" "$demo"
pid=$PROGRAM_PID
wait_view "$pid" '^Widokan, OpenGL [0-9]'
kill "$WESTON_PID"
expect_failure 5 "widokan-demo: lost the connection to the Wayland display \"$WAYLAND_DISPLAY\""

note "no compositor at the named display, and no X display"
stop_display
start_program "$folder" env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=widokan-none \
  XDG_RUNTIME_DIR="$E2E_WORK" "$demo"
pid=$PROGRAM_PID
expect_failure 5 'widokan-demo: cannot connect to the Wayland display "widokan-none": No such file or directory'

note "no EGL: the context's box, then a window without a picture that Escape ends"
start_compositor --nested
start_program "$folder" env __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent "$demo"
pid=$PROGRAM_PID
wait_view "$pid" '^Widokan$'
press_until 10 Return has_view "$pid" '^Widokan, OpenGL $' || fail "the main window did not appear after the box"
press_until 10 Escape _gone "$pid" || fail "Escape did not end the demo"
wait_for_exit 5 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
