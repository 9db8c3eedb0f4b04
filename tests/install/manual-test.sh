#!/usr/bin/env bash
# The manual page renders without a warning and has its sections; its OPTIONS name
# every option that `kaleidrome --help` names and no other, and each option's text there
# begins with its --help text; its KEYS, ENVIRONMENT and SEE ALSO say what they are for.
#   manual-test.sh KALEIDROME MANUAL_PAGE
set -euo pipefail
. "$(dirname "$0")/options.sh"
kaleidrome=$1 page=$2
export LC_ALL=C.UTF-8

warnings=$(MANWIDTH=100 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man -l warns: $warnings"
# Wide enough that no entry is broken (nor hyphenated) across lines.
text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null | col -bx)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS DISPLAYS ADAPTERS ENVIRONMENT FILES "EXIT STATUS" \
    EXAMPLES "SEE ALSO"; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done
section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$text" | sed '1d;$d'; }

# The entries of OPTIONS, one a line: "--name<TAB>text". An entry's tag starts at the
# entry indent (7) and its text at 14; a tag narrower than the indent has its text
# beside it.
page_entries=$(section OPTIONS | awk '
  function flush() { if (name != "") print name "\t" body; name = ""; body = "" }
  /^       -/ {
    flush()
    if (substr($0, 14, 1) == " " && length($0) > 14) { tag = substr($0, 8, 6); body = substr($0, 15) }
    else { tag = substr($0, 8); body = "" }
    match(tag, /--[a-z][a-z-]*/); name = substr(tag, RSTART, RLENGTH)
    next
  }
  /^              [^ ]/ { if (name != "") { sub(/^ +/, ""); body = body (body == "" ? "" : " ") $0 }; next }
  { flush() }
  END { flush() }' | tr -s ' ')
page_options=$(section OPTIONS | sed -n 's/^       \(-.*\)/\1/p' | grep -o -- '--[a-z][a-z-]*\|^-[a-zA-Z]\b' | sort -u)
expected=$(help_options "$kaleidrome")
missing=$(comm -23 <(echo "$expected") <(echo "$page_options"))
extra=$(comm -13 <(echo "$expected") <(echo "$page_options"))
[ -z "$missing" ] || fail "the manual page lacks: $missing"
[ -z "$extra" ] || fail "the manual page names options --help does not: $extra"

# Each option's text of --help, as the manual's entry of it must begin.
checked=0
while IFS=$'\t' read -r name help; do
  entry=$(awk -F'\t' -v name="$name" '$1 == name { print $2 }' <<<"$page_entries")
  [ -n "$entry" ] || fail "no manual entry for $name"
  [[ "$entry" == "$help"* ]] || fail "the manual's $name does not begin with its --help text:
  --help: $help
  manual: $entry"
  checked=$((checked + 1))
done < <(help_texts "$kaleidrome")
texts=$(help_texts "$kaleidrome" | cut -f1 | sort)
[ "$texts" = "$(grep -- '^--' <<<"$expected")" ] || fail "--help has a text for: $texts
but names: $expected"

# Every key that the PC's and the displays' sections promise, every variable the
# program reads, and the documents where a package installs them.
keys=$(section KEYS)
for key in Esc P H "any other key" Alt+Enter Ctrl+Alt+S Ctrl+Alt+R "closing the window" \
    "interrupt character" "suspend character"; do
  grep -q -- "$key" <<<"$keys" || fail "KEYS does not name $key"
done
environment=$(section ENVIRONMENT)
for variable in DISPLAY WAYLAND_DISPLAY TERM COLORTERM TMUX XSCREENSAVER_WINDOW PATH; do
  grep -qE "^       $variable( |\$)" <<<"$environment" || fail "ENVIRONMENT has no entry for $variable"
done
grep -q "/usr/share/doc/kaleidrome/" <<<"$(section "SEE ALSO")" || fail "SEE ALSO does not name /usr/share/doc/kaleidrome/"
echo "manual page: $(wc -l <<<"$expected") options both ways, $checked beginning with their --help text"
