#!/bin/sh
# Small files over loopback with keep-alive: the host against nginx serving
# the same payload folder, side by side.
. "$(dirname "$0")/lib.sh"
NGINX_PORT=47830
DURATION=${DURATION:-5}
start_host
start_nginx $NGINX_PORT
compare_rates built-in $NGINX_PORT index.html app.css
