#!/usr/bin/env python3
# What the terminal display costs the terminal emulator that shows it: kitty (its
# graphics protocol; software OpenGL), foot (sixel, in weston) and xterm (sixel as a
# VT340), each once with images and once with symbols, all six side by side in one run,
# each on its own virtual X server. Each emulator runs the kaleidrome command on the
# random display (seed 7); its CPU (utime + stime from /proc/PID/stat) and the command's
# are read over a window from 1.5 s after Enter, and the table, with each emulator's
# image CPU over its symbol CPU, is printed as Markdown on standard output.
#
#   bench/measure/emulator_cpu.py [--kaleidrome=PATH] [--interval=S] [--runs=N]
#                                 [--emulators=kitty,foot,xterm]
#
# --runs=N repeats the whole run and reports the median of each figure. Needs Debian's
# xvfb, kitty, foot, weston, xterm and fonts-dejavu-core.
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
FOOT_CONFIG = os.path.join(REPO, "tests", "terminal", "foot.ini")
TITLE = "kfr-emulator-cpu"
WIDTH, HEIGHT = 1280, 800
TICKS = os.sysconf("SC_CLK_TCK")
ENTER_MS = 1000
RATIO_TARGET = 1.3  # the most an emulator's CPU with images may be of its CPU with symbols


