"""A private X display for the scripts written in Python: Xvfb 1600x1200x24 with openbox, as
scripts/virtual-display.sh starts it, and the window, input, screenshot and wait helpers of
tests/e2e/lib.sh, with the same tools (xdotool, xwininfo, xprop, ImageMagick's import).

    with VirtualDisplay() as display:
        demo = display.start_program(["widokan-demo"], cwd=folder, log=path)
        win = display.window_of(demo, "^Widokan, OpenGL ")

Every process the display starts, the program under test included, ends with it (newest first:
TERM, KILL after 3 s), also when the script fails or gets TERM, HUP or INT. Input only ever goes
to this display: every tool runs with its DISPLAY. A tool that fails or runs longer than its time
raises ToolError.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import")


class ToolError(Exception):
    """A tool failed, ran out of time, or a wait ran out."""


def wait_until(seconds, predicate, interval=0.05):
    """Calls predicate until it gives a true value, at least once and until seconds (may be
    fractional) have passed; returns its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def _exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def _tail(path, lines=20):
    try:
        with open(path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])
    except OSError:
        return ""


class VirtualDisplay:
    def __init__(self):
        self.folder = None
        self.env = None
        self._processes = []  # oldest first

    def __enter__(self):
        for signum in (signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, _exit_on_signal)
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *_):
        self.stop()

    # --- the display -------------------------------------------------------------------------

    def start(self):
        missing = [tool for tool in TOOLS if shutil.which(tool) is None]
        if missing:
            raise ToolError(f"{', '.join(missing)} missing (scripts/install-deps.sh installs it)")
        self.folder = tempfile.mkdtemp(prefix="widokan-display.")
        for name in ("runtime", "cache", "config"):
            os.mkdir(os.path.join(self.folder, name), 0o700)
        number = self._start_xvfb()
        self.env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=os.path.join(self.folder, "runtime"),
                        XDG_CACHE_HOME=os.path.join(self.folder, "cache"))
        # An empty configuration home: openbox takes the system's settings, never the user's.
        log = os.path.join(self.folder, "openbox.log")
        openbox = self.start_program(["openbox", "--sm-disable"], log=log,
                                     env=dict(self.env, XDG_CONFIG_HOME=os.path.join(self.folder, "config")))
        if not wait_until(10, lambda: self._wm_ready() or openbox.poll() is not None) or not self._wm_ready():
            raise ToolError(f"openbox did not come up on {self.env['DISPLAY']} within 10 s\n{_tail(log)}")

    def _start_xvfb(self):
        log = os.path.join(self.folder, "xvfb.log")
        read_end, write_end = os.pipe()
        try:
            xvfb = self.start_program(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                 "-noreset"], log=log, pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            text = b""
            deadline = time.monotonic() + 10
            while not text.endswith(b"\n") and xvfb.poll() is None:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    break
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                text += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        if not re.fullmatch(rb"[0-9]+\n", text):
            raise ToolError(f"Xvfb did not start within 10 s\n{_tail(log)}")
        return int(text)

    def _wm_ready(self):
        return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)

    def start_program(self, args, log, cwd=None, env=None, pass_fds=()):
        """Starts a program with its output in the file log; it ends with the display."""
        with open(log, "wb") as out:
            process = subprocess.Popen(args, cwd=cwd, env=env if env is not None else self.env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       pass_fds=pass_fds)
        self._processes.append(process)
        return process

    def stop(self):
        """Ends every process started here, newest first, and removes the display's folder."""
        while self._processes:
            process = self._processes.pop()
            if process.poll() is not None:
                continue
            process.terminate()
            try:
                process.wait(3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    # --- tools -------------------------------------------------------------------------------

    def run(self, *args, timeout=10, check=True, binary=False):
        """Runs a tool on this display; returns its output. With check, a failure raises."""
        try:
            done = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=timeout, check=False)
        except subprocess.TimeoutExpired as error:
            raise ToolError(f"{' '.join(args)}: no answer within {timeout} s") from error
        if check and done.returncode != 0:
            message = done.stderr.decode(errors="replace").strip()
            raise ToolError(f"{' '.join(args)}: exit code {done.returncode}{': ' + message if message else ''}")
        return done.stdout if binary else done.stdout.decode(errors="replace")

    def xdotool(self, *args, timeout=10):
        return self.run("xdotool", *args, timeout=timeout)

    # --- windows -----------------------------------------------------------------------------

    def windows_of(self, pid, pattern=None):
        """Visible top-level windows of a process, those whose title matches an extended regex
        when one is given."""
        args = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)]
        if pattern is not None:
            args += ["--name", pattern]
        # xdotool search ends with code 1 when nothing matches.
        try:
            done = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=10,
                                  check=False)
        except subprocess.TimeoutExpired as error:
            raise ToolError(f"{' '.join(args)}: no answer within 10 s") from error
        if done.returncode not in (0, 1):
            raise ToolError(f"{' '.join(args)}: exit code {done.returncode}: "
                            f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode().split()

    def window_of(self, process, pattern, seconds=20):
        """Waits for a visible window of a process whose title matches; returns it."""
        def found():
            if process.poll() is not None:
                raise ToolError(f"the program ended before its window '{pattern}' appeared")
            windows = self.windows_of(process.pid, pattern)
            return windows[0] if windows else None
        window = wait_until(seconds, found)
        if not window:
            raise ToolError(f"no window '{pattern}' appeared within {seconds} s")
        return window

    def window_name(self, window):
        return self.xdotool("getwindowname", window).rstrip("\n")

    def client_geometry(self, window):
        """Client area (x, y, width, height) in root coordinates."""
        text = self.run("xwininfo", "-id", window)
        fields = {}
        for key, pattern in (("x", r"Absolute upper-left X:\s*(-?\d+)"), ("y", r"Absolute upper-left Y:\s*(-?\d+)"),
                             ("w", r"^\s*Width:\s*(\d+)"), ("h", r"^\s*Height:\s*(\d+)")):
            match = re.search(pattern, text, re.MULTILINE)
            if not match:
                raise ToolError(f"xwininfo -id {window} gave no {key}")
            fields[key] = int(match.group(1))
        return fields["x"], fields["y"], fields["w"], fields["h"]

    def frame_extents(self, window):
        """Window-manager frame (left, right, top, bottom); None until the window is framed."""
        text = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
        match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", text)
        return tuple(int(v) for v in match.groups()) if match else None

    def state(self, window):
        return self.run("xprop", "-id", window, "WM_STATE", "_NET_WM_STATE")

    def is_maximised(self, window):
        state = self.run("xprop", "-id", window, "_NET_WM_STATE")
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def settle(self, window):
        """Waits until the window manager has framed a window and its geometry holds still for
        200 ms."""
        if not wait_until(10, lambda: self.frame_extents(window)):
            raise ToolError(f"window {window} was never framed")

        def holds():
            before = self.client_geometry(window)
            time.sleep(0.2)
            return self.client_geometry(window) == before
        if not wait_until(10, holds):
            raise ToolError(f"window {window} keeps changing its geometry")

    # --- input and screenshots ---------------------------------------------------------------

    def key(self, window, *keys, delay=None, repeat=None):
        """Sends keys to a window (xdotool key --window)."""
        args = ["key", "--window", window]
        if repeat is not None:
            args += ["--repeat", str(repeat)]
        if delay is not None:
            args += ["--delay", str(delay)]
        presses = len(keys) * (repeat or 1)
        self.xdotool(*args, *keys, timeout=10 + presses * (delay or 12) / 1000)

    def key_closing(self, window, key):
        """Sends a key to a window that may close on its press (a message box on Return, the
        demo on Escape): the press must arrive; the release goes only while the window is there."""
        self.xdotool("keydown", "--window", window, key)
        try:
            self.xdotool("keyup", "--window", window, key)
        except ToolError:
            if self.exists(window):
                raise

    def exists(self, window):
        return bool(self.run("xwininfo", "-id", window, check=False))

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def screenshot(self, window):
        """The window's client area as PPM bytes."""
        return self.run("import", "-silent", "-window", window, "-depth", "8", "ppm:-", binary=True)
