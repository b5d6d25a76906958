#!/usr/bin/env python3
"""The program's windows on a real desktop: a laptop's 1280 x 800 screen (Xvfb) under a window
manager that frames windows as it maps them (openbox), with fresh settings.

usage: check_window_manager.py <cadenzo>

The window manager tells a window's frame only once the window is on the screen, so what the
offscreen tests cannot see is seen here, from outside the program, as the window manager has
placed each window (xwininfo and the frame's extents): the main window, the help window (F1),
the settings window (Ctrl+,), the batch sheet (Ctrl+Shift+B), the about window and the backup
chooser (from the menus) each lie whole inside the screen, title bar included, titled as the
program titles them with nothing added, and the main window takes nearly all of it. Then the main
window is maximised with a double click on its title bar and closed (Ctrl+Q): started again, it
opens maximised, stays maximised when a second start brings it forward, and, restored with another
double click, comes back whole at the size it had before it was maximised, its least size (which
the window manager holds it to) no larger than the screen holds with its frame.

A window that is not placed as it should be is reported with the frames it was seen in, in
order, and the program's own account of how it placed its windows (the log category
cadenzo.windows) is printed with its output.

Ends with status 77 (the test is skipped) when Xvfb, openbox, xdotool, xwininfo or xprop is
missing: scripts/install-deps installs them.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN = (1280, 800)
TOOLS = ["Xvfb", "openbox", "xdotool", "xwininfo", "xprop"]
# Titles whole, as the window manager shows them (_NET_WM_NAME): nothing added after them (the
# application's name once followed "Cadenzo · Vorlix" a second time).
MAIN = "^Cadenzo · Vorlix$"
# The other windows: the keys that open one from the main window, its title, and the keys that
# close it. The about window is the Help menu's last item, the backup chooser the File menu's
# third from the end (a menu opens on its first item, and Up from there goes to its last).
OTHER_WINDOWS = [("F1", "^Vorlix Cadenzo Help$", "the help window", "alt+F4"),
                 ("ctrl+comma", "^Settings$", "the settings window", "Escape"),
                 ("ctrl+shift+b", "^Batch Edit$", "the batch sheet", "Escape"),
                 ("alt+h Up Return", "^About Vorlix Cadenzo$", "the about window", "alt+F4"),
                 ("alt+f Up Up Up Return", "^Choose a Cadenzo backup to restore\\.$", "the backup chooser",
                  "Escape")]
# How long a window may take to appear or to be placed; the machine may be busy with other tests.
PATIENCE = 30.0
SKIPPED = 77


class Desktop:
    """A virtual screen with a window manager, and the program's windows on it."""

    def __init__(self, sandbox):
        self.sandbox = sandbox
        self.processes = []
        self.display = None

    def start(self):
        reading, writing = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                                   "-nolisten", "tcp"], pass_fds=[writing], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.processes.append(server)
        os.close(writing)
        # The server writes its display's number, then a line feed once it takes connections.
        told = b""
        deadline = time.monotonic() + PATIENCE
        while not told.endswith(b"\n") and select.select([reading], [], [], max(0, deadline - time.monotonic()))[0]:
            part = os.read(reading, 16)
            if not part:
                break
            told += part
        os.close(reading)
        number = told.decode().strip() if told.endswith(b"\n") else ""
        if not number:
            raise RuntimeError("the virtual screen did not start")
        self.display = ":" + number
        # The window manager runs its start-up command once it manages the screen.
        ready = os.path.join(self.sandbox, "window-manager-ready")
        log = open(os.path.join(self.sandbox, "window-manager.log"), "wb")
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                                               env=self.env(), stdout=log, stderr=log))
        log.close()
        if not wait_for(lambda: os.path.exists(ready)):
            with open(log.name, encoding="utf-8", errors="replace") as text:
                raise RuntimeError("the window manager did not start: " + text.read())

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()

    def env(self, extra=None):
        folders = {name: os.path.join(self.sandbox, name) for name in ("home", "tmp", "data", "runtime")}
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("CADENZO_") and key not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env.update(DISPLAY=self.display or "", HOME=folders["home"], XDG_RUNTIME_DIR=folders["runtime"],
                   XDG_CONFIG_HOME=os.path.join(folders["home"], ".config"), TMPDIR=folders["tmp"],
                   XDG_DATA_HOME=os.path.join(folders["home"], ".local/share"), CADENZO_DATA_DIR=folders["data"],
                   QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent",
                   QT_LOGGING_RULES="cadenzo.windows.info=true")
        if env.get("ASAN_OPTIONS"):
            # Under the sanitizers, the X keyboard library hands strndup() a name that ends at its
            # length, not at a NUL; the strict check of string arguments reports that read, which
            # stays inside the bound strndup is given. Only this test runs the program on X.
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        env.update(extra or {})
        return env

    def tool(self, command):
        run = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=PATIENCE)
        return run.stdout if run.returncode == 0 else ""

    def window(self, title):
        """The shown window whose title matches, once there is one; None after the patience."""
        found = []
        wait_for(lambda: found.extend(self.tool(["xdotool", "search", "--onlyvisible", "--name", title]).split())
                 or bool(found))
        return found[0] if found else None

    def frame(self, window):
        """The window's frame as the window manager placed it (x, y, width, height); None while the
        window manager has not framed it."""
        info = self.tool(["xwininfo", "-id", window])
        extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.tool(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]))
        fields = {key: int(value) for key, value in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)",
                                                                info)}
        if not extents or len(fields) < 4:
            return None
        left, right, top, bottom = (int(value) for value in extents.groups())
        return (fields["Absolute upper-left X"] - left, fields["Absolute upper-left Y"] - top,
                fields["Width"] + left + right, fields["Height"] + top + bottom)

    def shown_title(self, window):
        """The title the window manager shows for the window (its _NET_WM_NAME); None for none."""
        named = re.search(r'= "(.*)"\s*$', self.tool(["xprop", "-id", window, "_NET_WM_NAME"]))
        return named.group(1) if named else None

    def states(self, window):
        return self.tool(["xprop", "-id", window, "_NET_WM_STATE"])

    def least_size(self, window):
        """The least size the window asks the window manager for (width, height); None without one."""
        told = re.search(r"minimum size: (\d+) by (\d+)", self.tool(["xprop", "-id", window, "WM_NORMAL_HINTS"]))
        return (int(told.group(1)), int(told.group(2))) if told else None

    def extents(self, window):
        """The frame's sides (left, right, top, bottom) the window manager tells; None before it tells them."""
        told = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.tool(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]))
        return tuple(int(value) for value in told.groups()) if told else None

    def press(self, window, keys):
        self.tool(["xdotool", "windowactivate", "--sync", window])
        self.tool(["xdotool", "key", "--clearmodifiers"] + keys.split())


