#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), starts a virtual display with a window manager
# and runs every benchmark, printing its figures. A benchmark is any executable under
# build-bench/bench named bench_* or *_bench; helper programs (probes) are named otherwise.
# Each runs from its own build folder. Exits non-zero if a benchmark failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${WIDOKAN_BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWIDOKAN_BUILD_TESTS=OFF \
  -DWIDOKAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# shellcheck source=virtual-display.sh
source "$root/scripts/virtual-display.sh"
start_virtual_display

echo "Machine: $(nproc) cores, $(uname -m); Xvfb with openbox on $DISPLAY"
mapfile -t benches < <(find "$build/bench" -type f -perm -u+x \( -name 'bench_*' -o -name '*_bench' \) \
  -not -path '*/CMakeFiles/*' | sort)
[ ${#benches[@]} -gt 0 ] || { echo "No benchmark was built." >&2; exit 1; }

failed=()
for bench in "${benches[@]}"; do
  name=$(basename "$bench")
  echo
  echo "== $name =="
  start=${EPOCHREALTIME/./}
  if ! (cd "$(dirname "$bench")" && "$bench"); then failed+=("$name"); fi
  elapsed=$(((${EPOCHREALTIME/./} - start) / 100000))
  echo "($name took $((elapsed / 10)).$((elapsed % 10)) s)"
done

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "All ${#benches[@]} benchmarks ran."
