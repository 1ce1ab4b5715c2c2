#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the static checks
# (clang-tidy, cppcheck, shellcheck). Then, on a virtual display with a window manager, runs every
# test with ctest (unit, GL and end-to-end tests, the corpus replays, a one-minute soak), then the
# tests labelled `install`: the installed package of the static build and of a shared build (with
# its Debian packages), and runs the whole suite again under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer. A failed stage does not stop the ones after it
# unless they need what it made. The last line counts the tests and checks of every stage,
# "N passed, N failed[, N skipped]"; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${WIDOKAN_BUILD_DIR:-$root/build}"
asan_build="${build}-sanitize"
jobs=$(nproc)

passed=0
failed=0
skipped=0

stage() { printf '\n==== %s\n' "$*"; }

summary() {
  local line="$passed passed, $failed failed"
  [ "$skipped" = 0 ] || line+=", $skipped skipped"
  printf '\n%s\n' "$line"
  [ "$failed" = 0 ]
}

# A stage that is one check: check NAME COMMAND...
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $name" >&2
    failed=$((failed + 1))
  fi
}

# Runs ctest and adds its counts, read from its JUnit report: run_ctest BUILD_DIR [CTEST_OPTIONS...]
run_ctest() {
  local dir=$1 status=0
  shift
  local report="$dir/ctest-report.xml"
  rm -f "$report"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$report" "$@" || status=$?
  local suite counts="" name value
  suite=$(tr '\n\t' '  ' <"$report" 2>/dev/null | grep -o '<testsuite [^>]*>' | head -n 1) || true
  for name in tests failures disabled skipped; do
    value=$(grep -o " $name=\"[0-9]*\"" <<<"$suite" | tr -dc '0-9') || true
    [ -n "$value" ] || { counts=""; break; }
    counts+="$value "
  done
  if [ -z "$counts" ]; then
    echo "FAILED: ctest in $dir gave no report" >&2
    failed=$((failed + 1))
    return
  fi
  local total fails disabled skips
  read -r total fails disabled skips <<<"$counts"
  if [ "$status" != 0 ] && [ "$fails" = 0 ]; then fails=1; fi
  passed=$((passed + total - fails - disabled - skips))
  failed=$((failed + fails))
  skipped=$((skipped + disabled + skips))
}

stage "Installing missing packages"
if ! bash "$root/scripts/install-deps.sh"; then
  failed=$((failed + 1))
  summary || exit 1
fi

# The same options as scripts/run.sh and the README's install section, so that they share build/.
stage "Building"
built=1
# all_verify_interface_header_sets compiles each public header on its own.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIDOKAN_WERROR=ON &&
  cmake --build "$build" -j"$jobs" &&
  cmake --build "$build" -j"$jobs" --target all_verify_interface_header_sets || built=0
if [ "$built" = 0 ]; then
  echo "FAILED: the build" >&2
  failed=$((failed + 1))
fi

stage "Static checks"
for tool in clang-tidy cppcheck shellcheck; do
  check "$tool" bash "$root/scripts/static-checks.sh" "$build" "$tool"
done

stage "Starting a virtual display"
# shellcheck source=virtual-display.sh
source "$root/scripts/virtual-display.sh"
if ! start_virtual_display; then
  failed=$((failed + 1))
  summary || exit 1
fi

if [ "$built" = 1 ]; then
  stage "Tests"
  run_ctest "$build" -LE install

  # The shared library is built by a setup test, as a packager builds it (no tests or benchmarks).
  stage "The installed static library and shared library (with its Debian packages): headers," \
    "desktop files, example, README program, pkg-config, Meson"
  run_ctest "$build" -L install
fi

stage "Tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
# On X11: the same code runs on Wayland, where the sanitizers' slow-down also brings out a race
# inside Qt 6.4's Wayland plugin (a frame callback destroyed by two of its threads, which aborts
# in libwayland), not one of ours.
if cmake -S "$root" -B "$asan_build" -DWIDOKAN_WERROR=ON -DWIDOKAN_SANITIZE=ON -DWIDOKAN_BUILD_BENCH=OFF &&
  cmake --build "$asan_build" -j"$jobs"; then
  # intercept_tls_get_addr=0: with the dynamic TLS of the GL driver's and the toolkit's threads
  # tracked, LeakSanitizer's own tracer crashes at exit in about one process in five ("Tracer
  # caught signal 11", an upstream fault of GCC 12's runtime); those blocks are then scanned as
  # the heap chunks they are.
  LD_PRELOAD="$asan_build/libwidokan_keep_libraries_loaded.so" \
  ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$asan_build" -LE 'soak|wayland|install'
else
  echo "FAILED: the sanitizer build" >&2
  failed=$((failed + 1))
fi

summary