def wait_for(condition, patience=PATIENCE):
    """Asks `condition` again until it holds or the patience is spent; whether it held."""
    deadline = time.monotonic() + patience
    while True:
        if condition():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)


def inside(frame):
    x, y, width, height = frame
    return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]


class Frames:
    """The frames a window was seen in, each new one with the time since the watch began."""

    def __init__(self, desktop, window):
        self.desktop, self.window = desktop, window
        self.start = time.monotonic()
        self.seen = []

    def look(self):
        frame = self.desktop.frame(self.window)
        if not self.seen or self.seen[-1][1] != frame:
            self.seen.append((time.monotonic() - self.start, frame))
        return frame

    def told(self):
        return "; ".join(f"+{at:.2f} s {describe(frame)}" for at, frame in self.seen)


def describe(frame):
    if not frame:
        return "not framed yet"
    x, y, width, height = frame
    return f"{width} x {height} at {x},{y}"


def check_whole(desktop, title, what, problems, least=None, exactly=None):
    """The window titled `title` lies whole on the screen once placed (and is at least `least`, or
    exactly the frame `exactly`); its frame once placed, or None."""
    window = desktop.window(title)
    if not window:
        problems.append(f"{what}: no window appeared")
        return None, None
    # xdotool also matches the older WM_NAME, which holds the title without what Qt adds.
    shown = desktop.shown_title(window)
    if shown is None or not re.search(title, shown):
        problems.append(f"{what}: the window manager shows its title as “{shown}”")
    frames = Frames(desktop, window)

    def placed():
        frame = frames.look()
        return frame is not None and inside(frame) and (not exactly or frame == exactly)

    placed_in_time = wait_for(placed)
    last = frames.seen[-1][1]
    if not placed_in_time and (not last or not inside(last)):
        problems.append(f"{what}: its frame ({describe(last)}) does not lie inside the {SCREEN[0]} x {SCREEN[1]} "
                        f"screen; seen in order: {frames.told()}")
    elif not placed_in_time:
        problems.append(f"{what}: its frame is {describe(last)}, not {describe(exactly)}; seen in order: "
                        f"{frames.told()}")
    elif least and (last[2] < least[0] or last[3] < least[1]):
        problems.append(f"{what}: its frame ({describe(last)}) is smaller than {least[0]} x {least[1]} on a screen "
                        f"that holds more; seen in order: {frames.told()}")
    print(f"{what}: frames seen in order: {frames.told()}")
    return window, last if placed_in_time else None


