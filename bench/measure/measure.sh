#!/usr/bin/env bash
# Measures real runs of the kaleidrome command and prints a Markdown table of the
# results on standard output (progress goes to standard error):
#
#   - CPU while the help screen waits, while the random display paints and while the
#     polygon display waits: utime + stime from /proc/<pid>/stat over a fixed wall
#     interval, in the headless display (--clock=real), the terminal display (tmux at
#     160x50) and the window display (Xvfb, 1280x1024 bare unless --screen and
#     --window-manager say otherwise);
#   - timing from --trace: the 300-figure screens (ClearDevice to ClearDevice), the
#     figures' place on the 125 ms grid (drift), the polygons' 2000 ms, and how soon a
#     typed key is acted on;
#   - start-up to the first help screen, peak resident memory (VmHWM);
#   - the virtual clock: 24 hours of demo time, headless;
#   - with --link, the terminal display's bytes a second per picture protocol in a pty
#     (link_bytes.py) and the CPU of kitty, foot and xterm showing it with images and
#     with symbols (emulator_cpu.py), as tables after the main one.
#
# One session per display and run walks through the demo on a fixed timeline of the
# PC's clock (milliseconds since the machine started):
#
#   0 .. tA         help screen (start form); CPU window 1 s .. 1 s + interval
#   tA              Enter: random display; CPU window tA + 1.5 s .. + interval
#   tA .. tCyc      CYCLES full screens of 300 figures
#   tB ..           RANDOM_KEYS keys "x", each at a different phase of its pause
#   tP              "p": polygon display; CPU window from its first polygon + 0.5 s
#   tQ ..           pairs "x" (leaves the polygon display) and "p" (back to it)
#   tEnd            --stop-after ends the run (exit 124)
#
# In the headless display every key comes from --keys. In the terminal and the window
# the phase changes (Enter, p) come from --keys and the measured keys are typed from
# outside (tmux send-keys, xdotool), so that they take the display's own input path.
# Their time on the PC's clock is bounded by the machine's start, which lies between
# the exec of the process and its exit minus --stop-after.
#
# The machine is shared and noisy: each measure is repeated (--runs) and the costs
# (CPU, start-up, the virtual clock's wall time) are reported as the median of the
# faster half of the runs, the timings as the median with the worst run beside it.
#
# Needs bash 5 (EPOCHREALTIME), awk, tmux, Xvfb and xdotool; openbox and xprop for
# --window-manager.
set -uo pipefail
export LC_ALL=C

ScriptDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RepoDir=$(cd "$ScriptDir/../.." && pwd)

Kaleidrome=${KALEIDROME:-$RepoDir/build/kaleidrome}
Runs=3
IntervalS=20
Cycles=2
Displays="headless,terminal,window"
StartupRuns=15
VirtualRuns=3
Serial=0
WindowScreen=1280x1024
WindowManager=0
KeepDir=""
AnalyseOnly=0
Link=0

Usage() {
  cat <<'EOF'
Usage: bench/measure/measure.sh [OPTION]...
Measures real runs of kaleidrome and prints a Markdown table on standard output.

  --kaleidrome=PATH   the command to measure (default $KALEIDROME, else build/kaleidrome)
  --runs=N            sessions per display (default 3)
  --interval=S        seconds of each CPU window (default 20, at most 30)
  --cycles=N          300-figure screens timed per session (default 2)
  --displays=LIST     comma-separated: headless, terminal, window (default all three)
  --startup-runs=N    start-up runs per display (default 15)
  --virtual-runs=N    runs of 24 hours on the virtual clock (default 3)
  --serial            run the displays' sessions one after another, not side by side
  --screen=WxH        the window's desktop, Xvfb's screen (default 1280x1024: the
                      1024x768 mode at one PC pixel per pixel)
  --window-manager    openbox on that desktop, whose frame takes room from the window
                      (1366x768: a 990x743 window, the 1024x768 mode averaged down)
  --keep=DIR          keep every trace, dump and sample in DIR
  --analyse-only      with --keep=DIR of an earlier run (and its options): only analyse
  --link              also the terminal's bytes a second per protocol in a pty and
                      the CPU of kitty, foot and xterm showing it (--runs runs)
  --quick             --runs=1 --interval=5 --cycles=1 --startup-runs=5 --virtual-runs=1
  --help              this text
EOF
}

for arg in "$@"; do
  case $arg in
    --kaleidrome=*) Kaleidrome=${arg#*=} ;;
    --runs=*) Runs=${arg#*=} ;;
    --interval=*) IntervalS=${arg#*=} ;;
    --cycles=*) Cycles=${arg#*=} ;;
    --displays=*) Displays=${arg#*=} ;;
    --startup-runs=*) StartupRuns=${arg#*=} ;;
    --virtual-runs=*) VirtualRuns=${arg#*=} ;;
    --serial) Serial=1 ;;
    --screen=*) WindowScreen=${arg#*=} ;;
    --window-manager) WindowManager=1 ;;
    --keep=*) KeepDir=${arg#*=} ;;
    --analyse-only) AnalyseOnly=1 ;;
    --link) Link=1 ;;
    --quick) Runs=1 IntervalS=5 Cycles=1 StartupRuns=5 VirtualRuns=1 ;;
    --help) Usage; exit 0 ;;
    *) echo "measure.sh: unknown option '$arg' (see --help)" >&2; exit 2 ;;
  esac
done

Fail() { echo "measure.sh: $*" >&2; exit 1; }
Note() { echo "measure: $*" >&2; }

