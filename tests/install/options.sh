# Sourced by the install tests: the options that `kaleidrome --help` names, one a line,
# sorted: every "-x" or "--name" that starts an option's line of the usage text.
help_options() {
  "$1" --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\1\2/p' |
    tr ',' '\n' | sed 's/^ *//; /^$/d' | sort -u
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
