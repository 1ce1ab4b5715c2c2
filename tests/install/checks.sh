#!/usr/bin/env bash
# Checks of the framework and the demo as others get them, with warnings as errors, one check a
# run (tests/install/CMakeLists.txt makes each a test):
#   checks.sh CHECK BUILD_DIR SCRATCH_DIR
# The scratch folder holds the installed tree (prefix/) and what the checks build (work/):
# `setup` installs the build into it, `cleanup` removes it (WIDOKAN_CHECK_KEEP=1 keeps it).
#   checks.sh build_shared BUILD_DIR SCRATCH_DIR GENERATOR C_COMPILER CXX_COMPILER
# configures and builds the shared library in BUILD_DIR as a packager builds it.
# A check that needs a display and finds no Xvfb exits 77 (skipped).
# shellcheck disable=SC2317 # the checks are called by name, as check_CHECK
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
check=$1 build=$2 scratch=$3
shift 3

if [ "$check" = build_shared ]; then
  cmake -S "$root" -B "$build" -G "$1" -DCMAKE_C_COMPILER="$2" -DCMAKE_CXX_COMPILER="$3" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIDOKAN_WERROR=ON -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF
  exec cmake --build "$build" -j8
fi
build=$(cd "$build" && pwd)

[ "${WIDOKAN_CHECK_KEEP:-0}" = 1 ] && export E2E_KEEP=1
# The end-to-end helpers: private displays, windows, keys, screenshots; fail and pass.
# shellcheck source=../e2e/lib.sh
source "$root/tests/e2e/lib.sh"

prefix="$scratch/prefix"
work="$scratch/work"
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
runtime="libwidokan${version%%.*}"
app_id=org.widokan.Demo

# What the installed tree holds besides the library, its headers and its CMake and pkg-config
# files (relative to the prefix).
installed=(
  include/widokan/Widokan.h include/widokan/platform/Forms.h bin/widokan-demo
  share/widokan/tekstura1.bmp share/widokan/tekstura2.bmp share/widokan/tekstura3.bmp
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/widokan-demo.1.gz
)
for package in "$runtime" libwidokan-dev widokan-demo; do
  installed+=("share/doc/$package/copyright" "share/doc/$package/changelog.gz")
done
for size in 16 24 32 48 64 128 256; do
  installed+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done

# Runs a command with its output in a log, shown only when it fails: logged NAME COMMAND...
logged() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 || {
    cat "$work/$name.log" >&2
    fail "$name failed: $*"
  }
}

# The installed pkg-config file and the folder of the installed library.
find_pc() {
  pc=$(find "$prefix" -name widokan.pc -print -quit)
  [ -n "$pc" ] || fail "widokan.pc was not installed"
  libdir=$(dirname "$pc")/..
}

# Configures and builds a CMake project against the prefix: build_against NAME SOURCE_DIR
build_against() {
  local name=$1 source=$2 dir="$work/$1-build"
  rm -rf "$dir"
  logged "$name-configure" cmake -S "$source" -B "$dir" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="${strict[*]}" \
    -DCMAKE_EXE_LINKER_FLAGS="${link[*]}" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON
  logged "$name-build" cmake --build "$dir" -j4
  grep -q "^Widokan_DIR:PATH=$prefix/" "$dir/CMakeCache.txt" ||
    fail "$name found a Widokan package outside $prefix"
  if grep -rqs -- "$root/src" "$dir/CMakeFiles" --include=flags.make; then
    fail "$name was compiled with the source tree on its include path"
  fi
}

# A private display for the checks that run programs; none without Xvfb (the check is skipped).
need_display() {
  if ! command -v Xvfb >/dev/null; then
    echo "no Xvfb, nothing was run"
    exit 77
  fi
  start_display
  mkdir -p "$work/elsewhere" # a working folder without textures
}

