#!/bin/sh
# The Windows host under Wine, resident (--background, background mode on,
# the next entry two hours ahead, offline): its working set as Wine gives
# it (the resident set of the Wine process that runs FarselApp.exe), once
# settled and after an idle window of WINDOW seconds (default 60), with its
# wake-ups and CPU time over that window. Run with `make bench-windows`
# (needs build/FarselApp.exe and port 47811).
. "$(dirname "$0")/resident-lib.sh"
. "$ROOT/tools/wine-env.sh"
WINDOW=${WINDOW:-60}
EXE=${EXE:-$ROOT/build/FarselApp.exe}  # another build to compare with
# Wine sets LOCALAPPDATA itself, so the data folder is the prefix's own:
# whatever schedule it holds is put back afterwards.
WIN_DATA="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/FarselApp"
mkdir -p "$WIN_DATA"
[ -f "$WIN_DATA/schedule.json" ] && cp "$WIN_DATA/schedule.json" "$WORK/kept-schedule.json"
WIN_PID=""
finish() {
  set +e
  [ -n "$WIN_PID" ] && kill "$WIN_PID" 2>/dev/null && wait "$WIN_PID" 2>/dev/null
  if [ -f "$WORK/kept-schedule.json" ]; then
    cp "$WORK/kept-schedule.json" "$WIN_DATA/schedule.json"
  else
    rm -f "$WIN_DATA/schedule.json"
  fi
  wineserver -k 2>/dev/null
  cleanup
}
trap finish EXIT

need_free_port $PORT
wineserver -p 60 >/dev/null 2>&1 || true
schedule_json $(($(now_ms) + (WINDOW + 2 * 3600) * 1000)) chime >"$WIN_DATA/schedule.json"
started=$(date +%s)
FARSEL_SITE=http://127.0.0.1:9 wine "$EXE" --background >/dev/null 2>&1 &
WIN_PID=$!
n=0
until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do
  n=$((n + 1))
  if [ $n -gt 3000 ] || ! kill -0 "$WIN_PID" 2>/dev/null; then
    echo "the Windows host did not start resident" >&2
    exit 1
  fi
  sleep 0.01
done
curl -sf "http://127.0.0.1:$PORT/__farsel/schedule" | grep -q '"background":true' || {
  echo "the Windows host does not report background mode" >&2
  exit 1
}
# The wine launcher becomes the Windows process itself.
tr '\0' ' ' <"/proc/$WIN_PID/cmdline" | grep -q 'FarselApp\.exe' || {
  echo "process $WIN_PID is not FarselApp.exe" >&2
  exit 1
}

# The resident set of this prefix's process whose command line holds $1
# (other Wine prefixes may run beside it).
prefix_rss() {
  for p in $(pgrep -f "$1"); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      vm "$p" VmRSS
      return
    fi
  done
  echo 0
}

# Past the first update pass (20 s after the start) and the start's requests.
sleep $((started + 28 - $(date +%s)))
settled=$(vm $WIN_PID VmRSS)
threads $WIN_PID >"$WORK/a"
t0=$(ticks $WIN_PID)
sleep "$WINDOW"
threads $WIN_PID >"$WORK/b"
t1=$(ticks $WIN_PID)
rss=$(vm $WIN_PID VmRSS)
hwm=$(vm $WIN_PID VmHWM)
anon=$(vm $WIN_PID RssAnon)
set -- $(delta "$WORK/a" "$WORK/b" "$t0" "$t1")
server=$(prefix_rss wineserver)
# Wine's notification area lives in its desktop process.
desktop=$(prefix_rss 'explorer.exe /desktop')

# For scale, the smallest Windows server's working set under the same Wine.
start_winsock_floor 47813
sleep 5
floor=$(vm $FLOOR_PID VmRSS)
kill $FLOOR_PID
wait $FLOOR_PID 2>/dev/null || true

echo "Windows host under Wine, resident (--background), offline; load average $(load_average)"
echo "  working set (the Wine process's resident set): $(mb $settled) settled, $(mb $rss) after ${WINDOW} s idle (anonymous $(mb $anon)), peak $(mb $hwm); $(wc -l <"$WORK/b") threads"
echo "  beside it, Wine's own: the desktop process holding the notification area $(mb $desktop), wineserver $(mb $server); the smallest Winsock server's working set $(mb $floor)"
awk -v w="$WINDOW" -v s="$1" -v n="$2" -v t="$3" 'BEGIN {
  printf "  idle %d s: %d wake-ups, %.2f ms CPU (%d ms by the tick counters, which count ended threads too; an hour at this rate: %.0f wake-ups, %.0f ms)\n",
    w, s, n / 1e6, t, s * 3600 / w, n * 3600 / w / 1e6 }'
[ "$1" -eq 0 ] || wakers "$WORK/a" "$WORK/b"
