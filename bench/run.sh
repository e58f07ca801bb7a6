#!/bin/sh
# Host benchmarks; run with `make bench`. Needs ports 47811 and 47830-47832 free.
set -eu
cd "$(dirname "$0")"
for b in startup.sh idle-rss.sh throughput.sh downloaded.sh update-noop.sh resident-idle.sh resident-sound.sh; do sh "./$b"; done
