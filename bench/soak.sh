#!/usr/bin/env bash
# The soak: a day (or the given hours) of the PC's time on the headless display, the
# random display with a key now and then, the polygon display and the help screens in
# between (the key script of tests/robustness/SoakScript.h). Prints the run's wall time
# and its memory: the peak resident set (the kernel's count at exit, through GNU time),
# the largest VmRSS sampled from /proc every 0.1 s in the second half of the run, and
# the peak of a run of one minute beside them.
#   bench/soak.sh [hours, default 24] [kaleidrome, default build/kaleidrome]
set -euo pipefail
hours=${1:-24}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${2:-$root/build/kaleidrome}
[ -x "$exe" ] || { echo "no kaleidrome at $exe (build it, or name it)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/soak.sh needs GNU time (Debian's package time)" >&2; exit 2; }

keys="+500 Enter +8000 x +6000 P +5000 h +2000 Enter +4000 x +5000 H +2000 Enter +5000 P +4000 x"
round=" +120000 x +120000 P +20000 h +3000 Enter +10000 x +60000 H +2000 Enter"
for ((t = 41500; t < hours * 3600000; t += 335000)); do keys+=$round; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs for `stop` ms of PC time; prints "wall_ms peak_hwm_kb max_rss_second_half_kb status".
soak() {
  local stop=$1 start end pid samples="$work/samples" status=0
  : > "$samples"
  start=$(date +%s%N)
  (cd "$work" && exec /usr/bin/time -f %M -o "$work/peak" "$exe" --display=headless --seed=24 --keys="$keys" \
     --stop-after="$stop" --dump-screen=dump.json) &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local child
    child=$(pgrep -P "$pid" -n 2>/dev/null || true)
    if [ -n "$child" ] && read -r rss < <(awk '/^VmRSS/{print $2}' "/proc/$child/status" 2>/dev/null); then
      echo "$(( ($(date +%s%N) - start) / 1000000 )) $rss" >> "$samples"
    fi
    sleep 0.1
  done
  wait "$pid" || status=$?
  local hwm
  hwm=$(tail -1 "$work/peak")
  end=$(date +%s%N)
  local wall=$(( (end - start) / 1000000 ))
  local late
  late=$(awk -v half=$((wall / 2)) '$1 >= half && $2 > m {m = $2} END {print m + 0}' "$samples")
  echo "$wall $hwm $late $status"
}

read -r minuteWall minuteHwm _ minuteStatus < <(soak 60000)
read -r wall hwm late status < <(soak $((hours * 3600000)))
echo "soak: $hours h of PC time: wall ${wall} ms, exit $status (124: stopped at --stop-after)"
echo "      peak memory ${hwm} kB; the second half's largest VmRSS ${late} kB"
echo "      a run of one minute: peak ${minuteHwm} kB (exit $minuteStatus)"
if [ "$status" -ne 124 ] || [ "$minuteStatus" -ne 124 ]; then
  echo "soak: the run did not end as it should" >&2
  exit 1
fi
