#!/usr/bin/env bash
# Runs a command as a client of a compositor of its own: headless weston, with no X display.
#   on-weston.sh [--no-decorations] [--timeout SECONDS] -- COMMAND [ARGUMENTS...]
# --no-decorations asks the toolkit to draw no window frame, as where the compositor draws it.
# Exits with the command's status; 124 when it ran out of time.
set -euo pipefail
# shellcheck source=../../scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

limit=600
while [ $# -gt 0 ]; do
  case $1 in
  --no-decorations) export QT_WAYLAND_DISABLE_WINDOWDECORATION=1 ;;
  --timeout) limit=$2 && shift ;;
  --) shift && break ;;
  *) echo "on-weston.sh: unknown option $1" >&2 && exit 2 ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "on-weston.sh: no command" >&2; exit 2; }

start_wayland_display || exit 1
status=0
run_tracked timeout --kill-after=5 "$limit" "$@" || status=$?
exit "$status"
