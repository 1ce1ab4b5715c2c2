#!/usr/bin/env bash
# Runs the real demo for a given time under random input from its own command set: keys (never
# Escape), left and right drags, wheel turns, resizes, maximise toggles (Return and the window
# manager's title bar) and F1 help boxes, which it answers. Then checks that the demo still
# answers, that no other dialog appeared, that Escape ends it with exit code 0 and, in runs of two
# minutes or more, that resident memory grew by less than 5 % after the first minute (shorter
# runs report the growth from their first fifth on). Before the timed run it switches once
# through every combination of lights and fog and waits for the demo to draw them all, so that
# the renderer's program cache is warm before memory is measured. Prints the figures; exits
# non-zero on any failure.
# Usage: scripts/soak.sh [--virtual-display] [seconds (600)] [build dir (build)]
#   --virtual-display   run on a fresh Xvfb with openbox even when DISPLAY is set
#   WIDOKAN_SOAK_SEED   seed of the random input, for a repeatable run
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

own_display=0
if [ "${1:-}" = "--virtual-display" ]; then
  own_display=1
  shift
fi
seconds=${1:-600}
build=${2:-${WIDOKAN_BUILD_DIR:-$root/build}}
demo="$build/src/widokan-demo"
[ -x "$demo" ] || { echo "soak: no demo at $demo; build it first" >&2; exit 2; }
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 10 ]; then
  echo "soak: seconds >= 10" >&2
  exit 2
fi

seed=${WIDOKAN_SOAK_SEED:-$(date +%s)}
RANDOM=$seed

work=$(mktemp -d "${TMPDIR:-/tmp}/widokan-soak.XXXXXX")
demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill "$demo_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=virtual-display.sh
source "$root/scripts/virtual-display.sh"
if [ "$own_display" = 1 ] || [ -z "${DISPLAY:-}" ]; then start_virtual_display; fi
cp "$root"/assets/tekstura*.bmp "$work/"

failures=()
fail() {
  failures+=("$*")
  echo "soak: FAIL: $*" >&2
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status" 2>/dev/null || echo 0; }
alive() { kill -0 "$demo_pid" 2>/dev/null; }
rand() { echo $((RANDOM % ($2 - $1 + 1) + $1)); } # rand lo hi

# --- start ------------------------------------------------------------------------------------
cd "$work"
"$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
win=""
for _ in $(seq 1 200); do
  win=$(xdotool search --onlyvisible --name '^Widokan, OpenGL' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "soak: the demo's window did not appear" >&2; cat "$work/demo.log" >&2; exit 1; }
sleep 1
start_width=$(xwininfo -id "$win" | awk '/^  Width:/ { print $2 }')
start_height=$(xwininfo -id "$win" | awk '/^  Height:/ { print $2 }')
rss_start=$(rss_kb)
xdotool windowactivate --sync "$win" 2>/dev/null || true
echo "soak: demo pid $demo_pid, window $win (${start_width}x$start_height), seed $seed, ${seconds}s"

# --- window helpers ---------------------------------------------------------------------------
# Client area: absolute position and size.
geometry() {
  xwininfo -id "$win" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
         /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}
maximised() { xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q MAXIMIZED_VERT; }

# Every visible window of the demo other than the main one must be the help box we asked for.
declare -A reported=()
check_dialogs() {
  local w name
  for w in $(xdotool search --onlyvisible --pid "$demo_pid" 2>/dev/null || true); do
    [ "$w" = "$win" ] && continue
    name=$(xdotool getwindowname "$w" 2>/dev/null || echo "?")
    [ "${1:-}" = "help" ] && [ "$name" = "TWidokan" ] && continue
    if [ -z "${reported[$w]:-}" ]; then
      reported[$w]=1
      fail "unexpected dialog window $w \"$name\""
      xdotool key --window "$w" Return 2>/dev/null || true
    fi
  done
}

declare -A count=()
keys=(0 1 2 3 4 5 6 7 a b m n t equal minus q Left Right Up Down)

act_key() {
  xdotool key --window "$win" "${keys[$((RANDOM % ${#keys[@]}))]}" 2>/dev/null || true
  count[key]=$((${count[key]:-0} + 1))
}

# A press inside the client area, a few moves that may leave it (the pointer stays grabbed),
# and the release.
act_drag() {
  local button=$1 kind x y w h cx cy i args=()
  read -r x y w h < <(geometry) || true
  [ -n "${h:-}" ] || return 0
  cx=$((x + $(rand 1 $((w - 2))))) && cy=$((y + $(rand 1 $((h - 2)))))
  args+=(mousemove "$cx" "$cy" mousedown "$button")
  for i in $(seq 1 "$(rand 2 8)"); do
    cx=$((cx + $(rand -120 120))) && cy=$((cy + $(rand -90 90)))
    if [ "$cx" -lt 0 ]; then cx=0; fi
    if [ "$cy" -lt 0 ]; then cy=0; fi
    args+=(sleep 0.02 mousemove "$cx" "$cy")
  done
  args+=(mouseup "$button")
  xdotool "${args[@]}" 2>/dev/null || true
  if [ "$button" = 1 ]; then kind=drag_left; else kind=drag_right; fi
  count[$kind]=$((${count[$kind]:-0} + 1))
}

act_wheel() {
  local x y w h
  read -r x y w h < <(geometry) || true
  [ -n "${h:-}" ] || return 0
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat "$(rand 1 4)" --delay 15 \
    $((RANDOM % 2 + 4)) 2>/dev/null || true
  count[wheel]=$((${count[wheel]:-0} + 1))
}

act_resize() {
  xdotool windowsize "$win" "$(rand 120 1400)" "$(rand 90 1000)" 2>/dev/null || true
  count[resize]=$((${count[resize]:-0} + 1))
}

act_return() {
  xdotool key --window "$win" Return 2>/dev/null || true
  count[return]=$((${count[return]:-0} + 1))
}

# A double click on the title bar: the window manager's own maximise toggle.
act_maximise() {
  local x y w h top
  read -r x y w h < <(geometry) || true
  top=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | awk -F', ' '{ print $3 }')
  [ -n "${top:-}" ] && [ "$top" -gt 4 ] || return 0
  # On the title itself: on a narrow window the middle of the bar can be the iconify button, and
  # a box opened from an iconified window stays unseen.
  [ "${w:-0}" -ge 150 ] || return 0
  xdotool mousemove $((x + w / 3)) $((y - top / 2)) click --repeat 2 --delay 60 1 2>/dev/null || true
  count[maximise]=$((${count[maximise]:-0} + 1))
}

