#!/bin/sh
# An update pass that finds nothing new: the publisher (nginx on loopback)
# offers the payload the host already carries.
. "$(dirname "$0")/lib.sh"
NGINX_PORT=47831
start_nginx $NGINX_PORT
FARSEL_SITE="http://127.0.0.1:$NGINX_PORT" start_host
hyperfine -N --warmup 3 --runs 50 --export-json "$WORK/update.json" \
  "curl -sf http://127.0.0.1:$PORT/__farsel/update" >/dev/null
median=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$WORK/update.json" | head -1)
awk -v m="$median" 'BEGIN { printf "no-news update pass (curl round trip): median %.1f ms (limit 100 ms)\n", m * 1000 }'
