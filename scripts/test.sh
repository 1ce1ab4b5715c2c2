#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, runs the static checks, starts a
# virtual display with a window manager and runs every test, checks the installed package and
# the Debian package (scripts/check-install.sh), then runs the whole suite again under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${WIDOKAN_BUILD_DIR:-$root/build}"
asan_build="${build}-sanitize"
jobs=$(nproc)

stage() { printf '\n==== %s\n' "$*"; }

stage "Installing missing packages"
bash "$root/scripts/install-deps.sh"

stage "Building"
cmake -S "$root" -B "$build" -DWIDOKAN_WERROR=ON
cmake --build "$build" -j"$jobs"

stage "Static checks: clang-tidy and cppcheck"
bash "$root/scripts/static-checks.sh" "$build"

source "$root/scripts/virtual-display.sh"
start_virtual_display

stage "Tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

stage "The installed package: headers, desktop files, example, README program, pkg-config, .deb"
bash "$root/scripts/check-install.sh" "$build"

stage "Tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
cmake -S "$root" -B "$asan_build" -DWIDOKAN_WERROR=ON -DWIDOKAN_SANITIZE=ON -DWIDOKAN_BUILD_BENCH=OFF
cmake --build "$asan_build" -j"$jobs"
LD_PRELOAD="$asan_build/libwidokan_keep_libraries_loaded.so" \
ASAN_OPTIONS=detect_leaks=1 \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan_build" --output-on-failure -j"$jobs" -LE soak
