#!/usr/bin/env bash
# The manual page renders without a warning, has its sections, and names every option
# that `kaleidrome --help` names under OPTIONS, and no option --help does not name.
#   manual-test.sh KALEIDROME MANUAL_PAGE
set -euo pipefail
. "$(dirname "$0")/options.sh"
kaleidrome=$1 page=$2

warnings=$(MANWIDTH=100 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man -l warns: $warnings"
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS DISPLAYS ADAPTERS FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done

# The options of the page: each entry of OPTIONS starts at the entry indent (7) with
# the option's names.
page_options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text" |
  sed -n 's/^       \(-.*\)/\1/p' | grep -o -- '--[a-z][a-z-]*\|^-[a-zA-Z]\b' | sort -u)
expected=$(help_options "$kaleidrome")
missing=$(comm -23 <(echo "$expected") <(echo "$page_options"))
extra=$(comm -13 <(echo "$expected") <(echo "$page_options"))
[ -z "$missing" ] || fail "the manual page lacks: $missing"
[ -z "$extra" ] || fail "the manual page names options --help does not: $extra"
echo "manual page: $(wc -l <<<"$expected") options, both ways"
