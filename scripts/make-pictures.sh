#!/usr/bin/env bash
# Makes the README's pictures of the demo from headless runs with fixed seeds and key
# scripts, so that running it again gives the same files byte for byte.
#   scripts/make-pictures.sh [--build=DIR] [OUTPUT_DIR]
# OUTPUT_DIR defaults to docs/pictures. DIR is a build directory holding kaleidrome and
# drivers/BGI256.BGI (default: build, which is configured and built first when either
# is missing there).
#
# Every run has a clean environment (PATH=/usr/bin:/bin, an empty current directory,
# --driver-dir= for no driver directory of the program's own), so no driver file lying
# about changes the driver the demo starts; only the 1024x768 run puts the build's
# drivers/ directory in front of PATH.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
output="$root/docs/pictures"
for argument in "$@"; do
  case "$argument" in
    --build=*) build=${argument#--build=} ;;
    -h | --help)
      sed -n '2,7p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "make-pictures.sh: unknown option '$argument'" >&2
      exit 2
      ;;
    *) output=$argument ;;
  esac
done

build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
kaleidrome="$build/kaleidrome"
drivers="$build/drivers"
if [ ! -x "$kaleidrome" ] || [ ! -f "$drivers/BGI256.BGI" ]; then
  if [ "$build" != "$root/build" ]; then
    echo "make-pictures.sh: $build holds no kaleidrome or no drivers/BGI256.BGI" >&2
    exit 2
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kaleidrome kfr_driver_files >&2
fi

mkdir -p "$output"
output=$(cd "$output" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture EXPECTED_STATUS PATH_PREFIX kaleidrome-options...: one headless run in the
# empty work directory; PATH_PREFIX (may be empty) goes in front of PATH.
picture() {
  local expected=$1 prefix=$2
  shift 2
  local status=0
  (cd "$work" && env -i PATH="${prefix:+$prefix:}/usr/bin:/bin" HOME="$work" LC_ALL=C \
    "$kaleidrome" --driver-dir= --display=headless --clock=virtual "$@") || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "make-pictures.sh: kaleidrome $* ended with $status instead of $expected" >&2
    exit 1
  fi
}

# The help screen, as the demo starts (it waits for a key).
picture 124 "" --seed=1995 --stop-after=1000 --screenshot="$output/help.png"
# The random display after 30 seconds.
picture 124 "" --seed=1995 --keys "+500 Enter" --stop-after=30500 --screenshot="$output/random.png"
# The polygon display with its caption, one second into its first polygon.
picture 124 "" --seed=1995 --keys "+500 Enter +20000 P" --stop-after=21500 --screenshot="$output/polygon.png"
# The external 256-colour driver BGI256.BGI at 1024x768, 30 seconds in.
picture 124 "$drivers" --seed=1995 --keys "+500 Enter" --stop-after=30500 --screenshot="$output/bgi256-1024x768.png"
# A two-colour adapter: Hercules monochrome, 720x348, 10 seconds in.
picture 124 "" --adapter=herc --seed=1995 --keys "+500 Enter" --stop-after=10500 --screenshot="$output/hercules.png"
# The exit summary after Esc in the random display.
picture 0 "" --seed=1995 --keys "+500 Enter +10000 Esc" --screenshot="$output/exit-summary.png"
# The whole demo in 16 seconds: help, random display, polygon display, exit summary.
picture 0 "" --seed=1995 --keys "+1500 Enter +8000 P +4500 Esc" --record="$output/kaleidrome.gif"

echo "pictures written to $output" >&2
