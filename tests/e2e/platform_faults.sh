#!/usr/bin/env bash
# The real demo where the window system lets it down: no display, a platform plugin that cannot
# show windows, no OpenGL, the X server or the connection lost while it runs, and its window
# destroyed by another client. It must end with a reason and a status, never by a signal, never
# hang. Each run has a display of its own, and every wait is bounded.
#   platform_faults.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1
textures=(tekstura1.bmp tekstura2.bmp tekstura3.bmp)

# The program's log as one line, for failure messages.
log_line() { tr '\n' '|' <"$PROGRAM_LOG"; }

# An exit status of the program itself, not of a signal: exited_by_itself STATUS
exited_by_itself() { [ "$1" -ge 1 ] && [ "$1" -lt 128 ]; }

# Runs the demo and expects it to end at once with status 1 and a reason on standard error.
# ends_with_reason NAME PATTERN [ENVIRONMENT...]
ends_with_reason() {
  local name=$1 pattern=$2
  shift 2
  start_program "$(folder_with "$name" "${textures[@]}")" env "$@" "$demo"
  wait_for_exit 10 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 1 ] || fail "$name: exit status $PROGRAM_RC, expected 1: $(log_line)"
  grep -Eq "$pattern" "$PROGRAM_LOG" || fail "$name: standard error does not say '$pattern': $(log_line)"
  note "$name: status 1: $(log_line)"
}

# A display number that no server answers on.
unused_display() {
  local n
  for n in $(seq 400 499); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return; }
  done
  fail "no unused display number"
}

# --- No display at all, or one nobody answers on.
ends_with_reason no-display 'DISPLAY is not set' -u DISPLAY QT_QPA_PLATFORM=xcb
nobody=$(unused_display)
ends_with_reason no-server "cannot open display \"$nobody\"" DISPLAY="$nobody" QT_QPA_PLATFORM=xcb

# --- Plugins that cannot show windows: the boxes go to standard error, then the program ends.
ends_with_reason minimal-no-display 'cannot show windows' -u DISPLAY QT_QPA_PLATFORM=minimal
ends_with_reason offscreen-no-display 'cannot show windows' -u DISPLAY QT_QPA_PLATFORM=offscreen
start_display
ends_with_reason minimal 'cannot show windows' QT_QPA_PLATFORM=minimal
grep -q '^widokan-demo: Nie udało się pobrać uchwytu kontekstu grafiki$' "$PROGRAM_LOG" ||
  fail "minimal: the context message did not reach standard error: $(log_line)"

# offscreen on a reachable display renders invisibly, as asked.
start_display
start_program "$(folder_with offscreen "${textures[@]}")" env QT_QPA_PLATFORM=offscreen "$demo"
sleep 2
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "offscreen: the demo ended: $(log_line)"
note "offscreen on a display: still running after 2 s"

# --- No OpenGL: the context message, then the demo runs without a picture and ends on Escape.
# entry: folder name, texture files present, boxes expected
for entry in "no-gl|${textures[*]}|1" "no-gl-no-textures|-|4"; do
  IFS='|' read -r name files expected <<<"$entry"
  [ "$files" = - ] && files=""
  start_display -extension GLX
  # shellcheck disable=SC2086 # the file list splits on purpose
  start_program "$(folder_with "$name" $files)" env QT_XCB_GL_INTEGRATION=none "$demo"
  boxes=$(answer_boxes "$PROGRAM_PID")
  [ "$boxes" = "$expected" ] || fail "$name: $boxes boxes, expected $expected: $(log_line)"
  win=$(main_window "$PROGRAM_PID")
  title=$(title_of "$win")
  [ "$title" = "Widokan, OpenGL " ] || fail "$name: title '$title' without a context"
  press "$win" Escape
  wait_for_exit 10 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 0 ] || fail "$name: exit status $PROGRAM_RC after Escape: $(log_line)"
  note "$name: $boxes box(es), title '$title', status 0 on Escape"
done

# --- The X server ends, or the connection is cut, while the demo runs.
# lost_connection NAME HOW (HOW: server or client)
lost_connection() {
  local name=$1 how=$2
  start_display
  start_program "$(folder_with "$name" "${textures[@]}")" "$demo"
  local win
  win=$(main_window "$PROGRAM_PID")
  sleep 0.3
  if [ "$how" = server ]; then kill "$XVFB_PID"; else xdo windowkill "$win"; fi
  wait_for_exit 10 "$PROGRAM_PID"
  exited_by_itself "$PROGRAM_RC" || fail "$name: exit status $PROGRAM_RC: $(log_line)"
  [ -s "$PROGRAM_LOG" ] || fail "$name: nothing on standard error"
  note "$name: status $PROGRAM_RC: $(log_line)"
}
lost_connection server-ended server
lost_connection windowkill client

# --- The main window destroyed by another client closes the demo as its close command does.
# destroyed_window NAME [KEY] (KEY pressed first, e.g. F1 to open the help box)
destroyed_window() {
  local name=$1 key=${2:-}
  start_display
  start_program "$(folder_with "$name" "${textures[@]}")" "$demo"
  local win
  win=$(main_window "$PROGRAM_PID")
  if [ -n "$key" ]; then
    press "$win" "$key"
    wait_until 10 _help_box_open || fail "$name: $key opened no box"
  fi
  local started=$EPOCHREALTIME
  xdo windowclose "$win"
  wait_for_exit 5 "$PROGRAM_PID"
  local took
  took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f", b - a}')
  [ "$PROGRAM_RC" = 0 ] || fail "$name: exit status $PROGRAM_RC: $(log_line)"
  note "$name: status 0 after ${took}s"
}
_help_box_open() { [ -n "$(windows_of "$PROGRAM_PID" '^TWidokan$')" ]; }
destroyed_window window-destroyed
destroyed_window window-destroyed-behind-help F1

pass
