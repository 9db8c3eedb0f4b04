#!/usr/bin/env bash
# The bash completion (loaded as bash-completion loads it) and the zsh completion offer
# every option that `kaleidrome --help` names, and complete the values of --adapter.
#   completion-test.sh KALEIDROME BASH_COMPLETION ZSH_COMPLETION
set -euo pipefail
. "$(dirname "$0")/options.sh"
kaleidrome=$1 bash_script=$2 zsh_script=$3
expected=$(help_options "$kaleidrome")

# bash: what the completion function puts in COMPREPLY for the command line LINE,
# split into WORDS as readline splits it ("=" is a word of its own).
complete_bash() {
  bash --norc --noprofile -c '
    . /usr/share/bash-completion/bash_completion
    . "$1"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    shift 2
    COMP_WORDS=(kaleidrome "$@"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _kaleidrome kaleidrome "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_script" "$@"
}
bash_options=$(complete_bash "kaleidrome -" - | sed 's/=$//' | sort -u)
missing=$(comm -23 <(echo "$expected") <(echo "$bash_options"))
[ -z "$missing" ] || fail "bash completion does not offer: $missing"
adapters=$(complete_bash "kaleidrome --adapter=" --adapter = "" | tr '\n' ' ')
[ "$adapters" = "svga vga ega cga mcga herc att pc3270 ibm8514 none " ] || fail "bash --adapter= gives: $adapters"

# zsh: the script's specs as it hands them to _arguments.
zsh_options=$(zsh -f -c '
  _arguments() { printf "%s\n" "$@"; }
  _files() { :; }
  source "$1"' zsh "$zsh_script" |
  sed -n 's/^\(([^)]*)\)\{0,1\}\(-[-a-zA-Z][-a-z]*\).*/\2/p' | sed 's/=$//' | sort -u)
missing=$(comm -23 <(echo "$expected") <(echo "$zsh_options"))
[ -z "$missing" ] || fail "zsh completion does not offer: $missing"
echo "completion: bash and zsh offer all $(wc -l <<<"$expected") options"
