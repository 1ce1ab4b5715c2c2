#!/usr/bin/env bash
# A main form that fails while it is being built: the error dialog with the failure's text is
# shown and stays until the user answers it; then the program ends with status 0, its window
# never shown.
#   failed_start.sh PROBE_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe=$1

start_display
start_program "$(folder_with probe)" "$probe"
pid=$PROGRAM_PID
box=""
# The probe sets no title: the dialog has the program's own name.
_error_box() { box=$(windows_of "$pid" "^$(basename "$probe")\$" | head -n 1); [ -n "$box" ]; }
wait_until 20 _error_box || fail "no error dialog appeared (the program $(kill -0 "$pid" 2>/dev/null && echo runs || echo ended))"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended without waiting for the dialog"
_error_box || fail "the error dialog closed by itself"
[ -z "$(windows_of "$pid" '^Widokan, OpenGL ')" ] || fail "the main window was shown"
shot "$box" error-dialog >/dev/null
note "the error dialog waits for the user"
press "$box" Return
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit status $PROGRAM_RC after the dialog"
pass
