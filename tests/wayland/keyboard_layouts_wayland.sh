#!/usr/bin/env bash
# The keys a form receives on native Wayland, as on X11 (tests/e2e/keyboard_layouts.sh): typed
# through weston's seat by keycode, each layout on a compositor of its own. The main-row digits
# are 1 to 9 and 0 by position on every layout, the key left of W types the layout's letter,
# AltGr arrives as Ctrl and Alt; on the US layout the other keys the demo and the framework use
# give their Windows codes.
#   keyboard_layouts_wayland.sh KEY_PROBE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe=$1
layouts="$(dirname "${BASH_SOURCE[0]}")/../e2e/keyboard_layouts.txt"
main='^Widokan, OpenGL [0-9]'

# Starts the probe on a nested compositor with the layout: probe_on LAYOUT
probe_on() {
  start_compositor --nested --layout "$1"
  start_program "$(folder_with "run-$1")" "$probe"
  pid=$PROGRAM_PID
  wait_view "$pid" "$main"
}
keys_seen() { grep -c '^key ' "$PROGRAM_LOG" || true; }
has_keys() { [ "$(keys_seen)" -ge "$1" ]; }
# Types keys once the window has the keyboard, and prints the codes and shift states of the
# key-downs they gave: typed COUNT KEYS...
typed() {
  local count=$1 before
  shift
  press_until 10 Shift_L has_keys 1 || fail "the window never got the keyboard"
  before=$(keys_seen)
  keys "$@"
  wait_until 5 has_keys $((before + count)) || fail "$count key-downs did not arrive: $*"
  grep '^key ' "$PROGRAM_LOG" | tail -n +$((before + 1)) | cut -d' ' -f2,3 | tr '\n' ' '
}
finish() {
  keys Escape
  wait_for_exit 10 "$pid"
  [ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
}

digits="49 0 50 0 51 0 52 0 53 0 54 0 55 0 56 0 57 0 48 0"
while read -r layout letter beside; do
  [[ "$layout" != \#* ]] || continue
  probe_on "$layout"
  got=$(typed 12 10 11 12 13 14 15 16 17 18 19 24 20)
  note "$layout: $got"
  [ "$got" = "$digits $letter 0 $beside 0 " ] ||
    fail "on the $layout layout the digit row, keycode 24 and keycode 20 gave: $got"
  if [ "$layout" = us ]; then
    # = and keypad + and -, Enter and keypad Enter, the arrows, the ISO key, Shift+A (F1 would
    # open the about box, which takes the keyboard)
    got=$(typed 12 21 86 82 36 104 113 111 114 116 94 shift+38)
    note "us, other keys: $got"
    # (whether the Shift press itself carries Shift depends on when the compositor's modifier
    # event arrives)
    [[ "$got" =~ ^"187 0 107 0 109 0 13 0 13 0 37 0 38 0 39 0 40 0 226 0 16 "[01]" 65 1 "$ ]] ||
      fail "on the us layout the other keys gave: $got"
  fi
  if [ "$layout" = de ]; then
    # German AltGr+Q types '@': Ctrl and Alt are held (the AltGr key itself comes first).
    got=$(typed 2 ISO_Level3_Shift+24)
    note "de AltGr+Q: $got"
    [[ "$got" =~ ^[0-9]+\ 6\ [0-9]+\ 6\ $ ]] || fail "German AltGr+Q gave: $got"
  fi
  finish
done <"$layouts"
pass
