# shellcheck shell=bash
# End-to-end helpers on native Wayland, beside those of tests/e2e/lib.sh: each program run gets a
# weston of its own, headless (no seat) or nested in a private Xvfb (a seat that xdotool drives
# through weston's X window). Windows are named by a title pattern and found in weston's scene
# graph; screenshots come from weston-screenshooter, cropped to the window's client area.

# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

WESTON_WIN="" # weston's window on the X display of a nested compositor

# Replaces the display of tests/e2e/lib.sh: start_compositor [--nested]
start_compositor() {
  command -v weston-screenshooter >/dev/null || fail "weston is missing (scripts/install-deps.sh installs it)"
  stop_display
  _e2e_displays=$((_e2e_displays + 1))
  start_wayland_display "$@" --in "$E2E_WORK/display-$_e2e_displays" ||
    fail "no compositor (logs in $E2E_WORK/display-$_e2e_displays)"
  WESTON_WIN=""
  [ "${1:-}" = --nested ] || return 0
  wait_until 10 _weston_window || fail "weston's window did not appear on $DISPLAY"
  xdo windowactivate --sync "$WESTON_WIN" >/dev/null 2>&1 || true
  # Weston follows the X pointer by its motion: out of its window and back puts them in step.
  xdo mousemove 0 0
  xdo mousemove --window "$WESTON_WIN" 5 5
}
_weston_window() {
  WESTON_WIN=$(xdo search --class weston 2>/dev/null | head -n 1 || true)
  [ -n "$WESTON_WIN" ]
}

scene_graph() { timeout 5 weston-debug scene-graph 2>/dev/null; }

# The geometry "x y width height" of a top-level window of process PID whose title matches an
# extended regex: the whole surface (outer), or the part the toolkit declares opaque (the client
# area inside a frame the toolkit draws). view_geometry PID PATTERN outer|client
view_geometry() {
  scene_graph | awk -v pid="$1" -v pattern="$2" -v part="$3" '
    /role xdg_toplevel/ {
      inside = 0
      if (index($0, "PID " pid ",") && match($0, /top-level window \047.*\047 of /)) {
        title = substr($0, RSTART + 18, RLENGTH - 23)
        inside = title ~ pattern
      }
      next
    }
    inside && /position: \(/ { outer = $0 }
    inside && /\[opaque: \(/ { client = $0 }
    inside && /outputs:/ {
      line = (part == "client" && client != "") ? client : outer
      gsub(/[^0-9]+/, " ", line)
      split(line, v, " ")
      print v[1], v[2], v[3] - v[1], v[4] - v[2]
      exit
    }'
}

# True while a matching window of the process is shown.
has_view() { [ -n "$(view_geometry "$1" "$2" outer)" ]; }

# Waits for a window of the process whose title matches: wait_view PID PATTERN
wait_view() {
  local deadline
  deadline_in deadline 20
  until has_view "$1" "$2"; do
    _gone "$1" && fail "the program ended before its window '$2' appeared"
    before "$deadline" || fail "no window '$2' appeared within 20 s"
    sleep 0.1
  done
}

# The whole output as a PNG (alpha kept); prints the file. output_shot NAME
output_shot() {
  local dir="$E2E_WORK/shot-$1"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || fail "screenshot $1 failed"
  local files=("$dir"/*.png)
  [ -f "${files[0]}" ] || fail "screenshot $1 wrote no file"
  echo "${files[0]}"
}

# The client area of the demo's main window as PPM; prints the file. Replaces the X screenshot of
# tests/e2e/lib.sh, so that its figures and series work here too: shot PATTERN NAME (of $pid)
shot() {
  local geometry png file="$E2E_WORK/$2.ppm" x y w h
  geometry=$(view_geometry "$pid" "$1" client)
  [ -n "$geometry" ] || fail "no window '$1' for screenshot $2"
  read -r x y w h <<<"$geometry"
  png=$(output_shot "$2")
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -depth 8 "ppm:$file" ||
    fail "cropping screenshot $2 failed"
  echo "$file"
}

# The smallest alpha (0 to 255) in a window's client area as the compositor composes it.
least_alpha() {
  local x y w h png
  read -r x y w h <<<"$(view_geometry "$pid" "$1" client)"
  png=$(output_shot alpha)
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -alpha extract -format '%[fx:round(255*minima)]' info:
}

# Keys and the pointer through weston's seat (the nested compositor only).
keys() { xdo key --clearmodifiers "$@"; }
pointer_to() { xdo mousemove --window "$WESTON_WIN" "$1" "$2"; }

# Presses a key until a condition holds: keys typed before the compositor gives the window the
# keyboard focus are lost. press_until SECONDS KEY COMMAND...
press_until() {
  local seconds=$1 key=$2 deadline
  shift 2
  deadline_in deadline "$seconds"
  while before "$deadline"; do
    keys "$key"
    wait_until 1 "$@" && return 0
  done
  return 1
}
