#!/usr/bin/env bash
# README command 2: set up, build and run the whole test suite, once in the
# normal build and once in the sanitizer build, against private X servers;
# then the fuzz targets, built with clang's libFuzzer and the sanitizers,
# each for the time its test gives it (about 30 seconds).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$top/scripts/setup.sh" "$top/build"
"$top/scripts/setup.sh" "$top/build-sanitize" -DVORLA_SANITIZE=ON
# Only the fuzz targets are built there (the libraries' sources in them).
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLA_FUZZ=ON > "$top/build-fuzz.cmake.log" 2>&1 || { cat "$top/build-fuzz.cmake.log"; exit 1; }
cmake --build "$top/build-fuzz" -j "$jobs" --target vorla-fuzz

source "$top/scripts/xserver.sh"
vorla_start_x --with-wm
export VORLA_DATADIR="$top/build/data"
export NO_AT_BRIDGE=1

status=0
echo "== test suite"
(cd "$top/build" && ctest -j "$jobs" --output-on-failure --timeout 300) || status=1
echo "== test suite, sanitizer build"
source "$top/scripts/sanitizer-env.sh"
(cd "$top/build-sanitize" && ctest -j "$jobs" --output-on-failure --timeout 600) || status=1
# GLib hands out GObject instances and list nodes from slices of its own,
# whose freed memory ASan cannot see. The tests of objects freed from their
# own callbacks (picked by name) run again with GLib on plain malloc, so a
# use after such a free is caught. Leak checks are off there: GTK's own
# allocations, then made one by one, leave stacks too short to suppress.
echo "== destroy tests, sanitizer build, GLib without slices"
(cd "$top/build-sanitize" && G_SLICE=always-malloc ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest -j "$jobs" --output-on-failure --timeout 600 \
  -R 'Destroy|Free|Clos|Gone|Handler|Releas|Remov|Dies|Ends|Lets|Outlive|HeldPast') || status=1
echo "== fuzz targets, clang with the sanitizers, GLib without slices"
(cd "$top/build-fuzz" && G_SLICE=always-malloc ctest -j "$jobs" -L fuzz --output-on-failure) || status=1
exit $status