for n in "$Runs" "$IntervalS" "$Cycles" "$StartupRuns" "$VirtualRuns"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || Fail "counts and seconds are whole numbers from 1: '$n'"
done
[[ $WindowScreen =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || Fail "--screen is WIDTHxHEIGHT: '$WindowScreen'"
((IntervalS <= 30)) || Fail "--interval is at most 30 s (a CPU window fits in one 300-figure screen)"
[[ -n ${EPOCHREALTIME:-} ]] || Fail "needs bash 5 (EPOCHREALTIME)"
[[ -x $Kaleidrome ]] || Fail "no kaleidrome at $Kaleidrome (build it, or pass --kaleidrome=PATH)"
Kaleidrome=$(cd "$(dirname "$Kaleidrome")" && pwd)/$(basename "$Kaleidrome")

declare -A Wanted=()
IFS=, read -r -a DisplayList <<<"$Displays"
for d in "${DisplayList[@]}"; do
  case $d in
    headless) ;;
    terminal) command -v tmux >/dev/null || Fail "the terminal display is measured in tmux (Debian package tmux)" ;;
    window)
      command -v Xvfb >/dev/null || Fail "the window display is measured under Xvfb (Debian package xvfb)"
      command -v xdotool >/dev/null || Fail "keys are typed into the window with xdotool (Debian package xdotool)"
      if ((WindowManager)); then
        command -v openbox >/dev/null || Fail "--window-manager runs openbox (Debian package openbox)"
        command -v xprop >/dev/null || Fail "--window-manager waits for openbox with xprop (Debian package x11-utils)"
      fi
      ;;
    *) Fail "unknown display '$d' (headless, terminal, window)" ;;
  esac
  Wanted[$d]=1
done

if [[ -n $KeepDir ]]; then
  mkdir -p "$KeepDir" || Fail "cannot create $KeepDir"
  Work=$(cd "$KeepDir" && pwd)
else
  Work=$(mktemp -d "${TMPDIR:-/tmp}/kaleidrome-measure.XXXXXX") || Fail "no temporary directory"
fi

# Processes and servers this script started, ended on the way out.
declare -a OwnPids=()
declare -a OwnTmuxSockets=()
declare -a SessionPids=()
Cleanup() {
  local p s
  for p in "${SessionPids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  for s in "${OwnTmuxSockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  for p in "${OwnPids[@]}"; do kill "$p" 2>/dev/null; done
  [[ -z $KeepDir ]] && rm -rf "$Work"
}
trap Cleanup EXIT
trap 'exit 130' INT TERM

ClockTicks=$(getconf CLK_TCK)
# The kaleidrome command's pause lengths, in ms.
FigurePause=125
ScreenMs=$((300 * FigurePause))
# How late this shared machine may wake a sleeping process (the figures show up to
# about 6 ms): a key later than its pause by less is the system's, not the display's.
LateWake=10
# The polygon display: its CPU (% of one core) in headless / terminal / window, and how
# soon a key is acted on (ms): the real clock wakes the host about every 10 ms of its
# 1 ms pauses, so a key may wait that long, but no more than twice.
PolygonCpuHeadless=0.2
PolygonCpuTerminal=1
PolygonCpuWindow=0.5
PolygonKeyMedian=10
PolygonKeyMax=20
PolygonMs=2000

# ---- time and /proc helpers --------------------------------------------------------

SleepUntilUs() {
  local target=$1 now left
  now=${EPOCHREALTIME/./}
  left=$((target - now))
  # In the background, so that a signal's trap runs at once rather than after the sleep.
  if ((left > 0)); then
    sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))" &
    wait $!
  fi
  return 0
}

