#!/bin/sh
# Resident memory of an idle serving host, after it has served a few pages
# and run an update pass.
. "$(dirname "$0")/lib.sh"
need_free_port $PORT
env -u DISPLAY -u WAYLAND_DISPLAY -u LOCALAPPDATA XDG_CACHE_HOME="$WORK/cache" FARSEL_SITE=http://127.0.0.1:9 \
  /usr/bin/time -f "%M" -o "$WORK/time.txt" "$HOST_BIN" 2>/dev/null &
TIME_PID=$!
until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do sleep 0.01; done
# Pages, then one update pass (it loads and releases the HTTP client).
for p in / index.html sw.js app.css __farsel/version; do curl -sf "http://127.0.0.1:$PORT/$p" >/dev/null; done
curl -s "http://127.0.0.1:$PORT/__farsel/update" >/dev/null
sleep 2
pid=$(pgrep -P "$TIME_PID")
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
kill "$pid"
wait "$TIME_PID" || true
echo "idle resident memory: $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB now, $(($(cat "$WORK/time.txt" | tail -1) / 1024)) MB peak by /usr/bin/time (limit 10 MB)"
