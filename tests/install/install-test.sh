#!/usr/bin/env bash
# install-test.sh programs|exports BUILD-DIR LIBRARIES-FILE CC [PROGRAMS-DIR]
#
# Installs the build into a scratch prefix, then checks each library named
# in LIBRARIES-FILE (one line each: the library, then the headers it
# installs, relative to the include folder):
#   programs  every header compiles on its own, and PROGRAMS-DIR/<library>.c
#             builds and runs with `pkg-config --cflags --libs <library>`
#             alone;
#   exports   the shared library exports only names of its installed
#             headers (no C++ names), and every name those headers
#             declare with an export macro is defined in it.
set -euo pipefail
mode=$1 build=$2 libraries=$3 cc=$4 programs=${5:-}
prefix=$(mktemp -d /tmp/vorla-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
pcfile=$(find "$prefix" -name vorla.pc | head -1)
[ -n "$pcfile" ] || { echo "vorla.pc was not installed"; exit 1; }
pcdir=$(dirname "$pcfile") libdir=$(dirname "$(dirname "$pcfile")")
export PKG_CONFIG_PATH="$pcdir"
failed=0
fail() { echo "$*"; failed=1; }

# The header's text without comments, continued lines joined.
header_text() { "$cc" -w -fpreprocessed -dD -E -P "$1" | sed -e ':a' -e '/\\$/N; s/\\\n//; ta'; }

check_programs() {
  local lib=$1; shift
  local cflags libs
  cflags=$(pkg-config --cflags "$lib") libs=$(pkg-config --libs "$lib")
  for h in "$@"; do
    # shellcheck disable=SC2086
    echo "#include <$(basename "$h")>" |
      "$cc" -std=c99 -Wall -Wextra -Werror -Wno-deprecated-declarations -fsyntax-only -x c - \
        $cflags 2> "$prefix/header.log" || { fail "$lib: $h does not compile on its own:";
                                             cat "$prefix/header.log"; }
  done
  [ -f "$programs/$lib.c" ] || { fail "$lib: no program $programs/$lib.c"; return; }
  # shellcheck disable=SC2086
  "$cc" -std=c99 -Wall -Wextra -Werror -Wno-deprecated-declarations -o "$prefix/$lib-app" \
    "$programs/$lib.c" $cflags $libs || { fail "$lib: $lib.c does not build"; return; }
  local out
  out=$(HOME="$prefix" LD_LIBRARY_PATH="$libdir" "$prefix/$lib-app") ||
    { fail "$lib: $lib.c exits with status $?"; return; }
  [ "$out" = ok ] || fail "$lib: $lib.c printed '$out'"
}

check_exports() {
  local lib=$1; shift
  local so="$libdir/lib$lib.so" texts="$prefix/$lib.headers"
  [ -e "$so" ] || { fail "$lib: lib$lib.so was not installed"; return; }
  : > "$texts"
  for h in "$@"; do header_text "$prefix/include/$h" >> "$texts"; done
  nm -D --defined-only "$so" | awk 'NF == 3 { print $3 }' | sort -u > "$prefix/$lib.exports"
  grep -oE '[A-Za-z_][A-Za-z0-9_]*' "$texts" | sort -u > "$prefix/$lib.names"
  # What the headers declare with an export macro: the last name before
  # the parameter list or array bounds of each such declaration.
  grep -v '^#' "$texts" | tr '\n' ' ' | tr ';' '\n' | grep -E '\b[A-Z][A-Z0-9]*_EXPORT\b' |
    sed -E 's/[[(].*//' | grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*$' | tr -d ' \t' |
    sort -u > "$prefix/$lib.declared"
  local cxx undeclared undefined
  cxx=$(grep '^_Z' "$prefix/$lib.exports" || true)
  [ -z "$cxx" ] || fail "$lib exports C++ names:" $'\n'"$(c++filt <<< "$cxx")"
  undeclared=$(comm -23 "$prefix/$lib.exports" "$prefix/$lib.names" | grep -v '^_Z' || true)
  [ -z "$undeclared" ] || fail "$lib exports names its installed headers do not declare:" \
                               $'\n'"$undeclared"
  undefined=$(comm -23 "$prefix/$lib.declared" "$prefix/$lib.exports")
  [ -z "$undefined" ] || fail "$lib does not define what its headers export:" $'\n'"$undefined"
  echo "$lib: $(wc -l < "$prefix/$lib.exports") exported names checked"
}

while read -r lib headers; do
  [ -n "$lib" ] || continue
  # shellcheck disable=SC2086
  case $mode in
    programs) check_programs "$lib" $headers ;;
    exports) check_exports "$lib" $headers ;;
    *) echo "unknown mode $mode"; exit 2 ;;
  esac
done < "$libraries"
exit $failed