# utime + stime of a process, in clock ticks; empty once it is gone.
CpuTicks() {
  local line rest
  read -r line 2>/dev/null <"/proc/$1/stat" || return 0
  rest=${line##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo $(( ${12} + ${13} ))
}

PeakKb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

# True while the process runs (not gone, not a zombie).
Alive() {
  local line rest
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  rest=${line##*) }
  [[ ${rest:0:1} != Z ]]
}

# Appends "NAME PERCENT" for the CPU of PID between the wall times FROM and TO (us).
SampleCpu() {
  local pid=$1 name=$2 from=$3 to=$4 out=$5 c1 c2 w1 w2
  SleepUntilUs "$from"
  w1=${EPOCHREALTIME/./}; c1=$(CpuTicks "$pid")
  SleepUntilUs "$to"
  w2=${EPOCHREALTIME/./}; c2=$(CpuTicks "$pid")
  if [[ -n $c1 && -n $c2 ]]; then
    awk -v n="$name" -v c="$((c2 - c1))" -v hz="$ClockTicks" -v us="$((w2 - w1))" \
      'BEGIN { printf "%s %.3f\n", n, 100 * c / hz / (us / 1e6) }' >>"$out"
  fi
  return 0
}

# ---- the session timeline ----------------------------------------------------------

RandomKeys=6
KeyPairs=4
IntervalMs=$((IntervalS * 1000))
TA=$((1000 + IntervalMs + 1000))
TCyc=$((TA + Cycles * ScreenMs))
TB=$((TCyc + 400))
# The random display's keys, 700 ms apart, each at another phase of its 125 ms pause.
declare -a RandomKeyAt=()
for ((k = 0; k < RandomKeys; k++)); do RandomKeyAt+=($((TB + k * 700 + (k * 47 + 13) % FigurePause))); done
TP=$((TB + RandomKeys * 700 + 300))
# The polygon display starts at the first figure boundary after tP (the figures keep
# the grid that began at tA); its polygons follow every 2000 ms. The pairs start
# halfway between two polygons, so that no polygon of its own is taken for a reaction.
FirstPolygon=$((TA + ((TP - TA + FigurePause - 1) / FigurePause) * FigurePause))
TQ=$((FirstPolygon + ((IntervalMs + 1500 + PolygonMs - 1) / PolygonMs) * PolygonMs + 1000))
declare -a PairKeyAt=()   # x (in the polygon display), then p (in the random display)
for ((j = 0; j < KeyPairs; j++)); do
  PairKeyAt+=($((TQ + j * 1400 + (j * 31 + 7) % 100)) $((TQ + j * 1400 + 600 + (j * 53 + 11) % FigurePause)))
done
TEnd=$((TQ + KeyPairs * 1400 + 500))

# Tokens of a key script from "TIME KEY" lines.
KeyScript() {
  sort -n | awk '{ printf "%s+%d %s", (NR > 1 ? " " : ""), $1 - last, $2; last = $1 }'
}

ScriptKeysFor() {
  local display=$1 k
  {
    echo "$TA Enter"
    echo "$TP p"
    if [[ $display == headless ]]; then
      for k in "${RandomKeyAt[@]}"; do echo "$k x"; done
      for ((k = 0; k < ${#PairKeyAt[@]}; k += 2)); do
        echo "${PairKeyAt[k]} x"
        echo "${PairKeyAt[k + 1]} p"
      done
    fi
  } | KeyScript
}

# Types the measured keys from outside at their planned clock times (the machine's
# start taken as the exec time plus SLACK us), recording "KIND CLOCK BEFORE AFTER".
SendKeys() {
  local display=$1 dir=$2 start=$3 slack=$4 socket=${5:-} xdisplay=${6:-}
  local k kind at before after
  {
    for k in "${RandomKeyAt[@]}"; do echo "random $k x"; done
    for ((k = 0; k < ${#PairKeyAt[@]}; k += 2)); do
      echo "polygon ${PairKeyAt[k]} x"
      echo "random ${PairKeyAt[k + 1]} p"
    done
  } >"$dir/planned"
  while read -r kind at key; do
    SleepUntilUs $((start + slack + at * 1000))
    before=${EPOCHREALTIME/./}
    if [[ $display == terminal ]]; then
      tmux -L "$socket" send-keys -t measure "$key"
    else
      DISPLAY=$xdisplay xdotool key --delay 0 "$key"
    fi
    after=${EPOCHREALTIME/./}
    echo "$kind $at $before $after" >>"$dir/sent"
  done <"$dir/planned"
}

# Waits for the process to end; prints the wall time (us) at which it was seen gone.
WaitGone() {
  local pid=$1 fd
  exec {fd}<> <(:)
  while Alive "$pid"; do read -r -t 0.001 -u "$fd" _; done
  exec {fd}>&-
  echo "${EPOCHREALTIME/./}"
}

# Copies the trace from a FIFO into OUT and stamps each block as it arrives: "WALL SIZE".
# The command writes its trace through a stdio buffer, one full block at a time, so a
# block arrives while the PC traces the line that the block ends in: the line's clock
# time and the block's wall time tie the PC's clock to the wall clock.
TraceReader() {
  local fifo=$1 out=$2 stamps=$3 fd size last=0 t
  : >"$out"
  exec {fd}<"$fifo"
  while true; do
    dd bs=65536 count=1 status=none <&"$fd" >>"$out"
    t=${EPOCHREALTIME/./}
    size=$(stat -c %s "$out")
    ((size == last)) && break
    echo "$t $size" >>"$stamps"
    last=$size
  done
  exec {fd}<&-
}

# One session of DISPLAY, run RUN: writes its samples and files into its directory.
RunSession() {
  local display=$1 run=$2
  local dir=$Work/session-$display-$run
  mkdir -p "$dir"
  local seed=$((1000 + run))
  local keys; keys=$(ScriptKeysFor "$display")
  local -a args=(--display="$display" --clock=real --seed="$seed" --keys="$keys"
    --stop-after="$TEnd" --trace="$dir/trace.txt" --dump-screen="$dir/dump.json")
  local pid="" start socket="" xdisplay="" serverPid="" managerPid="" slack=0 sender="" reader=""
  if [[ $display != headless ]]; then
    mkfifo "$dir/trace.fifo"
    TraceReader "$dir/trace.fifo" "$dir/trace.txt" "$dir/stamps" &
    reader=$!
    args[5]=--trace=$dir/trace.fifo
  fi
  # Run side by side, a session ends its own processes when it is told to stop.
  ((BASH_SUBSHELL > 0)) && trap 'for p in $sender $reader $pid $managerPid $serverPid; do kill "$p" 2>/dev/null; done; exit 143' TERM

  case $display in
    headless)
      start=${EPOCHREALTIME/./}
      "$Kaleidrome" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr" &
      pid=$!
      ;;
    terminal)
      socket=kmeasure-$$-$run
      OwnTmuxSockets+=("$socket")
      {
        echo 'echo "$$" >"$1/pid"; t=$EPOCHREALTIME; echo "${t/./}" >"$1/start"; shift'
        printf 'exec %q' "$Kaleidrome"
        printf ' %q' "${args[@]}"
        printf ' 2>%q\n' "$dir/stderr"
      } >"$dir/launch.sh"
      tmux -L "$socket" -f /dev/null new-session -d -x 160 -y 50 -s measure \
        "LC_ALL=C bash $(printf %q "$dir/launch.sh") $(printf %q "$dir")"
      serverPid=$(tmux -L "$socket" display-message -p '#{pid}')
      local i
      for ((i = 0; i < 2000; i++)); do [[ -s $dir/start ]] && break; sleep 0.001; done
      [[ -s $dir/start ]] || { echo "tmux did not start the command" >"$dir/failed"; return; }
      pid=$(<"$dir/pid"); start=$(<"$dir/start")
      slack=3000
      ;;
    window)
      Xvfb -displayfd 3 -screen 0 "${WindowScreen}x24" -nolisten tcp 3>"$dir/xdisplay" >"$dir/xvfb.log" 2>&1 &
      serverPid=$!
      OwnPids+=("$serverPid")
      local i
      for ((i = 0; i < 5000; i++)); do [[ -s $dir/xdisplay ]] && break; sleep 0.001; done
      [[ -s $dir/xdisplay ]] || { echo "Xvfb did not start" >"$dir/failed"; return; }
      xdisplay=:$(<"$dir/xdisplay")
      if ((WindowManager)); then
        DISPLAY=$xdisplay openbox >"$dir/openbox.log" 2>&1 &
        managerPid=$!
        OwnPids+=("$managerPid")
        for ((i = 0; i < 2500; i++)); do
          DISPLAY=$xdisplay xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
          sleep 0.002
        done
      fi
      start=${EPOCHREALTIME/./}
      DISPLAY=$xdisplay "$Kaleidrome" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr" &
      pid=$!
      ;;
  esac
  echo "$start" >"$dir/start"
  OwnPids+=("$pid")

  if [[ $display == window ]]; then
    # Keys typed with XTEST go to the window that has the focus.
    local wid
    wid=$(DISPLAY=$xdisplay timeout 10 xdotool search --sync --name '^Kaleidrome Figures Revue$' | head -1)
    [[ -n $wid ]] && DISPLAY=$xdisplay xdotool windowfocus --sync "$wid" 2>/dev/null
    [[ -n $wid ]] && DISPLAY=$xdisplay xdotool getwindowgeometry "$wid" 2>/dev/null |
      awk '/Geometry:/ { print $2 }' >"$dir/window-size"
    # The window takes a while to open before the machine starts: allow for it.
    slack=$((${EPOCHREALTIME/./} - start))
  fi
  if [[ $display != headless ]]; then
    SendKeys "$display" "$dir" "$start" "$slack" "$socket" "$xdisplay" &
    sender=$!
  fi

  local us=1000
  local serverTicks1=""
  SampleCpu "$pid" help $((start + 1000 * us)) $((start + (1000 + IntervalMs) * us)) "$dir/cpu"
  PeakKb "$pid" >>"$dir/peak"
  [[ -n $serverPid ]] && serverTicks1=$(CpuTicks "$serverPid")
  local w1; w1=${EPOCHREALTIME/./}
  SampleCpu "$pid" random $((start + (TA + 1500) * us)) $((start + (TA + 1500 + IntervalMs) * us)) "$dir/cpu"
  if [[ -n $serverTicks1 ]]; then
    awk -v c="$(($(CpuTicks "$serverPid") - serverTicks1))" -v hz="$ClockTicks" -v us="$((${EPOCHREALTIME/./} - w1))" \
      'BEGIN { printf "server %.3f\n", 100 * c / hz / (us / 1e6) }' >>"$dir/cpu"
  fi
  PeakKb "$pid" >>"$dir/peak"
  SampleCpu "$pid" polygon $((start + (FirstPolygon + 500) * us)) \
    $((start + (FirstPolygon + 500 + IntervalMs) * us)) "$dir/cpu"
  PeakKb "$pid" >>"$dir/peak"
  SleepUntilUs $((start + (TEnd - 300) * us))
  PeakKb "$pid" >>"$dir/peak"
  local gone; gone=$(WaitGone "$pid")
  echo "$gone" >"$dir/gone"
  [[ -n $sender ]] && wait "$sender"
  [[ -n $reader ]] && wait "$reader"
  if [[ $display == headless || $display == window ]]; then wait "$pid" 2>/dev/null; fi
  [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
  if [[ $display == window ]]; then
    [[ -n $managerPid ]] && { kill "$managerPid" 2>/dev/null; wait "$managerPid" 2>/dev/null; }
    kill "$serverPid" 2>/dev/null
    wait "$serverPid" 2>/dev/null
  fi
  return 0
}

# ---- analysis of one session ---------------------------------------------------------

# The trace's timing: the screens of 300 figures, the figures' offsets from the 125 ms
# grid, the spacing of figures and of polygons. Prints "key value" lines.
AnalyseTrace() {
  awk -v tA="$TA" -v tB="$TB" -v tP="$TP" -v tQ="$TQ" -v screen="$ScreenMs" -v pause="$FigurePause" \
    -v polygon="$PolygonMs" '
    function sort(a, n,   i, j, t) { for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
    $2 == "ClearDevice" && $1 >= tA - 2 && $1 < tB { clear[nc++] = $1; figsAtClear[nc - 1] = nf }
    $2 == "SetFillStyle" && $1 >= tA - 2 && $1 < tB { fig[nf++] = $1 }
    $2 == "ClearDevice" && $1 >= tP && $1 < tQ { poly[np++] = $1 }
    END {
      worst = 0; cycles = ""
      for (i = 0; i + 1 < nc; i++) {
        if (figsAtClear[i + 1] - figsAtClear[i] != 300) continue
        len = clear[i + 1] - clear[i]; cycles = cycles (cycles == "" ? "" : ",") len
        dev = (len - screen) / screen * 100
        if (dev < 0 ? -dev > (worst < 0 ? -worst : worst) : dev > (worst < 0 ? -worst : worst)) worst = dev
      }
      print "screens " (cycles == "" ? "none" : cycles)
      printf "screen_dev %.3f\n", worst
      # Each figure against the grid of the first: a late wake-up shows as one late
      # figure (jitter); a clock that drifts moves the later figures as a whole.
      print "figures " nf
      if (nf >= 100) {
        for (k = 0; k < 50; k++) head[k + 1] = fig[k] - (fig[0] + k * pause)
        for (k = 0; k < 50; k++) tail[k + 1] = fig[nf - 50 + k] - (fig[0] + (nf - 50 + k) * pause)
        sort(head, 50); sort(tail, 50)
        base = (head[25] + head[26]) / 2
        late = 0
        for (k = 0; k < nf; k++) { off = fig[k] - (fig[0] + k * pause) - base; if (off > late) late = off }
        print "drift " ((tail[25] + tail[26]) / 2 - base)
        print "latest " late
      }
      n = 0
      for (k = 1; k < nf; k++) gap[++n] = fig[k] - fig[k - 1]
      sort(gap, n)
      if (n) print "figure_gap " gap[1] " " gap[int((n + 1) / 2)] " " gap[n]
      m = 0
      for (k = 1; k < np; k++) pg[++m] = poly[k] - poly[k - 1]
      sort(pg, m)
      if (m) {
        print "polygon_gap " pg[1] " " pg[int((m + 1) / 2)] " " pg[m]
        d1 = (pg[1] - polygon) / polygon * 100; d2 = (pg[m] - polygon) / polygon * 100
        printf "polygon_dev %.3f\n", (d2 > -d1 ? d2 : d1)
      }
      print "polygons " m
    }' "$1"
}

# The wall time (us) of the PC's clock 0: at most the earliest of the blocks' wall times
# less the clock time of the line they end in.
ClockOrigin() {
  local dir=$1
  awk 'NR == FNR { wall[++n] = $1; size[n] = $2; next }
    { start = offset; offset += length($0) + 1
      while (k < n && size[k + 1] - 1 < offset) { k++; d = wall[k] - $1 * 1000; if (best == "" || d < best) best = d } }
    END { printf "%.0f\n", best }' "$dir/stamps" "$dir/trace.txt"
}

# Reactions to the measured keys: for each key the first ClearDevice at or after it.
# Headless keys are at their script times exactly; keys typed from outside are placed
# on the PC's clock through the machine's start, bounded by [exec, exit - stop-after].
# Prints "KIND LOW HIGH" latency bounds (ms) per key.
AnalyseKeys() {
  local display=$1 dir=$2
  if [[ $display == headless ]]; then
    {
      for k in "${RandomKeyAt[@]}"; do echo "random $k"; done
      for ((k = 0; k < ${#PairKeyAt[@]}; k += 2)); do
        echo "polygon ${PairKeyAt[k]}"
        echo "random ${PairKeyAt[k + 1]}"
      done
    } | awk '{ print $1, $2, $2, 0 }'
  else
    local origin; origin=$(ClockOrigin "$dir")
    # Clock time of a key: wall time minus the machine's start, which is at most the
    # origin and (the reader's lag and the trace's whole milliseconds) about 2 ms less.
    awk -v origin="$origin" '{ lo = ($3 - origin) / 1000; hi = ($4 - origin + 2000) / 1000; print $1, lo, hi, 1 }' "$dir/sent"
  fi | awk -v tB="$TB" '
    NR == FNR { k = nk++; kind[k] = $1; lo[k] = $2; hi[k] = $3; fuzzy[k] = $4; next }
    $2 == "ClearDevice" && $1 >= tB - 1 { clear[nc++] = $1 }
    END {
      c = 0
      for (k = 0; k < nk; k++) {
        # A key sent from outside may reach the PC a little before its estimate.
        while (c < nc && clear[c] < lo[k] - (fuzzy[k] ? 50 : 0)) c++
        if (c == nc) { print kind[k], "missed", "missed"; continue }
        # The clear shows at clear[c] .. clear[c] + 1 (the trace counts whole ms).
        low = clear[c] - hi[k]; high = clear[c] + 1 - lo[k]
        if (low < 0) low = 0
        printf "%s %.1f %.1f\n", kind[k], low, high
        c++
      }
    }' - "$dir/trace.txt"
}

DumpField() { sed -n "s/.*\"$2\": *\"\{0,1\}\([^\",}]*\).*/\1/p" "$1" | head -1; }

AnalyseSession() {
  local display=$1 run=$2 dir=$Work/session-$1-$2
  {
    if [[ -e $dir/failed ]]; then
      echo "failed $(<"$dir/failed")"
      return
    fi
    if [[ ! -s $dir/trace.txt || ! -s $dir/dump.json ]]; then
      echo "failed no trace or dump: $(head -c 300 "$dir/stderr" 2>/dev/null | tr '\n' ' ')"
      return
    fi
    local ended; ended=$(DumpField "$dir/dump.json" ended_by)
    [[ $ended == stop-after ]] || echo "failed the run ended by '$ended', not stop-after: $(head -c 300 "$dir/stderr" | tr '\n' ' ')"
    cat "$dir/cpu"
    echo "peak_kb $(sort -n "$dir/peak" | tail -1)"
    AnalyseTrace "$dir/trace.txt"
    AnalyseKeys "$display" "$dir" | awk -v randomPause="$FigurePause" -v polygonMax="$PolygonKeyMax" -v lateWake="$LateWake" '
      { n[$1]++ }
      $2 == "missed" { missed[$1]++; next }
      # Every key'"'"'s least latency (its latest possible arrival to the reaction).
      { print "keylow_" $1, $2 }
      # A key is late when it waited a pause more than it should, however late the
      # system woke the PC: in the random display more than one pause and LateWake ms
      # after its arrival, in the polygon display more than PolygonKeyMax ms.
      { if ($2 > ($1 == "random" ? randomPause + lateWake : polygonMax)) late[$1]++ }
      # The worst key: the one with the latest reaction, with its bounds.
      { if (!($1 in worst) || $3 > worst[$1]) { worst[$1] = $3; lo[$1] = $2; hi[$1] = $3 } }
      END { for (k in n) printf "latency_%s %s %s %d %d %d\n", k, lo[k], hi[k], n[k], missed[k] + 0, late[k] + 0 }'
    [[ -s $dir/sent ]] && awk '{ printf "%.1f\n", ($4 - $3) / 1000 }' "$dir/sent" | Median | sed 's/^/typing_ms /'
  } >"$dir/result"
}

# ---- start-up and the virtual clock -------------------------------------------------

# Wall time (us) from exec to exit of a run that ends on the first help screen.
StartupRuns() {
  local display=$1 out=$2 i start gone
  for ((i = 0; i < StartupRuns; i++)); do
    case $display in
      headless)
        start=${EPOCHREALTIME/./}
        "$Kaleidrome" --display=headless --clock=real --stop-after=0 >/dev/null 2>&1
        gone=${EPOCHREALTIME/./}
        ;;
      terminal)
        local dir=$Work/startup-terminal-$i socket=kmeasure-$$-startup
        mkdir -p "$dir"
        OwnTmuxSockets+=("$socket")
        {
          echo 'echo "$$" >"$1/pid"; t=$EPOCHREALTIME; echo "${t/./}" >"$1/start"'
          printf 'exec %q --display=terminal --stop-after=0\n' "$Kaleidrome"
        } >"$dir/launch.sh"
        tmux -L "$socket" -f /dev/null new-session -d -x 160 -y 50 -s measure \
          "LC_ALL=C bash $(printf %q "$dir/launch.sh") $(printf %q "$dir")"
        local j
        for ((j = 0; j < 2000; j++)); do [[ -s $dir/start ]] && break; sleep 0.001; done
        start=$(<"$dir/start")
        gone=$(WaitGone "$(<"$dir/pid")")
        tmux -L "$socket" kill-server 2>/dev/null
        ;;
      window)
        start=${EPOCHREALTIME/./}
        DISPLAY=$StartupXDisplay "$Kaleidrome" --display=window --stop-after=0 >/dev/null 2>&1
        gone=${EPOCHREALTIME/./}
        ;;
    esac
    echo $((gone - start)) >>"$out"
  done
}

VirtualRuns() {
  local out=$1 i start end keys
  # Every 10 minutes a key: x clears the random display, p opens the polygon display,
  # h opens the help screen there (Enter a second later leaves it), x leaves it.
  keys=$(for ((t = 600000; t < 86400000; t += 2400000)); do
    echo "$t x"; echo "$((t + 600000)) p"; echo "$((t + 1200000)) h"; echo "$((t + 1201000)) Enter"
    echo "$((t + 1800000)) x"
  done | { echo "500 Enter"; cat; } | KeyScript)
  for ((i = 0; i < VirtualRuns; i++)); do
    start=${EPOCHREALTIME/./}
    "$Kaleidrome" --display=headless --seed=$((7 + i)) --keys="$keys" --stop-after=86400000 \
      --dump-screen="$Work/virtual-$i.json" >/dev/null 2>"$Work/virtual-$i.err"
    end=${EPOCHREALTIME/./}
    echo "$((end - start)) $(DumpField "$Work/virtual-$i.json" clock_ms) $(DumpField "$Work/virtual-$i.json" ended_by)" >>"$out"
  done
}

# ---- statistics and the table --------------------------------------------------------

# Median of the faster half of the numbers on standard input.
FastMedian() {
  sort -g | awk '{ v[n++] = $1 } END { if (!n) { print "n/a"; exit } h = int((n + 1) / 2)
    print (h % 2 ? v[int(h / 2)] : (v[h / 2 - 1] + v[h / 2]) / 2) }'
}
Median() {
  sort -g | awk '{ v[n++] = $1 } END { if (!n) { print "n/a"; exit } print (n % 2 ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2) }'
}
Max() { sort -g | tail -1; }
Min() { sort -g | head -1; }
Join() { paste -sd' ' | sed 's/ /, /g'; }
Verdict() { awk -v v="$1" -v t="$2" -v op="$3" 'BEGIN { if (v == "n/a" || v == "") { print "n/a"; exit }
  ok = (op == "<" ? v + 0 < t + 0 : v + 0 <= t + 0); print (ok ? "ok" : "**missed**") }'; }
Fmt() { awk -v v="$1" -v f="$2" 'BEGIN { if (v == "n/a" || v == "") print "n/a"; else printf f, v }'; }

# Values of KEY (field FIELD) over the runs of DISPLAY.
Values() {
  local display=$1 key=$2 field=${3:-2} r
  for ((r = 1; r <= Runs; r++)); do
    awk -v k="$key" -v f="$field" '$1 == k { print $f }' "$Work/session-$display-$r/result" 2>/dev/null
  done
}

DisplayName() {
  case $1 in
    headless) echo "headless" ;;
    terminal) echo "terminal 160x50 (tmux)" ;;
    window)
      local desktop="Xvfb $WindowScreen$( ((WindowManager)) && echo ", openbox")" size
      size=$(cat "$Work"/session-window-*/window-size 2>/dev/null | sort -u | paste -sd/)
      echo "window ($desktop${size:+, window $size})"
      ;;
  esac
}

Row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }

# ---- main -------------------------------------------------------------------------------

LoadAtStart=$(cut -d' ' -f1-3 /proc/loadavg)
Note "measuring $Kaleidrome ($Runs run(s) per display, ${IntervalS} s CPU windows, $Cycles screen(s) of 300 figures)"
Note "one session takes $(((TEnd + 999) / 1000)) s; results in $Work"

WindowMissing=""
if [[ -n ${Wanted[window]:-} ]] &&
  env -u DISPLAY -u WAYLAND_DISPLAY "$Kaleidrome" --display=window --stop-after=0 2>&1 | grep -q 'no window display'; then
  Note "this kaleidrome has no window display: the window is left out"
  WindowMissing=1
  unset 'Wanted[window]'
  DisplayList=("${DisplayList[@]/window/}")
  read -r -a DisplayList <<<"${DisplayList[*]}"
fi

((AnalyseOnly)) && [[ -z $KeepDir ]] && Fail "--analyse-only needs --keep=DIR"
for ((r = 1; r <= Runs; r++)); do
  if ((AnalyseOnly)); then
    for d in "${DisplayList[@]}"; do AnalyseSession "$d" "$r"; done
    continue
  fi
  Note "sessions, run $r of $Runs"
  OwnTmuxSockets+=("kmeasure-$$-$r")
  SessionPids=()
  for d in "${DisplayList[@]}"; do
    if ((Serial)); then
      RunSession "$d" "$r"
    else
      RunSession "$d" "$r" &
      SessionPids+=($!)
    fi
  done
  for p in "${SessionPids[@]}"; do wait "$p"; done
  SessionPids=()
  for d in "${DisplayList[@]}"; do AnalyseSession "$d" "$r"; done
done

((AnalyseOnly)) || Note "start-up runs"
StartupXDisplay=""
for d in "${DisplayList[@]}"; do
  ((AnalyseOnly)) && break
  if [[ $d == window ]]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$Work/startup-xdisplay" >/dev/null 2>&1 &
    xpid=$!
    OwnPids+=("$xpid")
    for ((i = 0; i < 5000; i++)); do [[ -s $Work/startup-xdisplay ]] && break; sleep 0.001; done
    StartupXDisplay=:$(<"$Work/startup-xdisplay")
  fi
  StartupRuns "$d" "$Work/startup-$d"
  [[ $d == window ]] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; }
done

if [[ -n ${Wanted[headless]:-} ]] && ((!AnalyseOnly)); then
  Note "virtual clock runs"
  VirtualRuns "$Work/virtual"
fi

# The table, under a line that says where and how it was measured.
if ((!AnalyseOnly)) || [[ ! -s $Work/heading ]]; then
  echo "$("$Kaleidrome" --version | head -1), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average" \
    "$LoadAtStart at the start; $Runs session(s) per display $( ((Serial)) && echo "one after another" || echo "side by side"), CPU over" \
    "${IntervalS} s, $Cycles screen(s) of 300 figures per session. Costs: median of the faster half of the runs." >"$Work/heading"
fi
cat "$Work/heading"
echo
echo "| Measure | Display | Target | Result | Runs | Verdict |"
echo "|---|---|---|---|---|---|"
for d in "${DisplayList[@]}"; do
  for r in $(seq 1 "$Runs"); do
    if grep -q '^failed' "$Work/session-$d-$r/result" 2>/dev/null; then
      Note "session $d $r: $(grep '^failed' "$Work/session-$d-$r/result")"
    fi
  done
done

# CpuRow PHASE LABEL TARGET: TARGET is one limit (%) for every display, or
# "headless:A,terminal:B,window:C", or empty for none.
CpuRow() {
  local phase=$1 label=$2 target=$3 d v
  for d in "${DisplayList[@]}"; do
    local t=$target
    [[ $phase == random && $d == headless ]] && t=1
    if [[ $t == *:* ]]; then
      t=$(tr , '\n' <<<"$t" | awk -F: -v d="$d" '$1 == d { print $2 }')
    fi
    v=$(Values "$d" "$phase" | FastMedian)
    if [[ -z $t ]]; then
      Row "$label" "$(DisplayName "$d")" "(none)" "$(Fmt "$v" '%.2f%%')" "$(Values "$d" "$phase" | Join)" "-"
    else
      Row "$label" "$(DisplayName "$d")" "< $t%" "$(Fmt "$v" '%.2f%%')" "$(Values "$d" "$phase" | Join)" \
        "$(Verdict "$v" "$t" "<")"
    fi
  done
}
CpuRow help "CPU, help screen waiting" 0.5
CpuRow random "CPU, random display" 5
CpuRow polygon "CPU, polygon display (1 ms pauses)" "headless:$PolygonCpuHeadless,terminal:$PolygonCpuTerminal,window:$PolygonCpuWindow"
for d in "${DisplayList[@]}"; do
  case $d in
    terminal) v=$(Values "$d" server | FastMedian); Row "CPU of the tmux server, random display" "$(DisplayName "$d")" "(none)" "$(Fmt "$v" '%.2f%%')" "$(Values "$d" server | Join)" "-" ;;
    window) v=$(Values "$d" server | FastMedian); Row "CPU of Xvfb, random display" "$(DisplayName "$d")" "(none)" "$(Fmt "$v" '%.2f%%')" "$(Values "$d" server | Join)" "-" ;;
  esac
