#!/usr/bin/env bash
# clang-tidy (with the repository's .clang-tidy) over the program's and the fuzzers' sources, and
# cppcheck over everything the build compiles.
# Needs a configured build directory for its compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build}"
jobs=$(nproc)

run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "$root/src/" "$root/fuzz/" 2>&1 | grep -vE '^(clang-tidy-14 |[0-9]+ warnings generated|Suppressed|Use -header-filter|Enabled checks|$)' \
  | tee "$build/clang-tidy.log" || true
if grep -qE '(error|warning):' "$build/clang-tidy.log"; then
  echo "clang-tidy found problems (see above)" >&2
  exit 1
fi
echo "clang-tidy: clean"

cppcheck --project="$build/compile_commands.json" --enable=warning,performance,portability \
  --library=googletest --library=opengl --inline-suppr --error-exitcode=1 -j "$jobs" -q \
  --suppress=missingIncludeSystem \
  --suppress='*:/usr/*' -i "$build"
echo "cppcheck: clean"
