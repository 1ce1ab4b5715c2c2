# shellcheck shell=bash
# Sourced by the scripts and the end-to-end tests: a private X display (Xvfb 1600x1200x24 on a
# display number Xvfb picks itself) with openbox as the window manager, a Wayland compositor,
# and the one clean-up that ends them and the programs started on them.
#
#   start_virtual_display [--in FOLDER] [XVFB_OPTIONS...]
#       Ends a display started earlier and what runs on it (as stop_virtual_display does),
#       starts Xvfb and openbox, waits until openbox manages the screen and exports DISPLAY,
#       XDG_RUNTIME_DIR, XDG_CACHE_HOME and QT_QPA_PLATFORM=xcb; sets XVFB_PID. The logs, the
#       runtime folder and the caches of the programs on the display live in a folder of their
#       own: a fresh temporary one, removed when the display stops, or FOLDER (made if missing),
#       which the caller keeps or removes. On failure it says why on stderr, with the log, and
#       returns 1.
#   start_wayland_display [--nested] [--layout XKB_LAYOUT] [--in FOLDER]
#       Ends a display started earlier and starts weston as a Wayland compositor, with the
#       desktop shell and its debugging protocols (weston-screenshooter, weston-debug). Headless
#       by default: no seat, so no input, and no X display (DISPLAY is unset). With --nested it
#       first starts a virtual X display as above and runs weston in a window on it: weston's seat
#       then follows xdotool on DISPLAY. Exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR, XDG_CACHE_HOME
#       and QT_QPA_PLATFORM=wayland; sets WESTON_PID. The keyboard has the US layout or the
#       given one. Folder and failures as above.
#   stop_virtual_display
#       Ends every tracked process (the programs started on the display, then weston, openbox
#       and Xvfb), removes the temporary folder and restores the environment.
#
# Clean-up: when the shell that sourced this file exits (normally, on a failure under set -e, or
# on INT, TERM or HUP), stop_virtual_display runs, then the commands given to at_exit. Scripts
# that source this file set no EXIT trap of their own. A subshell that starts a display or
# tracks a process gets a clean-up of its own, for what it started itself.
#   track_process PID      ends PID with the display (newest first: TERM, KILL after 3 s)
#   untrack_process PID    forgets PID, once it has been collected with wait
#   run_tracked COMMAND... runs a command as a tracked child and returns its status; unlike a
#                          command in the foreground, it does not hold off a signal to this shell
#   at_exit COMMAND        runs COMMAND (a function or program name) at exit, after the above
#
# Waits: deadline_in VARIABLE SECONDS sets VARIABLE to the moment SECONDS (may be fractional)
# from now; before DEADLINE is true until then. Both count microseconds.

_vd_pids=()
_vd_exit_commands=()
_vd_owner=""     # the shell whose traps run the clean-up
_vd_dir=""       # the display's folder
_vd_own_dir=0    # 1: a temporary folder of ours, removed at stop
_vd_saved_env=() # NAME=VALUE or NAME (was unset), restored at stop

# The current time in microseconds (EPOCHREALTIME with its decimal point taken out).
_vd_now() { printf -v "$1" '%s' "${EPOCHREALTIME/[.,]/}"; }

