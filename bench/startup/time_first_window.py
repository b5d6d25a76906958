#!/usr/bin/python3
"""How long the program takes from its start to the library's rows painted, and to its first painted window.

Starts the program (offscreen, in a fresh empty data and settings folder each time) and takes the
moment Qt's widget painting log reports the main window's first flush of painted content; the
program is then ended. Prints each run and the median.

With --catalogue, each run opens a fresh copy of that data folder (made before the clock starts;
the songs' files linked rather than copied)
instead of an empty catalogue; write_bench_catalogue (bench/app) writes the benchmarks' one. The
window may then show while the catalogue's records are still read: the run also takes the first
flush of the main window after the program logs that the records are in ("cadenzo.startup"), the
moment the library's rows are painted, and the moment it logs that the catalogue's file was judged
whole (its full check on the pool done: the first moment a change is written), where it does.

With --anchor, runs of a second build alternate with the first, on the same catalogue, as the
yardstick; with --before, runs of an earlier build of the program itself (which logs as this one
does) alternate with them. An anchor that reads the records before it builds its window (and logs nothing of them)
paints its rows with its first window: its rows time is its first window's.

    time_first_window.py <path to cadenzo> [runs] [--catalogue <data folder>] [--anchor <path to cadenzo>]
                         [--before <path to an earlier cadenzo>]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RECORDS_IN = "cadenzo.startup: the records are in"
JUDGED = "cadenzo.startup: the catalogue is judged whole"
JUDGED_WAIT = 60  # seconds after the rows


def copy_or_link(source, destination):
    """The catalogue's own files copied; the songs' files (covers, masters), which a start only
    reads, linked: a harness catalogue's hard-linked files would otherwise take gigabytes."""
    if os.path.basename(source).startswith("Cadenzo.sqlite"):
        shutil.copy2(source, destination)
    else:
        os.link(source, destination)


def one_run(program, catalogue=None, records_first=False, judges=True):
    """Seconds to the first painted window, to the rows painted and to the catalogue judged whole
    (None: not painted, or not logged within JUDGED_WAIT seconds of the rows)."""
    with tempfile.TemporaryDirectory(prefix="cadenzo-first-window-") as home:
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "QT_QPA_PLATFORM": "offscreen",
            "QT_LOGGING_RULES": "qt.widgets.painting=true;cadenzo.startup.info=true",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if catalogue:
            env["CADENZO_DATA_DIR"] = os.path.join(home, "catalogue")
            shutil.copytree(catalogue, env["CADENZO_DATA_DIR"], copy_function=copy_or_link)
        start = time.monotonic()
        child = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        window = rows = judged = give_up = None
        records_in = records_first
        try:
            for line in child.stderr:
                if line.startswith(JUDGED):
                    judged = time.monotonic() - start
                elif line.startswith(RECORDS_IN):
                    records_in = True
                elif line.startswith("qt.widgets.painting: Flushing") and " of MainWindow" in line:
                    now = time.monotonic() - start
                    if window is None:
                        window = now
                    if records_in and rows is None:
                        rows = now
                        # A build that should judge and never says so is ended after a while.
                        give_up = threading.Timer(JUDGED_WAIT, child.send_signal, (signal.SIGTERM,))
                        give_up.daemon = True
                        give_up.start()
                # An empty catalogue, or a build that judges nothing, logs no judgment.
                if rows is not None and (judged is not None or not catalogue or not judges):
                    break
        finally:
            if give_up:
                give_up.cancel()
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        return window, rows, judged


def main():
    args = sys.argv[1:]
    options = {}
    for name in ("--catalogue", "--anchor", "--before"):
        if name in args:
            at = args.index(name)
            if at + 1 >= len(args):
                sys.exit(f"{name} needs a value")
            options[name] = os.path.abspath(args[at + 1])
            del args[at:at + 2]
    catalogue = options.get("--catalogue")
    if catalogue and not os.path.isdir(catalogue):
        sys.exit("--catalogue needs a data folder")
    if not args:
        sys.exit(__doc__)
    runs = int(args[1]) if len(args) > 1 else 7
    programs = [("this build", args[0], False, True)]
    if "--anchor" in options:
        programs.append(("anchor", options["--anchor"], True, False))
    if "--before" in options:
        programs.append(("before", options["--before"], False, False))
    times = {label: ([], [], []) for label, _, _, _ in programs}
    for i in range(runs):
        for label, program, records_first, judges in programs:
            window, rows, judged = one_run(program, catalogue, records_first, judges)
            if window is None or rows is None:
                sys.exit(f"{program} ended without painting its window" + (" rows" if window else ""))
            times[label][0].append(window)
            times[label][1].append(rows)
            if judged is not None:
                times[label][2].append(judged)
            print(f"run {i + 1}, {label}: first window painted {window * 1000:.0f} ms, "
                  f"rows painted {rows * 1000:.0f} ms"
                  + (f", judged whole {judged * 1000:.0f} ms" if judged is not None else "") + " after the start")
    what = f"catalogue {catalogue}" if catalogue else "empty catalogue"
    for label, program, _, _ in programs:
        window, rows, judged = times[label]
        # What the user waits for is the library with its rows; the first frame may only say
        # the catalogue is being opened, so it is given beside, not as the figure.
        print(f"{label} ({program}): median until the library's rows are painted {statistics.median(rows) * 1000:.0f} ms "
              f"(first frame, which may be the placeholder, {statistics.median(window) * 1000:.0f} ms) "
              f"over {runs} fresh processes ({what}, offscreen)"
              + (f"; judged whole, writes let through, {statistics.median(judged) * 1000:.0f} ms" if judged else ""))
    print("load average " + " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()
