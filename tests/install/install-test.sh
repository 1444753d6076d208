#!/usr/bin/env bash
# install-test.sh BUILD-DIR APP.c CC: install into a scratch prefix, build
# APP.c with `pkg-config --cflags --libs vorlaui` and run it.
set -euo pipefail
build=$1 app=$2 cc=$3
prefix=$(mktemp -d /tmp/vorla-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
libdir=$(find "$prefix" -name vorlaui.pc -printf '%h\n' | head -1)
[ -n "$libdir" ] || { echo "vorlaui.pc was not installed"; exit 1; }
export PKG_CONFIG_PATH="$libdir"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -Werror -Wno-deprecated-declarations -o "$prefix/app" "$app" \
  $(pkg-config --cflags --libs vorlaui)
HOME="$prefix" LD_LIBRARY_PATH="$(dirname "$libdir")" "$prefix/app"
