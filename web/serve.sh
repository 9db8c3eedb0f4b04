#!/usr/bin/env bash
# Builds the web page and serves it on 127.0.0.1:
#   web/serve.sh [PORT]              (default 8000; open http://127.0.0.1:PORT/)
# KALEIDROME_WEB_BUILD sets the build folder (default build-web); KALEIDROME_NO_BUILD=1
# serves what is already built.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${KALEIDROME_WEB_BUILD:-$root/build-web}
port=${1:-8000}

if [ "${KALEIDROME_NO_BUILD:-0}" != 1 ]; then
  "$root/web/build.sh" "$out"
fi
exec node "$root/web/serve.mjs" "$out/site" "$port"
