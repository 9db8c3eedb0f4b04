#!/usr/bin/env bash
# Sets up a Debian 12 machine for the project (installs what is missing), builds it,
# and then runs the demo (`run`, the default) or every test (`test`).
#   scripts/dev.sh run [kaleidrome options]   only what the command needs: installs the
#                                            run packages, builds kaleidrome and its
#                                            driver file
#   scripts/dev.sh test                      installs the rest too, builds everything
#   scripts/dev.sh parts-off                 only the builds with each optional part off
#   scripts/dev.sh packages [run|test]       the package list of either part
#   scripts/dev.sh compare [table|targets]   benchmarks beside OpenCV and cairo
# `test` runs, in order: the fuzz targets for a bounded time each, every test in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the builds with each optional
# part off (parts-off), and every test in the normal build. KALEIDROME_QUICK=1 runs only
# the last two; KALEIDROME_FUZZ_SECONDS sets the fuzzing time per target (default 60).
set -euo pipefail

command=${1:-run}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

# The Debian packages, in one place for both commands. `run` installs what building the
# command, making its Debian package (cpack runs `file`) and running it need; `test`
# adds what the tests, benchmarks, fuzzers, the web page, the builds with parts off and
# the package checks need.
# `scripts/dev.sh packages [run|test]` prints them, one a line (the test suite checks
# that each of the run part is needed).
run_packages=(
  build-essential cmake pkg-config
  zlib1g-dev libpng-dev libgif-dev nlohmann-json3-dev
  libchafa-dev libtermkey-dev libsdl2-dev libx11-dev libwayland-dev
  console-data console-setup-linux
  libsixel-dev libglib2.0-dev
  file
  libdecor-0-plugin-1-cairo
)
test_packages=(
  git ccache
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  tmux xvfb xauth xdotool openbox x11-utils
  xterm mlterm kitty foot weston fonts-dejavu-core
  clang libclang-rt-14-dev
  emscripten chromium time
  lintian python3-debian man-db zsh bash-completion desktop-file-utils appstream
)
packages=("${run_packages[@]}")

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Node.js runs the browser test; Debian's nodejs and npm when the machine has none.
install_node_modules() {
  if ! command -v npm >/dev/null 2>&1; then
    packages=(nodejs npm)
    install_missing
  fi
  if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
    npm ci --prefix "$root/tests/web" --no-audit --no-fund >&2
  fi
}

# Builds the whole project, or only the targets named. A first configuration for `run`
# leaves out the tests, benchmarks and the web page's tests, whose packages only `test`
# installs; `test` turns them on. A build directory configured before keeps its
# settings otherwise.
build_project() {
  local settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$command" = test ]; then
    settings+=(-DKALEIDROME_TESTS=ON -DKALEIDROME_BENCH=ON -DKALEIDROME_WEB=ON)
  elif [ ! -f "$build/CMakeCache.txt" ]; then
    settings+=(-DKALEIDROME_TESTS=OFF -DKALEIDROME_BENCH=OFF -DKALEIDROME_WEB=OFF)
  fi
  cmake -S "$root" -B "$build" "${settings[@]}" >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$build" -j "$(nproc)" "${targets[@]}"
}

sanitized_tests() {
  local sanitized="$root/build-asan"
  cmake -S "$root" -B "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DKALEIDROME_SANITIZE=ON >/dev/null
  cmake --build "$sanitized" -j "$(nproc)"
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)"
}

# Each optional part off in turn (the README's build options): the configure, and the
# targets that the part's absence changes, must still build. Kept cheap: no optimiser
# and no debug information, and through ccache, whose objects the five builds share
# (a warm cache makes the whole step a few seconds of linking).
parts_off() {
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # PART:the targets whose sources or links change with it
  local builds=(
    "TERMINAL:kaleidrome command_tests robustness_tests kfr_bench"
    "WINDOW:kaleidrome command_tests"
    "WEB:kaleidrome"
    "TESTS:kaleidrome kfr_bench"
    "BENCH:kaleidrome"
  )
  local entry part targets dir
  for entry in "${builds[@]}"; do
    part=${entry%%:*}
    read -r -a targets <<<"${entry#*:}"
    dir="$root/build-off/${part,,}"
    echo "== build with KALEIDROME_$part=OFF: ${targets[*]}"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=None -DKALEIDROME_"$part"=OFF "${launcher[@]}" >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" >/dev/null
  done
}

case "$command" in
  run)
    install_missing
    build_project kaleidrome kfr_driver_files >&2
    exec "$build/kaleidrome" "$@"
    ;;
  test)
    packages+=("${test_packages[@]}")
    install_missing
    install_node_modules
    build_project
    if [ "${KALEIDROME_QUICK:-0}" != 1 ]; then
      echo "== fuzzing"
      "$root/scripts/fuzz.sh" "${KALEIDROME_FUZZ_SECONDS:-60}"
      sanitized_tests
    fi
    parts_off
    echo "== tests"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
    ;;
  parts-off)
    packages+=("${test_packages[@]}")
    install_missing
    parts_off
    ;;
  packages)
    case "${1:-run}" in
      run) printf '%s\n' "${run_packages[@]}" ;;
      test) printf '%s\n' "${test_packages[@]}" ;;
      *) echo "usage: scripts/dev.sh packages [run|test]" >&2; exit 2 ;;
    esac
    ;;
  compare)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libopencv-dev libcairo2-dev)
    install_missing
    compare="$root/build-compare"
    cmake -S "$root" -B "$compare" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKALEIDROME_BENCH=ON -DKALEIDROME_BENCH_COMPARE=ON >/dev/null
    cmake --build "$compare" -j "$(nproc)" --target kfr_bench_compare >&2
    exec "$compare/bench/kfr_bench_compare" "${@:-targets}"
    ;;
  *)
    echo "usage: scripts/dev.sh run [kaleidrome options] | test | parts-off | packages [run|test] | compare [table|targets]" >&2
    exit 2
    ;;
esac
