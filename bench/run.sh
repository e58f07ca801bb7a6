#!/bin/sh
# Host benchmarks; run with `make bench`. Needs ports 47811, 47830 and 47831 free.
set -eu
cd "$(dirname "$0")"
for b in startup.sh idle-rss.sh throughput.sh update-noop.sh; do sh "./$b"; done
