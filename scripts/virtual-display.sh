# Sourced by the other scripts: starts Xvfb and openbox on a free display number and stops them
# when the calling script exits.
#   start_virtual_display   sets DISPLAY; waits until the window manager is up

_vd_pids=()

stop_virtual_display() {
  local pid
  for pid in "${_vd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${_vd_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  _vd_pids=()
}

start_virtual_display() {
  local n
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >"${TMPDIR:-/tmp}/widokan-xvfb-$n.log" 2>&1 &
  _vd_pids+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on :$n" >&2; return 1; }
  openbox >"${TMPDIR:-/tmp}/widokan-openbox-$n.log" 2>&1 &
  _vd_pids+=($!)
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  trap stop_virtual_display EXIT
  echo "Virtual display $DISPLAY with openbox is up."
}

# Qt wants a private runtime directory.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/widokan-runtime.XXXXXX")
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
export QT_QPA_PLATFORM=xcb
