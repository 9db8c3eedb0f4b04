#!/usr/bin/env bash
# cmake --install into ~/.local of a fresh home, as the README has it: every file is
# where it belongs, the docs are the tree's, the desktop entry and the AppStream file are
# valid, a zsh started with the README's fpath line finds the completion (and one
# without it does not), a zsh of this system finds a /usr/local install's place, and the
# installed command, run from another directory, finds its own driver: 1024x768 in 256
# colours, driver 16.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/options.sh"
build=$1 source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
prefix=$home/.local

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kaleidrome lib/kaleidrome/BGI256.BGI share/man/man1/kaleidrome.1.gz \
    share/bash-completion/completions/kaleidrome share/zsh/site-functions/_kaleidrome \
    share/applications/kaleidrome.desktop share/icons/hicolor/64x64/apps/kaleidrome.png \
    share/metainfo/org.kaleidrome.Kaleidrome.metainfo.xml \
    share/doc/kaleidrome/copyright share/doc/kaleidrome/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
done
doc=$prefix/share/doc/kaleidrome
for file in "$source_dir"/README.md "$source_dir"/LICENSE "$source_dir"/docs/*.md "$source_dir"/docs/pictures/*; do
  file=${file#"$source_dir"/}
  cmp -s "$source_dir/$file" "$doc/$file" || fail "$doc/$file is not the tree's $file"
done

# zsh: the README's line for ~/.local, run as it would be from ~/.zshrc before compinit.
fpath_line=$(grep -m1 '^fpath=(' "$source_dir/README.md") || fail "the README gives no fpath line"
zsh_completion() {
  HOME=$home zsh -f -c "$1
    autoload -Uz compinit && compinit -u -d '$work/zcompdump-$2' && print -r -- \$_comps[kaleidrome]"
}
[ "$(zsh_completion "$fpath_line" with)" = _kaleidrome ] ||
  fail "zsh with the README's '$fpath_line' does not find _kaleidrome in $prefix/share/zsh/site-functions"
[ -z "$(zsh_completion : without)" ] || fail "zsh finds a _kaleidrome without the README's line: not this one"
# A --prefix /usr/local install puts it where this system's zsh looks by itself.
HOME=$home zsh -f -c 'print -rl -- $fpath' | grep -qx /usr/local/share/zsh/site-functions ||
  fail "zsh does not search /usr/local/share/zsh/site-functions"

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