# Escape through the real keyboard, then exit code 0: end_with_escape PID WINDOW NAME
end_with_escape() {
  press "$2" Escape
  wait_for_exit 10 "$1"
  [ "$PROGRAM_RC" = 0 ] || fail "$3 exited with code $PROGRAM_RC after Escape"
}

# The example starts in a folder without textures, spins and ends on Escape: run_example BINARY NAME
run_example() {
  local window
  start_program "$work/elsewhere" "$1"
  window=$(window_of "$PROGRAM_PID" '^Widokan example')
  sleep 1 # a few frames of the spin
  end_with_escape "$PROGRAM_PID" "$window" "$2"
}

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
  rsvg-convert --width=32 --height=32 --output="$work/$name-menu-icon.png" \
    "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
  # (compare's status says only whether the images differ at all.)
  error=$({ compare -metric RMSE "txt:$work/$name-icon.txt" "$work/$name-menu-icon.png" null: 2>&1 || true; } |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.08) }' ||
    fail "$name's window icon differs from the menu icon (RMSE $error)"
}

# A demo started from a folder without textures must find its own: no message box before or
# beside its main window, and the scene drawn; it shows the menu entry's class and icon, and ends
# on Escape with exit code 0. check_demo_elsewhere BINARY NAME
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
}

# The one-file program of a Makefile or Meson user: writes its source to FILE.
write_texture_program() {
  cat >"$1" <<'EOF'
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
}

# The program loads an installed texture with no display, the library found as any outside the
# system's folders: loads_texture PROGRAM
loads_texture() {
  local output
  find_pc
  output=$(env -u DISPLAY LD_LIBRARY_PATH="$libdir" "$1" "$prefix/share/widokan/tekstura1.bmp") ||
    fail "$1 could not load an installed texture"
  [[ "$output" =~ ^[0-9]+x[0-9]+\ ff[0-9a-f]{6}$ ]] || fail "$1 printed '$output'"
  note "$1 loaded a texture: $output"
}

# The Debian packages that `deb_packages` made: sets debs[PACKAGE] and multiarch.
declare -A debs
find_debs() {
  local arch package
  arch=$(dpkg --print-architecture)
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  for package in "$runtime" libwidokan-dev widokan-demo; do
    debs[$package]="$work/deb/${package}_${version}_$arch.deb"
  done
}

# ---------------------------------------------------------------------------------------------
# The installed tree

check_setup() {
  rm -rf "$scratch"
  mkdir -p "$work"
  logged install cmake --install "$build" --prefix "$prefix"
}

check_cleanup() {
  if [ "${WIDOKAN_CHECK_KEEP:-0}" = 1 ]; then
    note "kept $scratch"
  else
    rm -rf "$scratch"
    rmdir --ignore-fail-on-non-empty "$(dirname "$scratch")"
  fi
}

# Every file is installed, the icons at their sizes.
check_files() {
  local f config size geometry
  for f in "${installed[@]}"; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
  done
  config=$(find "$prefix" -name WidokanConfig.cmake -print -quit)
  [ -n "$config" ] || fail "WidokanConfig.cmake was not installed"
  [ -e "$(dirname "$config")/WidokanConfigVersion.cmake" ] ||
    fail "WidokanConfigVersion.cmake was not installed"
  find_pc
  for size in 16 48 256; do
    geometry=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png")
    [ "$geometry" = "${size}x$size" ] || fail "the ${size}x$size icon is $geometry"
  done
}

# The installed headers, together, compile against the installed tree alone: a public header that
# includes a private or a Qt header fails here, not in a consumer's build. None is a test-support
# header or declares a test seam.
check_headers() {
  local include="$prefix/include/widokan" headers seam
  mapfile -t headers < <(cd "$include" && find . -name '*.h' | sed 's|^\./||' | sort)
  [ "${#headers[@]}" -gt 0 ] || fail "no header was installed"
  printf '#include "%s"\n' "${headers[@]}" |
    c++ -std=c++20 "${strict[@]}" -fsyntax-only -I "$include" -x c++ - ||
    fail "the installed headers do not compile against the installed tree alone"
  for seam in Testing.h GraphicsFaults.h FontRequests.h; do
    [ -z "$(find "$include" -name "$seam")" ] || fail "the test-support header $seam was installed"
  done
  ! grep -rqwE 'DescribeFont|AnsiToUnicode|WaitUntilExposed|GraphicsFaults' "$include" ||
    fail "an installed header declares a test seam"
}