done

for d in "${DisplayList[@]}"; do
  screens=$(Values "$d" screens | paste -sd,)
  devs=$(Values "$d" screen_dev)
  worst=$(echo "$devs" | awk '{ a = $1 < 0 ? -$1 : $1; if (a >= m) { m = a; w = $1 } } END { print (NR ? w : "n/a") }')
  Row "300 figures, ClearDevice to ClearDevice (ms)" "$(DisplayName "$d")" "$ScreenMs + painting, within 0.5%" \
    "$(echo "$screens" | tr , '\n' | Median) (worst $(Fmt "$worst" '%+.3f%%'))" "$(echo "$screens" | sed 's/,/, /g')" \
    "$(Verdict "$(awk -v w="$worst" 'BEGIN { print (w < 0 ? -w : w) }')" 0.5 "<=")"
done
for d in "${DisplayList[@]}"; do
  v=$(Values "$d" drift | awk '{ a = $1 < 0 ? -$1 : $1; if (a >= m) { m = a; w = $1 } } END { print (NR ? w : "n/a") }')
  Row "drift over $Cycles screen(s): last 50 figures against the first 50 on the 125 ms grid (ms)" \
    "$(DisplayName "$d")" "none (at most 1 ms, the trace's unit)" "$(Fmt "$v" '%+.1f')" "$(Values "$d" drift | Join)" \
    "$(Verdict "$(awk -v w="$v" 'BEGIN { print (w < 0 ? -w : w) }')" 1 "<=")"
