# shellcheck shell=bash
# Shared helpers of the end-to-end scripts: a private X display with a window manager, starting
# and stopping the program under test, finding its windows, keys, screenshots and pixel figures.
#
# Each script runs on a display of its own (Xvfb 1600x1200x24 with openbox), so windows that
# other tests open on the shared display can neither cover its window nor take its focus.
#
# Environment: E2E_PIXELS (the e2e-pixels tool), E2E_ASSETS (folder with the texture files),
# E2E_KEEP (when set, screenshots and logs are kept after a pass too), WIDOKAN_E2E_WORK_ROOT
# (where the working folder goes; the temporary folder by default).

set -euo pipefail

# shellcheck source=../../scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

_e2e_work_root=${WIDOKAN_E2E_WORK_ROOT:-${TMPDIR:-/tmp}}
mkdir -p "$_e2e_work_root"
E2E_WORK=$(mktemp -d "$_e2e_work_root/widokan-e2e.XXXXXX")
_e2e_displays=0
_e2e_failed=1
_e2e_runs=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# At exit, after the programs and the display have ended (scripts/virtual-display.sh).
_e2e_cleanup() {
  if [ "$_e2e_failed" = 0 ] && [ -z "${E2E_KEEP:-}" ]; then
    rm -rf "$E2E_WORK"
  else
    echo "Screenshots and logs kept in $E2E_WORK" >&2
  fi
}
at_exit _e2e_cleanup

# Call last in a script that passed.
pass() {
  _e2e_failed=0
  echo "PASS"
}

require_tools() {
  local tool
  for tool in Xvfb openbox xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  [ -x "${E2E_PIXELS:-}" ] || fail "E2E_PIXELS does not name the e2e-pixels tool"
}

# Polls a command until it succeeds, at least once and until SECONDS (may be fractional) have
# passed: wait_until SECONDS COMMAND...
wait_until() {
  local deadline
  deadline_in deadline "$1"
  shift
  until "$@"; do
    before "$deadline" || return 1
    sleep 0.05
  done
}

# Starts a private display with openbox: start_display [XVFB_OPTIONS...]; sets DISPLAY and
# XVFB_PID. A later call replaces the display (and ends whatever still runs on it), so that each
# program run can have its own. Its logs stay in the working folder.
start_display() {
  require_tools
  stop_display
  _e2e_displays=$((_e2e_displays + 1))
  start_virtual_display --in "$E2E_WORK/display-$_e2e_displays" "$@" ||
    fail "no virtual display (logs in $E2E_WORK/display-$_e2e_displays)"
}

# Ends the programs under test and the display they ran on.
stop_display() { stop_virtual_display; }

# A fresh working folder holding the named texture files from E2E_ASSETS: folder_with NAME FILES...
folder_with() {
  local dir="$E2E_WORK/$1"
  shift
  mkdir -p "$dir"
  local file
  for file in "$@"; do
    [ -f "$E2E_ASSETS/$file" ] || fail "$E2E_ASSETS/$file is missing"
    cp "$E2E_ASSETS/$file" "$dir/"
  done
  echo "$dir"
}

# Starts a program in a folder; sets PROGRAM_PID and PROGRAM_LOG (its standard output and error).
# start_program FOLDER COMMAND [ARGUMENTS...] (the command may be "env ... BINARY")
start_program() {
  local dir=$1
  shift
  _e2e_runs=$((_e2e_runs + 1))
  PROGRAM_LOG="$E2E_WORK/program-$_e2e_runs.log"
  (cd "$dir" && exec "$@") >"$PROGRAM_LOG" 2>&1 &
  PROGRAM_PID=$!
  track_process "$PROGRAM_PID"
}

# Waits for the program to end; sets PROGRAM_RC to its exit code. wait_for_exit SECONDS PID
# (not in a command substitution: only this shell can collect its child's status)
# shellcheck disable=SC2034 # PROGRAM_RC is read by the scripts
wait_for_exit() {
  local seconds=$1 pid=$2
  wait_until "$seconds" _gone "$pid" || fail "the program (pid $pid) did not end within ${seconds}s"
  PROGRAM_RC=0
  wait "$pid" || PROGRAM_RC=$?
  untrack_process "$pid"
}

