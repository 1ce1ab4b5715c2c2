#!/usr/bin/env python3
"""Runs the real demo for a given time under random input from its own command set: keys (never
Escape), left and right drags, wheel turns, resizes, maximise toggles (Return and the window
manager's title bar) and F1 help boxes, which it answers. Then checks that the demo still
answers, that no other dialog appeared, that Escape ends it with exit code 0 and, in runs of two
minutes or more, that resident memory grew by less than 5 % after the first minute (shorter runs
report the growth from their first fifth on). Before the timed run it switches once through every
combination of lights and fog and waits for the demo to draw them all, so that the renderer's
program cache is warm before memory is measured. Prints the figures; exits non-zero on any
failure, a tool that failed included.

Usage: scripts/soak.py [--virtual-display] [seconds (600)] [build dir (build)]
  The demo always runs on a fresh Xvfb with openbox of its own, never on the caller's display
  (--virtual-display, which asked for that, is still accepted).
  WIDOKAN_SOAK_SEED   seed of the random input, for a repeatable run
"""

import argparse
import glob
import os
import random
import shutil
import sys
import tempfile
import time

from virtual_display import ToolError, VirtualDisplay, wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = ["0", "1", "2", "3", "4", "5", "6", "7", "a", "b", "m", "n", "t", "equal", "minus", "q",
        "Left", "Right", "Up", "Down"]