box_open() { xdotool search --onlyvisible --name '^TWidokan$' >/dev/null 2>&1; }

# F1, then the box titled TWidokan must appear; it is answered with Return and must go.
act_help() {
  local box="" i attempt
  xdotool key --window "$win" F1 2>/dev/null || true
  for i in $(seq 1 100); do
    box=$(xdotool search --onlyvisible --name '^TWidokan$' 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.05
  done
  if [ -z "$box" ]; then
    fail "F1 showed no help box (window state: $(xprop -id "$win" WM_STATE _NET_WM_STATE 2>/dev/null | tr '\n' ' '))"
    return 0
  fi
  check_dialogs help
  # Keys reach the toolkit's focus window, so the box must have the focus first.
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  sleep "0.$(rand 2 5)" # the scene goes on turning behind the box
  for attempt in 1 2 3; do
    xdotool key --window "$box" Return 2>/dev/null || true
    for i in $(seq 1 40); do
      box_open || break
      sleep 0.05
    done
    box_open || break
  done
  if box_open; then
    fail "the help box did not close on Return"
  elif [ "$attempt" -gt 1 ]; then
    count[help_retry]=$((${count[help_retry]:-0} + 1))
  fi
  count[help]=$((${count[help]:-0} + 1))
}

random_action() {
  local r=$((RANDOM % 100))
  if [ $r -lt 40 ]; then act_key
  elif [ $r -lt 52 ]; then act_drag 1
  elif [ $r -lt 60 ]; then act_drag 3
  elif [ $r -lt 74 ]; then act_wheel
  elif [ $r -lt 84 ]; then act_resize
  elif [ $r -lt 90 ]; then act_return
  elif [ $r -lt 96 ]; then act_maximise
  else act_help
  fi
}

# The same window state for every memory sample: restored, at the start size, settled.
settled_rss() {
  if maximised; then xdotool key --window "$win" Return 2>/dev/null || true; sleep 0.5; fi
  xdotool windowsize "$win" "$start_width" "$start_height" 2>/dev/null || true
  sleep 1.5
  rss_kb
}

screenshot() { import -window "$win" rgb:- 2>/dev/null | md5sum; }

# The stationary room fills the view whatever the camera, lights and pan: with the ambient light
# at full strength, switching it on and off again must change the picture both times.
picture_changes() {
  local a b c
  xdotool key --window "$win" --repeat 101 --delay 5 equal 2>/dev/null || true
  sleep 0.5
  a=$(screenshot)
  xdotool key --window "$win" n 2>/dev/null || true
  sleep 0.5
  b=$(screenshot)
  xdotool key --window "$win" n 2>/dev/null || true
  sleep 0.5
  c=$(screenshot)
  [ "$a" != "$b" ] && [ "$b" != "$c" ]
}

# The software renderer compiles a vertex program for every combination of enabled lights and
# fog it meets and keeps it (about 1 MB each, 512 in all). Visiting them all first keeps that
# bounded cache out of the growth figure; a random walk would take hours to see every one.
warm_up() {
  local flips=() i b
  for i in $(seq 1 256); do # Gray code: each step switches one light, the last returns to start
    b=0
    while [ $(((i >> b) & 1)) -eq 0 ] && [ $b -lt 7 ]; do b=$((b + 1)); done
    flips+=("$b")
  done
  xdotool key --window "$win" --delay 15 "${flips[@]}" m "${flips[@]}" m a b a b 2>/dev/null || true
  # Every new combination compiles a program before its frame shows, so the demo works through
  # the keys well after they are sent: wait until its memory holds still (at most 30 s).
  local before after
  after=$(rss_kb)
  for i in $(seq 1 30); do
    sleep 1
    before=$after
    after=$(rss_kb)
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b - a < a / 500) }' && break
  done
}

