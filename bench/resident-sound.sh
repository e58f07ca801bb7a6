#!/bin/sh
# How soon after its due time the resident host starts an entry's sound:
# the schedule is posted with one entry LEAD ms ahead on the real clock, and
# a stand-in player notes when it was started. RUNS runs for each sound of
# SOUNDS; the first run of each writes the sound's file to the data folder.
. "$(dirname "$0")/resident-lib.sh"
RUNS=${RUNS:-5}
LEAD=${LEAD:-2000}
SOUNDS=${SOUNDS:-chime audio/haram-makki.mp3}

# The player's first act is to note the time (bash's clock, no process).
cat >"$WORK/player" <<'PLAYER'
#!/bin/bash
echo "$EPOCHREALTIME $1" >>"$FARSEL_BENCH_PLAYED"
PLAYER
chmod +x "$WORK/player"
: >"$WORK/played"

start_resident $(($(now_ms) + 2 * 3600 * 1000)) chime \
  FARSEL_TEST_PLAYER="$WORK/player" FARSEL_BENCH_PLAYED="$WORK/played"

# The stand-in player's own start, as this script starts it, for scale.
i=0
while [ $i -lt "$RUNS" ]; do
  t0=$(now_ms)
  FARSEL_BENCH_PLAYED="$WORK/own" "$WORK/player" x
  tail -1 "$WORK/own" | awk -v t0=$t0 '{ printf "%.1f\n", $1 * 1000 - t0 }' >>"$WORK/own.txt"
  i=$((i + 1))
done
echo "the stand-in player's own start: median $(sort -n "$WORK/own.txt" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') ms"

played=0
for sound in $SOUNDS; do
  : >"$WORK/late.txt"
  i=0
  while [ $i -lt "$RUNS" ]; do
    due=$(($(now_ms) + LEAD))
    code=$(schedule_json $due "$sound" | curl -s -o "$WORK/reply" -w '%{http_code}' -H 'Content-Type: application/json' \
      --data-binary @- "http://127.0.0.1:$PORT/__farsel/schedule")
    if [ "$code" != 204 ]; then
      echo "the host refused the schedule ($code): $(cat "$WORK/reply")" >&2
      exit 1
    fi
    played=$((played + 1))
    n=0
    until [ "$(wc -l <"$WORK/played")" -ge $played ]; do
      n=$((n + 1))
      if [ $n -gt $((LEAD / 10 + 1000)) ]; then
        echo "no sound started within 10 s of the due time; the host's standard error:" >&2
        cat "$WORK/host.err" >&2
        exit 1
      fi
      sleep 0.01
    done
    sed -n "${played}p" "$WORK/played" | awk -v due=$due '{ printf "%.1f\n", $1 * 1000 - due }' >>"$WORK/late.txt"
    i=$((i + 1))
  done
  sort -n "$WORK/late.txt" | awk -v s="$sound" -v first="$(head -1 "$WORK/late.txt")" -v load="$(load_average)" '
    { v[NR] = $1 }
    END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "sound start after its due time, %s: median of %d %.1f ms (range %.1f to %.1f; the first, which writes the file, %.1f) (limit 1000 ms); load average %s\n",
        s, NR, m, v[1], v[NR], first, load
    }'
done
