#!/bin/sh
# The Windows host under Wine: time from start to the first answered ping,
# index.html throughput beside the Linux host, and the idle working set.
# Run with `make bench-windows` (needs build/FarselApp.exe and port 47811).
. "$(dirname "$0")/lib.sh"
. "$ROOT/tools/wine-env.sh"
DURATION=${DURATION:-5}
EXE="$ROOT/build/FarselApp.exe"
# Run as the installed copy, so that no install question comes up.
LOCAL="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
mkdir -p "$LOCAL/Programs/FarselApp"
cp "$EXE" "$LOCAL/Programs/FarselApp/FarselApp.exe"
WIN_EXE='C:\users\'"$(id -un)"'\AppData\Local\Programs\FarselApp\FarselApp.exe'
wineserver -p 60 2>/dev/null || true  # one Wine server for every run, as on a running system (or the one already up)
WIN_PID=""
stop_windows_host() {
  [ -n "$WIN_PID" ] || return 0
  kill "$WIN_PID" 2>/dev/null || true
  wait "$WIN_PID" 2>/dev/null || true
  WIN_PID=""
  n=0
  while curl -s --max-time 1 "http://127.0.0.1:$PORT/" >/dev/null 2>&1 && [ $n -lt 200 ]; do
    n=$((n + 1))
    sleep 0.05
  done
}
trap 'stop_windows_host; wineserver -k 2>/dev/null; cleanup' EXIT
start_windows_host() {
  FARSEL_SITE=http://127.0.0.1:9 wine "$WIN_EXE" >/dev/null 2>&1 &
  WIN_PID=$!
  until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do sleep 0.005; done
}

need_free_port $PORT
# Start to first ping, ten runs after one that starts Wine's own services;
# the median in milliseconds. Without Edge or Chrome each host hands its page
# to the default browser through rundll32, which Wine answers slowly, so
# each run waits a moment for the last one's to end.
start_windows_host
stop_windows_host
: >"$WORK/starts.txt"
for i in 1 2 3 4 5 6 7 8 9 10; do
  sleep 1
  t0=$(date +%s%N)
  start_windows_host
  echo $((($(date +%s%N) - t0) / 1000000)) >>"$WORK/starts.txt"
  stop_windows_host
done
start_ms=$(sort -n "$WORK/starts.txt" | sed -n 5,6p | awk '{ s += $1 } END { printf "%.0f", s / 2 }')
range=$(sort -n "$WORK/starts.txt" | sed -n '1p;$p' | paste -sd-)

rate() { wrk -t2 -c32 -d"${DURATION}s" "$1" | awk '/Requests\/sec/ { print $2 }'; }
start_windows_host
sleep 5
# Wine answers a process's working set from its resident set.
idle_kb=$(awk '/VmRSS/ { print $2 }' "/proc/$WIN_PID/status" 2>/dev/null || echo 0)
wrk -t2 -c32 -d1s "http://127.0.0.1:$PORT/index.html" >/dev/null  # warm-up
win=$(rate "http://127.0.0.1:$PORT/index.html")
stop_windows_host

start_host
wrk -t2 -c32 -d1s "http://127.0.0.1:$PORT/index.html" >/dev/null
linux=$(rate "http://127.0.0.1:$PORT/index.html")

# The most any Windows server gets through Wine here: the smallest blocking
# server, on a page of about index.html's size.
FLOOR_PORT=47813
start_winsock_floor $FLOOR_PORT
wrk -t2 -c32 -d1s "http://127.0.0.1:$FLOOR_PORT/" >/dev/null
floor=$(rate "http://127.0.0.1:$FLOOR_PORT/")
kill "$FLOOR_PID" 2>/dev/null || true
wait "$FLOOR_PID" 2>/dev/null || true

echo "Windows host under Wine: start to first ping, median of 10: ${start_ms} ms (range ${range} ms; limit 500 ms)"
awk -v w="$win" -v l="$linux" 'BEGIN { printf "index.html: Windows host %8.0f req/s, Linux host %8.0f req/s, ratio %.2f (at least 0.50)\n", w, l, w / l }'
awk -v f="$floor" -v l="$linux" 'BEGIN { printf "smallest blocking Winsock server under Wine: %8.0f req/s, ratio %.2f to the Linux host (the most Wine allows)\n", f, f / l }'
echo "idle working set of the Windows process (5 s after start, as Wine reports it): $((idle_kb / 1024)) MB"
