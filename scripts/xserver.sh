# Sourced by the scripts that need an X server: starts a private Xvfb, one
# for the tests that use the pointer and, on request, one with a window
# manager; exports DISPLAY, VORLA_POINTER_DISPLAY and VORLA_WM_DISPLAY, and
# stops them all when the calling script exits.
vorla_x_pids=()
vorla_stop_x() {
  for pid in "${vorla_x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${vorla_x_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "${vorla_x_dir:-/nonexistent}"
}
trap vorla_stop_x EXIT

vorla_x_dir=$(mktemp -d /tmp/vorla-x-XXXXXX)

# The font path and resolution are given, not left to the server's build:
# the tests of text drawn with X core fonts ("fixed", the 10-point
# Helvetica of icon captions) depend on which font a pattern loads.
vorla_font_dir=/usr/share/fonts/X11
vorla_font_path="$vorla_font_dir/misc,$vorla_font_dir/100dpi/:unscaled,$vorla_font_dir/75dpi/:unscaled"
vorla_font_path="$vorla_font_path,$vorla_font_dir/Type1,$vorla_font_dir/100dpi,$vorla_font_dir/75dpi,built-ins"

vorla_start_xvfb() {  # prints the display number it got
  local fdfile="$vorla_x_dir/display.$1"
  exec {fd}>"$fdfile"
  Xvfb -displayfd "$fd" -nolisten tcp -screen 0 1280x1024x24 -dpi 100 -fp "$vorla_font_path" -noreset >"$vorla_x_dir/xvfb.$1.log" 2>&1 &
  vorla_x_pids+=($!)
  local n=0
  while [ ! -s "$fdfile" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
  exec {fd}>&-
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not start:" >&2
    cat "$vorla_x_dir/xvfb.$1.log" >&2
    exit 1
  fi
  tr -d '\n' < "$fdfile"
}

vorla_start_x() {
  local d
  vorla_start_xvfb plain > "$vorla_x_dir/plain"
  d=$(cat "$vorla_x_dir/plain")
  export DISPLAY=":$d"
  # Tests that move or grab the pointer get a server of their own.
  vorla_start_xvfb pointer > "$vorla_x_dir/pointer"
  export VORLA_POINTER_DISPLAY=":$(cat "$vorla_x_dir/pointer")"
  if [ "${1:-}" = "--with-wm" ]; then
    vorla_start_xvfb wm > "$vorla_x_dir/wm"
    d=$(cat "$vorla_x_dir/wm")
    export VORLA_WM_DISPLAY=":$d"
    HOME="$vorla_x_dir" DISPLAY="$VORLA_WM_DISPLAY" twm >"$vorla_x_dir/twm.log" 2>&1 &
    vorla_x_pids+=($!)
  fi
}
