#!/usr/bin/env bash
# A double click on the real demo: its second press is a double click only, so it neither stops a
# spin nor resets the drag. A small flick starts a spin; a click right after it, which the toolkit
# counts as the second click of a double click, leaves the scene turning; a single click then
# stops it.
#   demo_double_click.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

start_display
start_demo "$demo"

changed=""
turning() {
  changed=$(changes_within "$win" "$1")
  [ "$changed" -gt 500 ]
}
still() {
  changed=$(changes_within "$win" "$1")
  [ "$changed" = 0 ]
}

xdo windowactivate --sync "$win" >/dev/null
xdo mousemove --window "$win" $((width / 2)) $((height / 2))
sleep 0.2
# A flick of 3 pixels (within the double-click distance), then a click, all within the
# double-click interval: press, move, release, press + double click, release.
xdo mousedown 1 mousemove_relative -- 3 0 mouseup 1 click 1
sleep 0.2
wait_until 2 turning after-double-click ||
  fail "the double click stopped the spin ($changed pixels changed in 300 ms)"
note "after the double click: still turning ($changed pixels changed in 300 ms)"

sleep 0.6 # past the double-click interval: the next click is a click of its own
xdo click 1
wait_until 2 still after-click || fail "a single click did not stop the spin ($changed pixels)"
note "a single click stopped the spin"

press "$win" Escape
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
