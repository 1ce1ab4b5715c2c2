#!/usr/bin/env bash
# Static checks: clang-tidy (with the repository's .clang-tidy) over the sources of the program,
# the tests, the benchmarks and the fuzzers, cppcheck over everything the build compiles, and
# every shell script in the repository through shellcheck.
# Prints one line per check and exits non-zero if any found a problem.
#   scripts/static-checks.sh [build dir, default build/] [clang-tidy|cppcheck|shellcheck...]
# clang-tidy and cppcheck need the configured build's compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build}"
shift || true
jobs=$(nproc)

check_clang_tidy() {
  run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "$root/src/" "$root/tests/" "$root/bench/" "$root/fuzz/" 2>&1 |
    grep -vE '^(clang-tidy-14 |[0-9]+ warnings generated|Suppressed|Use -header-filter|Enabled checks|$)' |
    tee "$build/clang-tidy.log" || true
  ! grep -qE '(error|warning):' "$build/clang-tidy.log"
}

check_cppcheck() {
  cppcheck --project="$build/compile_commands.json" --enable=warning,performance,portability \
    --library=googletest --library=opengl --inline-suppr --error-exitcode=1 -j "$jobs" -q \
    --suppress=missingIncludeSystem \
    --suppress='*:/usr/*' -i "$build"
}

# The repository's shell scripts: the files named *.sh and those that start with a shell's #!.
shell_scripts() {
  local file line
  git -C "$root" ls-files -z | while IFS= read -r -d '' file; do
    [ -f "$root/$file" ] || continue
    if [[ "$file" == *.sh ]]; then
      printf '%s\0' "$file"
    elif IFS= read -r line <"$root/$file" && [[ "$line" =~ ^\#!.*[/\ ](ba)?sh$ ]]; then
      printf '%s\0' "$file"
    fi
  done
}

# SC2119 is off: functions with optional arguments (start_display [XVFB_OPTIONS...]) are
# mostly called without any.
check_shellcheck() {
  local scripts
  mapfile -d '' -t scripts < <(shell_scripts)
  [ ${#scripts[@]} -gt 0 ] || { echo "shellcheck: no scripts found (not a git checkout?)" >&2; return 1; }
  (cd "$root" && shellcheck -x -P SCRIPTDIR -e SC2119 "${scripts[@]}")
}

run_check() {
  case "$1" in
  clang-tidy) check_clang_tidy ;;
  cppcheck) check_cppcheck ;;
  shellcheck) check_shellcheck ;;
  *)
    echo "static-checks: no check named $1" >&2
    exit 2
    ;;
  esac
}

checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(clang-tidy cppcheck shellcheck)
status=0
for check in "${checks[@]}"; do
  if run_check "$check"; then
    echo "$check: clean"
  else
    echo "$check: found problems (see above)" >&2
    status=1
  fi
done
exit $status
