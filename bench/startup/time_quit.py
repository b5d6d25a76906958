#!/usr/bin/python3
"""How long the program takes to end after Ctrl+Q while its automatic backup is made, and what a
start right after the quit meets.

Runs the program on a virtual 1280 x 800 screen (Xvfb) under a window manager (openbox), as
tests/app/check_window_manager.py does, in fresh settings, on a fresh copy of a catalogue put
where the user's own catalogue lives (not named by CADENZO_DATA_DIR): with no backup of it, the
automatic backup is due and starts once the window has opened. Each run presses Ctrl+Q on the
main window at a moment of that backup, starts the program again at once, and takes:
- the time from Ctrl+Q to the end of the first process;
- the time from the second start to its main window on the screen (or that none came);
- what the first left in the Backups folder: a backup or a part of one.
Then the second copy is quit too. Prints each run and the medians.

    time_quit.py <path to cadenzo> <data folder> [runs, 5 unless given] [--at check|copy|<seconds>]

--at: Ctrl+Q once the backup's copy is whole and being checked (`check`, the default), once its
copy has begun (`copy`), or that many seconds after the main window appeared (`2`: the check of a
100,000-song catalogue is under way then on a quiet machine).

The data folder: one the performance harness wrote (CADENZO_DATA_DIR=<folder>
CADENZO_PERF_SETUP=100000 cadenzo), or write_bench_catalogue's (bench/app).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app"))
from check_window_manager import MAIN, PATIENCE, TOOLS, Desktop, wait_for  # noqa: E402

# Where the program keeps the user's catalogue under XDG_DATA_HOME (DataFolder::defaultFolder()).
OWN_FOLDER = "Vorlix Cadenzo"
# The hidden name a copy is written under until it is checked and named (DatabaseCopy::temporaryName()).
PARTIAL = re.compile(r"^\..+\.partial-[0-9a-f]{32}$")


def length_in_header(path):
    """The database file's length as its header says (page size times page count); None without one."""
    try:
        with open(path, "rb") as file:
            header = file.read(100)
    except OSError:
        return None
    if len(header) < 100 or not header.startswith(b"SQLite format 3\0"):
        return None
    page_size = int.from_bytes(header[16:18], "big")
    page_size = 65536 if page_size == 1 else page_size
    return page_size * int.from_bytes(header[28:32], "big")


def partial_copy(backups, whole):
    """The backup's copy in the making (with `whole`, once it is as long as its header says)."""
    try:
        names = os.listdir(backups)
    except OSError:
        return None
    for name in names:
        path = os.path.join(backups, name)
        if PARTIAL.match(name):
            if not whole:
                return path
            length = length_in_header(path)
            if length and os.path.getsize(path) >= length:
                return path
    return None


def program_window(desktop, pid):
    """The shown main window of the process `pid`, or None."""
    found = desktop.tool(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", MAIN]).split()
    return found[0] if found else None


def wait_for_end(process, patience=PATIENCE):
    """The moment the process ended (time.monotonic()), or None if it is still running."""
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return time.monotonic()
        time.sleep(0.002)
    return None


def one_run(program, catalogue, at, sandbox):
    for name in ("home", "tmp", "data", "runtime"):
        os.mkdir(os.path.join(sandbox, name), 0o700)
    own = os.path.join(sandbox, "home", ".local", "share", OWN_FOLDER)
    os.makedirs(own)
    for name in os.listdir(catalogue):
        if name.startswith("Cadenzo.sqlite"):
            shutil.copy2(os.path.join(catalogue, name), own)
    backups = os.path.join(own, "Backups")
    desktop = Desktop(sandbox)
    env = None
    try:
        desktop.start()
        env = desktop.env()
        # The user's own catalogue: an automatic backup is made of it (not of a folder named).
        del env["CADENZO_DATA_DIR"]
        first = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = [None]
        if not wait_for(lambda: window.__setitem__(0, program_window(desktop, first.pid)) or window[0]):
            raise RuntimeError("the main window did not appear")
        shown = time.monotonic()
        if at in ("check", "copy"):
            if not wait_for(lambda: partial_copy(backups, whole=at == "check"), patience=120):
                raise RuntimeError("the automatic backup's copy did not appear in " + backups)
        else:
            time.sleep(max(0.0, shown + float(at) - time.monotonic()))
        # The window made the active one first: the time runs from the key on.
        desktop.tool(["xdotool", "windowactivate", "--sync", window[0]])
        busy = partial_copy(backups, whole=False) is not None
        pressed = time.monotonic()
        desktop.tool(["xdotool", "key", "--clearmodifiers", "ctrl+q"])
        second = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ended = wait_for_end(first, patience=120)
        left = sorted(os.listdir(backups)) if os.path.isdir(backups) else []
        second_window = [None]
        # No window comes once the second start has ended.
        wait_for(lambda: second_window.__setitem__(0, program_window(desktop, second.pid)) or second_window[0]
                 or second.poll() is not None, patience=120)
        came = second_window[0] is not None
        opened = time.monotonic() if came else None
        second_status = second.poll()
        if came:
            desktop.press(second_window[0], "ctrl+q")
        if wait_for_end(second, patience=120) is None:
            second.kill()
        if ended is None:
            first.kill()
        return {"quit_s": None if ended is None else ended - pressed,
                "second_window_s": None if opened is None else opened - pressed,
                "second_ended_at_once": second_status,
                "busy_at_quit": busy, "left": left}
    finally:
        desktop.stop()


def main():
    args = sys.argv[1:]
    at = "check"
    if "--at" in args:
        i = args.index("--at")
        at = args[i + 1]
        del args[i:i + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        sys.exit(f"{', '.join(missing)} not installed (scripts/install-deps installs them)")
    program, catalogue = os.path.abspath(args[0]), os.path.abspath(args[1])
    runs = int(args[2]) if len(args) > 2 else 5
    quits, windows = [], []
    for run in range(runs):
        with tempfile.TemporaryDirectory(prefix="cadenzo-quit-") as sandbox:
            seen = one_run(program, catalogue, at, sandbox)
        quit_s, window_s, status = seen["quit_s"], seen["second_window_s"], seen["second_ended_at_once"]
        ended = "never ended" if quit_s is None else f"ended {quit_s * 1000:.0f} ms after it"
        if window_s is not None:
            second = f"its window came {window_s * 1000:.0f} ms after Ctrl+Q"
        else:
            second = "no window came" + ("" if status is None else f", it ended with status {status}")
        print(f"run {run + 1}: Ctrl+Q {'during' if seen['busy_at_quit'] else 'outside'} the automatic backup; "
              f"the process {ended}; the second start: {second}; left in Backups: {seen['left'] or 'nothing'}")
        if quit_s is not None:
            quits.append(quit_s)
        if window_s is not None:
            windows.append(window_s)
    if quits:
        print(f"median from Ctrl+Q to the end of the process: {statistics.median(quits) * 1000:.0f} ms "
              f"(longest {max(quits) * 1000:.0f} ms) over {len(quits)} runs")
    if windows:
        print(f"median from Ctrl+Q to the second start's window: {statistics.median(windows) * 1000:.0f} ms "
              f"over {len(windows)} runs")
    print("load average " + " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()
