#!/bin/sh
# The resident host between entries (background mode, no window, the next
# entry two hours ahead): wake-ups, CPU time and resident memory, first over
# the start's update pass, then over an idle window of WINDOW seconds
# (default 360: longer than the five minutes that Asio's reactors sleep at
# most, once a connection has set a timer on them), and what they come to
# in an hour (the idle rate plus one update pass; a window of an hour or
# more holds its own passes). Wake-ups are context switches of every
# thread; with perf the window is also counted by the kernel's own counters.
. "$(dirname "$0")/resident-lib.sh"
WINDOW=${WINDOW:-360}

start_resident $(($(now_ms) + (WINDOW + 2 * 3600) * 1000)) chime
started=$(date +%s)

# The start's requests leave a wake-up on each I/O thread when their
# connection's 10 s header limit would have run out; the update pass waits
# for 20 s.
sleep $((started + 13 - $(date +%s)))
threads $HOST_PID >"$WORK/a"
ta=$(ticks $HOST_PID)
hwm_before=$(vm $HOST_PID VmHWM)
sleep $((started + 28 - $(date +%s)))
threads $HOST_PID >"$WORK/b"
tb=$(ticks $HOST_PID)

if perf stat -e context-switches true >/dev/null 2>&1; then
  perf stat -x, -e context-switches,task-clock -p $HOST_PID -- sleep "$WINDOW" 2>"$WORK/perf.txt" >/dev/null
  # perf says "<not counted>" of an event that never happened.
  perf_sw=$(awk -F, '$3 == "context-switches" { print $1 + 0 }' "$WORK/perf.txt")
  perf_ms=$(awk -F, '$3 == "task-clock" { print $1 + 0 }' "$WORK/perf.txt")
else
  sleep "$WINDOW"
fi
threads $HOST_PID >"$WORK/c"
tc=$(ticks $HOST_PID)
rss=$(vm $HOST_PID VmRSS)
hwm=$(vm $HOST_PID VmHWM)
anon=$(vm $HOST_PID RssAnon)
pss=$(awk '$1 == "Pss:" { print $2 }' /proc/$HOST_PID/smaps_rollup 2>/dev/null || echo 0)
load=$(load_average)

# Forced passes: what the first pass leaves resident must not grow with
# the later ones.
i=0
while [ $i -lt "${PASSES:-10}" ]; do
  curl -s "http://127.0.0.1:$PORT/__farsel/update" >/dev/null
  i=$((i + 1))
done
rss_passes=$(vm $HOST_PID VmRSS)

set -- $(delta "$WORK/a" "$WORK/b" "$ta" "$tb")
pass_sw=$1 pass_ns=$2
set -- $(delta "$WORK/b" "$WORK/c" "$tb" "$tc")
idle_sw=$1 idle_ns=$2 idle_tick_ms=$3

echo "resident host, background mode, offline (the site a closed local port), $(wc -l <"$WORK/c") threads; load average $load"
awk -v s="$pass_sw" -v n="$pass_ns" 'BEGIN {
  printf "  start'"'"'s update pass (15 s around it): %d wake-ups, %.2f ms CPU\n", s, n / 1e6 }'
wakers "$WORK/a" "$WORK/b"
awk -v w="$WINDOW" -v s="$idle_sw" -v n="$idle_ns" -v t="$idle_tick_ms" -v ps="${perf_sw:-}" -v pm="${perf_ms:-}" 'BEGIN {
  printf "  idle %d s: %d wake-ups, %.2f ms CPU (%d ms by the tick counters)", w, s, n / 1e6, t
  if (ps != "") printf "; perf: %s context switches, %s ms task clock", ps, pm
  printf "\n" }'
[ "$idle_sw" -eq 0 ] || wakers "$WORK/b" "$WORK/c"
awk -v w="$WINDOW" -v s="$idle_sw" -v n="$idle_ns" -v ps="$pass_sw" -v pn="$pass_ns" 'BEGIN {
  if (w + 8 >= 3600) { ps = 0; pn = 0; how = "the window'"'"'s rate" } else how = "idle rate plus one update pass"
  printf "  an idle hour (%s): %.0f wake-ups (limit: the update pass'"'"'s own), %.2f ms CPU (limit 50 ms)\n",
    how, s * 3600 / w + ps, (n * 3600 / w + pn) / 1e6 }'
echo "  resident memory: $(mb $rss) now (anonymous $(mb $anon), proportional share $(mb $pss)), peak $(mb $hwm) ($(mb $hwm_before) before the first update pass) (limit 12 MB)"
echo "  after ${PASSES:-10} more update passes: $(mb $rss_passes)"
