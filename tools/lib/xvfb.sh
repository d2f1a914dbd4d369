# Sourced by the picture, frame-rate and display-fault scripts: starts a
# private Xvfb on the first free display (it picks the number itself).

# Starts one and waits until it accepts clients: its process id in
# BRAKKAFELL_XVFB_PID, its display in DISPLAY. Stopping it is the caller's.
brakkafell_launch_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  BRAKKAFELL_XVFB_PID=$!
  local tries=0
  until [ -s "$numberFile" ] && grep -q . "$numberFile"; do
    tries=$((tries + 1))
    [ "$tries" -lt 3000 ] || { echo "Xvfb did not start" >&2; rm -f "$numberFile"; exit 1; }
    sleep 0.01
  done
  export DISPLAY=":$(head -n1 "$numberFile")"
  rm -f "$numberFile"
}

# The same, stopped when the script exits.
brakkafell_start_xvfb() {
  trap 'set +e; kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null; wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null' EXIT
  brakkafell_launch_xvfb
}
