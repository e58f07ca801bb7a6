# Shared by the host benchmarks: a host on a throwaway data folder.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
HOST_BIN="$ROOT/build/farsel"
PAYLOAD="$ROOT/build/payload"
PORT=47811
# Under /tmp itself, not a private TMPDIR: nginx's workers run as another
# user and must reach the payload folders inside.
WORK=$(mktemp -d /tmp/farsel-bench.XXXXXX)
HOST_PID=""
NGINX_PID=""

cleanup() {
  set +e
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# A host started while another copy serves would only hand over to it, so
# wait a while for the port (other test runs may hold it briefly).
need_free_port() {
  n=0
  while curl -s --max-time 1 "http://127.0.0.1:$1/" >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 120 ]; then
      echo "port $1 is in use; stop whatever serves there first" >&2
      exit 1
    fi
    sleep 1
  done
}

# Starts the host without a display (it then only serves) and waits for its ping.
start_host() {
  need_free_port $PORT
  env -u DISPLAY -u WAYLAND_DISPLAY -u LOCALAPPDATA XDG_CACHE_HOME="$WORK/cache" \
    FARSEL_SITE="${FARSEL_SITE:-http://127.0.0.1:9}" "$HOST_BIN" 2>/dev/null &
  HOST_PID=$!
  until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do sleep 0.01; done
}

# nginx serving the payload folder on port $1 (also below /quran/ for the updater).
start_nginx() {
  need_free_port "$1"
  cat >"$WORK/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $WORK/nginx-tmp;
  proxy_temp_path $WORK/nginx-tmp;
  fastcgi_temp_path $WORK/nginx-tmp;
  uwsgi_temp_path $WORK/nginx-tmp;
  scgi_temp_path $WORK/nginx-tmp;
  server {
    listen 127.0.0.1:$1;
    root $PAYLOAD;
    location /quran/ { alias $PAYLOAD/; }
  }
}
CONF
  nginx -c "$WORK/nginx.conf" -e "$WORK/nginx-error.log" &
  NGINX_PID=$!
  n=0
  until curl -sf "http://127.0.0.1:$1/index.html" >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 1000 ]; then
      echo "nginx does not serve $PAYLOAD; see its log:" >&2
      tail -3 "$WORK/nginx-error.log" >&2
      exit 1
    fi
    sleep 0.01
  done
}

# Small files over loopback with keep-alive, the host beside nginx on port
# $2: requests per second of each and their ratio, one line per file. The
# two take turns for ROUNDS rounds, so a change in the machine's other load
# falls on both alike.
#   compare_rates LABEL NGINX_PORT FILE...
rate() { wrk -t2 -c32 -d"${DURATION:-5}s" "$1" | awk '/Requests\/sec/ { print $2 }'; }
compare_rates() {
  label=$1
  ngx_port=$2
  shift 2
  for f in "$@"; do
    wrk -t2 -c32 -d1s "http://127.0.0.1:$PORT/$f" >/dev/null  # warm-up
    wrk -t2 -c32 -d1s "http://127.0.0.1:$ngx_port/$f" >/dev/null
    host=""
    ngx=""
    i=0
    while [ $i -lt "${ROUNDS:-3}" ]; do
      host="$host $(rate "http://127.0.0.1:$PORT/$f")"
      ngx="$ngx $(rate "http://127.0.0.1:$ngx_port/$f")"
      i=$((i + 1))
    done
    awk -v l="$label" -v f="$f" -v hs="$host" -v ns="$ngx" 'BEGIN {
      n = split(hs, a); for (i = 1; i <= n; i++) h += a[i]
      split(ns, b); for (i = 1; i <= n; i++) g += b[i]
      printf "%s %-11s host %8.0f req/s, nginx %8.0f req/s, ratio %.2f (at least 0.90)\n", l, f, h / n, g / n, h / g
    }'
  done
}

# The smallest blocking Winsock server under Wine on port $1, answering;
# sets FLOOR_PID. Needs tools/wine-env.sh sourced.
start_winsock_floor() {
  need_free_port "$1"
  x86_64-w64-mingw32-g++ -O2 -static -o "$WORK/winsock-floor.exe" "$ROOT/bench/winsock-floor.cpp" -lws2_32
  wine "$WORK/winsock-floor.exe" "$1" >/dev/null 2>&1 &
  FLOOR_PID=$!
  until curl -sf "http://127.0.0.1:$1/" >/dev/null 2>&1; do sleep 0.05; done
}