# --- the run ----------------------------------------------------------------------------------
warm_up
rss_warm=$(settled_rss)
echo "soak: RSS after warming the renderer's caches: $rss_warm kB"
if [ "$seconds" -ge 120 ]; then baseline_at=60; else baseline_at=$((seconds / 5)); fi
start=$SECONDS
rss_base=""
actions=0
timeline=()
next_sample=0
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  if ! alive; then
    fail "the demo ended during the run"
    break
  fi
  if [ -z "$rss_base" ] && [ $((SECONDS - start)) -ge "$baseline_at" ]; then
    rss_base=$(settled_rss)
    echo "soak: RSS after ${baseline_at}s: $rss_base kB"
  fi
  if [ $((SECONDS - start)) -ge "$next_sample" ]; then
    timeline+=("$((SECONDS - start))s:$(rss_kb)")
    next_sample=$((next_sample + 30))
  fi
  random_action
  actions=$((actions + 1))
  check_dialogs
  sleep "0.0$(rand 1 9)"
done

# --- afterwards -------------------------------------------------------------------------------
rss_end=0
growth="?"
if alive; then
  check_dialogs
  rss_end=$(settled_rss)
  if [ -n "$rss_base" ] && [ "$rss_base" -gt 0 ]; then
    growth=$(awk -v a="$rss_base" -v b="$rss_end" 'BEGIN { printf "%.2f", (b - a) * 100 / a }')
    # A run shorter than two minutes meets combinations of lights with fog, texturing, blending
    # and smoothing for the first time all through, and the renderer caches a program for each:
    # its growth is reported, not judged.
    if [ "$seconds" -ge 120 ]; then
      awk -v g="$growth" 'BEGIN { exit !(g < 5) }' || fail "resident memory grew by $growth %"
    fi
  else
    fail "no memory sample after ${baseline_at}s"
  fi
  xdotool getwindowname "$win" >/dev/null 2>&1 || fail "the main window is gone"
  picture_changes || fail "the picture no longer changes"
  check_dialogs
  xdotool key --window "$win" Escape 2>/dev/null || true
fi
status=0
for _ in $(seq 1 200); do
  alive || break
  sleep 0.05
done
if alive; then
  fail "Escape did not end the demo"
  kill "$demo_pid" 2>/dev/null || true
fi
wait "$demo_pid" || status=$?
demo_pid=""
[ "$status" = 0 ] || fail "the demo exited with code $status"

echo "soak: ${seconds}s, $actions actions, seed $seed"
for kind in key drag_left drag_right wheel resize return maximise help help_retry; do
  printf '  %-10s %d\n' "$kind" "${count[$kind]:-0}"
done
echo "  RSS start ${rss_start} kB, warmed ${rss_warm} kB, after ${baseline_at}s ${rss_base:-?} kB, end ${rss_end} kB, growth ${growth} %"
echo "  RSS during the run (kB, unsettled): ${timeline[*]}"
echo "  exit code $status"
if [ ${#failures[@]} -gt 0 ]; then
  echo "soak: ${#failures[@]} failure(s):"
  printf '  %s\n' "${failures[@]}"
  echo "--- demo output ---"
  tail -n 20 "$work/demo.log"
  exit 1
fi
echo "soak: passed"
