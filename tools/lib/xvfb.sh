# Sourced by the picture and frame-rate scripts: starts a private Xvfb on the
# first free display (it picks the number itself) and stops it on exit.
brakkafell_start_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  BRAKKAFELL_XVFB_PID=$!
  trap 'set +e; kill "$BRAKKAFELL_XVFB_PID" 2>/dev/null; wait "$BRAKKAFELL_XVFB_PID" 2>/dev/null' EXIT
  local tries=0
  until [ -s "$numberFile" ] && grep -q . "$numberFile"; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$numberFile")"
  rm -f "$numberFile"
}
