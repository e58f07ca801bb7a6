#!/bin/sh
# The host serving a downloaded payload (a folder in its store, read from
# disk) beside nginx on the same folder: small-file throughput, then 512
# connections reading quran.json, with the host's peak resident memory.
. "$(dirname "$0")/lib.sh"
NGINX_PORT=47832
store="$WORK/cache/FarselApp/app"
mkdir -p "$store"
cp -r "$PAYLOAD" "$store/v-bench"
# A later build time than the built-in payload's makes the host choose it.
sed -i 's/"built":\([0-9]*\)/"built":9\1/' "$store/v-bench/app-manifest.json"
printf v-bench >"$store/current.txt"
# nginx reads as another user; the work folder is private.
chmod -R a+rX "$WORK"
PAYLOAD="$store/v-bench"
start_host
start_nginx $NGINX_PORT
curl -sf "http://127.0.0.1:$PORT/__farsel/update" >/dev/null 2>&1 || true
compare_rates downloaded $NGINX_PORT index.html app.css
base=$(awk '/VmRSS/ { print $2 }' "/proc/$HOST_PID/status")
lat() { wrk -t2 -c512 -d"${DURATION:-5}s" --latency "$1" | awk '/^ +50%/ { print $2 } /Requests\/sec/ { r = $2 } END { print r }' | paste -sd' '; }
host=$(lat "http://127.0.0.1:$PORT/quran.json")
ngx=$(lat "http://127.0.0.1:$NGINX_PORT/quran.json")
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$HOST_PID/status")
echo "downloaded quran.json, 512 connections: host median $(echo $host | cut -d' ' -f1) at $(echo $host | cut -d' ' -f2) req/s, nginx median $(echo $ngx | cut -d' ' -f1) at $(echo $ngx | cut -d' ' -f2) req/s"
echo "host resident memory: $((base / 1024)) MB before, $((peak / 1024)) MB peak"
