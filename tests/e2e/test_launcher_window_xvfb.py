"""The full launcher window in a real borderless X window (Xvfb).

The outer test runs the RealWindow cases on one X server of its own; each case
starts tests/helpers/launcher-window, which creates "ui.Window" by name, and
drives it with xdotool.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

SOURCE = os.environ.get("SNS_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("SNS_BUILD_DIR", os.path.join(SOURCE, "build"))
HELPER = os.path.join(BUILD, "helpers", "launcher-window")
OUTPUT = os.path.join(BUILD, "test-output", "launcher-window")
TITLE = "SNS launcher window"
START_X, START_Y = 200, 150
WIDTH, HEIGHT = 1000, 700
INNER = "SNS_XVFB_INNER"
TOOLS = ("Xvfb", "xdotool", "xwininfo", "import")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402


def run(*args, timeout=20):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=timeout).stdout


class LauncherWindowXvfb(unittest.TestCase):
    @unittest.skipIf(os.environ.get(INNER), "already inside Xvfb")
    def test_real_window_under_xvfb(self):
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            self.skipTest("missing " + ", ".join(missing))
        env = dict(os.environ, **{INNER: "1"})
        env.pop("SDL_VIDEODRIVER", None)
        with Xvfb() as x:
            p = subprocess.run([sys.executable, "-m", "unittest", "-v", "test_launcher_window_xvfb.RealWindow"],
                               cwd=os.path.dirname(os.path.abspath(__file__)), env=x.environment(env),
                               capture_output=True, text=True, timeout=300)
        sys.stderr.write(p.stdout + p.stderr)
        self.assertEqual(p.returncode, 0, p.stderr[-3000:])
        self.assertNotIn("skipped", p.stderr)


@unittest.skipUnless(os.environ.get(INNER), "runs inside Xvfb only")
class RealWindow(unittest.TestCase):
    def setUp(self):
        os.makedirs(OUTPUT, exist_ok=True)
        env = dict(os.environ, SNS_SCREENSHOT_DIR=OUTPUT, XDG_DATA_HOME=os.path.join(OUTPUT, "xdg"))
        self.log = open(os.path.join(OUTPUT, self._testMethodName + ".log"), "w")
        self.proc = subprocess.Popen([HELPER, SOURCE, str(START_X), str(START_Y)], env=env, stdout=subprocess.PIPE,
                                     stderr=self.log, text=True)
        self.assertEqual(self.proc.stdout.readline().strip(), "ready")
        self.window = run("xdotool", "search", "--sync", "--name", TITLE).split()[0]
        self.wait_for(lambda: self.position() == (START_X, START_Y))

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()
        self.log.close()

    def wait_for(self, condition, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)
        self.fail("timed out")

    def position(self):
        info = run("xwininfo", "-id", self.window)
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def size(self):
        info = run("xwininfo", "-id", self.window)
        values = dict(line.strip().partition(":")[::2] for line in info.splitlines() if ":" in line)
        return int(values["Width"]), int(values["Height"])

    def drag(self, steps, dx, dy):
        """Presses on the strip left of the buttons, moves in small steps and
        releases; after every step the window must settle with the grabbed
        point exactly under the pointer."""
        grab_x, grab_y = 400, 10
        start = self.position()
        run("xdotool", "mousemove", str(start[0] + grab_x), str(start[1] + grab_y), "mousedown", "1")
        time.sleep(0.2)
        for step in range(1, steps + 1):
            run("xdotool", "mousemove_relative", "--", str(dx), str(dy))
            expected = (start[0] + step * dx, start[1] + step * dy)
            try:
                self.wait_for(lambda: self.position() == expected, timeout=3)
            except AssertionError:
                self.fail("step %d: window at %s, pointer over %s" % (step, self.position(), expected))
        run("xdotool", "mouseup", "1")
        return start

    def test_drag_by_the_title_bar_keeps_the_grabbed_point_under_the_pointer(self):
        for steps, dx, dy in ((20, 5, 3), (50, 2, 1), (20, -4, -2)):
            with self.subTest(steps=steps, step=(dx, dy)):
                start = self.drag(steps, dx, dy)
                end = (start[0] + steps * dx, start[1] + steps * dy)
                # Released: pointer moves no longer drag.
                run("xdotool", "mousemove_relative", "--", "40", "40")
                time.sleep(0.3)
                self.assertEqual(self.position(), end)

    def test_dragged_fast_the_window_catches_up_with_the_pointer(self):
        # Steps without waiting between them: queued motion events must not
        # count a step twice or lose one.
        start = self.position()
        run("xdotool", "mousemove", str(start[0] + 400), str(start[1] + 10), "mousedown", "1")
        time.sleep(0.2)
        for _ in range(20):
            run("xdotool", "mousemove_relative", "--", "5", "3")
        end = (start[0] + 100, start[1] + 60)
        self.wait_for(lambda: self.position() == end)
        time.sleep(0.3)
        self.assertEqual(self.position(), end)
        run("xdotool", "mouseup", "1")

    def test_a_larger_window_is_laid_out_again(self):
        # Resized by the X server as a maximise does: the panels follow the
        # new size, and the old size gives the old layout back.
        shot = os.path.join(OUTPUT, "window-0.png")
        for w, h in ((1400, 900), (WIDTH, HEIGHT)):
            run("xdotool", "windowsize", self.window, str(w), str(h))
            self.wait_for(lambda: self.size() == (w, h))

            def laid_out():
                if not os.path.exists(shot):
                    return False
                # The play button's middle, the end of the product column's
                # divider and the tab divider at the right edge.
                out = run("convert", shot, "-format", "%%w %%h %%[hex:p{%d,%d}] %%[hex:p{%d,%d}] %%[hex:p{%d,%d}]"
                          % (w - 164, h - 64, 200, h - 1, w - 3, 78), "info:").split()
                return out[:2] == [str(w), str(h)] and [v[:6].upper() for v in out[2:]] == ["00A02B", "C4C4C4",
                                                                                             "C4C4C4"]

            self.wait_for(laid_out)
            shutil.copy(shot, os.path.join(OUTPUT, "laid-out-%dx%d.png" % (w, h)))

    def test_exit_button_ends_the_process_with_zero(self):
        # The exit button is the group's last, right-aligned at 0.8 of 48 by 38.
        run("xdotool", "mousemove", str(START_X + WIDTH - 15), str(START_Y + 12))
        time.sleep(0.2)
        run("xdotool", "click", "1")
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_screenshot_of_the_whole_window(self):
        shot = os.path.join(OUTPUT, "screen.png")
        self.wait_for(lambda: os.path.exists(os.path.join(OUTPUT, "window-0.png")))
        time.sleep(0.3)
        run("import", "-window", "root", shot)
        # What the X server shows: the play button's green at the page's lower
        # right, the divider under the tabs.
        for (px, py), colour in (((WIDTH - 166, HEIGHT - 60), "00A02B"), ((600, 78), "C4C4C4"),
                                 ((600, 300), "1B1B1B")):
            out = run("convert", shot, "-format", "%%[hex:p{%d,%d}]" % (START_X + px, START_Y + py), "info:")
            self.assertEqual(out.strip()[:6].upper(), colour, (px, py))


if __name__ == "__main__":
    unittest.main()
