#!/usr/bin/env bash
# Checks the framework and the demo as others get them, with warnings as errors:
#  - installs a built tree into a scratch prefix; every installed header compiles on its own;
#  - the menu entry and the AppStream metainfo validate;
#  - examples/, the README's program (the code blocks of README.md fenced as `readme-example`)
#    and a one-file program through pkg-config build against the installed package alone;
#  - each on a private virtual display: the example and the README's program run (the latter
#    must draw a lit object), and the installed demo, started from a folder without textures,
#    finds its own and shows no message box; Escape ends each with exit code 0;
#  - `cpack -G DEB` builds a package whose contents are complete and which lintian passes
#    without errors; unpacked with dpkg -x (never installed), its demo runs the same way.
#   scripts/check-install.sh [build dir, default build/]
# WIDOKAN_CHECK_KEEP=1 keeps the scratch folder and prints where it is. The last line counts
# the checks: "check-install: N passed, N failed[, N skipped]"; the first failure ends the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

[ "${WIDOKAN_CHECK_KEEP:-0}" = 1 ] && export E2E_KEEP=1
E2E_ASSETS="$root/assets"
E2E_PIXELS=${E2E_PIXELS:-$build/tests/e2e/e2e-pixels}
# The end-to-end helpers: private displays, windows, keys, screenshots; cleanup at exit.
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
work=$E2E_WORK
passed=0
skipped=0
counts() { echo "check-install: $passed passed, $1 failed$([ "$skipped" = 0 ] || echo ", $skipped skipped")"; }
# On stderr, so that a failure inside a command substitution still shows its counts.
fail() {
  echo "check-install: $*" >&2
  counts 1 >&2
  exit 1
}
# A check that passed: say WHAT; one that was not made: skip WHY.
say() {
  echo "check-install: $*"
  passed=$((passed + 1))
}
skip() {
  echo "check-install: $*"
  skipped=$((skipped + 1))
}
finish() {
  counts 0
  pass
}

prefix="$work/prefix"
strict=(-Wall -Wextra -Wpedantic -Werror)
link=()
# Libraries built with the sanitizers need them in the consumer too.
sanitized=0
case "$(sed -n 's/^WIDOKAN_SANITIZE:BOOL=//p' "$build/CMakeCache.txt" 2>/dev/null)" in
ON | TRUE | YES | 1 | on | true | yes)
  sanitized=1
  strict+=("-fsanitize=address,undefined" -fno-omit-frame-pointer)
  link+=("-fsanitize=address,undefined")
  ;;
esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
app_id=org.widokan.Demo

# Runs a command with its output in a log, shown only when it fails: logged NAME COMMAND...
logged() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 || {
    cat "$work/$name.log" >&2
    fail "$name failed: $*"
  }
}

# ---------------------------------------------------------------------------------------------
# The installed tree

