#!/usr/bin/python3
"""How long a section switch takes on a real X display, from the key press to the first paint.

Starts an X server of its own (Xvfb) and the program on it (the xcb platform, a fresh settings
folder, a fresh copy of the data folder given), waits until the catalogue is open and the window
has been quiet for a while, then alternates rounds of section switches sent as real key presses
through the X server (XTest, reached through the X libraries the system has): Ctrl+1 (the
Library), a pause, then Ctrl+<n> for each section asked, timed from the press until the program
reports the main window's next flush of painted content (Qt's widget painting log). Each switch
is measured in every round, so they share the machine's load; prints every round, the median of
each and their ratios to the first. The first round, where a section may read what it then
keeps between visits, is printed apart and left out of the medians.

    switch_keypress_to_paint.py <path to cadenzo> <data folder> [rounds, 7 unless given]
                                [--sections 2,5] [--anchor <path to cadenzo>]

With --anchor, each round runs the switches of a second build too (a process of its own on an X
server of its own, started once, on another copy of the same data folder), as the yardstick in
the same run. Between switches the program is left alone until it has painted nothing for a
while and its freed memory has been given back (the program does that once the user pauses).

write_bench_catalogue (bench/app) writes the benchmarks' catalogue.
"""
import argparse
import ctypes
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RECORDS_IN = "cadenzo.startup: the records are in"
FLUSH = "qt.widgets.painting: Flushing"
SECTION_NAMES = {1: "Library", 2: "Releases", 3: "Rights & Splits", 4: "Sync Pipeline", 5: "Royalties",
                 6: "Catalog Health", 7: "Copyright Prep", 8: "Catalog Tools"}


class Keyboard:
    """Key presses sent through the X server as a user's keyboard sends them (XTest)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open the X display {display}")

    def code(self, name):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))

    def key(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def focus_largest_window(self):
        """Gives the keyboard focus to the largest window shown (no window manager does)."""
        root = self.x11.XDefaultRootWindow(self.display)
        root_ret, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x11.XQueryTree(self.display, root, ctypes.byref(root_ret), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(count))
        # XWindowAttributes: x, y, width, height, border_width (ints), ... map_state further on.
        attributes = (ctypes.c_int * 64)()
        best, area = None, 0
        for i in range(count.value):
            self.x11.XGetWindowAttributes(self.display, children[i], attributes)
            width, height = attributes[2], attributes[3]
            if width * height > area:
                best, area = children[i], width * height
        if children:
            self.x11.XFree(children)
        if best is None:
            sys.exit("no window to give the keys to")
        self.x11.XSetInputFocus(self.display, best, 2, 0)  # RevertToParent, CurrentTime
        self.x11.XFlush(self.display)

    def pointer_to(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def press_ctrl(self, digit):
        """Presses Ctrl+digit; returns the moment the digit went down."""
        ctrl, key = self.code("Control_L"), self.code(str(digit))
        self.key(ctrl, True)
        pressed = time.monotonic()
        self.key(key, True)
        self.key(key, False)
        self.key(ctrl, False)
        return pressed


class Program:
    """The program on the X display, its painting log read as it comes."""

    def __init__(self, path, data, display, home):
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LOGGING_RULES": "qt.widgets.painting=true;cadenzo.startup.info=true",
            "CADENZO_DATA_DIR": os.path.join(home, "catalogue"),
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        shutil.copytree(data, env["CADENZO_DATA_DIR"])
        self.lines = queue.Queue()
        self.child = subprocess.Popen([path], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.child.stderr:
            self.lines.put((time.monotonic(), line))

    def next_flush(self, after, timeout=30):
        """The moment of the main window's first flush read after `after`."""
        deadline = time.monotonic() + timeout
        while True:
            at, line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            if at >= after and line.startswith(FLUSH) and " of MainWindow" in line:
                return at

    def settle(self, quiet=1.5, timeout=120):
        """Reads the log until no flush came for `quiet` seconds."""
        last = time.monotonic()
        deadline = last + timeout
        while time.monotonic() - last < quiet and time.monotonic() < deadline:
            try:
                at, line = self.lines.get(timeout=0.1)
                if line.startswith(FLUSH):
                    last = at
            except queue.Empty:
                pass

    def wait_for(self, text, timeout=120):
        deadline = time.monotonic() + timeout
        while True:
            _, line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            if line.startswith(text):
                return

    def stop(self):
        self.child.send_signal(signal.SIGTERM)
        try:
            self.child.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.child.kill()
            self.child.wait()


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("no free X display number")


def start_server():
    display = free_display()
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
            return display, server
        time.sleep(0.1)
    server.terminate()
    sys.exit(f"Xvfb did not start on {display}")


def pause(program):
    """Until the program painted nothing for a while, then as long as it waits before giving freed memory back
    and a moment for that."""
    program.settle()
    time.sleep(2.5)
    program.settle(quiet=0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", help="path to cadenzo")
    parser.add_argument("data", help="the data folder the program opens (a copy of it)")
    parser.add_argument("rounds", type=int, nargs="?", default=7)
    parser.add_argument("--sections", default="2,5", help="the digits of the sections' shortcuts, the first the yardstick")
    parser.add_argument("--anchor", help="path to a second build, run side by side")
    args = parser.parse_args()
    if not os.path.isdir(args.data):
        parser.error(f"{args.data} is not a folder")
    rounds = args.rounds
    sections = [int(n) for n in args.sections.split(",")]
    builds = [("this build", os.path.abspath(args.program))]
    if args.anchor:
        builds.append(("anchor", os.path.abspath(args.anchor)))

    servers, homes, programs, keyboards = [], [], {}, {}
    try:
        for label, path in builds:
            display, server = start_server()
            servers.append(server)
            keyboards[label] = Keyboard(display)
            # Without a window manager the keys go to the window under the pointer.
            keyboards[label].pointer_to(5, 5)
            home = tempfile.mkdtemp(prefix="cadenzo-keypress-")
            homes.append(home)
            programs[label] = Program(path, args.data, display, home)
        for label, _ in builds:
            programs[label].wait_for(RECORDS_IN)
            programs[label].settle(quiet=3)
            keyboards[label].focus_largest_window()
            programs[label].settle(quiet=1)
        times = {(label, n): [] for label, _ in builds for n in sections}
        for r in range(rounds + 1):
            for label, _ in builds:
                program, keyboard = programs[label], keyboards[label]
                for n in sections:
                    keyboard.press_ctrl(1)
                    pause(program)
                    pressed = keyboard.press_ctrl(n)
                    painted = program.next_flush(pressed)
                    if r > 0:
                        times[(label, n)].append(painted - pressed)
                    print(f"{f'round {r}' if r > 0 else 'first visit'}, {label}: Ctrl+1 then Ctrl+{n} "
                          f"({SECTION_NAMES.get(n, n)}) {(painted - pressed) * 1000:.1f} ms, "
                          f"load {os.getloadavg()[0]:.1f}", flush=True)
                    pause(program)
        for label, path in builds:
            first = statistics.median(times[(label, sections[0])])
            for n in sections:
                median = statistics.median(times[(label, n)])
                print(f"{label} ({path}): Ctrl+{n} ({SECTION_NAMES.get(n, n)}) median {median * 1000:.1f} ms "
                      f"over {rounds} rounds, {median / first:.2f}x Ctrl+{sections[0]}")
        print("load average " + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    finally:
        for program in programs.values():
            program.stop()
        for server in servers:
            server.terminate()
            server.wait()
        for home in homes:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