check_desktop_entry() {
  logged desktop-file-validate desktop-file-validate "$prefix/share/applications/$app_id.desktop"
  ! grep -qE ': (hint|warning|error):' "$work/desktop-file-validate.log" ||
    fail "desktop-file-validate: $(cat "$work/desktop-file-validate.log")"
}

check_metainfo() {
  local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml" findings
  logged appstreamcli appstreamcli validate --pedantic --no-net "$metainfo"
  sed 's/^/  appstreamcli: /' "$work/appstreamcli.log"
  # The one pedantic finding left: the component id has capitals, as reverse-DNS ids commonly do;
  # renaming it would move the menu entry, icons and metainfo of every installed copy.
  findings=$(grep -E '^[EWIP]: ' "$work/appstreamcli.log" | grep -v 'cid-contains-uppercase-letter' || true)
  [ -z "$findings" ] || fail "appstreamcli validate --pedantic found: $findings"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
  grep -q '<project_license>MIT</project_license>' "$metainfo" ||
    fail "the metainfo does not name the MIT licence"
}

check_copyright() {
  local copyright="$prefix/share/doc/widokan-demo/copyright"
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  { grep -qx 'License: MIT' "$copyright" && grep -q 'The Widokan authors' "$copyright"; } ||
    fail "the copyright file does not give the MIT licence of The Widokan authors"
  # The licence's own paragraph, its text unindented, is LICENSE's permission notice.
  awk '/^License: MIT$/ { text = 1; next } text && /^ / { sub(/^ /, ""); print ($0 == "." ? "" : $0); next }
    { text = 0 }' "$copyright" | cmp -s - <(sed -n '/^Permission/,$p' "$root/LICENSE") ||
    fail "the copyright file's MIT text differs from LICENSE"
}

check_demo_version() {
  [ "$("$prefix/bin/widokan-demo" --version)" = "widokan-demo $version" ] ||
    fail "the installed demo does not report version $version"
}

# The library as installed: shared (with its SONAME, exporting the public API only) or static.
# Reproducible: it names neither the source nor the build folder.
check_library() {
  local library headers
  find_pc
  if [ -e "$libdir/libwidokan.so" ]; then
    library=$(readlink -f "$libdir/libwidokan.so")
    [ "$(basename "$library")" = "libwidokan.so.$version" ] ||
      fail "libwidokan.so points to $(basename "$library"), not libwidokan.so.$version"
    [ -e "$libdir/libwidokan.so.${version%%.*}" ] || fail "no libwidokan.so.${version%%.*} link"
    [ ! -e "$libdir/libwidokan.a" ] || fail "a shared build installed a static library too"
  else
    library="$libdir/libwidokan.a"
    [ -e "$library" ] || fail "neither libwidokan.so nor libwidokan.a was installed"
  fi
  ! grep -qaF -e "$root" -e "$build" "$library" || fail "$(basename "$library") names the build machine's folders"
  mapfile -t headers < <(find "$prefix/include/widokan" -name '*.h')
  logged public-symbols bash "$root/tests/library/public_symbols.sh" "$library" "${version%%.*}" \
    "${headers[@]}"
}

# ---------------------------------------------------------------------------------------------
# Programs built against the installed package alone

check_build_example() {
  build_against example "$root/examples"
  [ -x "$work/example-build/widokan-cube" ] || fail "the example was not built"
}

