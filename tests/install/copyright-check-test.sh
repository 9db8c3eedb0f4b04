#!/usr/bin/env bash
# The copyright checker (copyright-check.py) passes the project's dist/copyright and
# finds each fault of a table of broken copies of it, each made by one sed edit, by the
# words of its FAIL line.
#   copyright-check-test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/options.sh"
source_dir=$1
check="/usr/bin/python3 $(dirname "$0")/copyright-check.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

$check "$source_dir/dist/copyright" "$source_dir" >/dev/null || fail "dist/copyright does not pass"

# what is broken | the sed edit | words the FAIL line must hold
cases=(
  "no Format|/^Format:/d|not in the machine-readable format"
  "another Format|s#copyright-format/1.0/#copyright-format/0.9/#|Format is"
  "a stanza without Copyright|/^Copyright: 1995/d|missing Copyright"
  "a stanza without License|0,/^License: GPL-2+\$/{/^License: GPL-2+\$/d}|missing License"
  "a licence with no paragraph|s/^License: GPL-2+ and public-domain/License: GPL-2+ and MIT-0/|licence MIT-0 has no License paragraph"
  "a paragraph no stanza uses|\$s/\$/\\n\\nLicense: Zlib\\n Text./|License paragraph Zlib is used by no Files stanza"
  "a paragraph given twice|\$s/\$/\\n\\nLicense: public-domain\\n Again./|License paragraph public-domain is given twice"
  "a paragraph with no text|/^License: public-domain\$/,\$c License: public-domain|License paragraph public-domain has no text"
  "a pattern that matches nothing|0,/^Files: src\\/platform\\/fonts\\/\\*\$/s//Files: src\\/platform\\/font\\/*/|src/platform/font/* matches nothing"
  "a tree that Files: * no longer covers|s/^Files: \\*\$/Files: src\\/*/|no stanza covers"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what edit expected <<<"$entry"
  sed -e "$edit" "$source_dir/dist/copyright" >"$work/copyright"
  ! cmp -s "$work/copyright" "$source_dir/dist/copyright" || fail "$what: the edit changed nothing"
  if output=$($check "$work/copyright" "$source_dir" 2>&1); then
    fail "$what: passed"
  fi
  grep -qF -- "$expected" <<<"$output" || fail "$what: said '$output', not '$expected'"
done
echo "dist/copyright passes; all ${#cases[@]} broken copies are caught"
