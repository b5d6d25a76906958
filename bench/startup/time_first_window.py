#!/usr/bin/python3
"""How long the program takes from its start to its first painted window.

Starts the program (offscreen, in a fresh empty data and settings folder each time) and takes the
moment Qt's widget painting log reports the main window's first flush of painted content; the
program is then ended. Prints each run and the median.

With --catalogue, each run opens a fresh copy of that data folder (made before the clock starts)
instead of an empty catalogue; write_bench_catalogue (bench/app) writes the benchmarks' one.

    time_first_window.py <path to cadenzo> [runs] [--catalogue <data folder>]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(program, catalogue=None):
    with tempfile.TemporaryDirectory(prefix="cadenzo-first-window-") as home:
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "QT_QPA_PLATFORM": "offscreen",
            "QT_LOGGING_RULES": "qt.widgets.painting=true",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if catalogue:
            env["CADENZO_DATA_DIR"] = os.path.join(home, "catalogue")
            shutil.copytree(catalogue, env["CADENZO_DATA_DIR"])
        start = time.monotonic()
        child = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        painted = None
        try:
            for line in child.stderr:
                if line.startswith("qt.widgets.painting: Flushing") and " of MainWindow" in line:
                    painted = time.monotonic() - start
                    break
        finally:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        return painted


def main():
    args = sys.argv[1:]
    catalogue = None
    if "--catalogue" in args:
        at = args.index("--catalogue")
        if at + 1 >= len(args) or not os.path.isdir(args[at + 1]):
            sys.exit("--catalogue needs a data folder")
        catalogue = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    runs = int(args[1]) if len(args) > 1 else 7
    times = []
    for i in range(runs):
        t = one_run(args[0], catalogue)
        if t is None:
            sys.exit("the program ended without painting its window")
        times.append(t)
        print(f"run {i + 1}: first window painted {t * 1000:.0f} ms after the start")
    what = f"catalogue {catalogue}" if catalogue else "empty catalogue"
    print(f"median {statistics.median(times) * 1000:.0f} ms over {runs} runs ({what}, offscreen)")
    print("load average " + " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()
