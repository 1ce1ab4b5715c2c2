#!/usr/bin/env bash
# The lines the README's failure table quotes are the demo's own: started without a display and
# with one that no server answers, the demo writes exactly the quoted line and ends with status 1.
#   readme_lines.sh DEMO_BINARY README
# shellcheck disable=SC2016 # the backquotes are the README's
set -euo pipefail
demo=$1 readme=$2
status=0

# The line the README quotes in the row that starts with ROW: quoted ROW
quoted() {
  local row
  row=$(grep -F "| $1 |" "$readme" | head -n 1)
  sed -n 's/^| [^|]* | `\([^`]*\)`.*/\1/p' <<<"$row"
}

# check ROW COMMAND...: the command's standard error is the row's quoted line, its status 1
check() {
  local row=$1 expected actual rc=0
  shift
  expected=$(quoted "$row")
  [ -n "$expected" ] || { echo "the README has no quoted line in its row '$row'" >&2; status=1; return; }
  actual=$("$@" 2>&1 >/dev/null) || rc=$?
  if [ "$actual" != "$expected" ] || [ "$rc" != 1 ]; then
    echo "row '$row': the README quotes '$expected'; the demo wrote '$actual', status $rc" >&2
    status=1
  fi
}

check 'no `DISPLAY`' env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$demo"

# The README's example display, or else one that no server listens on, named in its place.
row='no X server answers on `DISPLAY`'
shown=$(quoted "$row" | sed -n 's/.*"\(:[0-9]*\)".*/\1/p')
[ -n "$shown" ] || { echo "the README's row '$row' names no display" >&2; exit 1; }
free=${shown#:}
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
expected=$(quoted "$row" | sed "s/\"$shown\"/\":$free\"/")
rc=0
actual=$(env -u WAYLAND_DISPLAY DISPLAY=":$free" QT_QPA_PLATFORM=xcb "$demo" 2>&1 >/dev/null) || rc=$?
if [ "$actual" != "$expected" ] || [ "$rc" != 1 ]; then
  echo "row '$row': expected '$expected'; the demo wrote '$actual', status $rc" >&2
  status=1
fi
[ "$status" = 0 ] && echo "the README's quoted lines are the demo's"
exit $status
