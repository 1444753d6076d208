#!/usr/bin/env bash
# installed-programs-test.sh BUILD-DIR PROGRAM...
#
# Installs the build into a scratch prefix and checks that each program is
# installed into its bin folder and runs from there with the installed
# libraries: each prints its version or usage with its own exit status.
# voad-browser is also installed as new-object.
set -euo pipefail
build=$1; shift
prefix=$(mktemp -d /tmp/vorla-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
bin=$prefix/bin
libdir=$(dirname "$(find "$prefix" -name libvorla.so | head -1)")
export LD_LIBRARY_PATH=$libdir HOME=$prefix
unset DISPLAY
failed=0
fail() { echo "$*"; failed=1; }

for p in "$@"; do
  [ -x "$bin/$p" ] || fail "$p is not installed in $bin"
done
[ "$(readlink "$bin/new-object")" = voad-browser ] || fail "new-object does not name voad-browser"

# program, arguments, expected exit status, expected first line of output
check() {
  local expected_status=$1 expected=$2; shift 2
  local out status=0
  out=$("$bin/$1" "${@:2}" 2>&1) || status=$?
  [ "$status" = "$expected_status" ] || fail "$*: exit status $status, not $expected_status"
  [ "$(head -1 <<< "$out")" = "$expected" ] || fail "$*: printed '$(head -1 <<< "$out")'"
}
check 0 "Vorla mozilla-remote 1.0.7" vorla-moz-remote --version
check 0 "Vorla voad-browser 1.0.7" voad-browser --version
check 0 "Vorla modhost 1.0.7" modhost --version
check 0 "Vorla vorla_segv 1.0.7" vorla_segv --version
check 0 "Usage: cfgprobe [OPTION...]" cfgprobe --help
check 1 "Usage: $bin/vorla-gen-mimedb [filename]" vorla-gen-mimedb -x
check 1 "Couldn't open \`$prefix/none.db' for reading: No such file or directory" \
  vorla-dump-metadata "$prefix/none.db"
# The installed MIME-magic rules come compiled.
[ -s "$prefix/share/vorla/mime-magic.dat" ] || fail "the compiled MIME-magic rules are not installed"
exit $failed