def cpu_ticks(pid):
    """The process's CPU so far, in clock ticks: from its threads' run times in
    nanoseconds (/proc/PID/task/*/schedstat) where the kernel keeps them, since a tick is
    10 ms and an emulator's whole CPU over a run may be a few dozen; else utime + stime."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
        total = 0
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        if total > 0:
            return total * TICKS / 1e9
    except OSError:
        pass
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return int(fields[11]) + int(fields[12])


def start_xvfb(work):
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (WIDTH + 20, HEIGHT + 20),
                               "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("emulator_cpu.py: Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def start_weston(display, work):
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
                               "--no-config", "--idle-time=0", "--socket=wayland-kfr", "--width=%d" % WIDTH,
                               "--height=%d" % HEIGHT], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    socket = os.path.join(runtime, "wayland-kfr")
    for _ in range(400):
        if os.path.exists(socket):
            return weston, runtime
        time.sleep(0.05)
    sys.exit("emulator_cpu.py: weston did not start")


def emulator_command(name, mode):
    if name == "kitty":
        return ["kitty", "--config", "NONE", "--title", TITLE, "-o", "initial_window_width=%d" % WIDTH, "-o",
                "initial_window_height=%d" % HEIGHT, "-o", "remember_window_size=no", "-o", "window_padding_width=0"]
    if name == "foot":
        return ["foot", "--config=" + FOOT_CONFIG, "--title", TITLE, "--log-level=error"]
    # xterm as a VT340 (sixel) of 160x50 cells, no border.
    return ["xterm", "-u8", "-T", TITLE, "-geometry", "160x50+0+0", "-b", "0", "-ti", "vt340", "-tn",
            "xterm-256color", "-fa", "DejaVu Sans Mono:antialias=false:hinting=false", "-fs", "8", "-e"]


def image_protocol(name):
    return "kitty" if name == "kitty" else "sixel"


class Session:
    def __init__(self, kaleidrome, name, images, stop_after_ms, work):
        self.name, self.images = name, images
        self.work = os.path.join(work, "%s-%s" % (name, "images" if images else "symbols"))
        os.makedirs(self.work)
        self.server, self.display = start_xvfb(self.work)
        self.weston = None
        env = dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8")
        for variable in ("TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM", "WAYLAND_DISPLAY"):
            env.pop(variable, None)
        if name == "kitty":
            env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if name == "foot":
            self.weston, runtime = start_weston(self.display, self.work)
            env.update(WAYLAND_DISPLAY="wayland-kfr", XDG_RUNTIME_DIR=runtime)
        pid_file = os.path.join(self.work, "pid")
        graphics = image_protocol(name) if images else "symbols"
        inner = ("echo $$ > %s; exec %s --display=terminal --terminal-graphics=%s --seed=7 --keys='+%d Enter' "
                 "--stop-after=%d 2>%s" % (pid_file, kaleidrome, graphics, ENTER_MS, stop_after_ms,
                                          os.path.join(self.work, "err")))
        self.emulator = subprocess.Popen(emulator_command(name, images) + ["sh", "-c", inner], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.pid_file = pid_file
        self.pc = 0

    def pc_pid(self):
        if not self.pc:
            try:
                with open(self.pid_file) as f:
                    self.pc = int(f.read().strip() or 0)
            except (OSError, ValueError):
                pass
        return self.pc

    def stop(self):
        for process in (self.emulator, self.weston, self.server):
            if process and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def one_run(args, emulators, work):
    stop_after_ms = ENTER_MS + 1500 + int(args.interval * 1000) + 1500
    sessions = []
    try:
        for name in emulators:
            for images in (True, False):
                sessions.append(Session(args.kaleidrome, name, images, stop_after_ms, work))
        # The command's clock starts after its look at the terminal (at most 0.4 s): its
        # pid is there by then, and the window starts from it.
        deadline = time.monotonic() + 20
        while any(not s.pc_pid() for s in sessions):
            if time.monotonic() > deadline:
                broken = [s.name + (" images" if s.images else " symbols") for s in sessions if not s.pc_pid()]
                sys.exit("emulator_cpu.py: the command did not start in " + ", ".join(broken))
            time.sleep(0.02)
        started = time.monotonic()
        time.sleep(max(0, started + (ENTER_MS + 1500) / 1000 + 0.4 - time.monotonic()))
        before = {id(s): (cpu_ticks(s.emulator.pid), cpu_ticks(s.pc_pid())) for s in sessions}
        t0 = time.monotonic()
        time.sleep(args.interval)
        after = {id(s): (cpu_ticks(s.emulator.pid), cpu_ticks(s.pc_pid())) for s in sessions}
        seconds = time.monotonic() - t0
        result = {}
        for s in sessions:
            (e0, p0), (e1, p1) = before[id(s)], after[id(s)]
            if None in (e0, p0, e1, p1):
                sys.exit("emulator_cpu.py: %s ended early (see %s)" % (s.name, s.work))
            result[(s.name, s.images)] = (100 * (e1 - e0) / TICKS / seconds, 100 * (p1 - p0) / TICKS / seconds)
        return result
    finally:
        for s in sessions:
            s.stop()


def main():
    parser = argparse.ArgumentParser(description="The terminal emulators' CPU with images and with symbols.")
    parser.add_argument("--kaleidrome", default=os.environ.get("KALEIDROME", os.path.join(REPO, "build", "kaleidrome")))
    parser.add_argument("--interval", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--emulators", default="kitty,foot,xterm")
    parser.add_argument("--keep", default="")
    args = parser.parse_args()
    args.kaleidrome = os.path.abspath(args.kaleidrome)
    emulators = args.emulators.split(",")
    for tool in ["Xvfb"] + emulators + (["weston"] if "foot" in emulators else []):
        if not shutil.which(tool):
            sys.exit("emulator_cpu.py: needs %s (its Debian package)" % tool)
    work = args.keep or tempfile.mkdtemp(prefix="kfr-emulator-cpu.")
    os.makedirs(work, exist_ok=True)
    runs = []
    for r in range(args.runs):
        print("emulator_cpu: run %d of %d" % (r + 1, args.runs), file=sys.stderr)
        runs.append(one_run(args, emulators, os.path.join(work, "run-%d" % (r + 1))))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)

    def median(name, images, which):
        return statistics.median(run[(name, images)][which] for run in runs)

    print("The random display (seed 7) for %g s in each emulator at %dx%d pixels (xterm 160x50 cells), the six side "
          "by side; %d run(s), medians; CPU of one core:" % (args.interval, WIDTH, HEIGHT, args.runs))
    print()
    print("| emulator | images | symbols | images / symbols (target <= %.1f) | kaleidrome, images | kaleidrome, symbols |"
          % RATIO_TARGET)
    print("|---|--:|--:|--:|--:|--:|")
    for name in emulators:
        image, symbol = median(name, True, 0), median(name, False, 0)
        ratio = image / symbol if symbol > 0 else float("inf")
        verdict = "ok" if ratio <= RATIO_TARGET else "**missed**"
        print("| %s (%s) | %.2f%% | %.2f%% | %.2f %s | %.2f%% | %.2f%% |" % (
            name, image_protocol(name), image, symbol, ratio, verdict, median(name, True, 1), median(name, False, 1)))


if __name__ == "__main__":
    main()
