#!/usr/bin/env bash
# Sets up a Debian 12 machine for the project (installs what is missing), builds it,
# and then runs the demo (`run`, the default) or every test (`test`).
#   scripts/dev.sh run [kaleidrome options]
#   scripts/dev.sh test
set -euo pipefail

command=${1:-run}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libgif-dev nlohmann-json3-dev
  libchafa-dev libtermkey-dev libsdl2-dev
  console-data console-setup-linux
  tmux xvfb xauth xdotool
  clang libclang-rt-14-dev
)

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

build_project() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

case "$command" in
  run)
    install_missing
    build_project >&2
    exec "$build/kaleidrome" "$@"
    ;;
  test)
    install_missing
    build_project
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
    ;;
  *)
    echo "usage: scripts/dev.sh run [kaleidrome options] | scripts/dev.sh test" >&2
    exit 2
    ;;
esac
