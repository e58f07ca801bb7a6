#!/bin/sh
# Installs what the build and the tests need and is not there yet:
# Debian packages through apt-get, npm packages through `npm ci`.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake pkg-config libboost-dev nlohmann-json3-dev
libcurl4-openssl-dev libssl-dev libgtest-dev g++-mingw-w64-x86-64-posix
nodejs npm chromium tzdata ffmpeg"
# The Windows host tests run under Wine.
PACKAGES="$PACKAGES wine wine64"
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
PACKAGES="$PACKAGES clang libclang-rt-14-dev"
# Benchmarks and the recordings generator; small, so always present.
PACKAGES="$PACKAGES wrk hyperfine nginx-light espeak-ng sox lame librsvg2-bin imagemagick"
# The audio page tests run its download script and check its archives.
PACKAGES="$PACKAGES curl unzip python3"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    # A command of the same name (node from another source, say) is enough.
    case "$p" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# npm ci only when the lock file changed since the last install.
if ! cmp -s package-lock.json node_modules/.package-lock.stamp 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.package-lock.stamp
fi
