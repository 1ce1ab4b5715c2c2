#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a virtual display with a window
# manager, and runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${WIDOKAN_BUILD_DIR:-$root/build}"
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DWIDOKAN_WERROR=ON
cmake --build "$build" -j"$jobs"

source "$root/scripts/virtual-display.sh"
start_virtual_display
ctest --test-dir "$build" --output-on-failure -j"$jobs"