# True once a process has ended (an exited child not yet collected counts as ended).
_gone() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) } # the state follows the parenthesised command name
  [[ "$stat" == Z* ]]
}

xdo() { timeout 10 xdotool "$@"; }

# Visible top-level windows of a process whose title matches an extended regex.
windows_of() {
  local pid=$1 pattern=$2
  xdo search --all --onlyvisible --pid "$pid" --name "$pattern" 2>/dev/null || true
}

title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# Waits for a visible window of a process whose title matches; prints it. window_of PID PATTERN
window_of() {
  local pid=$1 pattern=$2 id="" deadline
  deadline_in deadline 20
  while [ -z "$id" ]; do
    _gone "$pid" && fail "the program ended before its window '$pattern' appeared"
    before "$deadline" || fail "no window '$pattern' appeared within 20 s"
    id=$(windows_of "$pid" "$pattern" | head -n 1)
    [ -n "$id" ] || sleep 0.05
  done
  echo "$id"
}

# The visible main window of a Widokan program (title "Widokan, OpenGL ..."); waits for it.
main_window() { window_of "$1" '^Widokan, OpenGL '; }

# Answers every box titled "Widokan" up to the main window with Return; prints how many there
# were. answer_boxes PID
answer_boxes() {
  local pid=$1 count=0 box="" deadline
  deadline_in deadline 20
  while before "$deadline"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
    box=$(windows_of "$pid" '^Widokan$' | head -n 1)
    if [ -n "$box" ]; then
      [ -z "$(windows_of "$pid" '^Widokan, OpenGL ')" ] ||
        fail "box $((count + 1)) appeared after the main window"
      count=$((count + 1))
      press "$box" Return
      wait_until 10 window_unmapped "$box" || fail "Return did not close box $count"
    elif [ -n "$(windows_of "$pid" '^Widokan, OpenGL ')" ]; then
      echo "$count"
      return
    else
      sleep 0.05
    fi
  done
  fail "neither a box nor the main window within 20 s (after $count boxes)"
}

window_unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Visible message boxes of a process: windows titled exactly "Widokan" or "TWidokan".
dialogs_of() { windows_of "$1" '^T?Widokan$'; }

# Client geometry "x y width height" in root coordinates.
client_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$NF} /Absolute upper-left Y:/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Window-manager frame "left right top bottom", empty until the window is framed.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