logged install cmake --install "$build" --prefix "$prefix"
installed=(
  include/widokan/Widokan.h include/widokan/platform/Forms.h bin/widokan-demo
  share/widokan/tekstura1.bmp share/widokan/tekstura2.bmp share/widokan/tekstura3.bmp
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/widokan-demo.1.gz
  share/doc/widokan/copyright share/doc/widokan/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  installed+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for f in "${installed[@]}"; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
config=$(find "$prefix" -name WidokanConfig.cmake -print -quit)
[ -n "$config" ] || fail "WidokanConfig.cmake was not installed"
[ -e "$(dirname "$config")/WidokanConfigVersion.cmake" ] ||
  fail "WidokanConfigVersion.cmake was not installed"
pc=$(find "$prefix" -name widokan.pc -print -quit)
[ -n "$pc" ] || fail "widokan.pc was not installed"
for size in 16 48 256; do
  geometry=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png")
  [ "$geometry" = "${size}x$size" ] || fail "the ${size}x$size icon is $geometry"
done

# A public header that includes a private or a Qt header fails here, not in a consumer's build.
count=0
while IFS= read -r header; do
  rel=${header#"$prefix/include/widokan/"}
  printf '#include "%s"\n' "$rel" |
    c++ -std=c++20 "${strict[@]}" -fsyntax-only -I "$prefix/include/widokan" -x c++ - ||
    fail "installed header $rel does not compile on its own"
  count=$((count + 1))
done < <(find "$prefix/include/widokan" -name '*.h' | sort)
say "$count installed headers compile on their own"

logged desktop-file-validate desktop-file-validate "$prefix/share/applications/$app_id.desktop"
logged appstreamcli appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"
[ "$("$prefix/bin/widokan-demo" --version)" = "widokan-demo $version" ] ||
  fail "the installed demo does not report version $version"
grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo does not name the MIT licence"
copyright="$prefix/share/doc/widokan/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
{ grep -qx 'License: MIT' "$copyright" && grep -q 'The Widokan authors' "$copyright"; } ||
  fail "the copyright file does not give the MIT licence of The Widokan authors"
# The licence's own paragraph, its text unindented, is LICENSE's permission notice.
awk '/^License: MIT$/ { text = 1; next } text && /^ / { sub(/^ /, ""); print ($0 == "." ? "" : $0); next }
  { text = 0 }' "$copyright" | cmp -s - <(sed -n '/^Permission/,$p' "$root/LICENSE") ||
  fail "the copyright file's MIT text differs from LICENSE"
say "the menu entry and the metainfo validate; both name the MIT licence"

# ---------------------------------------------------------------------------------------------
# Programs built against the installed package alone

# Configures and builds a CMake project against the prefix: build_against NAME SOURCE_DIR
build_against() {
  local name=$1 source=$2 dir="$work/$1-build"
  logged "$name-configure" cmake -S "$source" -B "$dir" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="${strict[*]}" \
    -DCMAKE_EXE_LINKER_FLAGS="${link[*]}" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON
  logged "$name-build" cmake --build "$dir" -j"$(nproc)"
  grep -q "^Widokan_DIR:PATH=$prefix/" "$dir/CMakeCache.txt" ||
    fail "$name found a Widokan package outside $prefix"
  if grep -rqs -- "$root/src" "$dir/CMakeFiles" --include=flags.make; then
    fail "$name was compiled with the source tree on its include path"
  fi
}

build_against example "$root/examples"
example="$work/example-build/widokan-cube"
[ -x "$example" ] || fail "the example was not built"
say "examples/ builds against the installed package"

# The README's program, exactly as the README shows it: the first block fenced `readme-example`
# is its CMakeLists.txt, the second its main.cpp.
readme_dir="$work/readme-example"
mkdir -p "$readme_dir"
awk -v dir="$readme_dir" '
  /^```[a-z]+ readme-example$/ { n++; file = dir "/" (n == 1 ? "CMakeLists.txt" : "main.cpp"); next }
  /^```/ && file { file = ""; next }
  file { print > file }
  END { exit n != 2 }' "$root/README.md" || fail "README.md does not hold two readme-example blocks"
build_against readme "$readme_dir"
readme_program="$work/readme-build/my-scene"
[ -x "$readme_program" ] || fail "the README's program was not built as build/my-scene"
say "the README's program builds against the installed package"

# The library as installed: shared (with its SONAME, exporting the public API only) or static
# (position-independent: a consumer's shared library links it).
libdir=$(dirname "$pc")/..
if [ -e "$libdir/libwidokan.so" ]; then
  kind=shared
  library=$(readlink -f "$libdir/libwidokan.so")
  [ "$(basename "$library")" = "libwidokan.so.$version" ] ||
    fail "libwidokan.so points to $(basename "$library"), not libwidokan.so.$version"
  [ -e "$libdir/libwidokan.so.${version%%.*}" ] || fail "no libwidokan.so.${version%%.*} link"
  [ ! -e "$libdir/libwidokan.a" ] || fail "a shared build installed a static library too"
else
  kind=static
  library="$libdir/libwidokan.a"
  [ -e "$library" ] || fail "neither libwidokan.so nor libwidokan.a was installed"
fi
mapfile -t installed_headers < <(find "$prefix/include/widokan" -name '*.h')
logged public-symbols bash "$root/tests/library/public_symbols.sh" "$library" "${version%%.*}" \
  "${installed_headers[@]}"
for seam in Testing.h GraphicsFaults.h FontRequests.h; do
  [ ! -e "$prefix/include/widokan/platform/$seam" ] || fail "the test-support header $seam was installed"
done
! grep -rqwE 'DescribeFont|AnsiToUnicode|WaitUntilExposed|GraphicsFaults' "$prefix/include/widokan" ||
  fail "an installed header declares a test seam"
plugin_dir="$work/plugin"
mkdir -p "$plugin_dir"
cat >"$plugin_dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Plugin LANGUAGES CXX)
find_package(Widokan 1.2 REQUIRED)
add_library(scene-plugin SHARED plugin.cpp)
target_link_libraries(scene-plugin PRIVATE Widokan::widokan)
EOF
cat >"$plugin_dir/plugin.cpp" <<'EOF'
#include "Teksturowanie.h"
extern "C" unsigned int* LoadPluginTexture(const char* name, int* width, int* height) {
  return LoadTextureImage(name, *width, *height);
}
EOF
build_against plugin "$plugin_dir"
say "the $kind library ($(basename "$library")) exports only its public API; a consumer's shared library links it"

# The program defining the internals' names, against the installed library (run below).
build_against common-names "$root/tests/library/common-names"

# A Makefile user's one-file program, through pkg-config in the plain form that pkg_check_modules
# and Meson use; and the same program built by Meson.
cat >"$work/pc-program.cpp" <<'EOF'
#include "Teksturowanie.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int width = 0, height = 0;
  const std::unique_ptr<unsigned int[]> pixels(LoadTextureImage(argv[1], width, height));
  if (!pixels) return 1;
  std::printf("%dx%d %08x\n", width, height, pixels[0]);
  return 0;
}
EOF
PKG_CONFIG_PATH="$(dirname "$pc")"
export PKG_CONFIG_PATH
cflags=$(pkg-config --cflags widokan) || fail "pkg-config does not know widokan"
libs=$(pkg-config --libs widokan)
case " $cflags $libs " in
*" -I$root/"* | *" -L$build"*) fail "pkg-config points into the source or build tree: $cflags $libs" ;;
esac
case " $cflags " in
*qt6* | *Qt6* | *" -D"*) fail "pkg-config --cflags gives what the headers do not need: $cflags" ;;
esac
# shellcheck disable=SC2086 # the flags split on purpose
logged pkg-config-build c++ -std=c++20 "${strict[@]}" "$work/pc-program.cpp" -o "$work/pc-program" \
  $cflags $libs "${link[@]}"
