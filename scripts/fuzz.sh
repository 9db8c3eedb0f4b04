#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a bounded time on its committed seed corpus. Any finding fails.
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALEIDROME_FUZZ=ON -DKALEIDROME_SANITIZE=ON -DKALEIDROME_TESTS=OFF -DKALEIDROME_BENCH=OFF \
  -DKALEIDROME_TERMINAL=ON -DKALEIDROME_WINDOW=OFF >/dev/null
shopt -s nullglob
targets=$(cat "$root"/fuzz/CMakeLists.txt "$root"/fuzz/*.cmake | grep -o 'kaleidrome_fuzzer(fuzz_[a-z_0-9]*' \
  | sed 's/kaleidrome_fuzzer(//' | sort -u)
cmake --build "$build" -j "$(nproc)" --target $targets
status=0
for target in $targets; do
  name=${target#fuzz_}
  corpus="$root/fuzz/corpus/$name"
  work=$(mktemp -d)
  mkdir "$work/corpus"
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$work/" "$work/corpus" "$corpus" >"$work/log" 2>&1); then
    echo "FAILED: $name" >&2
    tail -40 "$work/log" >&2
    # Keep what it found: the input that failed, to become a test case.
    findings="$build/fuzz-findings/$name"
    mkdir -p "$findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$findings"/ 2>/dev/null || true
    echo "the failing inputs are in $findings" >&2
    status=1
  fi
  rm -rf "$work"
done
exit $status
