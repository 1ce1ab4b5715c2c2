#!/usr/bin/env bash
# The real demo started where texture files are missing: one message box titled "Widokan" for
# each missing file, one after another, all before the main window appears; each is answered
# with Return, and then the demo runs normally and ends with Escape and exit code 0.
#   demo_missing_textures.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

start_display

# Answers every box up to the main window; prints how many there were. answer_boxes PID
answer_boxes() {
  local pid=$1 count=0 box="" deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the demo ended during start-up"
    box=$(windows_of "$pid" '^Widokan$' | head -n 1)
    if [ -n "$box" ]; then
      [ -z "$(windows_of "$pid" '^Widokan, OpenGL ')" ] ||
        fail "box $((count + 1)) appeared after the main window"
      count=$((count + 1))
      press "$box" Return
      wait_until 10 _window_unmapped "$box" || fail "Return did not close box $count"
    elif [ -n "$(windows_of "$pid" '^Widokan, OpenGL ')" ]; then
      echo "$count"
      return
    else
      sleep 0.05
    fi
  done
  fail "neither a box nor the main window within 20 s (after $count boxes)"
}

_window_unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# folder name, texture files present, boxes expected
cases=(
  "empty|-|3"
  "only-second|tekstura2.bmp|2"
  "all-but-third|tekstura1.bmp tekstura2.bmp|1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name files expected <<<"$entry"
  [ "$files" = - ] && files=""
  # shellcheck disable=SC2086 # the file list splits on purpose
  start_program "$(folder_with "$name" $files)" "$demo"
  pid=$PROGRAM_PID
  boxes=$(answer_boxes "$pid")
  [ "$boxes" = "$expected" ] || fail "$name: $boxes boxes before the main window, expected $expected"
  win=$(main_window "$pid")
  drawn() { [ "$(figure "$(shot "$win" "$name")" lit)" -ge 1000 ]; }
  wait_until 10 drawn || fail "$name: the demo did not draw its scene after the boxes"
  [ -z "$(dialogs_of "$pid")" ] || fail "$name: a box is open beside the running demo"
  note "$name: $boxes box(es), then the scene"
  press "$win" Escape
  wait_for_exit 10 "$pid"
  [ "$PROGRAM_RC" = 0 ] || fail "$name: exit code $PROGRAM_RC after Escape"
done
pass