mkdir -p "$work/meson-program"
cp "$work/pc-program.cpp" "$work/meson-program/main.cpp"
cat >"$work/meson-program/meson.build" <<'EOF'
project('pc-program', 'cpp', default_options: ['cpp_std=c++20', 'warning_level=3', 'werror=true'])
executable('pc-program', 'main.cpp', dependencies: dependency('widokan', version: '>=1.2'))
EOF
meson_args=()
[ "$sanitized" = 0 ] || meson_args=("-Db_sanitize=address,undefined")
logged meson-setup meson setup "${meson_args[@]}" "$work/meson-build" "$work/meson-program"
logged meson-build meson compile -C "$work/meson-build"
for program in "$work/pc-program" "$work/meson-build/pc-program"; do
  output=$(env -u DISPLAY "$program" "$prefix/share/widokan/tekstura1.bmp") ||
    fail "$program could not load an installed texture"
  [[ "$output" =~ ^[0-9]+x[0-9]+\ ff[0-9a-f]{6}$ ]] || fail "$program printed '$output'"
done
say "a one-file program builds through plain pkg-config and through Meson and loads a texture ($output)"

# ---------------------------------------------------------------------------------------------
# Running them

if ! command -v Xvfb >/dev/null; then
  skip "no Xvfb, nothing was run"
  finish
  exit 0
fi
[ -x "$E2E_PIXELS" ] || cmake --build "$build" --target e2e-pixels >/dev/null ||
  fail "the e2e-pixels tool could not be built (configure with tests on)"
start_display

# Escape through the real keyboard, then exit code 0: end_with_escape PID WINDOW NAME
end_with_escape() {
  press "$2" Escape
  wait_for_exit 10 "$1"
  [ "$PROGRAM_RC" = 0 ] || fail "$3 exited with code $PROGRAM_RC after Escape"
}

mkdir -p "$work/elsewhere" # a working folder without textures

