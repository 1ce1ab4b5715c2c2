#!/usr/bin/env bash
# The build options as a parent project and a packager meet them: as a subproject, and with
# BUILD_TESTING off, neither tests nor benchmarks are configured; a top-level build without
# GoogleTest still configures the library (with a warning).
#   build_options.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# configured NAME SOURCE [CMAKE_ARGS...]: configures into $work/NAME, output in NAME.log
configured() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$work/$name" "$@" >"$work/$name.log" 2>&1 || {
    cat "$work/$name.log" >&2
    echo "configuring $name failed" >&2
    exit 1
  }
}
# Neither tests nor benchmarks in a configured tree: without_developer_parts WHAT TREE
without_developer_parts() {
  if [ -e "$2/tests/CTestTestfile.cmake" ] || [ -d "$2/bench" ]; then
    echo "$1: tests or benchmarks were configured" >&2
    status=1
  fi
}

mkdir -p "$work/parent"
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(Parent LANGUAGES C CXX)' \
  "add_subdirectory(\"$source_dir\" widokan)" >"$work/parent/CMakeLists.txt"
configured subproject "$work/parent"
without_developer_parts "as a subproject" "$work/subproject/widokan"

configured no-testing "$source_dir" -DBUILD_TESTING=OFF
without_developer_parts "with BUILD_TESTING=OFF" "$work/no-testing"

configured missing "$source_dir" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DWIDOKAN_BUILD_BENCH=OFF
if [ -e "$work/missing/tests/CTestTestfile.cmake" ] || ! grep -q 'GoogleTest' "$work/missing.log"; then
  echo "without GoogleTest the tests were configured, or no warning said why" >&2
  status=1
fi
[ "$status" = 0 ] && echo "as a subproject, with BUILD_TESTING=OFF and without GoogleTest only the library is configured"
exit $status
