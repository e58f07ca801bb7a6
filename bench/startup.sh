#!/bin/sh
# Time from exec to the first successful "/__farsel/ping" (hyperfine, median).
. "$(dirname "$0")/lib.sh"
need_free_port $PORT
cat >"$WORK/once.sh" <<ONCE
#!/bin/sh
env -u DISPLAY -u WAYLAND_DISPLAY -u LOCALAPPDATA XDG_CACHE_HOME="$WORK/cache" FARSEL_SITE=http://127.0.0.1:9 "$HOST_BIN" 2>/dev/null &
pid=\$!
until curl -sf http://127.0.0.1:$PORT/__farsel/ping >/dev/null 2>&1; do :; done
kill \$pid
wait \$pid 2>/dev/null
exit 0
ONCE
chmod +x "$WORK/once.sh"
hyperfine -N --warmup 3 --runs 30 --export-json "$WORK/startup.json" "$WORK/once.sh" >/dev/null
median=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$WORK/startup.json" | head -1)
awk -v m="$median" 'BEGIN { printf "exec to first ping: median %.1f ms (limit 50 ms)\n", m * 1000 }'
