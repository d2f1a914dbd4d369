#!/usr/bin/env bash
# Starts a private sound server for the sound-server tests and keeps it
# until the test process that started it ends (or this script is stopped):
# PulseAudio, or PipeWire with WirePlumber and its pulse service under a
# private D-Bus session. Either has a null sink "cap" at 11127 Hz, 8-bit
# mono, the default sink, whose monitor the tests record.
# Usage: SoundServer.sh pulseaudio|pipewire DIR WATCHED_PID
# Prints "ready <pid of the audio server>" once the sink answers.
set -uo pipefail
kind=$1 dir=$2 watched=$3
mkdir -p "$dir/run"
chmod 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run HOME=$dir
export PULSE_SERVER=unix:$dir/run/pulse/native
children=()
stop() {
  trap - EXIT TERM INT
  local pid
  if [ -s "$dir/pids" ]; then
    for pid in $(awk '{print $2}' "$dir/pids"); do kill -KILL "$pid" 2>/dev/null; done
  fi
  for pid in "${children[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  exit 0
}
trap stop EXIT TERM INT
case $kind in
  pulseaudio)
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --load="module-null-sink sink_name=cap rate=11127 format=u8 channels=1" \
      --load="module-native-protocol-unix" >"$dir/server.log" 2>&1 &
    server=$!
    children+=("$server")
    ;;
  pipewire)
    # The whole graph at the cues' rate, so that nothing is resampled on
    # its way to the sink and its monitor.
    mkdir -p "$dir/config/pipewire/pipewire.conf.d"
    echo 'context.properties = { default.clock.rate = 11127 default.clock.allowed-rates = [ 11127 ] }' \
      >"$dir/config/pipewire/pipewire.conf.d/rate.conf"
    export XDG_CONFIG_HOME=$dir/config
    # dbus-run-session ends the session bus when its command ends.
    dbus-run-session -- bash -c '
      pipewire & echo "pipewire $!" >"$0/pids"
      for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
      wireplumber & echo "wireplumber $!" >>"$0/pids"
      pipewire-pulse & echo "pipewire-pulse $!" >>"$0/pids"
      for _ in $(seq 100); do pw-cli info 0 >/dev/null 2>&1 && break; sleep 0.05; done
      pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=cap
        media.class=Audio/Sink object.linger=true audio.position=[MONO] audio.rate=11127 }" >/dev/null
      wait' "$dir" >"$dir/server.log" 2>&1 &
    children+=("$!")
    for _ in $(seq 100); do [ -s "$dir/pids" ] && break; sleep 0.05; done
    server=$(awk '$1 == "pipewire" {print $2}' "$dir/pids" 2>/dev/null)
    ;;
  *) echo "unknown server $kind" >&2; exit 2 ;;
esac
for _ in $(seq 200); do
  if pactl info 2>/dev/null | grep -q '^Default Sink: cap$'; then
    echo "ready $server"
    while kill -0 "$watched" 2>/dev/null && kill -0 "${children[0]}" 2>/dev/null; do sleep 0.2; done
    stop
  fi
  sleep 0.05
done
echo "the $kind server did not come up; its log:" >&2
cat "$dir/server.log" >&2
exit 1
