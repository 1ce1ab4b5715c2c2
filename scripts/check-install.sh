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
)
for package in "libwidokan${version%%.*}" libwidokan-dev widokan-demo; do
  installed+=("share/doc/$package/copyright" "share/doc/$package/changelog.gz")
done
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
logged appstreamcli appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
sed 's/^/  appstreamcli: /' "$work/appstreamcli.log"
# The one pedantic finding left: the component id has capitals, as reverse-DNS ids commonly do;
# renaming it would move the menu entry, icons and metainfo of every installed copy.
findings=$(grep -E '^[EWIP]: ' "$work/appstreamcli.log" | grep -v 'cid-contains-uppercase-letter' || true)
[ -z "$findings" ] || fail "appstreamcli validate --pedantic found: $findings"
! grep -qE ': (hint|warning|error):' "$work/desktop-file-validate.log" ||
  fail "desktop-file-validate: $(cat "$work/desktop-file-validate.log")"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"
[ "$("$prefix/bin/widokan-demo" --version)" = "widokan-demo $version" ] ||
  fail "the installed demo does not report version $version"
grep -q '<project_license>MIT</project_license>' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo does not name the MIT licence"
copyright="$prefix/share/doc/widokan-demo/copyright"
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
# Reproducible: the library names neither the source nor the build folder.
! grep -qaF -e "$root" -e "$build" "$library" || fail "$(basename "$library") names the build machine's folders"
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
  # A program linked by plain flags finds a library outside the system's folders as any does.
  output=$(env -u DISPLAY LD_LIBRARY_PATH="$libdir" "$program" "$prefix/share/widokan/tekstura1.bmp") ||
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

# The window as the desktop meets it: its class is the menu entry's StartupWMClass, and its icon
# is the menu icon (the 32 x 32 rendering, within the error of its 16 colours).
# check_window_identity WINDOW NAME
check_window_identity() {
  local window=$1 name=$2 class expected error
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  expected=$(sed -n 's/^StartupWMClass=//p' "$root/assets/package/$app_id.desktop")
  { [ -n "$class" ] && [ "$class" = "$expected" ]; } ||
    fail "$name's window class is '$class', the menu entry's StartupWMClass '$expected'"
  # _NET_WM_ICON: width, height, then ARGB words; the 32 x 32 image as ImageMagick text.
  xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
    sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' | awk '
      NR == 1 { w = $1; next } NR == 2 { h = $1; print "# ImageMagick pixel enumeration: " w "," h ",255,srgba"; next }
      NR > 2 && NR <= 2 + w * h { i = NR - 3; v = $1
        a = int(v / 16777216) % 256; r = int(v / 65536) % 256; g = int(v / 256) % 256; b = v % 256
        printf "%d,%d: (%d,%d,%d,%d)\n", i % w, int(i / w), r, g, b, a }' >"$work/$name-icon.txt"
  grep -q '^# ImageMagick pixel enumeration: 32,32,' "$work/$name-icon.txt" ||
    fail "$name's window has no 32 x 32 icon"
  rsvg-convert --width=32 --height=32 --output="$work/menu-icon.png" \
    "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
  # (compare's status says only whether the images differ at all.)
  error=$({ compare -metric RMSE "txt:$work/$name-icon.txt" "$work/menu-icon.png" null: 2>&1 || true; } |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.08) }' ||
    fail "$name's window icon differs from the menu icon (RMSE $error)"
}

# A demo started from a folder without textures must find its own: no message box before or
# beside its main window, and the scene drawn. check_demo_elsewhere BINARY NAME
check_demo_elsewhere() {
  local binary=$1 name=$2 pid win="" deadline
  deadline_in deadline 20
  start_program "$work/elsewhere" "$binary"
  pid=$PROGRAM_PID
  while [ -z "$win" ]; do
    [ -z "$(dialogs_of "$pid")" ] || fail "$name showed a message box (a texture was not found)"
    _gone "$pid" && fail "$name ended during start-up"
    before "$deadline" || fail "$name showed no main window within 20 s"
    win=$(windows_of "$pid" '^Widokan, OpenGL ' | head -n 1)
    [ -n "$win" ] || sleep 0.05
  done
  drawn() { [ "$(figure "$(shot "$win" "$name")" lit)" -ge 1000 ]; }
  wait_until 10 drawn || fail "$name did not draw its scene"
  [ -z "$(dialogs_of "$pid")" ] || fail "$name showed a message box beside its window"
  check_window_identity "$win" "$name"
  end_with_escape "$pid" "$win" "$name"
  say "$name found its textures from another folder, showed the menu entry's class and icon," \
    "and ended on Escape with exit code 0"
}
check_demo_elsewhere "$prefix/bin/widokan-demo" "the installed demo"

