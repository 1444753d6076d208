#!/usr/bin/env bash
# Runs a command with the test X servers (DISPLAY, and VORLA_WM_DISPLAY with
# a window manager), stopping them afterwards. Example:
#   scripts/with-x.sh ctest --test-dir build -R dock
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/xserver.sh"
vorla_start_x --with-wm
export VORLA_DATADIR="$top/build/data"
export NO_AT_BRIDGE=1
source "$top/scripts/sanitizer-env.sh"
"$@"