start_program "$work/elsewhere" "$example"
window=$(window_of "$PROGRAM_PID" '^Widokan example')
sleep 1 # a few frames of the spin
end_with_escape "$PROGRAM_PID" "$window" "the example"
say "the example ran and ended on Escape with exit code 0"

# The README's cube: its window placed where SetBounds put it, its faces lit (some channel at
# 200 or more; under the ambient light alone no channel would reach 80).
start_program "$work/elsewhere" "$readme_program"
pid=$PROGRAM_PID
window=$(window_of "$pid" '^My scene$')
placed() { [ "$(outer_geometry "$window" 2>/dev/null)" = "100 80 640 480" ]; }
wait_until 10 placed || fail "the README's window is at $(outer_geometry "$window"), not 100 80 640 480"
lit_enough() { [ "$(figure "$(shot "$window" readme)" bright)" -ge 2000 ]; }
wait_until 10 lit_enough || fail "the README's program drew no lit object (see $work/readme.ppm)"
end_with_escape "$pid" "$window" "the README's program"
say "the README's program drew a lit cube in its placed window and ended on Escape"

logged common-names env QT_QPA_PLATFORM=xcb "$work/common-names-build/common-names"
say "a program defining the internals' names keeps its own definitions beside the $kind library"

# A demo started from a folder without textures must find its own: no message box before or
# beside its main window, and the scene drawn. check_demo_elsewhere BINARY NAME
check_demo_elsewhere() {
  local binary=$1 name=$2 pid win="" deadline=$((SECONDS + 20))
  start_program "$work/elsewhere" "$binary"
  pid=$PROGRAM_PID
  while [ -z "$win" ]; do
    [ -z "$(dialogs_of "$pid")" ] || fail "$name showed a message box (a texture was not found)"
    _gone "$pid" && fail "$name ended during start-up"
    [ "$SECONDS" -lt "$deadline" ] || fail "$name showed no main window within 20 s"
    win=$(windows_of "$pid" '^Widokan, OpenGL ' | head -n 1)
    [ -n "$win" ] || sleep 0.05
  done
  drawn() { [ "$(figure "$(shot "$win" "$name")" lit)" -ge 1000 ]; }
  wait_until 10 drawn || fail "$name did not draw its scene"
  [ -z "$(dialogs_of "$pid")" ] || fail "$name showed a message box beside its window"
  end_with_escape "$pid" "$win" "$name"
  say "$name found its textures from another folder and ended on Escape with exit code 0"
}
check_demo_elsewhere "$prefix/bin/widokan-demo" "the installed demo"

# ---------------------------------------------------------------------------------------------
# The Debian package

if [ "$sanitized" = 1 ]; then
  skip "a sanitizer build: no Debian package made"
  finish
  exit 0
fi
if [ "$kind" = static ]; then
  echo "check-install: the Debian packages are made from the shared build"
  finish
  exit 0
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
# dpkg-shlibdeps and lintian leave caches in the temporary folder: give them the work folder's.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
(cd "$build" && logged cpack cpack -G DEB -B "$work/deb")
deb=$(find "$work/deb" -maxdepth 1 -name "widokan_${version}_*.deb" -print -quit)
[ -n "$deb" ] || fail "cpack made no widokan_${version}_*.deb"

[ "$(dpkg-deb -f "$deb" Package)" = widokan ] || fail "the package is not called widokan"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
dpkg-deb -f "$deb" Depends | grep -q libqt6gui6 ||
  fail "the package's dependencies were not taken from the libraries it links"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/deb-contents"
for f in "${installed[@]}" lib/pkgconfig/widokan.pc; do
  grep -qx "/usr/$f" "$work/deb-contents" || fail "the package lacks /usr/$f"
done
outside=$(grep -v '^/usr/\|^/$' "$work/deb-contents" || true)
[ -z "$outside" ] || fail "the package holds files outside /usr: $outside"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
grep -E '^E: ' "$work/lintian.log" && fail "lintian found errors in the package"
say "$(basename "$deb"): $(wc -l <"$work/deb-contents") entries, lintian without errors" \
  "($(grep -c '^W: ' "$work/lintian.log" || true) warnings)"

dpkg -x "$deb" "$work/deb-root"
check_demo_elsewhere "$work/deb-root/usr/bin/widokan-demo" "the unpacked package's demo"
finish
