#!/usr/bin/env bash
# install-test.sh programs|exports BUILD-DIR LIBRARIES-FILE CC CXX [PROGRAMS-DIR]
#
# Installs the build into a scratch prefix, then checks each library named
# in LIBRARIES-FILE (one line each: the library, then the headers it
# installs, relative to the include folder):
#   programs  every header compiles on its own, and PROGRAMS-DIR/<library>.c
#             builds and runs with `pkg-config --cflags --libs <library>`
#             alone, finding the data installed at the scratch prefix (on
#             the X display, for the libraries that open one);
#   exports   the shared library exports only names of its installed
#             headers (no C++ names), and every name those headers
#             declare with an export macro is defined in it.
# A library written "<library>:c++" has a C++ interface: its headers and
# PROGRAMS-DIR/<library>.cc are compiled as C++, and the C++ names it
# exports must belong to the namespaces (or CORBA modules) its headers
# declare.
set -euo pipefail
mode=$1 build=$2 libraries=$3 cc=$4 cxx=$5 programs=${6:-}
prefix=$(mktemp -d /tmp/vorla-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
pcfile=$(find "$prefix" -name vorla.pc | head -1)
[ -n "$pcfile" ] || { echo "vorla.pc was not installed"; exit 1; }
pcdir=$(dirname "$pcfile") libdir=$(dirname "$(dirname "$pcfile")")
icon=$(find "$prefix" -name vorla-info.png | head -1)
[ -n "$icon" ] || { echo "the data folder was not installed"; exit 1; }
datadir=$(dirname "$(dirname "$icon")")
export PKG_CONFIG_PATH="$pcdir"
failed=0
fail() { echo "$*"; failed=1; }

# The header's text without comments, continued lines joined.
header_text() { "$cc" -w -fpreprocessed -dD -E -P "$1" | sed -e ':a' -e '/\\$/N; s/\\\n//; ta'; }

check_programs() {
  local lib=$1 lang=$2; shift 2
  local cflags libs compiler=$cc std=-std=c99 source="$programs/$lib.c"
  if [ "$lang" = c++ ]; then compiler=$cxx std=-std=c++17 source="$programs/$lib.cc"; fi
  cflags=$(pkg-config --cflags "$lib") libs=$(pkg-config --libs "$lib")
  for h in "$@"; do
    # shellcheck disable=SC2086
    echo "#include <$(basename "$h")>" |
      "$compiler" $std -Wall -Wextra -Werror -Wno-deprecated-declarations -fsyntax-only \
        -x "$lang" - $cflags 2> "$prefix/header.log" ||
      { fail "$lib: $h does not compile on its own:"; cat "$prefix/header.log"; }
  done
  [ -f "$source" ] || { fail "$lib: no program $source"; return; }
  # shellcheck disable=SC2086
  "$compiler" $std -Wall -Wextra -Werror -Wno-deprecated-declarations -o "$prefix/$lib-app" \
    "$source" $cflags $libs || { fail "$lib: $(basename "$source") does not build"; return; }
  # The installation at the scratch prefix finds its own data folder; the
  # build's (VORLA_DATADIR, set for the tests) must not stand in for it.
  local out
  out=$(env -u VORLA_DATADIR HOME="$prefix" LD_LIBRARY_PATH="$libdir" \
        INSTALLED_DATADIR="$datadir" "$prefix/$lib-app") ||
    { local status=$?; fail "$lib: $(basename "$source") exits with status $status"; return; }
  [ "$out" = ok ] || fail "$lib: $(basename "$source") printed '$out'"
}

check_exports() {
  local lib=$1 lang=$2; shift 2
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
  local undeclared undefined
  local cxxnames spaces
  cxxnames=$(grep '^_Z' "$prefix/$lib.exports" | c++filt || true)
  if [ "$lang" = c++ ] && [ -n "$cxxnames" ]; then
    # The entity a name is of: past "vtable for" and the like, the first
    # qualified name, or for an operator the types it takes.
    spaces=$(grep -oE '\b(namespace|_CORBA_MODULE)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' "$texts" |
             awk '{ print $2 }' | sort -u | paste -sd '|')
    cxxnames=$(sed -E 's/^(typeinfo name for|typeinfo for|vtable for|VTT for|virtual thunk to|non-virtual thunk to) //' <<< "$cxxnames" |
               grep -vE "^((${spaces:-(none)})::|operator[^(]*\(.*\b(${spaces:-(none)})::)" || true)
  fi
  [ -z "$cxxnames" ] || fail "$lib exports C++ names:" $'\n'"$cxxnames"
  undeclared=$(comm -23 "$prefix/$lib.exports" "$prefix/$lib.names" | grep -v '^_Z' || true)
  [ -z "$undeclared" ] || fail "$lib exports names its installed headers do not declare:" \
                               $'\n'"$undeclared"
  undefined=$(comm -23 "$prefix/$lib.declared" "$prefix/$lib.exports")
  [ -z "$undefined" ] || fail "$lib does not define what its headers export:" $'\n'"$undefined"
  echo "$lib: $(wc -l < "$prefix/$lib.exports") exported names checked"
}

while read -r entry headers; do
  [ -n "$entry" ] || continue
  lib=${entry%%:*} lang=c
  [ "$entry" = "$lib" ] || lang=${entry#*:}
  # shellcheck disable=SC2086
  case $mode in
    programs) check_programs "$lib" "$lang" $headers ;;
    exports) check_exports "$lib" "$lang" $headers ;;
    *) echo "unknown mode $mode"; exit 2 ;;
  esac
done < "$libraries"
exit $failed
