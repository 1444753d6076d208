#!/usr/bin/env bash
# README command 1: set up, build and start the demo. Without a DISPLAY the
# demo runs on a private X server and saves a screenshot instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" "$top/build"
export VORLA_DATADIR="$top/build/data"
demo="$top/build/examples/vorla-demo/vorla-demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "$demo" "$@"
fi
source "$top/scripts/xserver.sh"
vorla_start_x
shot="$top/build/vorla-demo.png"
"$demo" --screenshot "$shot" "$@"
echo "No DISPLAY was set: the demo ran on a private X server; its picture is $shot"
