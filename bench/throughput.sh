#!/bin/sh
# Small files over loopback with keep-alive: the host against nginx serving
# the same payload folder, side by side.
. "$(dirname "$0")/lib.sh"
NGINX_PORT=47830
DURATION=${DURATION:-5}
start_host
start_nginx $NGINX_PORT
rate() { wrk -t2 -c32 -d"${DURATION}s" "$1" | awk '/Requests\/sec/ { print $2 }'; }
for f in index.html app.css; do
  wrk -t2 -c32 -d1s "http://127.0.0.1:$PORT/$f" >/dev/null  # warm-up
  host=$(rate "http://127.0.0.1:$PORT/$f")
  ngx=$(rate "http://127.0.0.1:$NGINX_PORT/$f")
  awk -v f="$f" -v h="$host" -v n="$ngx" 'BEGIN { printf "%-11s host %8.0f req/s, nginx %8.0f req/s, ratio %.2f (at least 0.90)\n", f, h, n, h / n }'
done