deadline_in() {
  local seconds=$2 whole fraction now
  [[ "$seconds" =~ ^([0-9]+)(\.([0-9]*))?$ ]] || { echo "deadline_in: '$seconds' is no time in seconds" >&2; return 2; }
  whole=${BASH_REMATCH[1]}
  fraction="${BASH_REMATCH[3]}000000"
  _vd_now now
  printf -v "$1" '%s' $((now + 10#$whole * 1000000 + 10#${fraction:0:6}))
}

before() {
  local now
  _vd_now now
  [ "$now" -lt "$1" ]
}

# Sets the traps in this shell once; a subshell drops what it inherited, which its parent ends.
_vd_arm() {
  [ "$_vd_owner" != "$BASHPID" ] || return 0
  if [ -n "$_vd_owner" ]; then
    _vd_pids=()
    _vd_exit_commands=()
    _vd_dir=""
    _vd_own_dir=0
    _vd_saved_env=()
  fi
  _vd_owner=$BASHPID
  # On TERM and HUP bash runs the EXIT trap by itself, at once; a trap of ours would wait for
  # the command in the foreground. An INT that reaches this shell alone, which bash would ignore
  # while a command runs, ends it once that command is done.
  trap _vd_on_exit EXIT
  trap 'exit 130' INT
}

_vd_on_exit() {
  local command
  stop_virtual_display
  for command in "${_vd_exit_commands[@]}"; do "$command" || true; done
}

at_exit() {
  _vd_arm
  _vd_exit_commands+=("$1")
}

track_process() {
  _vd_arm
  _vd_pids+=("$1")
}

run_tracked() {
  local pid status=0
  "$@" &
  pid=$!
  track_process "$pid"
  wait "$pid" || status=$?
  untrack_process "$pid"
  return "$status"
}

# Forgets a process: call once it has been collected with wait, so that its id, free for reuse,
# is never signalled.
untrack_process() {
  local i
  for i in "${!_vd_pids[@]}"; do
    [ "${_vd_pids[i]}" != "$1" ] || unset '_vd_pids[i]'
  done
  _vd_pids=("${_vd_pids[@]}")
}

# Ends the tracked processes, newest first; one that ignores the polite signal within 3 s gets
# killed.
_vd_stop_processes() {
  local i pid deadline
  for ((i = ${#_vd_pids[@]} - 1; i >= 0; i--)); do
    pid=${_vd_pids[i]}
    kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; continue; }
    deadline_in deadline 3
    while _vd_running "$pid" && before "$deadline"; do sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  _vd_pids=()
}

# True while a process runs (an exited child that was not collected yet counts as ended).
_vd_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ "$stat" != Z* ]]
}

_vd_save_env() {
  local name
  for name in "$@"; do
    if [ -n "${!name+set}" ]; then _vd_saved_env+=("$name=${!name}"); else _vd_saved_env+=("$name"); fi
  done
}

_vd_restore_env() {
  local entry
  for entry in "${_vd_saved_env[@]}"; do
    if [[ "$entry" == *=* ]]; then export "${entry%%=*}=${entry#*=}"; else unset "$entry"; fi
  done
  _vd_saved_env=()
}

stop_virtual_display() {
  _vd_stop_processes
  _vd_restore_env
  if [ "$_vd_own_dir" = 1 ] && [ -n "$_vd_dir" ]; then rm -rf "$_vd_dir"; fi
  _vd_dir=""
  _vd_own_dir=0
}

# Prints why the display could not start, with the end of a log, and stops what did start.
_vd_fail() {
  local reason=$1 log=$2
  {
    echo "virtual display: $reason"
    if [ -s "$log" ]; then
      echo "--- $(basename "$log") ---"
      tail -n 20 "$log"
    fi
  } >&2
  stop_virtual_display
  return 1
}

_vd_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

_vd_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "virtual display: $tool is missing (scripts/install-deps.sh installs it)" >&2; return 1; }
  done
}

# Ends an earlier display and makes the new one's folder: _vd_begin FOLDER (empty: temporary)
_vd_begin() {
  local folder=$1
  _vd_arm
  stop_virtual_display
  if [ -n "$folder" ]; then
    mkdir -p "$folder" || return 1
    _vd_dir=$folder
  else
    _vd_dir=$(mktemp -d "${TMPDIR:-/tmp}/widokan-display.XXXXXX") || return 1
    _vd_own_dir=1
  fi
  mkdir -p "$_vd_dir/runtime" "$_vd_dir/cache" "$_vd_dir/config"
  chmod 700 "$_vd_dir/runtime"
}

