# bash completion for kaleidrome: its options, and the values of those that take a
# choice, a file or a directory.
_kaleidrome() {
  local cur prev words cword split=false
  if declare -F _init_completion >/dev/null 2>&1; then
    _init_completion -s || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if [[ $cur == --*=* ]]; then
      prev=${cur%%=*}
      cur=${cur#*=}
      split=true
    fi
  fi

  case $prev in
    --display) COMPREPLY=($(compgen -W 'auto window terminal headless' -- "$cur")); return ;;
    --adapter) COMPREPLY=($(compgen -W 'svga vga ega cga mcga herc att pc3270 ibm8514 none' -- "$cur")); return ;;
    --video-memory) COMPREPLY=($(compgen -W '256 512 1024 2048' -- "$cur")); return ;;
    --clock) COMPREPLY=($(compgen -W 'real virtual' -- "$cur")); return ;;
    --monitor) COMPREPLY=($(compgen -W 'color white green amber' -- "$cur")); return ;;
    --terminal-graphics) COMPREPLY=($(compgen -W 'auto kitty sixel iterm symbols' -- "$cur")); return ;;
    --terminal-colors) COMPREPLY=($(compgen -W 'auto truecolor 256 16' -- "$cur")); return ;;
    --terminal-job-keys) COMPREPLY=($(compgen -W 'host pc' -- "$cur")); return ;;
    --dump-screen | --screenshot | --record | --trace | --save-run | --replay)
      COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --driver-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --seed | --keys | --stop-after | --scale | --window-id | --terminal-symbols) return ;;
  esac
  $split && return

  local options='--display= --adapter= --video-memory= --mono --seed= --keys= --clock=
    --stop-after= --dump-screen= --screenshot= --record= --trace= --save-run= --replay=
    --capture-aspect --monitor= --scale= --fullscreen --window-id= --root
    --terminal-graphics= --terminal-colors= --terminal-symbols= --terminal-job-keys= --verbose
    --driver-dir=
    -h --help --version'
  COMPREPLY=($(compgen -W "$options" -- "$cur"))
  [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
}
complete -F _kaleidrome kaleidrome
