#!/usr/bin/env bash
# The real demo under limits set on its process: too little address space, no file size, too few
# descriptors, too few processes. Each limit lets it either run (the boxes, the window, status 0 on Escape) or
# end by itself with one line on standard error and a non-zero status; never a signal, never a
# hang. Each run has a display of its own, and every wait is bounded.
#   resource_limits.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1
textures=(tekstura1.bmp tekstura2.bmp tekstura3.bmp)

log_line() { tr '\n' '|' <"$PROGRAM_LOG"; }

# The demo ends by itself, status 1, with a line matching PATTERN: ends_with NAME PATTERN
ends_with() {
  wait_for_exit 15 "$PROGRAM_PID"
  [ "$PROGRAM_RC" = 1 ] || fail "$1: exit status $PROGRAM_RC, expected 1: $(log_line)"
  grep -Eq "$2" "$PROGRAM_LOG" || fail "$1: standard error does not say '$2': $(log_line)"
  note "$1: status 1: $(grep -E "$2" "$PROGRAM_LOG")"
}

# The demo either ends by itself as above, or runs and ends with Escape (status 0, or status 1
# with the line when the limit bites then): runs_or_ends_with NAME PATTERN
runs_or_ends_with() {
  local name=$1 pattern=$2 deadline box
  deadline_in deadline 20
  while :; do
    if _gone "$PROGRAM_PID"; then
      ends_with "$name" "$pattern"
      return
    fi
    [ -z "$(windows_of "$PROGRAM_PID" '^Widokan, OpenGL ')" ] || break
    box=$(windows_of "$PROGRAM_PID" '^Widokan$' | head -n 1)
    [ -z "$box" ] || press "$box" Return
    before "$deadline" || fail "$name: neither an end nor the window within 20 s: $(log_line)"
    sleep 0.1
  done
  press "$(main_window "$PROGRAM_PID")" Escape
  wait_for_exit 10 "$PROGRAM_PID"
  if [ "$PROGRAM_RC" = 1 ] && grep -Eq "$pattern" "$PROGRAM_LOG"; then
    note "$name: ran, then status 1: $(grep -E "$pattern" "$PROGRAM_LOG")"
    return
  fi
  [ "$PROGRAM_RC" = 0 ] || fail "$name: exit status $PROGRAM_RC after Escape: $(log_line)"
  note "$name: ran, status 0 on Escape"
}

# A sanitizer's shadow memory does not fit under an address-space limit.
sanitized=0
grep -Eqa '__(a|t|m)san_init' "$demo" && sanitized=1

# --- Address space, in KiB: from too little for the GL driver to load up to just enough.
if [ "$sanitized" = 0 ]; then
  for limit in 250000 400000 500000 650000 750000 1000000; do
    start_display
    # shellcheck disable=SC2016 # expanded by the inner shell
    start_program "$(folder_with "memory-$limit" "${textures[@]}")" \
      bash -c 'ulimit -v "$1" && exec "$0"' "$demo" "$limit"
    runs_or_ends_with "address space $limit KiB" 'out of memory|refused the window system a thread'
  done
else
  note "address-space limits skipped: a sanitizer build"
fi

# --- No file may be written (ulimit -f 0): the GL driver's shader cache write fails, quietly.
start_display
# shellcheck disable=SC2016 # expanded by the inner shell
start_program "$(folder_with file-size-0 "${textures[@]}")" bash -c 'ulimit -f 0 && exec "$0"' "$demo"
runs_or_ends_with "file size 0" 'never'

# --- Descriptors: too few ends before the toolkit starts; a soft limit below the need is raised.
start_display
start_program "$(folder_with nofile-7 "${textures[@]}")" prlimit --nofile=7:7 "$demo"
ends_with "7 descriptors" 'too few file descriptors: the limit is 7, at least [0-9]+ are needed'
start_display
start_program "$(folder_with nofile-soft-7 "${textures[@]}")" prlimit --nofile=7:1024 "$demo"
runs_or_ends_with "7 descriptors, hard limit 1024" 'never'

# --- Processes: the toolkit that cannot start its threads would wait for ever. The limit binds
# only an unprivileged user, so root runs the demo as nobody.
as_user=()
[ "$(id -u)" != 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if [ "$sanitized" = 1 ]; then
  note "process limits skipped: a sanitizer build"
elif ! "${as_user[@]}" test -x "$demo"; then
  note "process limits skipped: nobody cannot run $demo"
else
  # Too few for the toolkit's own threads; then room for some of the GL driver's threads only.
  start_display
  start_program "$(folder_with nproc-1 "${textures[@]}")" \
    "${as_user[@]}" env HOME="$E2E_WORK" prlimit --nproc=1 "$demo"
  ends_with "1 process" 'refused the window system a thread: resource temporarily unavailable'
  for limit in 6 16; do
    start_display
    start_program "$(folder_with "nproc-$limit" "${textures[@]}")" \
      "${as_user[@]}" env HOME="$E2E_WORK" prlimit --nproc="$limit" "$demo"
    runs_or_ends_with "$limit processes" 'refused the window system a thread'
  done
fi
pass