# Outer geometry "x y width height": the client plus the frame around it.
outer_geometry() {
  local extents
  extents=$(frame_extents "$1")
  [ -n "$extents" ] || return 1
  local x y w h l r t b
  read -r x y w h <<<"$(client_geometry "$1")"
  read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

is_maximised() {
  local state
  state=$(xprop -id "$1" _NET_WM_STATE)
  [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# Gives the window the focus as a click on it would, then types keys with the real keyboard.
press() {
  local window=$1
  shift
  xdo windowactivate --sync "$window" >/dev/null 2>&1 || xdo windowfocus --sync "$window"
  xdo key --clearmodifiers "$@"
}

# Screenshot of a window's client area; prints the file. shot WINDOW NAME
shot() {
  local file="$E2E_WORK/$2.ppm"
  timeout 10 import -silent -window "$1" -depth 8 "ppm:$file" || fail "screenshot $2 failed"
  echo "$file"
}

# One figure of a screenshot: figure FILE KEY (keys as printed by e2e-pixels stats).
figure() {
  "$E2E_PIXELS" stats "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

stats_line() { "$E2E_PIXELS" stats "$1"; }

# The number of pixels in which two screenshots of a window about 300 ms apart differ.
# changes_within WINDOW NAME
changes_within() {
  local a b
  a=$(shot "$1" "$2-a")
  sleep 0.3
  b=$(shot "$1" "$2-b")
  pixels_differing "$a" "$b"
}

# Starts the demo in a folder holding its three textures and waits until its window is framed
# and drawn; sets pid, win, width and height (the client size). start_demo DEMO_BINARY
# shellcheck disable=SC2034 # pid, width and height are read by the scripts
start_demo() {
  start_program "$(folder_with run tekstura1.bmp tekstura2.bmp tekstura3.bmp)" "$1"
  pid=$PROGRAM_PID
  win=$(main_window "$pid")
  settle "$win"
  wait_until 10 _demo_drawn || fail "the demo never drew its scene"
  read -r _ _ width height <<<"$(client_geometry "$win")"
}
_demo_drawn() { [ "$(figure "$(shot "$win" first)" lit)" -ge 1000 ]; }

# The number of pixels in which two screenshots differ.
pixels_differing() { "$E2E_PIXELS" diff "$1" "$2"; }

# Integer comparison of a possibly fractional figure: at_least VALUE MIN
at_least() { awk -v v="$1" -v m="$2" 'BEGIN {exit !(v >= m)}'; }

# Screenshots of a window about 300 ms apart; sets SHOTS. series WINDOW NAME COUNT
series() {
  local window=$1 name=$2 count=$3 i
  SHOTS=()
  for ((i = 1; i <= count; i++)); do
    SHOTS+=("$(shot "$window" "$name-$i")")
    [ "$i" = "$count" ] || sleep 0.3
  done
}

# The largest and the smallest value of a figure over SHOTS.
max_figure() { _fold_figure "$1" max; }
min_figure() { _fold_figure "$1" min; }
_fold_figure() {
  local file
  for file in "${SHOTS[@]}"; do figure "$file" "$1"; done |
    awk -v op="$2" 'NR == 1 || (op == "max" && $1 > m) || (op == "min" && $1 < m) {m = $1} END {print m}'
}

# The fewest pixels in which two consecutive SHOTS differ.
least_change() {
  local i least="" n
  for ((i = 1; i < ${#SHOTS[@]}; i++)); do
    n=$(pixels_differing "${SHOTS[i - 1]}" "${SHOTS[i]}")
    if [ -z "$least" ] || [ "$n" -lt "$least" ]; then least=$n; fi
  done
  echo "$least"
}

# Figures of SHOTS for the log: figures_note LABEL KEYS...
figures_note() {
  local label=$1 key text=""
  shift
  for key in "$@"; do text+=" $key $(min_figure "$key")..$(max_figure "$key")"; done
  note "$label:$text"
}

# True when a fresh screenshot's figure compares as asked: shows WINDOW KEY OP VALUE (OP: >= <=)
shows() {
  local value
  value=$(figure "$(shot "$1" "check-$2")" "$2")
  awk -v v="$value" -v op="$3" -v m="$4" 'BEGIN {exit !((op == ">=") ? v >= m : v <= m)}'
}

# Waits until the window manager has framed a window and its geometry holds still for 200 ms.
settle() {
  wait_until 10 outer_geometry "$1" >/dev/null || fail "the window was never framed"
  wait_until 10 _geometry_holds "$1" || fail "the window keeps changing its geometry"
}
_geometry_holds() {
  local before
  before=$(client_geometry "$1")
  sleep 0.2
  [ "$(client_geometry "$1")" = "$before" ]
}

# The demo's scene at start, over SHOTS: bitmap text (grey to white), yellow and green 3D text,
# brightly lit and unfogged, moving between the screenshots.
expect_demo_start_scene() {
  figures_note "start" neutral yellow green bright tint
  [ "$(least_change)" -ge 1000 ] || fail "the text does not move between screenshots ($(least_change) pixels)"
  [ "$(max_figure neutral)" -ge 300 ] || fail "no white text seen"
  [ "$(max_figure yellow)" -ge 2000 ] || fail "no yellow text seen"
  [ "$(max_figure green)" -ge 2000 ] || fail "no green text seen"
  [ "$(max_figure bright)" -ge 5000 ] || fail "the text is never brightly lit"
  at_least 8 "$(max_figure tint)" || fail "the coloured text is washed out without fog"
}