# The README's program, exactly as the README shows it: the first block fenced `readme-example`
# is its CMakeLists.txt, the second its main.cpp.
check_build_readme() {
  local dir="$work/readme-example"
  rm -rf "$dir"
  mkdir -p "$dir"
  awk -v dir="$dir" '
    /^```[a-z]+ readme-example$/ { n++; file = dir "/" (n == 1 ? "CMakeLists.txt" : "main.cpp"); next }
    /^```/ && file { file = ""; next }
    file { print > file }
    END { exit n != 2 }' "$root/README.md" || fail "README.md does not hold two readme-example blocks"
  build_against readme "$dir"
  [ -x "$work/readme-build/my-scene" ] || fail "the README's program was not built as build/my-scene"
}

# A consumer's shared library links the installed one (a static one is position-independent).
check_build_plugin() {
  local dir="$work/plugin"
  mkdir -p "$dir"
  cat >"$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Plugin LANGUAGES CXX)
find_package(Widokan 1.2 REQUIRED)
add_library(scene-plugin SHARED plugin.cpp)
target_link_libraries(scene-plugin PRIVATE Widokan::widokan)
EOF
  cat >"$dir/plugin.cpp" <<'EOF'
#include "Teksturowanie.h"
extern "C" unsigned int* LoadPluginTexture(const char* name, int* width, int* height) {
  return LoadTextureImage(name, *width, *height);
}
EOF
  build_against plugin "$dir"
}

# The program defining the internals' names, against the installed library (run_common_names).
check_build_common_names() {
  build_against common-names "$root/tests/library/common-names"
}

# A Makefile user's one-file program, through pkg-config in the plain form that pkg_check_modules
# and Meson use.
check_pkg_config() {
  local cflags libs
  find_pc
  PKG_CONFIG_PATH=$(dirname "$pc")
  export PKG_CONFIG_PATH
  cflags=$(pkg-config --cflags widokan) || fail "pkg-config does not know widokan"
  libs=$(pkg-config --libs widokan)
  case " $cflags $libs " in
  *" -I$root/"* | *" -L$build"*) fail "pkg-config points into the source or build tree: $cflags $libs" ;;
  esac
  case " $cflags " in
  *qt6* | *Qt6* | *" -D"*) fail "pkg-config --cflags gives what the headers do not need: $cflags" ;;
  esac
  write_texture_program "$work/pc-program.cpp"
  # shellcheck disable=SC2086 # the flags split on purpose
  logged pkg-config-build c++ -std=c++20 "${strict[@]}" "$work/pc-program.cpp" -o "$work/pc-program" \
    $cflags $libs "${link[@]}"
  loads_texture "$work/pc-program"
}

# The same program built by Meson.
check_meson() {
  local meson_args=()
  find_pc
  PKG_CONFIG_PATH=$(dirname "$pc")
  export PKG_CONFIG_PATH
  rm -rf "$work/meson-program" "$work/meson-build"
  mkdir -p "$work/meson-program"
  write_texture_program "$work/meson-program/main.cpp"
  cat >"$work/meson-program/meson.build" <<'EOF'
project('pc-program', 'cpp', default_options: ['cpp_std=c++20', 'warning_level=3', 'werror=true'])
executable('pc-program', 'main.cpp', dependencies: dependency('widokan', version: '>=1.2'))
EOF
  [ "$sanitized" = 0 ] || meson_args=("-Db_sanitize=address,undefined")
  logged meson-setup meson setup "${meson_args[@]}" "$work/meson-build" "$work/meson-program"
  logged meson-build meson compile -C "$work/meson-build"
  loads_texture "$work/meson-build/pc-program"
}

# ---------------------------------------------------------------------------------------------
# Running them, each on a private display

check_run_example() {
  need_display
  run_example "$work/example-build/widokan-cube" "the example"
}

