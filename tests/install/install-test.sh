#!/usr/bin/env bash
# cmake --install into a fresh prefix: every file is where it belongs, the desktop entry
# and the AppStream file are valid, and the installed command, run from another
# directory, finds its own driver: 1024x768 in 256 colours, driver 16.
#   install-test.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/options.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kaleidrome lib/kaleidrome/BGI256.BGI share/man/man1/kaleidrome.1.gz \
    share/bash-completion/completions/kaleidrome share/zsh/vendor-completions/_kaleidrome \
    share/applications/kaleidrome.desktop share/icons/hicolor/64x64/apps/kaleidrome.png \
    share/metainfo/org.kaleidrome.Kaleidrome.metainfo.xml \
    share/doc/kaleidrome/copyright share/doc/kaleidrome/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
done
[ -x "$prefix/bin/kaleidrome" ] || fail "bin/kaleidrome is not executable"
file -b "$prefix/share/icons/hicolor/64x64/apps/kaleidrome.png" | grep -q '^PNG image data, 64 x 64' ||
  fail "the icon is not a 64x64 PNG"

desktop-file-validate "$prefix/share/applications/kaleidrome.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.kaleidrome.Kaleidrome.metainfo.xml" >/dev/null ||
  fail "AppStream metadata: $(appstreamcli validate --no-net "$prefix/share/metainfo/"*.xml)"
grep -qx 'Icon=kaleidrome' "$prefix/share/applications/kaleidrome.desktop" || fail "the entry names no icon"

# From a directory that holds no driver, with a PATH that holds none.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work" "$prefix/bin/kaleidrome" \
  --display=headless --keys "+500 Enter +1000 Esc" --dump-screen=dump.json --trace=trace.txt) ||
  fail "the installed command ended with $?"
grep -q '"Graphic Driver: 16"\|Graphic Driver: 16 ' "$work/elsewhere/dump.json" || fail "not driver 16: $(cat "$work/elsewhere/dump.json")"
grep -q 'Resolution: 1024x768x256' "$work/elsewhere/dump.json" || fail "not 1024x768x256"
grep -q "InitGraph 16 4 \"$prefix/lib/kaleidrome/\" -> 16 4 0" "$work/elsewhere/trace.txt" ||
  fail "the driver did not come from $prefix/lib/kaleidrome/: $(grep InitGraph "$work/elsewhere/trace.txt")"
echo "installed to $prefix; the installed command found its driver"
