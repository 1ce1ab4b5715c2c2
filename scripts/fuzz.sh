#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them, in parallel, for the given
# number of seconds; prints the executions and findings of each.
# Usage: scripts/fuzz.sh <seconds> [target...]   (WIDOKAN_FUZZ_BUILD overrides the build dir)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh <seconds> [target...]}
shift
build=${WIDOKAN_FUZZ_BUILD:-$root/build-fuzz}

# target:seed corpus directory
all_targets=(
  bmp_fuzzer:fuzz/corpus/bmp
  jpeg_fuzzer:fuzz/corpus/jpeg
  message_fuzzer:fuzz/corpus/messages
)
selected=()
for entry in "${all_targets[@]}"; do
  name=${entry%%:*}
  if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then selected+=("$entry"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "no such target: $*" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIDOKAN_BUILD_FUZZ=ON -DWIDOKAN_BUILD_TESTS=OFF \
  -DWIDOKAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${selected[@]%%:*}"

# The message fuzzer drives a live window: it gets a virtual display unless one is set, and the
# leaks that Mesa, Qt and fontconfig keep until exit are suppressed as in the tests.
# The fuzzers are tracked, so that they end with this script.
# shellcheck source=virtual-display.sh
source "$root/scripts/virtual-display.sh"
if [[ " ${selected[*]%%:*} " == *" message_fuzzer "* ]]; then
  [ -n "${DISPLAY:-}" ] || start_virtual_display
fi
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}

pids=()
for entry in "${selected[@]}"; do
  name=${entry%%:*}
  work=$build/fuzz-runs/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  # The run grows its own copy of the corpus; the committed seeds stay as they are.
  "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/${entry#*:}" \
    >"$work/log.txt" 2>&1 &
  pids+=($!)
  track_process "$!"
done

status=0
for i in "${!selected[@]}"; do
  name=${selected[$i]%%:*}
  work=$build/fuzz-runs/$name
  wait "${pids[$i]}" || status=1
  untrack_process "${pids[$i]}"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
  findings=$(find "$work/artifacts" -type f | wc -l)
  echo "$name: ${execs:-?} executions, $findings findings (log: $work/log.txt)"
  [ "$findings" -eq 0 ] || { status=1; find "$work/artifacts" -type f; }
done
exit $status
