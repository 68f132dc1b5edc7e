#!/usr/bin/env bash
# A private PulseAudio server for the tests: a virtual speaker ("kelvo_speaker") and a
# virtual microphone ("kelvo_mic", fed by playing into the sink "micfeed"). It never touches
# the user's own sound server.
#
#   test_audio_server.sh start <folder>   starts it and prints the PULSE_SERVER address
#   test_audio_server.sh stop <folder>    stops everything that start left running
set -euo pipefail

usage() { echo "usage: $0 start|stop <folder>" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
folder=$2

stop_server() {
  local pids="$folder/pids"
  [ -f "$pids" ] || return 0
  # Silence feeders first, the server last.
  tac "$pids" | while read -r pid; do
    kill "$pid" 2>/dev/null || true
  done
  for _ in $(seq 50); do
    alive=0
    while read -r pid; do
      if kill -0 "$pid" 2>/dev/null; then alive=1; fi
    done < "$pids"
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done < "$pids"
  rm -f "$pids"
}

# A fresh server's virtual microphone delivers nothing for up to a second, until the silent
# streams run its sink in real time; a recording started in that gap would lose its first
# second. Wait until the streams are playing and the microphone gives sound.
warm_up_microphone() {
  for _ in $(seq 50); do
    [ "$(pactl list short sink-inputs | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
  timeout 10 parec --device=kelvo_mic --latency-msec=20 --raw --format=s16le --rate=44100 --channels=1 \
    2>/dev/null | head -c 4410 >/dev/null || true
}

start_server() {
  stop_server
  rm -rf "$folder"
  mkdir -p "$folder/home" "$folder/runtime"
  chmod 700 "$folder/runtime"
  folder=$(cd "$folder" && pwd)
  local socket="$folder/runtime/native"
  local config="$folder/server.pa"
  cat > "$config" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$socket
load-module module-null-sink sink_name=kelvo_speaker sink_properties=device.description=KelvoSpeaker
load-module module-null-sink sink_name=micfeed sink_properties=device.description=MicFeed
load-module module-remap-source source_name=kelvo_mic master=micfeed.monitor source_properties=device.description=KelvoMic
PA
  HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime" \
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
      --log-target=file:"$folder/server.log" -F "$config" </dev/null >/dev/null 2>&1 &
  echo $! > "$folder/pids"
  export PULSE_SERVER="unix:$socket"
  local ready=0
  for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.1
  done
  if [ $ready -eq 0 ]; then
    echo "The private PulseAudio server did not start; its log:" >&2
    cat "$folder/server.log" >&2 2>/dev/null || true
    stop_server
    exit 1
  fi
  pactl set-default-sink kelvo_speaker
  pactl set-default-source kelvo_mic
  # A null sink without a stream runs in bursts of two seconds; a silent stream keeps each
  # one running in real time.
  for sink in kelvo_speaker micfeed; do
    pacat --playback --device="$sink" --latency-msec=20 --raw --format=s16le --rate=44100 --channels=1 \
      < /dev/zero >/dev/null 2>&1 &
    echo $! >> "$folder/pids"
  done
  warm_up_microphone
  echo "$PULSE_SERVER"
}

case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) usage ;;
esac
