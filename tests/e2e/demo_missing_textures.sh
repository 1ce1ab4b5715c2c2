#!/usr/bin/env bash
# The real demo started where texture files are missing: one message box titled "Widokan" for
# each missing file, one after another, all before the main window appears; each is answered
# with Return, and then the demo runs normally and ends with Escape and exit code 0. Each run has
# a display of its own.
#   demo_missing_textures.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

# folder name, texture files present, boxes expected
cases=(
  "empty|-|3"
  "only-second|tekstura2.bmp|2"
  "all-but-third|tekstura1.bmp tekstura2.bmp|1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name files expected <<<"$entry"
  [ "$files" = - ] && files=""
  start_display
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
