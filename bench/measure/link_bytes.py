#!/usr/bin/env python3
# The bytes a second that the terminal display sends, per picture protocol: each run of
# the kaleidrome command gets a pseudo-terminal of its own (160x50 cells of 1280x800
# pixels by default) that this script reads as fast as it comes, counting the bytes
# over a window of the random display (from 1.5 s after Enter, for --interval seconds).
# The runs of the protocols go side by side, each with the same seed, and the table is
# printed as Markdown on standard output.
#
#   bench/measure/link_bytes.py [--kaleidrome=PATH] [--interval=S] [--seed=N]
#                               [--protocols=kitty,iterm,sixel,symbols] [--size=CxR:WxH]
#                               [--keep=DIR]
#
# --keep=DIR writes each run's whole output (DIR/PROTOCOL.out), to be fed to a terminal
# or a decoder later.
import argparse
import fcntl
import os
import pty
import selectors
import struct
import subprocess
import sys
import termios
import time

FIGURES_PER_SECOND = 8  # the random display paints a figure every 125 ms
# The most bytes a second each protocol may take in the case measured by default.
TARGET_KB = {"kitty": 100, "iterm": 100, "sixel": 100, "symbols": 25}


def start(kaleidrome, protocol, seed, size, stop_after_ms, keys):
    columns, rows, width, height = size
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, width, height))
    env = dict(os.environ)
    for name in ("TMUX", "KITTY_WINDOW_ID", "TERM_PROGRAM", "WAYLAND_DISPLAY", "DISPLAY"):
        env.pop(name, None)
    env.update({"TERM": "xterm-256color", "COLORTERM": "truecolor", "LANG": "C.UTF-8"})
    process = subprocess.Popen(
        [kaleidrome, "--display=terminal", "--terminal-graphics=" + protocol, "--seed=" + str(seed),
         "--keys=" + keys, "--stop-after=" + str(stop_after_ms)],
        stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    os.close(slave)
    os.set_blocking(master, False)
    return process, master


def main():
    parser = argparse.ArgumentParser(description="Bytes a second of the terminal display, per protocol.")
    parser.add_argument("--kaleidrome", default=os.environ.get("KALEIDROME", os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "kaleidrome")))
    parser.add_argument("--interval", type=float, default=20.0)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--protocols", default="kitty,iterm,sixel,symbols")
    parser.add_argument("--size", default="160x50:1280x800", help="COLUMNSxROWS:WIDTHxHEIGHT")
    parser.add_argument("--keep", default="")
    args = parser.parse_args()

    cells, pixels = args.size.split(":")
    size = tuple(int(n) for n in cells.split("x")) + tuple(int(n) for n in pixels.split("x"))
    enter_ms = 1000
    window_from_s = (enter_ms + 1500) / 1000
    window_to_s = window_from_s + args.interval
    stop_after_ms = int(window_to_s * 1000) + 500
    keys = "+%d Enter" % enter_ms
    protocols = args.protocols.split(",")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)

    runs = {}
    selector = selectors.DefaultSelector()
    began = time.monotonic()
    for protocol in protocols:
        process, master = start(args.kaleidrome, protocol, args.seed, size, stop_after_ms, keys)
        kept = open(os.path.join(args.keep, protocol + ".out"), "wb") if args.keep else None
        runs[protocol] = {"process": process, "master": master, "total": 0, "window": 0, "kept": kept,
                          "largest": 0}
        selector.register(master, selectors.EVENT_READ, protocol)
    # The PC's clock starts within a few ms of the exec; the window is far from its edges.
    open_fds = len(runs)
    while open_fds:
        for key, _ in selector.select(timeout=0.5):
            run = runs[key.data]
            try:
                data = os.read(key.fd, 1 << 20)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            if not data:
                selector.unregister(key.fd)
                os.close(key.fd)
                open_fds -= 1
                continue
            now = time.monotonic() - began
            run["total"] += len(data)
            if window_from_s <= now < window_to_s:
                run["window"] += len(data)
            if run["kept"]:
                run["kept"].write(data)
        if time.monotonic() - began > stop_after_ms / 1000 + 30:
            sys.exit("link_bytes.py: the runs did not end")
    for run in runs.values():
        run["process"].wait()
        if run["kept"]:
            run["kept"].close()

    print("%s of the random display (seed %d) in a pty of %dx%d cells of %dx%d pixels, from 1.5 s after Enter:"
          % (("%g s" % args.interval), args.seed, *size))
    print()
    print("| protocol | bytes a second | bytes a figure | whole run | target | verdict |")
    print("|---|--:|--:|--:|--:|---|")
    for protocol, run in runs.items():
        rate = run["window"] / args.interval
        target = TARGET_KB.get(protocol)
        verdict = "-" if target is None else "ok" if rate <= target * 1000 else "**missed**"
        print("| %s | %.1f KB/s | %.0f B | %.0f KB | %s | %s |" % (
            protocol, rate / 1000, rate / FIGURES_PER_SECOND, run["total"] / 1000,
            "%d KB/s" % target if target else "-", verdict))


if __name__ == "__main__":
    main()
