#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and builds examples/ against the installed package
# alone, with warnings as errors; checks that every installed header compiles on its own. With a
# display (DISPLAY set) it also runs the example: waits for its window, sends Escape and expects
# exit code 0.
#   scripts/check-install.sh [build dir, default build/]
# WIDOKAN_CHECK_KEEP=1 keeps the scratch folder and prints where it is. Ends with the line
# "check-install: N passed, N failed[, N skipped]"; the first failed check ends the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/widokan-install-check.XXXXXX")
pid=""
passed=0
failed=0
skipped=0
cleanup() {
  local status=$?
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ "${WIDOKAN_CHECK_KEEP:-0}" = 1 ]; then echo "Kept $work"; else rm -rf "$work"; fi
  if [ "$status" != 0 ] && [ "$failed" = 0 ]; then failed=1; fi
  echo "check-install: $passed passed, $failed failed$([ "$skipped" = 0 ] || echo ", $skipped skipped")"
}
trap cleanup EXIT
prefix="$work/prefix"
strict=(-Wall -Wextra -Wpedantic -Werror)
link=()
# Libraries built with the sanitizers need them in the consumer too.
case "$(sed -n 's/^WIDOKAN_SANITIZE:BOOL=//p' "$build/CMakeCache.txt" 2>/dev/null)" in
ON | TRUE | YES | 1 | on | true | yes)
  strict+=("-fsanitize=address,undefined" -fno-omit-frame-pointer)
  link+=("-fsanitize=address,undefined")
  ;;
esac

fail() {
  echo "check-install: FAIL: $*" >&2
  failed=1
  exit 1
}

passed() {
  echo "check-install: $*"
  passed=$((passed + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
for f in include/widokan/Widokan.h include/widokan/platform/Forms.h bin/widokan-demo; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
config=$(find "$prefix" -name WidokanConfig.cmake -print -quit)
[ -n "$config" ] || fail "WidokanConfig.cmake was not installed"
[ -e "$(dirname "$config")/WidokanConfigVersion.cmake" ] ||
  fail "WidokanConfigVersion.cmake was not installed"
passed "the headers, libraries, demo and package files are installed"

# A public header that includes a private or a Qt header fails here, not in a consumer's build.
count=0
while IFS= read -r header; do
  rel=${header#"$prefix/include/widokan/"}
  printf '#include "%s"\n' "$rel" |
    c++ -std=c++20 "${strict[@]}" -fsyntax-only -I "$prefix/include/widokan" -x c++ - ||
    fail "installed header $rel does not compile on its own"
  count=$((count + 1))
done < <(find "$prefix/include/widokan" -name '*.h' | sort)
passed "$count installed headers compile on their own"

# A fresh configure sees only the prefix, never the build tree.
cmake -S "$root/examples" -B "$work/example-build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="${strict[*]}" \
  -DCMAKE_EXE_LINKER_FLAGS="${link[*]}" \
  -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$work/example-configure.log" 2>&1 || {
  cat "$work/example-configure.log" >&2
  fail "configuring examples/ against $prefix failed"
}
cmake --build "$work/example-build" -j"$(nproc)" >"$work/example-build.log" 2>&1 || {
  cat "$work/example-build.log" >&2
  fail "building examples/ against $prefix failed"
}
grep -q "^Widokan_DIR:PATH=$prefix/" "$work/example-build/CMakeCache.txt" ||
  fail "examples/ found a Widokan package outside $prefix"
example="$work/example-build/widokan-cube"
[ -x "$example" ] || fail "the example was not built"
if grep -q -- "$root/src" "$work/example-build/CMakeFiles/widokan-cube.dir/flags.make"; then
  fail "the example was compiled with the source tree on its include path"
fi
passed "examples/ builds against the installed package"

if [ -z "${DISPLAY:-}" ]; then
  echo "check-install: no DISPLAY, the example was not run"
  skipped=1
  exit 0
fi

export QT_QPA_PLATFORM=xcb
(cd "$work" && exec "$example") &
pid=$!
window=""
for _ in $(seq 1 150); do
  window=$(timeout 10 xdotool search --all --onlyvisible --pid "$pid" --name '^Widokan example' \
    2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "the example's window did not appear"
sleep 1 # a few frames of the spin
# Focus, then the real keyboard: a key sent to the window itself races its destruction on Escape.
timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
  timeout 10 xdotool windowfocus --sync "$window" || fail "could not focus the example's window"
timeout 10 xdotool key --clearmodifiers Escape || fail "xdotool could not type Escape"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the example did not end on Escape"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the example exited with code $status"
passed "the example ran and ended on Escape with exit code 0"
