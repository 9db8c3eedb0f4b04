#!/usr/bin/env python3
# Compares two builds of kfr_bench on the same benchmarks: the two programs run one after
# the other, ROUNDS times, in alternating order, so that a shared machine's changes of
# speed fall on both alike; prints each benchmark's median CPU time in either and their
# ratio, as a Markdown table.
#
#   bench/measure/interleave.py BEFORE AFTER [ROUNDS [FILTER [MIN_TIME]]]
#
# e.g. bench/measure/interleave.py build-main/bench/kfr_bench build/bench/kfr_bench 10 \
#        '^BM_Terminal(Frame/[0-3]|Polygon/[01])$'
import json
import statistics
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__ or "usage: interleave.py BEFORE AFTER [ROUNDS [FILTER [MIN_TIME]]]")
    before, after = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    pattern = sys.argv[4] if len(sys.argv) > 4 else "^BM_Terminal"
    min_time = sys.argv[5] if len(sys.argv) > 5 else "0.3"
    times = {"before": {}, "after": {}}
    for r in range(rounds):
        order = [("before", before), ("after", after)]
        if r % 2:
            order.reverse()
        for name, program in order:
            run = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_min_time=" + min_time,
                                  "--benchmark_format=json"], capture_output=True, text=True, check=True)
            for bench in json.loads(run.stdout)["benchmarks"]:
                times[name].setdefault(bench["name"], []).append(bench["cpu_time"])
    print("| benchmark | before | after | after/before |")
    print("|---|--:|--:|--:|")
    for name in times["before"]:
        if name not in times["after"]:
            continue
        b, a = statistics.median(times["before"][name]), statistics.median(times["after"][name])
        print(f"| {name} | {b:.0f} us | {a:.0f} us | {a / b:.2f} |")


if __name__ == "__main__":
    main()
