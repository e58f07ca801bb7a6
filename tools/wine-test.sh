#!/bin/sh
# Runs the Windows build's host tests under Debian's Wine. The Wine prefix
# (Wine's stand-in for a Windows installation and user profile) lives in
# build/wine, made once; its first start takes a while.
#   tools/wine-test.sh [program.exe [arguments]]   (default: the host tests)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
if [ $# -eq 0 ]; then set -- "$ROOT/build/win/farsel_tests.exe"; fi
set +e
wine "$@"
rc=$?
set -e
# The tests may leave a detached command interpreter behind (the uninstall's
# delayed folder removal); end this prefix's Wine processes with them.
wineserver -k 2>/dev/null || true
exit $rc
