#!/usr/bin/env bash
# The bash completion (loaded as bash-completion loads it) and the zsh completion offer
# every option that `kaleidrome --help` names, and complete the values of --adapter,
# of every option whose heading lists its values (--clock=real|virtual), and file names
# for a FILE.
#   completion-test.sh KALEIDROME BASH_COMPLETION ZSH_COMPLETION
set -euo pipefail
. "$(dirname "$0")/options.sh"
kaleidrome=$1 bash_script=$(realpath "$2") zsh_script=$(realpath "$3")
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
zsh_specs=$(zsh -f -c '
  _arguments() { printf "%s\n" "$@"; }
  _files() { :; }
  source "$1"' zsh "$zsh_script")
zsh_options=$(sed -n 's/^\(([^)]*)\)\{0,1\}\(-[-a-zA-Z][-a-z]*\).*/\2/p' <<<"$zsh_specs" | sed 's/=$//' | sort -u)
missing=$(comm -23 <(echo "$expected") <(echo "$zsh_options"))
[ -z "$missing" ] || fail "zsh completion does not offer: $missing"

# The values of every option whose --help heading lists them, in both.
choices=0
while read -r option values; do
  words=$(tr '|' ' ' <<<"$values")
  offered=$(complete_bash "kaleidrome $option=" "$option" = "" | tr '\n' ' ')
  [ "$offered" = "$words " ] || fail "bash $option= gives '$offered', --help lists '$words'"
  grep -qF -- "$option=[" <<<"$zsh_specs" && grep -F -- "$option=[" <<<"$zsh_specs" | grep -qF ":($words)" ||
    fail "zsh's $option does not offer ($words)"
  choices=$((choices + 1))
done < <("$kaleidrome" --help | sed -n 's/^  \(--[a-z][a-z-]*\)=\([a-z0-9]*|[a-z0-9|]*\)\( .*\)\{0,1\}$/\1 \2/p')
[ "$choices" -ge 5 ] || fail "only $choices options list their values in --help"

# A FILE is completed from the file names there.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/evening.run" "$scratch/other.gif"
files=$(cd "$scratch" && complete_bash "kaleidrome --replay=ev" --replay = ev)
[ "$files" = "evening.run" ] || fail "bash --replay=ev gives: $files"
grep -F -- "--replay=[" <<<"$zsh_specs" | grep -q ':_files$' || fail "zsh's --replay does not complete file names"
echo "completion: bash and zsh offer all $(wc -l <<<"$expected") options and the values of $choices"
