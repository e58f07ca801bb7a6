#!/bin/sh
# Runs each fuzz target for a bounded time over its corpus in the repository.
# New inputs go to a scratch folder in the build, never into the repository.
#   host/fuzz/run.sh BUILD_DIR [seconds]
set -eu
build=$1
secs=${2:-20}
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
for t in target range manifest current; do
  work="$build/work-$t"
  mkdir -p "$work"
  echo "fuzz_$t: ${secs}s"
  "$build/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$build/crash-$t-" "$work" "$corpus/$t" 2>"$build/fuzz_$t.log" || {
    tail -40 "$build/fuzz_$t.log"
    echo "fuzz_$t failed; the input is $build/crash-$t-*" >&2
    exit 1
  }
done
