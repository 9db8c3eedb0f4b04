#!/usr/bin/env bash
# Builds the web page with Debian's emscripten:
#   web/build.sh [BUILD_DIR]        (default: build-web)
# The page lands in BUILD_DIR/site: index.html, page.css, monitor.js, input.js,
# page.js, kaleidrome.js and kaleidrome.wasm: the project's one CMake build configured
# by emcmake, in BUILD_DIR/wasm.
# The build-time tools that make its data (fonts, driver images, BGI256.BGI) run on this
# machine, so they come from a native build in BUILD_DIR/native, made here, or from
# KALEIDROME_NATIVE_BUILD when that names an existing native build that has built
# kfr_fontgen and kfr_drivergen.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
jobs=${KALEIDROME_JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in emcmake em++ cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "web/build.sh: $tool is missing (Debian: apt-get install emscripten cmake)" >&2
    exit 1
  fi
done

native=${KALEIDROME_NATIVE_BUILD:-}
if [ -z "$native" ]; then
  native="$out/native"
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DKALEIDROME_TESTS=OFF -DKALEIDROME_BENCH=OFF \
    -DKALEIDROME_TERMINAL=OFF -DKALEIDROME_WINDOW=OFF -DKALEIDROME_WEB=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target kfr_fontgen kfr_drivergen kfr_icongen >/dev/null
fi

# A build folder configured by the page's old project of its own (web/ as the source) is
# started afresh: CMake refuses to reuse it for the top-level project.
if [ -f "$out/wasm/CMakeCache.txt" ] &&
   ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$out/wasm/CMakeCache.txt"; then
  rm -rf "$out/wasm"
fi

# emcc's JavaScript optimiser at -O2 needs Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
  -DKALEIDROME_NATIVE_BUILD="$(realpath "$native")" -DKALEIDROME_SITE_DIR="$out/site" >/dev/null
cmake --build "$out/wasm" -j "$jobs"
echo "web/build.sh: the page is in $out/site"
