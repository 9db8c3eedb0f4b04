# Sourced by the install tests. help_options: the options that `kaleidrome --help`
# names, one a line, sorted: every "-x" or "--name" that starts an option's line of the
# usage text. help_texts: each option's --help text on one line, "--name<TAB>text", in
# --help's order: the text beside the option's heading (from column 25) or below it,
# with the lines indented to that column after it.
help_options() {
  "$1" --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\1\2/p' |
    tr ',' '\n' | sed 's/^ *//; /^$/d' | sort -u
}

help_texts() {
  "$1" --help | awk '
    function flush() { if (name != "") print name "\t" text; name = ""; text = "" }
    /^  -/ {
      flush()
      if (length($0) > 24 && substr($0, 23, 2) == "  " && substr($0, 25, 1) != " ") {
        heading = substr($0, 3, 20); text = substr($0, 25)
      } else {
        heading = substr($0, 3); text = ""
      }
      match(heading, /--[a-z][a-z-]*/); name = substr(heading, RSTART, RLENGTH)
      next
    }
    /^                        [^ ]/ { if (name != "") { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0 }; next }
    { flush() }
    END { flush() }' | tr -s ' '
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