done
for d in "${DisplayList[@]}"; do
  Row "latest figure against the grid (ms; a late wake-up, not carried on)" "$(DisplayName "$d")" "(none)" \
    "$(Values "$d" latest | Max)" "$(Values "$d" latest | Join)" "-"
done
for d in "${DisplayList[@]}"; do
  Row "figure spacing, min / median / max (ms)" "$(DisplayName "$d")" "125" \
    "$(Values "$d" figure_gap 2 | Min) / $(Values "$d" figure_gap 3 | Median) / $(Values "$d" figure_gap 4 | Max)" \
    "$(Values "$d" figures | Join) figures" "-"
done
for d in "${DisplayList[@]}"; do
  lo=$(Values "$d" polygon_gap 2 | Min); hi=$(Values "$d" polygon_gap 4 | Max)
  dev=$(Values "$d" polygon_dev | awk '{ a = $1 < 0 ? -$1 : $1; if (a >= m) m = a } END { print (NR ? m : "n/a") }')
  Row "polygon on screen, min / median / max (ms)" "$(DisplayName "$d")" "$PolygonMs within 0.5%" \
    "$lo / $(Values "$d" polygon_gap 3 | Median) / $hi" "$(Values "$d" polygons | Join) polygons" "$(Verdict "$dev" 0.5 "<=")"
