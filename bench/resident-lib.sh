# Shared by the resident-host benchmarks: a host started with --background
# in background mode, on throwaway home, data and configuration folders (so
# the sign-in entry and the sounds never reach the user's own), offline: the
# publisher's site is a closed local port, so each update pass fails at once.
. "$(dirname "$0")/lib.sh"
DATA="$WORK/cache/FarselApp"
mkdir -p "$WORK/home" "$WORK/config" "$WORK/tmp" "$DATA"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A schedule body with background mode on and one entry:
#   schedule_json AT SOUND
schedule_json() {
  printf '{"background":true,"startAtSignIn":false,"entries":[{"at":%s,"id":"fajr","title":"Fajr","body":"Bench","sound":"%s","stop":"Stop"}]}' "$1" "$2"
}

# Starts the host resident from a kept schedule (background mode must be on
# before it starts, or --background ends at once) and waits for its ping.
# Extra VAR=value arguments go to its environment.
#   start_resident AT SOUND [VAR=value...]
start_resident() {
  at=$1
  sound=$2
  shift 2
  need_free_port $PORT
  schedule_json "$at" "$sound" >"$DATA/schedule.json"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LOCALAPPDATA -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$WORK/home" XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" TMPDIR="$WORK/tmp" \
    FARSEL_SITE=http://127.0.0.1:9 "$@" "$HOST_BIN" --background 2>"$WORK/host.err" &
  HOST_PID=$!
  n=0
  until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 1000 ] || ! kill -0 "$HOST_PID" 2>/dev/null; then
      echo "the resident host did not start; its standard error:" >&2
      cat "$WORK/host.err" >&2
      exit 1
    fi
    sleep 0.01
  done
  if ! curl -sf "http://127.0.0.1:$PORT/__farsel/schedule" | grep -q '"background":true'; then
    echo "the host does not report background mode" >&2
    exit 1
  fi
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }
