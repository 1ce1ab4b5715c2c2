#!/usr/bin/env bash
# The keys a form receives on the US, French (AZERTY), German and Polish layouts, typed on the
# real keyboard by keycode: the main-row digit keys are 1 to 9 and 0 by position on every layout
# (on AZERTY unshifted they type & é " ' ( - è _ ç à), the key right of them has the minus code
# only where it bears the minus, the key left of W types the layout's letter, and AltGr arrives
# as Ctrl and Alt.
#   keyboard_layouts.sh KEY_PROBE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe=$1
layouts="$(dirname "${BASH_SOURCE[0]}")/keyboard_layouts.txt"
command -v setxkbmap >/dev/null || fail "setxkbmap is missing (scripts/install-deps.sh installs it)"

start_display
start_program "$(folder_with run)" "$probe"
pid=$PROGRAM_PID
win=$(main_window "$pid")
settle "$win"

keys_seen() { grep -c '^key ' "$PROGRAM_LOG" || true; }
has_keys() { [ "$(keys_seen)" -ge "$1" ]; }
# Types keys and prints the codes and shift states of the key-downs they gave: typed COUNT KEYS...
typed() {
  local count=$1 before
  shift
  before=$(keys_seen)
  press "$win" "$@"
  wait_until 5 has_keys $((before + count)) || fail "$count key-downs did not arrive: $*"
  grep '^key ' "$PROGRAM_LOG" | tail -n +$((before + 1)) | cut -d' ' -f2,3 | tr '\n' ' '
}

digits="49 0 50 0 51 0 52 0 53 0 54 0 55 0 56 0 57 0 48 0"
while read -r layout letter beside; do
  [[ "$layout" != \#* ]] || continue
  setxkbmap -layout "$layout" || fail "setxkbmap -layout $layout failed"
  got=$(typed 12 10 11 12 13 14 15 16 17 18 19 24 20)
  note "$layout: $got"
  [ "$got" = "$digits $letter 0 $beside 0 " ] ||
    fail "on the $layout layout the digit row, keycode 24 and keycode 20 gave: $got"
done <"$layouts"

# German AltGr+Q types '@': Ctrl and Alt are held (the AltGr key itself comes first).
setxkbmap -layout de || fail "setxkbmap -layout de failed"
got=$(typed 2 ISO_Level3_Shift+24)
note "de AltGr+Q: $got"
[[ "$got" =~ ^[0-9]+\ 6\ [0-9]+\ 6\ $ ]] || fail "German AltGr+Q gave: $got"

press "$win" Escape
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