# The README's cube: its window placed where SetBounds put it, its faces lit (some channel at
# 200 or more; under the ambient light alone no channel would reach 80).
check_run_readme() {
  local pid window
  need_display
  start_program "$work/elsewhere" "$work/readme-build/my-scene"
  pid=$PROGRAM_PID
  window=$(window_of "$pid" '^My scene$')
  placed() { [ "$(outer_geometry "$window" 2>/dev/null)" = "100 80 640 480" ]; }
  wait_until 10 placed || fail "the README's window is at $(outer_geometry "$window"), not 100 80 640 480"
  lit_enough() { [ "$(figure "$(shot "$window" readme)" bright)" -ge 2000 ]; }
  wait_until 10 lit_enough || fail "the README's program drew no lit object (see $E2E_WORK/readme.ppm)"
  end_with_escape "$pid" "$window" "the README's program"
}

# A program defining the internals' names keeps its own definitions beside the library.
check_run_common_names() {
  need_display
  logged common-names env QT_QPA_PLATFORM=xcb "$work/common-names-build/common-names"
}

check_run_demo() {
  need_display
  check_demo_elsewhere "$prefix/bin/widokan-demo" "the installed demo"
}

# ---------------------------------------------------------------------------------------------
# The Debian packages of a shared build, unpacked with dpkg -x (never installed)

# `cpack -G DEB` makes the three packages, each named and versioned, under /usr alone, with its
# copyright and changelog; they are unpacked into deb-root/.
check_deb_packages() {
  local tool package outside f
  for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  # dpkg-shlibdeps leaves caches in the temporary folder: give it the work folder's.
  export TMPDIR="$work/tmp"
  mkdir -p "$TMPDIR"
  rm -rf "$work/deb" "$work/deb-root"
  (cd "$build" && logged cpack cpack -G DEB -B "$work/deb")
  find_debs
  for package in "${!debs[@]}"; do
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
  mkdir -p "$work/deb-root"
  for package in "${!debs[@]}"; do
    dpkg -x "${debs[$package]}" "$work/deb-root"
  done
}

# What each package holds, in multiarch folders, and needs.
check_deb_contents() {
  local f
  find_debs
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
}

# Reproducible: no file of any package names the source or build folder.
check_deb_reproducible() {
  local leaks
  leaks=$(grep -rlF -e "$root" -e "$build" "$work/deb-root" || true)
  [ -z "$leaks" ] || fail "packaged files name the build machine's folders: $leaks"
}

check_deb_lintian() {
  local findings
  find_debs
  # lintian leaves caches in the temporary folder: give it the work folder's.
  export TMPDIR="$work/tmp-lintian"
  mkdir -p "$TMPDIR"
  lintian --pedantic --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 || true
  sed 's/^/  lintian: /' "$work/lintian.log"
  findings=$(grep -E '^[EWP]: ' "$work/lintian.log" || true)
  [ -z "$findings" ] || fail "lintian --pedantic found: $findings"
}

# The source package: the tracked files alone.
check_source_package() {
  local tarball missing extra
  rm -rf "$work/source"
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
  note "the source package holds $(wc -l <"$work/source.list") files ($(du -h "$tarball" | cut -f1))"
}

# The unpacked package's demo, its library from the unpacked tree.
check_deb_demo() {
  find_debs
  need_display
  export LD_LIBRARY_PATH="$work/deb-root/usr/lib/$multiarch"
  check_demo_elsewhere "$work/deb-root/usr/bin/widokan-demo" "the unpacked package's demo"
}

# examples/ builds against the unpacked libwidokan-dev and runs on the unpacked runtime package.
check_deb_example() {
  find_debs
  export LD_LIBRARY_PATH="$work/deb-root/usr/lib/$multiarch"
  prefix="$work/deb-root/usr"
  build_against deb-example "$root/examples"
  need_display
  run_example "$work/deb-example-build/widokan-cube" "the example built against libwidokan-dev"
}

[ "$(type -t "check_$check")" = function ] || fail "no check named $check"
"check_$check"
pass
