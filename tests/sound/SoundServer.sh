#!/usr/bin/env bash
# Starts a private sound server for the sound-server tests and keeps it
# until the test process that started it ends (or this script is stopped):
# PulseAudio, or PipeWire with WirePlumber and its pulse service under a
# private D-Bus session. Either has two null sinks at 11127 Hz, 8-bit mono:
# "cap", the default sink, for the game's cues, and "ctl" for a control
# stream played alongside them; the tests record both monitors.
# Usage: SoundServer.sh pulseaudio|pipewire DIR WATCHED_PID
# DIR, an existing folder, becomes the script's own: it is removed with
# everything in it when the script ends, however it ends short of SIGKILL.
# Prints "ready <pid of the audio server> realtime|plain" once the sinks
# answer. Exits 0 when stopped and every server ended on TERM, 3 when one
# had to be killed, 1 when the server did not come up, 2 on a bad call.
#
# Everything the script starts stays in its process group (it makes one of
# its own), so that a TERM to the group reaches every server and the session
# bus at once; on its way out the script sends TERM to whatever of the group
# is left, then KILL after a grace period.
set -uo pipefail
if [ $# -ne 3 ] || [ "${2#/}" = "$2" ] || [ ! -d "$2" ]; then
  echo "usage: SoundServer.sh pulseaudio|pipewire DIR WATCHED_PID (DIR absolute, existing)" >&2
  exit 2
fi
kind=$1 dir=$2 watched=$3
# Seconds the servers get to end on TERM before they are killed: a PipeWire
# stopped while it starts can take a few seconds to act on TERM when every
# core is busy.
grace=10

# The processes of this script's group but itself (zombies aside), read
# without starting any process: one started here would be in the group too.
group=()
readGroup() {
  group=()
  local stat line pid fields
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    read -ra fields <<<"${line##*) }"
    pid=${stat#/proc/}
    pid=${pid%/stat}
    if [ "${fields[2]}" = "$$" ] && [ "$pid" != "$$" ] && [ "${fields[0]}" != Z ]; then
      group+=("$pid")
    fi
  done
}

stop() {
  # A child that bash forked for a pipeline's command, caught by the signal
  # before it could start that command, still carries this trap: it must not
  # wait for the group it belongs to. The script itself stops everything.
  if [ "$BASHPID" != "$$" ]; then
    trap - EXIT
    exit 1
  fi
  local status=${1:-0} deadline
  trap '' TERM INT HUP
  trap - EXIT
  readGroup
  if [ ${#group[@]} -gt 0 ]; then
    kill -TERM "${group[@]}" 2>/dev/null
    # By the clock: a look through /proc takes a good part of a second when
    # every core is busy, so counted rounds would stretch the grace.
    deadline=$((${EPOCHREALTIME/./} + grace * 1000000))
    while :; do
      readGroup
      [ ${#group[@]} -eq 0 ] || [ "${EPOCHREALTIME/./}" -ge "$deadline" ] && break
      nap 0.05
    done
    if [ ${#group[@]} -gt 0 ]; then
      echo "SoundServer.sh: still running ${grace} s after TERM, killed:" \
        "$(ps -o pid=,comm= -p "$(IFS=,; echo "${group[*]}")" | tr -s ' \n' ' ')" >&2
      kill -KILL "${group[@]}" 2>/dev/null
      [ "$status" -eq 0 ] && status=3
    fi
  fi
  wait 2>/dev/null
  rm -rf "$dir"
  exit "$status"
}
# Before anything is started, so that a script stopped at any point after
# this removes its folder.
trap 'stop 1' EXIT
trap 'stop 0' TERM INT HUP
read -r line </proc/$$/stat
read -ra fields <<<"${line##*) }"
if [ "${fields[2]}" != "$$" ]; then
  trap - EXIT
  exec setsid bash "$0" "$@"
fi

mkdir -p "$dir/run"
chmod 700 "$dir/run"
# Naps read from a pipe nobody writes to: no process to start, and a signal
# ends the nap at once (a sleep killed by the group's TERM is reported).
mkfifo "$dir/nap"
exec 9<>"$dir/nap"
nap() { read -rt "$1" -u 9 _; }
export XDG_RUNTIME_DIR=$dir/run HOME=$dir
export PULSE_SERVER=unix:$dir/run/pulse/native
# As a desktop's realtime kit would, the servers' own threads run ahead of
# the ordinary programs that keep a busy machine busy (their audio threads
# raise themselves higher still); plain when realtime scheduling is refused.
realtime=(chrt --rr 10) scheduling=realtime
"${realtime[@]}" true 2>/dev/null || realtime=() scheduling=plain
case $kind in
  pulseaudio)
    "${realtime[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --load="module-null-sink sink_name=cap rate=11127 format=u8 channels=1" \
      --load="module-null-sink sink_name=ctl rate=11127 format=u8 channels=1" \
      --load="module-native-protocol-unix" >"$dir/server.log" 2>&1 9<&- &
    server=$!
    ;;
  pipewire)
    # The whole graph at the cues' rate, so that nothing is resampled on
    # its way to the sinks and their monitors.
    mkdir -p "$dir/config/pipewire/pipewire.conf.d"
    echo 'context.properties = { default.clock.rate = 11127 default.clock.allowed-rates = [ 11127 ] }' \
      >"$dir/config/pipewire/pipewire.conf.d/rate.conf"
    export XDG_CONFIG_HOME=$dir/config
    # dbus-run-session ends the session bus when its command ends.
    "${realtime[@]}" dbus-run-session -- bash -c '
      pipewire & echo "pipewire $!" >"$0/pids"
      for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
      wireplumber & echo "wireplumber $!" >>"$0/pids"
      pipewire-pulse & echo "pipewire-pulse $!" >>"$0/pids"
      for _ in $(seq 100); do pw-cli info 0 >/dev/null 2>&1 && break; sleep 0.05; done
      for sink in cap ctl; do
        pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=$sink
          media.class=Audio/Sink object.linger=true audio.position=[MONO] audio.rate=11127 }" >/dev/null
      done
      wait' "$dir" >"$dir/server.log" 2>&1 9<&- &
    for _ in $(seq 100); do [ -s "$dir/pids" ] && break; nap 0.05; done
    server=$(awk '$1 == "pipewire" {print $2}' "$dir/pids" 2>/dev/null)
    ;;
  *)
    echo "unknown server $kind" >&2
    stop 2
    ;;
esac
for _ in $(seq 200); do
  if pactl list short sinks 2>/dev/null | grep -q $'\tctl\t' && pactl set-default-sink cap 2>/dev/null &&
    pactl info 2>/dev/null | grep -q '^Default Sink: cap$'; then
    echo "ready $server $scheduling"
    while kill -0 "$watched" 2>/dev/null; do nap 0.2; done
    stop 0
  fi
  nap 0.05
done
echo "the $kind server did not come up; its log:" >&2
cat "$dir/server.log" >&2
stop 1
