# Shared by the resident-host benchmarks: a host started with --background
# in background mode, on throwaway home, data and configuration folders (so
# the sign-in entry and the sounds never reach the user's own), offline: the
# publisher's site is a closed local port, so each update pass fails at once.
. "$(dirname "$0")/lib.sh"
DATA="$WORK/cache/FarselApp"
mkdir -p "$WORK/home" "$WORK/config" "$WORK/tmp" "$DATA"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A schedule body with background mode on and one entry:
#   schedule_json AT SOUND
schedule_json() {
  printf '{"background":true,"startAtSignIn":false,"entries":[{"at":%s,"id":"fajr","title":"Fajr","body":"Bench","sound":"%s","stop":"Stop"}]}' "$1" "$2"
}

# Starts the host resident from a kept schedule (background mode must be on
# before it starts, or --background ends at once) and waits for its ping.
# Extra VAR=value arguments go to its environment.
#   start_resident AT SOUND [VAR=value...]
start_resident() {
  at=$1
  sound=$2
  shift 2
  need_free_port $PORT
  schedule_json "$at" "$sound" >"$DATA/schedule.json"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LOCALAPPDATA -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$WORK/home" XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" TMPDIR="$WORK/tmp" \
    FARSEL_SITE=http://127.0.0.1:9 "$@" "$HOST_BIN" --background 2>"$WORK/host.err" &
  HOST_PID=$!
  n=0
  until curl -sf "http://127.0.0.1:$PORT/__farsel/ping" >/dev/null 2>&1; do
    n=$((n + 1))
    if [ $n -gt 1000 ] || ! kill -0 "$HOST_PID" 2>/dev/null; then
      echo "the resident host did not start; its standard error:" >&2
      cat "$WORK/host.err" >&2
      exit 1
    fi
    sleep 0.01
  done
  if ! curl -sf "http://127.0.0.1:$PORT/__farsel/schedule" | grep -q '"background":true'; then
    echo "the host does not report background mode" >&2
    exit 1
  fi
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

# One line per thread: id, context switches (voluntary and not), time on
# the CPU in ns, and the call it waits in. Reading /proc wakes nothing in
# the host. A thread that ends meanwhile is left out.
threads() {
  for t in /proc/"$1"/task/*; do
    sw=$(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "$t/status" 2>/dev/null) || continue
    ns=$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)
    echo "${t##*/} $sw $ns $(syscall_name "$(cut -d' ' -f1 "$t/syscall" 2>/dev/null)")"
  done
}
# The waits of the host (and of Wine under it), by their x86-64 numbers.
syscall_name() {
  case $1 in
    0) echo read ;; 7) echo poll ;; 23) echo select ;; 47) echo recvmsg ;; 61) echo wait4 ;; 202) echo futex ;;
    232) echo epoll_wait ;; 281) echo epoll_pwait ;; 230) echo clock_nanosleep ;; 271) echo ppoll ;; *) echo "call ${1:-?}" ;;
  esac
}
# The process's utime+stime in clock ticks (dead threads included).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
vm() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# Switches, ns and ticks between two samples; threads of the second only.
#   delta BEFORE AFTER TICKS_BEFORE TICKS_AFTER -> "switches ns ms_by_ticks"
delta() {
  awk -v t0="$3" -v t1="$4" -v hz="$(getconf CLK_TCK)" '
    NR == FNR { sw[$1] = $2; ns[$1] = $3; next }
    { s += $2 - sw[$1]; n += $3 - ns[$1] }
    END { printf "%d %d %.0f\n", s, n, (t1 - t0) * 1000 / hz }' "$1" "$2"
}
# The threads that woke between two samples, with where each sleeps now.
wakers() {
  awk 'NR == FNR { sw[$1] = $2; next } $2 != sw[$1] { printf "  thread %s: %d switches, waits in %s\n", $1, $2 - sw[$1], $4 }' "$1" "$2"
}
