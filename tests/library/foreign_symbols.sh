#!/usr/bin/env bash
# No symbol that another library defines is defined by the framework's libraries: a definition
# there would replace that library's function in every program linking the framework (or clash
# with it when both are linked statically).
#   foreign_symbols.sh PROGRAM LIBRARY...
# The other libraries are every shared library PROGRAM loads except the LIBRARYs themselves.
set -euo pipefail
export LC_ALL=C
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Global symbols a file defines, one a line: defined FILE
defined() {
  case "$1" in
  *.a) nm -g --defined-only "$1" 2>/dev/null | awk 'NF == 3 && $2 != "U" { print $3 }' ;;
  *) nm -D --defined-only "$1" | awk 'NF == 3 && $2 != "U" { print $3 }' ;;
  esac
}

ours=()
for library in "$@"; do
  ours+=("$(readlink -f "$library")")
done
for library in "$@"; do
  defined "$library"
done | sort -u >"$work/ours"
[ -s "$work/ours" ] || { echo "no symbols defined by $*" >&2; exit 1; }

ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | while read -r dependency; do
  real=$(readlink -f "$dependency")
  for mine in "${ours[@]}"; do [ "$real" = "$mine" ] && continue 2; done
  defined "$dependency" | sed "s|\$| $(basename "$dependency")|"
done | sort -u -k1,1 >"$work/theirs"

clashes=$(join "$work/ours" "$work/theirs" || true)
if [ -n "$clashes" ]; then
  echo "the framework defines symbols of other libraries:" >&2
  echo "$clashes" >&2
  exit 1
fi
echo "$(wc -l <"$work/ours") symbols of the framework, none defined by" \
  "$(cut -d' ' -f2 "$work/theirs" | sort -u | wc -l) libraries it loads"
