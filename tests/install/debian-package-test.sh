#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, lintian reports no error,
# dpkg installs it on this machine, the installed kaleidrome prints its version and
# runs headless from / with its own driver, its copyright file is the project's and
# holds to the machine-readable format (copyright-check.py), the README, the LICENSE
# and the docs are under /usr/share/doc/kaleidrome, zsh finds its completion, and a
# purge leaves none of its files.
#   debian-package-test.sh BUILD_DIR SOURCE_DIR
# It installs into the system, so it runs as root (as the tests here do) and alone.
set -euo pipefail
. "$(dirname "$0")/options.sh"
build=$1 source_dir=$2
[ "$(id -u)" -eq 0 ] || fail "this test installs a package: it needs root"
dpkg-query -W -f='${Status}' kaleidrome 2>/dev/null | grep -q 'installed' &&
  fail "a kaleidrome package is installed already; this test would replace it"

work=$(mktemp -d)
installed=false
cleanup() {
  $installed && dpkg_retry --purge kaleidrome >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg takes no lock timeout of its own; another apt-get on the machine may hold it.
dpkg_retry() {
  local tries=0
  until dpkg "$@" 2>"$work/dpkg.err"; do
    grep -q 'lock' "$work/dpkg.err" && [ $((tries += 1)) -lt 60 ] || { cat "$work/dpkg.err" >&2; return 1; }
    sleep 2
  done
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >/dev/null || fail "cpack"
deb=$(ls "$work"/kaleidrome_*.deb)
lint=$(lintian --fail-on error "$deb" 2>/dev/null) || fail "lintian: $lint"
echo "lintian: ${lint:-no tags}"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "Depends lacks the libraries: $(dpkg-deb -f "$deb" Depends)"

dpkg_retry -i "$deb" >/dev/null || fail "dpkg -i"
installed=true
files=$(dpkg -L kaleidrome)
[ "$(command -v kaleidrome)" = /usr/bin/kaleidrome ] || fail "kaleidrome is not /usr/bin/kaleidrome"
kaleidrome --version | grep -q '^kaleidrome 2\.' || fail "kaleidrome --version: $(kaleidrome --version)"
(cd / && kaleidrome --display=headless --keys "+500 Enter +1000 Esc" --dump-screen="$work/dump.json") ||
  fail "the headless run from / ended with $?"
grep -q 'Resolution: 1024x768x256' "$work/dump.json" || fail "the installed command did not find its driver"
[ -f /usr/share/man/man1/kaleidrome.1.gz ] && [ -f /usr/lib/kaleidrome/BGI256.BGI ] || fail "files missing"

doc=/usr/share/doc/kaleidrome
cmp -s "$doc/copyright" "$source_dir/dist/copyright" || fail "$doc/copyright is not dist/copyright"
/usr/bin/python3 "$(dirname "$0")/copyright-check.py" "$doc/copyright" "$source_dir" || fail "$doc/copyright"
sed -n '/^Files: \*$/,/^$/p' "$doc/copyright" | grep -qx 'License: GPL-2+' || fail "Files: * is not GPL-2+"
cmp -s "$doc/LICENSE" /usr/share/common-licenses/GPL-2 || fail "$doc/LICENSE is not the GPL version 2"
cmp -s "$doc/README.md" "$source_dir/README.md" || fail "$doc/README.md is not the README"
for page in "$source_dir"/docs/*.md; do
  cmp -s "$doc/docs/$(basename "$page")" "$page" || fail "$doc/docs/$(basename "$page") is not docs/$(basename "$page")"
done
# Debian's zsh, started afresh, finds the completion where the package put it.
found=$(HOME="$work" zsh -f -c "autoload -Uz compinit && compinit -u -d '$work/zcompdump' && print -r -- \$_comps[kaleidrome]")
[ "$found" = _kaleidrome ] || fail "zsh does not find the completion: '$found'"

dpkg_retry --purge kaleidrome >/dev/null || fail "dpkg --purge"
installed=false
! dpkg-query -W kaleidrome >/dev/null 2>&1 || fail "dpkg still knows kaleidrome"
left=$(while read -r path; do if [ -f "$path" ] || [ -L "$path" ]; then echo "$path"; fi; done <<<"$files")
[ -z "$left" ] || fail "left after purge: $left"
[ ! -e /usr/lib/kaleidrome ] || fail "/usr/lib/kaleidrome is left"
echo "installed, ran and purged $(basename "$deb")"
