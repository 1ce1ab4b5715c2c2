#!/usr/bin/env bash
# A consumer compiling as C++17 gets one error from each installed header, and it says that
# C++20 is needed.
#   cxx17.sh COMPILER INCLUDE_DIR HEADER...
set -euo pipefail
compiler=$1 include=$2
shift 2
status=0
for header in "$@"; do
  errors=$(printf '#include "%s"\n' "$header" |
    "$compiler" -std=c++17 -fsyntax-only -I "$include" -x c++ - 2>&1 | grep 'error:' || true)
  if [ "$(wc -l <<<"$errors")" != 1 ] || ! grep -q 'need C++20' <<<"$errors"; then
    echo "$header as C++17 gave:" >&2
    echo "$errors" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "$# headers each give one error as C++17: C++20 is needed"
exit $status
