#!/usr/bin/python3
"""How long the program takes from its start to its first painted window, with an empty catalogue.

Starts the program (offscreen, in a fresh empty data and settings folder each time) and takes the
moment Qt's widget painting log reports the main window's first flush of painted content; the
program is then ended. Prints each run and the median.

    time_first_window.py <path to cadenzo> [runs]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(program):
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
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    times = []
    for i in range(runs):
        t = one_run(sys.argv[1])
        if t is None:
            sys.exit("the program ended without painting its window")
        times.append(t)
        print(f"run {i + 1}: first window painted {t * 1000:.0f} ms after the start")
    print(f"median {statistics.median(times) * 1000:.0f} ms over {runs} runs (empty catalogue, offscreen)")


if __name__ == "__main__":
    main()