def start_program(desktop, program, problems, what):
    process = subprocess.Popen([program], env=desktop.env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    window = desktop.window(MAIN)
    if not window:
        problems.append(f"{what}: the main window did not appear")
    return process, window


def quit_program(desktop, process, window, problems, what):
    if window:
        desktop.press(window, "ctrl+q")
    try:
        process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        problems.append(f"{what}: the program did not quit on Ctrl+Q")
        process.kill()
        process.wait()
    output = process.stdout.read().decode("utf-8", "replace")
    if output:
        sys.stdout.write(f"--- {what}: output ---\n{output}")


def maximised(desktop, window):
    return "_NET_WM_STATE_MAXIMIZED_VERT" in desktop.states(window)


def double_click_title(desktop, window, maximise):
    """Double-clicks the window's title bar, as a user maximises or restores it under openbox;
    whether it became maximised (`maximise`) or was restored. On a busy machine the two clicks
    can reach the window manager further apart than its double-click time, which makes them two
    single clicks: the user then double-clicks again, and so does this, a few times at most."""
    for _ in range(4):
        frame = desktop.frame(window)
        if frame:
            desktop.tool(["xdotool", "mousemove", str(frame[0] + frame[2] // 2), str(frame[1] + 8)])
            desktop.tool(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
        if wait_for(lambda: maximised(desktop, window) == maximise, patience=5):
            return True
    return False


def check_least_size(desktop, window, what, problems):
    """The least size the window asks for leaves room for its frame on the screen."""
    least, sides = desktop.least_size(window), desktop.extents(window)
    if least and sides and (least[0] + sides[0] + sides[1] > SCREEN[0] or least[1] + sides[2] + sides[3] > SCREEN[1]):
        problems.append(f"{what}: it asks to be at least {least[0]} x {least[1]}, which its frame (left, right, "
                        f"top, bottom: {sides}) makes larger than the {SCREEN[0]} x {SCREEN[1]} screen")


def bring_back(desktop, main_window, left_at, problems):
    """The maximised main window restored with a double click on its title bar comes back whole,
    as it was before it was maximised (its frame `left_at`)."""
    if not double_click_title(desktop, main_window, maximise=False):
        problems.append("a double click on the maximised main window's title bar did not restore it: "
                        f"{desktop.states(main_window).strip()}")
        return
    check_whole(desktop, MAIN, "the main window restored from maximised", problems, exactly=left_at)
    check_least_size(desktop, main_window, "the main window restored from maximised", problems)


def bring_forward(desktop, program, main_window, problems):
    """The program started again while it runs brings its maximised main window forward (from
    behind the help window), still maximised."""
    desktop.press(main_window, "F1")
    helper = desktop.window(OTHER_WINDOWS[0][1])
    if not helper or not wait_for(lambda: desktop.tool(["xdotool", "getactivewindow"]).strip() == helper):
        problems.append("the help window did not come forward over the main window")
        return
    second = subprocess.run([program], env=desktop.env(), capture_output=True, timeout=PATIENCE)
    if second.returncode != 0:
        problems.append(f"a second start while the program runs ended with status {second.returncode}")
    if not wait_for(lambda: desktop.tool(["xdotool", "getactivewindow"]).strip() == main_window):
        problems.append("a second start did not bring the main window forward")
    elif not maximised(desktop, main_window):
        problems.append("a second start brought the maximised main window forward no longer maximised: "
                        f"{desktop.states(main_window).strip()}")


def main():
    program = sys.argv[1]
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps installs them)")
        return SKIPPED
    problems = []
    with tempfile.TemporaryDirectory(prefix="cadenzo-desktop-check-") as sandbox:
        for name in ("home", "tmp", "data", "runtime"):
            os.mkdir(os.path.join(sandbox, name), 0o700)
        desktop = Desktop(sandbox)
        try:
            desktop.start()
            process, main_window = start_program(desktop, program, problems, "first start")
            first_frame = None
            if main_window:
                # The design's 1520 x 900 does not fit: the window takes the screen, frame included.
                _, first_frame = check_whole(desktop, MAIN, "the main window at the first start", problems,
                                             least=(SCREEN[0] - 40, SCREEN[1] - 40))
                check_least_size(desktop, main_window, "the main window at the first start", problems)
                for keys, title, what, close in OTHER_WINDOWS:
                    desktop.press(main_window, keys)
                    opened, _ = check_whole(desktop, title, what, problems)
                    if opened:
                        desktop.press(opened, close)
                        if not wait_for(lambda: not desktop.tool(["xdotool", "search", "--onlyvisible", "--name",
                                                                  title])):
                            problems.append(f"{what} did not close on {close}")
                if not double_click_title(desktop, main_window, maximise=True):
                    problems.append("a double click on the main window's title bar did not maximise it")
            quit_program(desktop, process, main_window, problems, "first start")

            process, main_window = start_program(desktop, program, problems, "second start")
            if main_window:
                if not wait_for(lambda: maximised(desktop, main_window)):
                    problems.append("the main window closed maximised did not open maximised again: "
                                    f"{desktop.states(main_window).strip()}")
                check_whole(desktop, MAIN, "the main window opened maximised", problems)
                bring_forward(desktop, program, main_window, problems)
                if first_frame:
                    bring_back(desktop, main_window, first_frame, problems)
            quit_program(desktop, process, main_window, problems, "second start")
        except RuntimeError as error:
            problems.append(str(error))
        finally:
            desktop.stop()
    for problem in problems:
        print("PROBLEM:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
