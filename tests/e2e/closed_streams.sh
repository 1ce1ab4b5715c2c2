#!/usr/bin/env bash
# The real demo started with its standard streams closed, or writing into a pipe whose reader has
# gone, with two texture files missing (two lines on standard error, two boxes): the lines are
# lost, but the boxes come, then the main window, and Escape ends it with status 0; no signal and
# no hang (an X connection on descriptor 2 would get the lines in its protocol stream). Then the
# X server ends while the demo draws, a few times: the lost-connection line and status 1 every
# time, never the signal of a write to the dead socket. Each run has a display of its own.
#   closed_streams.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

# A pipe with no reader: open a FIFO both ways, open its writing end, close the first.
mkfifo "$E2E_WORK/no-reader"
exec {both}<>"$E2E_WORK/no-reader"
exec {broken}>"$E2E_WORK/no-reader"
exec {both}<&-

# name | redirections of the demo's streams
cases=(
  "stderr-closed|2>&-"
  "stdout-closed|>&-"
  "stdin-closed|<&-"
  "all-closed|<&- >&- 2>&-"
  "stderr-pipe-without-reader|2>&$broken"
  "both-pipe-without-reader|>&$broken 2>&$broken"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name redirections <<<"$entry"
  start_display
  # exec keeps the demo's process id, which its windows carry.
  start_program "$(folder_with "$name" tekstura2.bmp)" \
    bash -c "exec \"\$0\" $redirections $broken>&-" "$demo"
  boxes=$(answer_boxes "$PROGRAM_PID")
  [ "$boxes" = 2 ] || fail "$name: $boxes boxes before the main window, expected 2"
  win=$(main_window "$PROGRAM_PID")
  press "$win" Escape
  wait_for_exit 10 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 0 ] || fail "$name: exit status $PROGRAM_RC after Escape"
  note "$name: 2 boxes, the window, status 0"
done
exec {broken}>&-

for run in 1 2 3; do
  start_display
  start_program "$(folder_with "server-ended-$run" tekstura1.bmp tekstura2.bmp tekstura3.bmp)" "$demo"
  main_window "$PROGRAM_PID" >/dev/null
  kill "$XVFB_PID"
  wait_for_exit 10 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 1 ] || fail "server ended, run $run: exit status $PROGRAM_RC: $(tr '\n' '|' <"$PROGRAM_LOG")"
  grep -q 'lost the connection to display' "$PROGRAM_LOG" ||
    fail "server ended, run $run: no line on standard error: $(tr '\n' '|' <"$PROGRAM_LOG")"
done
note "server ended 3 times: the line and status 1 each time"
pass