# ---------------------------------------------------------------------------------------------
# The Debian packages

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
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
runtime="libwidokan${version%%.*}"
declare -A debs
for package in "$runtime" libwidokan-dev widokan-demo; do
  debs[$package]="$work/deb/${package}_${version}_$arch.deb"
  [ -e "${debs[$package]}" ] || fail "cpack made no $(basename "${debs[$package]}")"
  [ "$(dpkg-deb -f "${debs[$package]}" Package)" = "$package" ] || fail "$package is misnamed"
  [ "$(dpkg-deb -f "${debs[$package]}" Version)" = "$version" ] || fail "$package is not $version"
  dpkg-deb -c "${debs[$package]}" | awk '{print $6}' | sed 's|^\./|/|' >"$work/$package.contents"
  outside=$(grep -v '^/usr/\|^/$' "$work/$package.contents" || true)
  [ -z "$outside" ] || fail "$package holds files outside /usr: $outside"
  for f in copyright changelog.gz; do
    grep -qx "/usr/share/doc/$package/$f" "$work/$package.contents" || fail "$package lacks its $f"
  done
done
# What each holds and needs.
contains() { grep -qx "$2" "$work/$1.contents" || fail "$1 lacks $2"; }
contains "$runtime" "/usr/lib/$multiarch/libwidokan.so.$version"
contains libwidokan-dev "/usr/lib/$multiarch/libwidokan.so"
contains libwidokan-dev "/usr/lib/$multiarch/pkgconfig/widokan.pc"
contains libwidokan-dev "/usr/lib/$multiarch/cmake/Widokan/WidokanConfig.cmake"
contains libwidokan-dev /usr/include/widokan/Widokan.h
for f in "${installed[@]}"; do
  case "$f" in include/* | share/doc/libwidokan*) continue ;; esac
  contains widokan-demo "/usr/$f"
done
depends() { dpkg-deb -f "${debs[$1]}" "$2" | grep -q "$3" || fail "$1's $2 lacks $3"; }
depends "$runtime" Depends libqt6gui6
depends libwidokan-dev Depends "$runtime (= $version)"
depends libwidokan-dev Depends libgl-dev
depends libwidokan-dev Depends libglu1-mesa-dev
depends widokan-demo Depends "$runtime (= $version)"
depends widokan-demo Recommends fonts-liberation2
depends widokan-demo Recommends qt6-wayland
say "$runtime, libwidokan-dev and widokan-demo hold what they should, in multiarch folders, with their dependencies"

# Reproducible: no file of any package names the source or build folder.
mkdir -p "$work/deb-root"
for package in "${!debs[@]}"; do
  dpkg -x "${debs[$package]}" "$work/deb-root"
done
leaks=$(grep -rlF -e "$root" -e "$build" "$work/deb-root" || true)
[ -z "$leaks" ] || fail "packaged files name the build machine's folders: $leaks"
lintian --pedantic --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 || true
sed 's/^/  lintian: /' "$work/lintian.log"
findings=$(grep -E '^[EWP]: ' "$work/lintian.log" || true)
[ -z "$findings" ] || fail "lintian --pedantic found: $findings"
say "the packages name no build folder; lintian --pedantic finds nothing"

# The source package: the tracked files alone.
(cd "$build" && logged package-source cpack --config CPackSourceConfig.cmake -B "$work/source")
tarball="$work/source/widokan-$version.tar.xz"
[ -e "$tarball" ] || fail "no source package widokan-$version.tar.xz"
tar -tJf "$tarball" | sed -n "s|^widokan-$version/||p" | grep -v '/$' | grep . | sort >"$work/source.list"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  # Every tracked file, and besides them only files git would track (new, not ignored).
  git -C "$root" ls-files | sort >"$work/tracked.list"
  git -C "$root" ls-files --cached --others --exclude-standard | sort -u >"$work/trackable.list"
  missing=$(comm -23 "$work/tracked.list" "$work/source.list" | head -n 5)
  extra=$(comm -13 "$work/trackable.list" "$work/source.list" | head -n 5)
  [ -z "$missing$extra" ] ||
    fail "the source package lacks tracked files ($missing) or holds others ($extra)"
fi
say "the source package holds the $(wc -l <"$work/source.list") tracked files alone ($(du -h "$tarball" | cut -f1))"

# Used from the unpacked tree, never installed: the demo, and a program built against -dev.
export LD_LIBRARY_PATH="$work/deb-root/usr/lib/$multiarch"
check_demo_elsewhere "$work/deb-root/usr/bin/widokan-demo" "the unpacked package's demo"
prefix="$work/deb-root/usr"
build_against deb-example "$root/examples"
start_program "$work/elsewhere" "$work/deb-example-build/widokan-cube"
window=$(window_of "$PROGRAM_PID" '^Widokan example')
end_with_escape "$PROGRAM_PID" "$window" "the example built against libwidokan-dev"
say "examples/ builds against the unpacked libwidokan-dev and runs on the unpacked $runtime"
finish
