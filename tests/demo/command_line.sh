#!/usr/bin/env bash
# The demo's command line, run with no display at all: --help and --version answer on standard
# output with exit status 0, or status 1 and the reason when the answer cannot be written; any
# other argument gives the usage on standard error and status 2.
#   command_line.sh DEMO_BINARY VERSION
set -euo pipefail
demo=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/widokan-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# check EXPECTED_STATUS STDOUT_PATTERN STDERR_PATTERN ARGUMENTS... (an empty pattern: no output)
check() {
  local expected=$1 out_pattern=$2 err_pattern=$3 status=0
  shift 3
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 10 "$demo" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
  local problem=""
  [ "$status" = "$expected" ] || problem+=" exit status $status, expected $expected;"
  if [ -z "$out_pattern" ]; then
    [ ! -s "$work/out" ] || problem+=" unexpected standard output;"
  else
    grep -Eq -- "$out_pattern" "$work/out" || problem+=" standard output lacks /$out_pattern/;"
  fi
  if [ -z "$err_pattern" ]; then
    [ ! -s "$work/err" ] || problem+=" unexpected standard error;"
  else
    grep -Eq -- "$err_pattern" "$work/err" || problem+=" standard error lacks /$err_pattern/;"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: widokan-demo $*:$problem" >&2
    sed 's/^/  out: /' "$work/out" >&2
    sed 's/^/  err: /' "$work/err" >&2
    failures=$((failures + 1))
  else
    echo "ok: widokan-demo $* -> $status"
  fi
}

usage='^Usage: widokan-demo \[--help \| --version\]$'
check 0 "$usage" "" --help
check 0 "^widokan-demo ${version//./\\.}$" "" --version
check 2 "" "$usage" --bogus
check 2 "" "$usage" -h
check 2 "" "$usage" ""
check 2 "" "$usage" --help --version
check 2 "" "$usage" --version=1
check 2 "" "$usage" extra-file.bmp

# A failed write of the answer: status 1 and the reason on standard error, as the usual tools do.
# written_nowhere NAME REDIRECTION PATTERN ARGUMENT
written_nowhere() {
  local name=$1 redirection=$2 pattern=$3 status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 10 \
    bash -c "exec \"\$0\" \"\$1\" $redirection" "$demo" "$4" 2>"$work/err" || status=$?
  if [ "$status" = 1 ] && grep -Eq -- "^widokan-demo: cannot write to standard output: $pattern$" "$work/err"; then
    echo "ok: widokan-demo $4, $name -> 1"
  else
    echo "FAIL: widokan-demo $4, $name: exit status $status, expected 1 with /$pattern/" >&2
    sed 's/^/  err: /' "$work/err" >&2
    failures=$((failures + 1))
  fi
}
for argument in --help --version; do
  written_nowhere "output on a full disk" ">/dev/full" "No space left on device" "$argument"
  written_nowhere "output closed" ">&-" "Bad file descriptor" "$argument"
done

[ "$failures" = 0 ] || exit 1
echo PASS
