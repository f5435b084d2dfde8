"""The full launcher window in a real borderless X window (Xvfb).

The outer test runs the RealWindow cases on one X server of its own; each case
starts tests/helpers/launcher-window, which creates "ui.Window" by name, and
drives it with xdotool. What the window shows is read from the frames that the
kit writes (SNS_SCREENSHOT_DIR), the pointer's cursor from the X server.
"""

import ctypes
import ctypes.util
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


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_shape():
    """The pointer's cursor as the X server shows it now: its size, hot spot and pixels."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    try:
        image = xfixes.XFixesGetCursorImage(display)
        c = image.contents
        shape = (c.width, c.height, c.xhot, c.yhot, tuple(c.pixels[i] for i in range(c.width * c.height)))
        x11.XFree(image)
        return shape
    finally:
        x11.XCloseDisplay(display)


# Places in window coordinates. The title bar's buttons are 48 by 38 at 0.8,
# right-aligned; the list's rows are about 47 high from y 84; the play button
# is 150 by 32 at (826, 612) in a 1000 by 700 window.
NEUTRAL = (600, 300)  # the empty game page
STRIP = (500, 12)  # the title bar's drag strip
REST, HOVER, DOWN = "rest", "hover", "down"
# Control, where the pointer goes, the pixel that shows the control's
# skin, and the skin's colour in each state.
CONTROLS = (
    ("minimise", (904, 15), (889, 4), {REST: "1B1B1B", HOVER: "303030", DOWN: "2E2E2E"}),
    ("maximise", (942, 15), (927, 4), {REST: "1B1B1B", HOVER: "303030", DOWN: "2E2E2E"}),
    ("exit", (980, 15), (966, 4), {REST: "1B1B1B", HOVER: "303030", DOWN: "2E2E2E"}),
    ("selected row", (100, 108), (190, 95), {REST: "666666", HOVER: "666666"}),
    ("unselected row", (100, 155), (190, 140), {REST: "1B1B1B", HOVER: "8B8B8B"}),
    ("play", (900, 636), (834, 640), {REST: "00A02B", HOVER: "00BC33", DOWN: "008A25"}),
)
# The "News" tab (not selected): the brightest grey of its text.
NEWS_TAB, NEWS_TEXT = (128, 56), (100, 44, 60, 26)
TAB_GREY, TAB_WHITE = 0xB7, 0xFF
LIST_AREA = (6, 84, 188, 400)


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
        self.shot = os.path.join(OUTPUT, "window-0.png")
        self.log = open(os.path.join(OUTPUT, self._testMethodName + ".log"), "w")
        self.start()

    def start(self, products=2, shots=True):
        if os.path.exists(self.shot):
            os.remove(self.shot)
        env = dict(os.environ, SNS_SCREENSHOT_DIR=OUTPUT, XDG_DATA_HOME=os.path.join(OUTPUT, "xdg"))
        if not shots:
            del env["SNS_SCREENSHOT_DIR"]
        self.proc = subprocess.Popen([HELPER, SOURCE, str(START_X), str(START_Y), str(products)], env=env,
                                     stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.assertEqual(self.proc.stdout.readline().strip(), "ready")
        self.window = run("xdotool", "search", "--sync", "--name", TITLE).split()[0]
        self.wait_for(lambda: self.position() == (START_X, START_Y))
        if shots:
            self.wait_for(lambda: os.path.exists(self.shot))

    def on_screen(self, name):
        """The window's area of the X server's screen, as a PNG in OUTPUT."""
        shot = os.path.join(OUTPUT, name)
        run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (WIDTH, HEIGHT, START_X, START_Y), "+repage", shot)
        return shot

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()

    def tearDown(self):
        self.stop()
        self.log.close()

    def wait_for(self, condition, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)
        self.fail("timed out")

    def move(self, place):
        """The pointer to a place in the window (which stays where it started)."""
        run("xdotool", "mousemove", str(START_X + place[0]), str(START_Y + place[1]))

    def colours(self, places):
        """The colours of pixels of the last frame, as RRGGBB."""
        fmt = " ".join("%%[hex:p{%d,%d}]" % p for p in places)
        return [v[:6].upper() for v in run("convert", self.shot, "-format", fmt, "info:").split()]

    def brightest(self, area):
        """The brightest grey level (0 to 255) in an area (x, y, width, height) of the last frame."""
        x, y, w, h = area
        out = run("convert", self.shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-colorspace", "gray",
                  "-format", "%[fx:int(255*maxima+0.5)]", "info:")
        return int(out)

    def signature(self, area):
        x, y, w, h = area
        return run("convert", self.shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-format", "%#",
                   "info:").strip()

    def expect(self, what, read, expected, timeout=5):
        """Waits until the frames show `expected` as `read` reads it."""
        seen = []

        def shown():
            try:
                seen[:] = [read()]
            except subprocess.CalledProcessError:
                return False
            return seen[0] == expected

        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if shown():
                return
            time.sleep(0.05)
        self.fail("%s: %s shown, %s expected" % (what, seen[0] if seen else "nothing", expected))

    def expect_skin(self, control, state):
        name, _, probe, skins = control
        self.expect("%s %s" % (name, state), lambda: self.colours([probe])[0], skins[state])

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

    def test_hover_follows_moves_inside_the_window(self):
        # Every move starts and ends inside the window: no arrival or leave
        # tells the window where the pointer is.
        self.move(NEUTRAL)
        for control in CONTROLS:
            with self.subTest(control=control[0]):
                self.expect_skin(control, REST)
                self.move(control[1])
                self.expect_skin(control, HOVER)
                self.move(NEUTRAL)
                self.expect_skin(control, REST)
        with self.subTest(control="News tab"):
            self.expect("News at rest", lambda: self.brightest(NEWS_TEXT), TAB_GREY)
            self.move(NEWS_TAB)
            self.expect("News under the pointer", lambda: self.brightest(NEWS_TEXT), TAB_WHITE)
            self.move(NEUTRAL)
            self.expect("News at rest again", lambda: self.brightest(NEWS_TEXT), TAB_GREY)

    def test_hover_goes_from_one_control_to_the_next(self):
        # Straight from one button to its neighbour, on to the list and
        # along it: each step takes the hover from the last control.
        minimise, maximise, exit_, selected, unselected, _ = CONTROLS
        path = (minimise, maximise, exit_, unselected, selected)
        for last, control in zip((None,) + path, path):
            with self.subTest(control=control[0]):
                self.move(control[1])
                self.expect_skin(control, HOVER)
                if last:
                    self.expect_skin(last, REST)

    def test_pressed_title_bar_buttons_and_release_away(self):
        # Pressed, a button shows its down skin; moved off while pressed it
        # rests, and a release away from it triggers nothing.
        for control in CONTROLS[:3]:
            with self.subTest(control=control[0]):
                self.move(control[1])
                self.expect_skin(control, HOVER)
                run("xdotool", "mousedown", "1")
                self.expect_skin(control, DOWN)
                self.move(STRIP)
                self.expect_skin(control, REST)
                run("xdotool", "mouseup", "1")
                self.expect_skin(control, REST)
        self.assertIsNone(self.proc.poll())
        self.assertEqual(self.position(), (START_X, START_Y))

    def test_play_pressed_released_and_left(self):
        play = CONTROLS[5]
        self.move(play[1])
        self.expect_skin(play, HOVER)
        run("xdotool", "mousedown", "1")
        self.expect_skin(play, DOWN)
        run("xdotool", "mouseup", "1")
        self.expect_skin(play, HOVER)
        self.move(NEUTRAL)
        self.expect_skin(play, REST)

    def test_a_pressed_row_and_tab_are_selected_on_release(self):
        selected, unselected = CONTROLS[3:5]
        self.move(unselected[1])
        self.expect_skin(unselected, HOVER)
        # The rows have no skin of their own for a press.
        run("xdotool", "mousedown", "1")
        self.expect_skin(unselected, REST)
        run("xdotool", "mouseup", "1")
        self.expect("the pressed row, selected", lambda: self.colours([unselected[2], selected[2]]),
                    ["666666", "1B1B1B"])
        self.move(selected[1])
        self.expect("the first row under the pointer", lambda: self.colours([selected[2]]), ["8B8B8B"])
        self.move(NEUTRAL)
        self.expect("the first row at rest", lambda: self.colours([selected[2]]), ["1B1B1B"])

        self.move(NEWS_TAB)
        self.expect("News under the pointer", lambda: self.brightest(NEWS_TEXT), TAB_WHITE)
        run("xdotool", "mousedown", "1")
        self.expect("News pressed", lambda: self.brightest(NEWS_TEXT), TAB_WHITE)
        run("xdotool", "mouseup", "1")
        self.move(NEUTRAL)
        self.expect("News selected", lambda: self.brightest(NEWS_TEXT), TAB_WHITE)
        self.expect("Game no longer selected", lambda: self.brightest((16, 44, 64, 26)), TAB_GREY)

    def test_a_window_resized_under_a_still_pointer_moves_the_hover(self):
        # As after a maximise: the buttons move away from the pointer, and
        # come back under it on the restore.
        maximise = CONTROLS[1]
        self.move(maximise[1])
        self.expect_skin(maximise, HOVER)
        run("xdotool", "windowsize", self.window, "1400", "900")
        self.wait_for(lambda: self.size() == (1400, 900))
        self.expect("the strip where the button was, and the moved button",
                    lambda: self.colours([maximise[2], (maximise[2][0] + 400, maximise[2][1])]),
                    ["1B1B1B", "1B1B1B"])
        run("xdotool", "windowsize", self.window, str(WIDTH), str(HEIGHT))
        self.wait_for(lambda: self.size() == (WIDTH, HEIGHT))
        self.expect_skin(maximise, HOVER)

    def test_cursor_follows_the_pointer(self):
        # The buttons, the tabs and the logo ask for the hand; the rows do not.
        self.move(NEUTRAL)
        time.sleep(0.3)
        arrow = cursor_shape()
        hands = []
        for name, place, hand in (("play", CONTROLS[5][1], True), ("News tab", NEWS_TAB, True),
                                  ("exit", CONTROLS[2][1], True), ("logo", (100, 665), True),
                                  ("row", CONTROLS[4][1], False)):
            with self.subTest(control=name):
                self.move(place)
                if hand:
                    self.wait_for(lambda: cursor_shape() != arrow, timeout=5)
                    hands.append(cursor_shape())
                else:
                    time.sleep(0.3)
                    self.assertEqual(cursor_shape(), arrow)
                self.move(NEUTRAL)
                self.wait_for(lambda: cursor_shape() == arrow, timeout=5)
        self.assertEqual(len(set(hands)), 1)

    def test_wheel_scrolls_only_what_is_under_the_pointer(self):
        self.stop()
        self.start(products=30)
        # In over the list, then on to the game page without leaving.
        self.move((-50, 300))
        time.sleep(0.3)
        self.move((100, 300))
        time.sleep(0.3)
        self.move(NEUTRAL)
        time.sleep(0.3)
        before = self.signature(LIST_AREA)
        run("xdotool", "click", "--repeat", "3", "5")
        time.sleep(0.5)
        self.assertEqual(self.signature(LIST_AREA), before, "the list scrolled under the game page's wheel")
        self.move((100, 300))
        run("xdotool", "click", "--repeat", "3", "5")
        self.wait_for(lambda: self.signature(LIST_AREA) != before)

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

    def test_a_window_without_pictures_shows_the_same_frame(self):
        # Without pictures to write the frame is drawn straight into the
        # window's own surface: the screen must show what the copied frame
        # showed, pixel for pixel.
        time.sleep(0.3)
        copied = self.on_screen("copied.png")
        self.stop()
        self.start(shots=False)
        end = time.monotonic() + 10
        differing = None
        while time.monotonic() < end:
            drawn = self.on_screen("in-place.png")
            p = subprocess.run(["compare", "-metric", "AE", copied, drawn, os.devnull],
                               capture_output=True, text=True)
            differing = p.stderr.strip()
            if differing == "0":
                return
            time.sleep(0.1)
        self.fail("%s pixels differ" % differing)


if __name__ == "__main__":
    unittest.main()
