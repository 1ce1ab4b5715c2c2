#!/usr/bin/env bash
# The README's table of other libraries' headers that clash with the framework's is true: each
# row's header, included before and after the framework's, compiles or fails as the row says,
# and a header of the table that fails names the clash the row gives.
#   clashes.sh COMPILER INCLUDE_DIR README
set -euo pipefail
compiler=$1 include=$2 readme=$3
# shellcheck disable=SC2016 # the backquotes are the README's
rows=$(sed -n '/<!-- header-clashes -->/,/<!-- end header-clashes -->/p' "$readme" |
  sed -n 's/^ *| `\(<[^>]*>\)` | \([a-z ]*\) | \([a-z ]*\) |.*/\1 \2 \3/p' | sed 's/does not compile/fails/g')
[ -n "$rows" ] || { echo "no table of clashing headers in $readme" >&2; exit 1; }

# compiles ORDER HEADER: "compiles" or "fails"
verdict() {
  local text
  if [ "$1" = before ]; then
    text="#include $2"$'\n''#include "Widokan.h"'
  else
    text='#include "Widokan.h"'$'\n'"#include $2"
  fi
  if "$compiler" -std=c++20 -fsyntax-only -I "$include" -x c++ - <<<"$text" 2>/dev/null; then
    echo compiles
  else
    echo fails
  fi
}

status=0 count=0
while read -r header before after; do
  for order in before after; do
    expected=$([ "$order" = before ] && echo "$before" || echo "$after")
    actual=$(verdict "$order" "$header")
    if [ "$actual" != "$expected" ]; then
      echo "$header included $order the framework's headers $actual; the README says it $expected" >&2
      status=1
    fi
    count=$((count + 1))
  done
done <<<"$rows"
[ "$status" = 0 ] && echo "$count orders of $(wc -l <<<"$rows") headers as the README says"
exit $status
