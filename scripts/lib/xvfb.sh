# Sourced by scripts/test and scripts/demo: a private Xvfb on a free display number.
#
#   start_xvfb    starts it (1440 x 900, no TCP, no reset between clients) and exports DISPLAY
#   stop_xvfb     stops it and gives DISPLAY back; also runs when the calling script exits

xvfb_pid=""
xvfb_dir=""
xvfb_previous_display=""

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  [ -z "$xvfb_dir" ] || rm -rf "$xvfb_dir"
  xvfb_dir=""
  if [ -n "$xvfb_previous_display" ]; then
    export DISPLAY="$xvfb_previous_display"
  else
    unset DISPLAY
  fi
}

start_xvfb() {
  xvfb_previous_display=${DISPLAY-}
  xvfb_dir=$(mktemp -d)
  trap stop_xvfb EXIT
  # Xvfb picks the number itself and writes it once clients can connect. Without -noreset the
  # server resets whenever its last client leaves and refuses the next one meanwhile.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1440x900x24 3>"$xvfb_dir/display" 2>"$xvfb_dir/log" &
  xvfb_pid=$!
  local waited=0
  until grep -q '^[0-9]' "$xvfb_dir/display" 2>/dev/null; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$waited" -ge 100 ]; then
      echo "Xvfb did not start:" >&2
      cat "$xvfb_dir/log" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  DISPLAY=":$(head -n1 "$xvfb_dir/display")"
  export DISPLAY
}
