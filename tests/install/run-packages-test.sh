#!/usr/bin/env bash
# Every package that `scripts/dev.sh run` installs is needed by building the command,
# by building its Debian package as the README does (cpack), or by running it. The run
# build is configured afresh as `run` configures it (no tests, no benchmarks, no web
# page tests; nothing is compiled), and a package counts as needed when one of its
# files is one that build uses, or, for a package with no
# programs, libraries or headers of its own (nothing outside /usr/share:
# build-essential, the transitional pkg-config), when one of the files of a package it
# depends on directly is:
#   - a file or tool that its CMake cache names (compilers, libraries, pkg-config), a
#     file of a CMake package directory it found, or a file its build rules read (the
#     console fonts);
#   - a program that cpack runs to make the package from BUILD_DIR (as its trace of
#     execute_process shows: file, dpkg-shlibdeps, strip...);
#   - a shared library that the built kaleidrome loads (ldd);
#   - a plugin that such a library loads at run time, which ldd cannot see: SDL loads
#     libdecor on Wayland (libdecor's package a dependency of SDL's), and libdecor a
#     plugin from its plugin directory to draw the window's title bar where the
#     compositor draws none.
# Also: the run part and the test part of the list do not overlap.
#   run-packages-test.sh SOURCE_DIR BUILD_DIR KALEIDROME
set -euo pipefail
. "$(dirname "$0")/options.sh"
source_dir=$1 build=$2 kaleidrome=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t run_packages < <("$source_dir/scripts/dev.sh" packages run)
mapfile -t test_packages < <("$source_dir/scripts/dev.sh" packages test)
[ ${#run_packages[@]} -gt 0 ] || fail "no run packages"
both=$(comm -12 <(printf '%s\n' "${run_packages[@]}" | sort) <(printf '%s\n' "${test_packages[@]}" | sort))
[ -z "$both" ] || fail "in both parts of the list: $both"

cmake -S "$source_dir" -B "$work/run-build" -DKALEIDROME_TESTS=OFF -DKALEIDROME_BENCH=OFF \
  -DKALEIDROME_WEB=OFF >/dev/null ||
  fail "the run build does not configure with the run packages"

# The package made from the built tree, with every command cpack runs traced.
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" --trace-expand >"$work/cpack.trace" 2>&1 ||
  fail "cpack: $(grep -i 'error' "$work/cpack.trace" | head -3)"

# The files the run build uses, resolved.
{
  # The programs that making the package ran.
  grep -o 'execute_process(COMMAND [^)]*' "$work/cpack.trace" | tr ' ' '\n' | grep '^/' |
    while read -r path; do if [ -f "$path" ] && [ -x "$path" ]; then echo "$path"; fi; done
  # Files named in the cache's values, and the files of the CMake package
  # directories it found (the NAME_DIR entries).
  sed -n 's/^[^#/][^=]*=\(\/.*\)/\1/p' "$work/run-build/CMakeCache.txt" | tr ';' '\n' |
    while read -r path; do if [ -f "$path" ]; then echo "$path"; fi; done
  sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=\(\/.*\/cmake\/.*\)/\1/p' "$work/run-build/CMakeCache.txt" |
    while read -r path; do if [ -d "$path" ]; then find "$path" -maxdepth 1 -type f; fi; done
  # Files under /usr/share that the build rules read.
  grep -rhoE '/usr/share/[A-Za-z0-9_./+-]+' "$work/run-build" --include=build.make --include=build.ninja 2>/dev/null || true
  # The shared libraries the command loads.
  ldd "$kaleidrome" | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p'
} | xargs -r realpath -e 2>/dev/null | sort -u >"$work/used"
sdl=$(ldd "$kaleidrome" | sed -n 's/.*libSDL2[^ ]* => \(\/[^ ]*\) .*/\1/p')
if [ -n "$sdl" ]; then
  sdl_package=$(dpkg-query -S "$(realpath -e "$sdl")" | head -1 | cut -d: -f1)
  if dpkg-query -W -f='${Depends}' "$sdl_package" | grep -q 'libdecor-0-0'; then
    for library in $(dpkg-query -L libdecor-0-0 | grep '/libdecor-0\.so'); do
      find "$(dirname "$library")/libdecor" -name '*.so' 2>/dev/null
    done | xargs -r realpath -e 2>/dev/null >>"$work/used"
    sort -u -o "$work/used" "$work/used"
  fi
fi
[ -s "$work/used" ] || fail "found no files the build uses"

# A package's files but its documentation, resolved.
package_files() {
  dpkg-query -L "$1" 2>/dev/null | grep -v '^/usr/share/doc/\|^/usr/share/lintian/' |
    while read -r path; do [ -d "$path" ] || echo "$path"; done | xargs -r realpath -e 2>/dev/null | sort -u
}
direct_dependencies() {
  dpkg-query -W -f='${Depends}' "$1" | tr ',|' '\n\n' | sed 's/([^)]*)//; s/:any//; s/ //g' | sed '/^$/d'
}
needed() {
  local own
  own=$(package_files "$1")
  [ -n "$own" ] && [ -n "$(comm -12 "$work/used" <(echo "$own"))" ] && return 0
  [ -n "$own" ] && grep -qv '^/usr/share/' <<<"$own" && return 1
  local dependency
  for dependency in $(direct_dependencies "$1"); do
    [ -n "$(comm -12 "$work/used" <(package_files "$dependency"))" ] && return 0
  done
  return 1
}

unneeded=()
for package in "${run_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    fail "$package is not installed"
  needed "$package" || unneeded+=("$package")
done
[ ${#unneeded[@]} -eq 0 ] || fail "not needed by the run build: ${unneeded[*]}"
echo "all ${#run_packages[@]} run packages are needed"
