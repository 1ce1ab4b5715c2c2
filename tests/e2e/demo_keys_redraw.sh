#!/usr/bin/env bash
# Every key redraws the real demo, keys without a command and keys without a virtual-key code of
# their own included. With the spin stopped and the room shown, T draws one frame with the room
# textured (the frame after finds texturing off again); the next key must draw the plain room.
#   demo_keys_redraw.sh DEMO_BINARY
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
demo=$1

start_display
start_demo "$demo"

# A click stops the spin: its press stops the timer, and a release after no move restarts nothing.
xdo windowactivate --sync "$win" >/dev/null
xdo mousemove --window "$win" $((width / 2)) $((height / 2))
xdo click 1
held=""
still() {
  local a b
  a=$(shot "$win" still-a)
  sleep 0.3
  b=$(shot "$win" still-b)
  held=$(pixels_differing "$a" "$b")
  [ "$held" = 0 ]
}
wait_until 3 still || fail "the scene kept turning after a click ($held pixels changed)"

press "$win" n
wait_until 5 shows "$win" blue ">=" $((width * height * 35 / 100)) || fail "N did not show the blue room"
plain=$(shot "$win" plain-room)

changed=""
differs_from_plain() {
  changed=$(pixels_differing "$plain" "$(shot "$win" "$1")")
  [ "$changed" -gt "$2" ]
}
equals_plain() {
  changed=$(pixels_differing "$plain" "$(shot "$win" "$1")")
  [ "$changed" = 0 ]
}

# Q has no command but a code; the others have no command, and the last three no code of
# their own. Caps Lock goes on and off again. KP_Home and KP_Begin are keypad 7 and 5 without
# Num Lock; colon and less are typed with Shift.
keys=(q Home End Prior Next Insert Delete Caps_Lock Caps_Lock semicolon colon less bracketleft
  apostrophe grave KP_Home KP_Begin KP_Delete KP_Divide F5 Menu adiaeresis F13 dead_acute)
for key in "${keys[@]}"; do
  press "$win" t
  wait_until 5 differs_from_plain "textured-before-$key" 1000 ||
    fail "T did not draw the textured room before $key ($changed pixels differ from the plain room)"
  press "$win" "$key"
  wait_until 3 equals_plain "after-$key" ||
    fail "$key did not redraw: the room stays textured ($changed pixels differ from the plain room)"
done
note "each of ${#keys[@]} keys redrew the frame: ${keys[*]}"

press "$win" Escape
wait_for_exit 10 "$pid"
[ "$PROGRAM_RC" = 0 ] || fail "exit code $PROGRAM_RC after Escape"
pass
