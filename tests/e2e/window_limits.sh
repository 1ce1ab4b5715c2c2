#!/usr/bin/env bash
# The real demo where its window cannot be what is asked of it: another client sizes it far past
# what the GL implementation can render (the window stays within that, and the demo goes on), an
# X screen of 8 bits per pixel that no box can be painted on, and a platform plugin that shows
# no window of ours. Where no box can be seen its text goes to standard error and the demo ends
# with the reason and status 1; it never waits behind a box nobody sees. Each run has a display
# of its own, and every wait is bounded.
#   window_limits.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1
textures=(tekstura1.bmp tekstura2.bmp tekstura3.bmp)

log_line() { tr '\n' '|' <"$PROGRAM_LOG"; }

# --- Sized to 32767 x 32767 by another client.
start_display
start_program "$(folder_with huge "${textures[@]}")" "$demo"
win=$(main_window "$PROGRAM_PID")
settle "$win"
xdo windowsize "$win" 32767 32767
_resized() { read -r _ _ w h <<<"$(client_geometry "$win")" && [ "$w" -gt 870 ]; }
wait_until 10 _resized || fail "huge: the window did not grow at all"
wait_until 10 _geometry_holds "$win" || fail "huge: the window keeps changing its size"
read -r _ _ w h <<<"$(client_geometry "$win")"
if [ "$w" -ge 32767 ] || [ "$h" -ge 32767 ]; then fail "huge: the window is ${w}x$h"; fi
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "huge: the demo ended: $(log_line)"
press "$win" Escape
wait_for_exit 20 "$PROGRAM_PID"
[ "$PROGRAM_RC" = 0 ] || fail "huge: exit status $PROGRAM_RC after Escape: $(log_line)"
note "huge: asked for 32767x32767, held at ${w}x$h, status 0 on Escape"

# --- No box can be seen: its text on standard error, then the reason, status 1.
# name | pattern of the reason | environment | X server options
cases=(
  "depth-8|the screen has 8 bits per pixel|-|-screen 0 640x480x8"
  "vkkhrdisplay|\"vkkhrdisplay\" cannot show windows|QT_QPA_PLATFORM=vkkhrdisplay|-"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name pattern environment options <<<"$entry"
  [ "$environment" = - ] && environment=""
  [ "$options" = - ] && options=""
  # shellcheck disable=SC2086 # the options split on purpose
  start_display $options
  # shellcheck disable=SC2086
  start_program "$(folder_with "$name" tekstura1.bmp tekstura2.bmp)" env $environment "$demo"
  wait_for_exit 15 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 1 ] || fail "$name: exit status $PROGRAM_RC, expected 1: $(log_line)"
  grep -q 'Brak pliku tekstury tekstura3.bmp' "$PROGRAM_LOG" ||
    fail "$name: the box's text is not on standard error: $(log_line)"
  grep -q "$pattern" "$PROGRAM_LOG" || fail "$name: standard error does not say '$pattern': $(log_line)"
  note "$name: the box on standard error, then status 1: $(grep "$pattern" "$PROGRAM_LOG")"
done
pass
