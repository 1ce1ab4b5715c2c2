#!/usr/bin/env bash
# Builds the demo and runs it from a folder holding its three textures, on the user's Wayland or
# X display. With neither, it runs on a virtual X display, saves a screenshot of the first
# frames, closes the demo with Escape and says where the screenshot is.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${WIDOKAN_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
# The same options as scripts/test.sh and the README's install section, so that they share build/.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIDOKAN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target widokan-demo

rundir="$build/run"
mkdir -p "$rundir"
cp "$root"/assets/tekstura[123].bmp "$rundir/"
cd "$rundir"

# The user's own display: a Wayland session's compositor, or an X server.
wayland_socket=${WAYLAND_DISPLAY:-wayland-0}
[[ "$wayland_socket" == /* ]] || wayland_socket="${XDG_RUNTIME_DIR:-/nonexistent}/$wayland_socket"
if [ -S "$wayland_socket" ] || { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
  exec "$build/src/widokan-demo"
fi

# shellcheck source=virtual-display.sh
source "$root/scripts/virtual-display.sh"
start_virtual_display
"$build/src/widokan-demo" &
demo=$!
track_process "$demo"
window=""
for _ in $(seq 1 100); do
  window=$(timeout 10 xdotool search --name '^Widokan, OpenGL' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The demo's window did not appear." >&2
  kill "$demo" 2>/dev/null || true
  exit 1
fi
sleep 0.3 # the first frames, while the text still faces the viewer
shot="$root/out/demo-screenshot.png"
mkdir -p "$(dirname "$shot")"
timeout 10 import -window "$window" "$shot" || { echo "The screenshot failed." >&2; exit 1; }
timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
timeout 10 xdotool key --window "$window" Escape || true
for _ in $(seq 1 100); do
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo" 2>/dev/null; then
  echo "The demo did not end on Escape within 10 s; it was stopped." >&2
  kill "$demo" 2>/dev/null || true
fi
status=0
wait "$demo" || status=$?
untrack_process "$demo"
echo "Screenshot of the demo: $shot (the demo exited with code $status)"