start_virtual_display() {
  local folder=""
  if [ "${1:-}" = "--in" ]; then
    folder=$2
    shift 2
  fi
  _vd_require Xvfb openbox xprop || return 1
  _vd_begin "$folder" || return 1

  local number_file="$_vd_dir/display-number" xvfb_log="$_vd_dir/xvfb.log"
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset "$@" 3>"$number_file" \
    >"$xvfb_log" 2>&1 &
  XVFB_PID=$!
  track_process "$XVFB_PID"
  local number="" deadline
  deadline_in deadline 10
  while before "$deadline"; do
    number=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$number_file")
    [ -z "$number" ] || break
    _vd_running "$XVFB_PID" || break
    sleep 0.05
  done
  [ -n "$number" ] || { _vd_fail "Xvfb did not start within 10 s" "$xvfb_log"; return 1; }

  _vd_save_env DISPLAY XDG_RUNTIME_DIR XDG_CACHE_HOME QT_QPA_PLATFORM
  export DISPLAY=":$number" XDG_RUNTIME_DIR="$_vd_dir/runtime" XDG_CACHE_HOME="$_vd_dir/cache"
  export QT_QPA_PLATFORM=xcb
  # An empty configuration home: openbox takes the system's settings, never the user's.
  local openbox_log="$_vd_dir/openbox.log"
  XDG_CONFIG_HOME="$_vd_dir/config" openbox --sm-disable >"$openbox_log" 2>&1 &
  local openbox_pid=$!
  track_process "$openbox_pid"
  deadline_in deadline 10
  while before "$deadline"; do
    _vd_wm_ready && break
    _vd_running "$openbox_pid" || break
    sleep 0.05
  done
  _vd_wm_ready || { _vd_fail "openbox did not come up on $DISPLAY within 10 s" "$openbox_log"; return 1; }
}

start_wayland_display() {
  local nested=0 folder="" layout=us
  while [ $# -gt 0 ]; do
    case $1 in
    --nested) nested=1 ;;
    --layout) layout=$2 && shift ;;
    --in) folder=$2 && shift ;;
    *) echo "start_wayland_display: unknown option $1" >&2 && return 1 ;;
    esac
    shift
  done
  _vd_require weston || return 1
  if [ "$nested" = 1 ]; then
    start_virtual_display ${folder:+--in "$folder"} || return 1
    # Nested weston takes the keymap of the X server it runs on.
    if [ "$layout" != us ]; then
      setxkbmap -layout "$layout" || { _vd_fail "setxkbmap -layout $layout failed" /dev/null; return 1; }
    fi
  else
    _vd_begin "$folder" || return 1
    _vd_save_env DISPLAY XDG_RUNTIME_DIR XDG_CACHE_HOME QT_QPA_PLATFORM
    unset DISPLAY
    export XDG_RUNTIME_DIR="$_vd_dir/runtime" XDG_CACHE_HOME="$_vd_dir/cache"
  fi
  _vd_save_env WAYLAND_DISPLAY
  # No panel: windows are placed on the whole output, as on X. A US layout unless asked, as
  # Xvfb's. Clients repeat held keys themselves on Wayland; on a loaded machine a release that
  # comes late would repeat a key that was only tapped, so repeats start after 10 s.
  local config="$_vd_dir/weston.ini" log="$_vd_dir/weston.log" socket="wayland-widokan"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\n[keyboard]\nkeymap_layout=%s\nrepeat-delay=10000\n' \
    "$layout" >"$config"
  local backend=(--backend=headless-backend.so --use-pixman --width=1600 --height=1200)
  [ "$nested" = 0 ] || backend=(--backend=x11-backend.so --use-pixman --width=1280 --height=960)
  weston "${backend[@]}" --config="$config" --socket="$socket" --debug >"$log" 2>&1 &
  WESTON_PID=$!
  track_process "$WESTON_PID"
  local deadline
  deadline_in deadline 10
  while before "$deadline"; do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    _vd_running "$WESTON_PID" || break
    sleep 0.05
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || { _vd_fail "weston did not start within 10 s" "$log"; return 1; }
  export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
}