KINDS = ["key", "drag_left", "drag_right", "wheel", "resize", "return", "maximise", "help", "help_retry"]
MAIN_TITLE = "^Widokan, OpenGL "
HELP_TITLE = "^TWidokan$"


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Soak:
    def __init__(self, display, demo, window, seed):
        self.display = display
        self.demo = demo
        self.win = window
        self.random = random.Random(seed)
        self.failures = []
        self.count = dict.fromkeys(KINDS, 0)
        self.reported = set()
        self.start_size = display.client_geometry(window)[2:]

    def fail(self, message):
        self.failures.append(message)
        print(f"soak: FAIL: {message}", file=sys.stderr, flush=True)

    def attempt(self, what, function, *args):
        """Runs one step; a tool that fails in it is a failure of the run, which goes on."""
        try:
            return function(*args)
        except ToolError as error:
            self.fail(f"{what}: {error}")
            return None

    def alive(self):
        return self.demo.poll() is None

    def rand(self, low, high):
        return self.random.randint(low, high)

    # Every visible window of the demo other than the main one must be the help box we asked for.
    def check_dialogs(self, help_open=False):
        for window in self.display.windows_of(self.demo.pid):
            if window == self.win or window in self.reported:
                continue
            try:
                name = self.display.window_name(window)
            except ToolError:
                name = "?"
            if help_open and name == "TWidokan":
                continue
            self.reported.add(window)
            self.fail(f'unexpected dialog window {window} "{name}"')
            self.display.key_closing(window, "Return")

    # --- actions -----------------------------------------------------------------------------

    def act_key(self):
        self.display.key(self.win, self.random.choice(KEYS))
        self.count["key"] += 1

    # A press inside the client area, a few moves that may leave it (the pointer stays grabbed),
    # and the release.
    def act_drag(self, button):
        x, y, w, h = self.display.client_geometry(self.win)
        cx, cy = x + self.rand(1, w - 2), y + self.rand(1, h - 2)
        args = ["mousemove", str(cx), str(cy), "mousedown", str(button)]
        for _ in range(self.rand(2, 8)):
            cx = max(0, cx + self.rand(-120, 120))
            cy = max(0, cy + self.rand(-90, 90))
            args += ["sleep", "0.02", "mousemove", str(cx), str(cy)]
        args += ["mouseup", str(button)]
        self.display.xdotool(*args)
        self.count["drag_left" if button == 1 else "drag_right"] += 1

    def act_wheel(self):
        x, y, w, h = self.display.client_geometry(self.win)
        self.display.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat",
                             str(self.rand(1, 4)), "--delay", "15", str(self.random.choice((4, 5))))
        self.count["wheel"] += 1

    def act_resize(self):
        self.display.xdotool("windowsize", self.win, str(self.rand(120, 1400)), str(self.rand(90, 1000)))
        self.count["resize"] += 1

    def act_return(self):
        self.display.key(self.win, "Return")
        self.count["return"] += 1

    # A double click on the title bar: the window manager's own maximise toggle.
    def act_maximise(self):
        x, y, w, _ = self.display.client_geometry(self.win)
        extents = self.display.frame_extents(self.win)
        top = extents[2] if extents else 0
        # On the title itself: on a narrow window the middle of the bar can be the iconify
        # button, and a box opened from an iconified window stays unseen.
        if top <= 4 or w < 150:
            return
        self.display.xdotool("mousemove", str(x + w // 3), str(y - top // 2), "click", "--repeat", "2",
                             "--delay", "60", "1")
        self.count["maximise"] += 1

    def help_boxes(self):
        return self.display.windows_of(self.demo.pid, HELP_TITLE)

    # F1, then the box titled TWidokan must appear; it is answered with Return and must go.
    def act_help(self):
        self.display.key(self.win, "F1")
        boxes = wait_until(5, self.help_boxes)
        if not boxes:
            self.fail(f"F1 showed no help box (window state: {' '.join(self.display.state(self.win).split())})")
            return
        box = boxes[0]
        self.check_dialogs(help_open=True)
        # Keys reach the toolkit's focus window, so the box must have the focus first.
        self.display.activate(box)
        time.sleep(self.rand(2, 5) / 10)  # the scene goes on turning behind the box
        for attempt in range(1, 4):
            self.display.key_closing(box, "Return")
            if wait_until(2, lambda: not self.help_boxes()):
                break
        if self.help_boxes():
            self.fail("the help box did not close on Return")
        elif attempt > 1:
            self.count["help_retry"] += 1
        self.count["help"] += 1

    def random_action(self):
        r = self.rand(0, 99)
        if r < 40:
            return "key", self.act_key, ()
        if r < 52:
            return "left drag", self.act_drag, (1,)
        if r < 60:
            return "right drag", self.act_drag, (3,)
        if r < 74:
            return "wheel", self.act_wheel, ()
        if r < 84:
            return "resize", self.act_resize, ()
        if r < 90:
            return "Return", self.act_return, ()
        if r < 96:
            return "title-bar double click", self.act_maximise, ()
        return "help box", self.act_help, ()

    # --- measurements ------------------------------------------------------------------------

    def settled_rss(self):
        """The same window state for every memory sample: restored, at the start size, settled."""
        if self.display.is_maximised(self.win):
            self.display.key(self.win, "Return")
            time.sleep(0.5)
        self.display.xdotool("windowsize", self.win, *map(str, self.start_size))
        time.sleep(1.5)
        return rss_kb(self.demo.pid)

    def picture_changes(self):
        """The stationary room fills the view whatever the camera, lights and pan: with the ambient
        light at full strength, switching it on and off again must change the picture both times."""
        self.display.key(self.win, "equal", repeat=101, delay=5)
        shots = []
        for step in range(3):
            if step:
                self.display.key(self.win, "n")
            time.sleep(0.5)
            shots.append(self.display.screenshot(self.win))
        return shots[0] != shots[1] and shots[1] != shots[2]

    def warm_up(self):
        """The software renderer compiles a vertex program for every combination of enabled lights
        and fog it meets and keeps it (about 1 MB each, 512 in all). Visiting them all first keeps
        that bounded cache out of the growth figure; a random walk would take hours to see every
        one."""
        flips = []
        for i in range(1, 257):  # Gray code: each step switches one light, the last returns to start
            bit = 0
            while not (i >> bit) & 1 and bit < 7:
                bit += 1
            flips.append(str(bit))
        self.display.key(self.win, *flips, "m", *flips, "m", "a", "b", "a", "b", delay=15)
        # Every new combination compiles a program before its frame shows, so the demo works
        # through the keys well after they are sent: wait until its memory holds still (at most
        # 30 s).
        after = rss_kb(self.demo.pid)
        for _ in range(30):
            time.sleep(1)
            before, after = after, rss_kb(self.demo.pid)
            if after - before < before / 500:
                break


def parse_arguments():
    parser = argparse.ArgumentParser(description="A soak of the real demo under random input.")
    parser.add_argument("--virtual-display", action="store_true",
                        help="accepted for old command lines: the soak always runs on a display of its own")
    parser.add_argument("seconds", nargs="?", default="600")
    parser.add_argument("build", nargs="?", default=os.environ.get("WIDOKAN_BUILD_DIR", os.path.join(ROOT, "build")))
    arguments = parser.parse_args()
    if not arguments.seconds.isdigit() or int(arguments.seconds) < 10:
        print("soak: seconds >= 10", file=sys.stderr)
        sys.exit(2)
    arguments.seconds = int(arguments.seconds)
    return arguments


def exit_code(returncode):
    return 128 - returncode if returncode < 0 else returncode


def run(display, work, seconds, seed, demo_path):
    log_path = os.path.join(work, "demo.log")
    demo = display.start_program([demo_path], log=log_path, cwd=work)
    try:
        win = display.window_of(demo, MAIN_TITLE, seconds=10)
        display.settle(win)
    except ToolError as error:
        print(f"soak: the demo's window did not appear: {error}", file=sys.stderr)
        with open(log_path, errors="replace") as log:
            sys.stderr.write(log.read())
        return 1
    soak = Soak(display, demo, win, seed)
    rss_start = rss_kb(demo.pid)
    soak.attempt("activating the main window", display.activate, win)
    width, height = soak.start_size
    print(f"soak: demo pid {demo.pid}, window {win} ({width}x{height}), seed {seed}, {seconds}s", flush=True)

    # --- the run ---------------------------------------------------------------------------
    soak.attempt("warming up", soak.warm_up)
    rss_warm = soak.attempt("a memory sample", soak.settled_rss) or 0
    print(f"soak: RSS after warming the renderer's caches: {rss_warm} kB", flush=True)
    baseline_at = 60 if seconds >= 120 else seconds // 5
    start = time.monotonic()
    rss_base = None
    actions = 0
    timeline = []
    next_sample = 0
    while (elapsed := int(time.monotonic() - start)) < seconds:
        if not soak.alive():
            soak.fail("the demo ended during the run")
            break
        if rss_base is None and elapsed >= baseline_at:
            rss_base = soak.attempt("a memory sample", soak.settled_rss) or 0
            print(f"soak: RSS after {baseline_at}s: {rss_base} kB", flush=True)
        if elapsed >= next_sample:
            timeline.append(f"{elapsed}s:{rss_kb(demo.pid)}")
            next_sample += 30
        what, action, args = soak.random_action()
        soak.attempt(what, action, *args)
        actions += 1
        soak.attempt("looking for dialogs", soak.check_dialogs)
        time.sleep(soak.rand(1, 9) / 100)

    # --- afterwards ------------------------------------------------------------------------
    rss_end = 0
    growth = "?"
    if soak.alive():
        soak.attempt("looking for dialogs", soak.check_dialogs)
        rss_end = soak.attempt("a memory sample", soak.settled_rss) or 0
        if rss_base:
            growth = f"{(rss_end - rss_base) * 100 / rss_base:.2f}"
            # A run shorter than two minutes meets combinations of lights with fog, texturing,
            # blending and smoothing for the first time all through, and the renderer caches a
            # program for each: its growth is reported, not judged.
            if seconds >= 120 and float(growth) >= 5:
                soak.fail(f"resident memory grew by {growth} %")
        else:
            soak.fail(f"no memory sample after {baseline_at}s")
        try:
            display.window_name(win)
        except ToolError:
            soak.fail("the main window is gone")
        if soak.attempt("comparing pictures", soak.picture_changes) is False:
            soak.fail("the picture no longer changes")
        soak.attempt("looking for dialogs", soak.check_dialogs)
        soak.attempt("pressing Escape", display.key_closing, win, "Escape")
    if not wait_until(10, lambda: not soak.alive()):
        soak.fail("Escape did not end the demo")
        demo.kill()
    status = exit_code(demo.wait())
    if status != 0:
        soak.fail(f"the demo exited with code {status}")

    print(f"soak: {seconds}s, {actions} actions, seed {seed}")
    for kind in KINDS:
        print(f"  {kind:<10} {soak.count[kind]}")
    print(f"  RSS start {rss_start} kB, warmed {rss_warm} kB, after {baseline_at}s "
          f"{'?' if rss_base is None else rss_base} kB, end {rss_end} kB, growth {growth} %")
    print(f"  RSS during the run (kB, unsettled): {' '.join(timeline)}")
    print(f"  exit code {status}")
    if soak.failures:
        print(f"soak: {len(soak.failures)} failure(s):")
        for failure in soak.failures:
            print(f"  {failure}")
        print("--- demo output ---")
        with open(log_path, errors="replace") as log:
            print("".join(log.readlines()[-20:]), end="")
        return 1
    print("soak: passed")
    return 0


def main():
    arguments = parse_arguments()
    demo_path = os.path.abspath(os.path.join(arguments.build, "src", "widokan-demo"))
    if not os.access(demo_path, os.X_OK):
        print(f"soak: no demo at {demo_path}; build it first", file=sys.stderr)
        return 2
    seed = int(os.environ.get("WIDOKAN_SOAK_SEED") or time.time())
    work = tempfile.mkdtemp(prefix="widokan-soak.")
    try:
        for texture in glob.glob(os.path.join(ROOT, "assets", "tekstura*.bmp")):
            shutil.copy(texture, work)
        with VirtualDisplay() as display:
            return run(display, work, arguments.seconds, seed, demo_path)
    except ToolError as error:
        print(f"soak: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