done
for d in "${DisplayList[@]}"; do
  for kind in random polygon; do
    if [[ $kind == random ]]; then
      pause=$FigurePause; label="key seen, random display (ms after typing)"
      target="within one pause ($pause ms)"; medianLimit=$((pause + 1))
    else
      label="key seen, polygon display (ms after typing)"
      target="at most $PolygonKeyMax ms, median at most $PolygonKeyMedian ms"; medianLimit=$PolygonKeyMedian
    fi
    # The worst key over the runs, by its upper bound.
    worstKey=$(Values "$d" "latency_$kind" 0 | awk '$3 != "missed" && ($3 + 0 >= m || m == "") { m = $3 + 0; w = $2 " " $3 } END { print w }')
    lowMax=${worstKey% *}
    highMax=${worstKey#* }
    missed=$(Values "$d" latency_$kind 5 | awk '{ s += $1 } END { print s + 0 }')
    keys=$(Values "$d" latency_$kind 4 | awk '{ s += $1 } END { print s + 0 }')
    typical=$(Values "$d" "keylow_$kind" | Median)
    if [[ $d == headless ]]; then
      result="median $typical, latest key $(Fmt "$lowMax" '%.0f') (--keys: exact)"
    else
      result="median at least $typical, latest key $(Fmt "$lowMax" '%.0f') to $(Fmt "$highMax" '%.0f') (typing took $(Values "$d" typing_ms | Median) ms)"
    fi
    late=$(Values "$d" latency_$kind 6 | awk '{ s += $1 } END { print s + 0 }')
    verdict=$(Verdict "$typical" "$medianLimit" "<=")
    [[ $verdict == ok ]] || verdict="**missed** (the median key waits $typical ms)"
    ((keys == 0)) && verdict=n/a
    ((late > 0)) && verdict="**missed** ($late key(s) waited too long)"
    ((missed > 0)) && verdict="**missed** ($missed key(s) not acted on)"
    Row "$label" "$(DisplayName "$d")" "$target" "$result" "$keys keys" "$verdict"
  done
done
for d in "${DisplayList[@]}"; do
  v=$(awk '{ print $1 / 1000 }' "$Work/startup-$d" | FastMedian)
  Row "start-up to the first help screen, exec to exit (ms)" "$(DisplayName "$d")" "< 20" "$(Fmt "$v" '%.1f')" \
    "$(awk '{ printf "%.1f\n", $1 / 1000 }' "$Work/startup-$d" | sort -g | Join)" "$(Verdict "$v" 20 "<")"
done
for d in "${DisplayList[@]}"; do
  v=$(Values "$d" peak_kb | Max)
  mb=$(awk -v k="$v" 'BEGIN { if (k == "") print "n/a"; else printf "%.1f", k / 1024 }')
  Row "peak resident memory, VmHWM (MB)" "$(DisplayName "$d")" "< 30" "$mb" \
    "$(Values "$d" peak_kb | awk '{ printf "%.1f\n", $1 / 1024 }' | Join)" "$(Verdict "$mb" 30 "<")"
done
[[ -n $WindowMissing ]] && Row "every measure" "window" "" "not built (SDL2 missing)" "" "n/a"
if [[ -s $Work/virtual ]]; then
  v=$(awk '{ print $1 / 1e6 }' "$Work/virtual" | FastMedian)
  bad=$(awk '$2 != 86400000 || $3 != "stop-after"' "$Work/virtual")
  verdict=$(Verdict "$v" 60 "<")
  [[ -n $bad ]] && verdict="**failed** (a run did not reach 24 h: $bad)"
  Row "virtual clock: 24 h of demo time, wall time (s)" "headless" "< 60" "$(Fmt "$v" '%.2f')" \
    "$(awk '{ printf "%.2f\n", $1 / 1e6 }' "$Work/virtual" | Join)" "$verdict"
fi

if ((Link && !AnalyseOnly)); then
  Note "the terminal's bytes on the link and the emulators' CPU"
  echo
  "$ScriptDir/link_bytes.py" --kaleidrome="$Kaleidrome" --interval="$IntervalS"
  echo
  "$ScriptDir/emulator_cpu.py" --kaleidrome="$Kaleidrome" --interval="$IntervalS" --runs="$Runs"
fi
