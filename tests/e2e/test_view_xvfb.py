"""The game-update view in a real window under Xvfb: size, position and what it shows."""

import os
import re
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from launcher_support import (BUILD_DIR, WINDOWS, Game, LauncherTest, find_built, seen_path, sign_program,
                              wine_environment)
from xvfb import Xvfb

TITLE = "Solvara:Nebular Strife"


def window_geometry(display, title):
    """(x, y, width, height) of the top-level window with that title, or None."""
    out = subprocess.run(["xwininfo", "-display", display, "-name", title], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    values = {}
    for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                       ("h", "Height"), ("state", "Map State")):
        m = re.search(rf"{label}:\s+(\S+)", out.stdout)
        values[key] = m.group(1) if m else None
    if values["state"] != "IsViewable":
        return None
    return int(values["x"]), int(values["y"]), int(values["w"]), int(values["h"])


def pixel(png, x, y):
    """(r, g, b) of one pixel of a PNG, read with ImageMagick."""
    out = subprocess.run(["convert", str(png), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in m.groups())


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xwininfo"), "Xvfb is not installed")
class ViewUnderXvfb(LauncherTest):
    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", {"big.bin": os.urandom(600_000)})
        self.game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(self.game))
        # Slow enough that the window is up for a while.
        self.server.set_faults({"/game.zip": {"rate": 400_000}})

    def run_on_screen(self, width, height):
        x = Xvfb(width, height)
        shots = []
        try:
            env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER",)}
            env.update({"DISPLAY": x.display, "XDG_DATA_HOME": str(self.data_home),
                        "SNS_RECORD_ARGS_TO": seen_path(self.args_file)})
            if WINDOWS:
                env.update(wine_environment())
                # A Wine session draws on the display that its desktop process
                # found when it started, and this prefix's started headless
                # when the test certificates were trusted: a program of that
                # session opens no window on this display. A new one does.
                self.end_wine_session(wait=True)
            proc = subprocess.Popen(self.launcher_command("T", "en", "US", "tag"), cwd=self.work, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            geometry = None
            deadline = time.monotonic() + 60
            while proc.poll() is None and time.monotonic() < deadline:
                g = window_geometry(x.display, TITLE)
                if g:
                    geometry = g
                    shot = self.tmp / f"shot-{len(shots)}.png"
                    if subprocess.run(["import", "-display", x.display, "-window", "root", str(shot)],
                                      capture_output=True).returncode == 0:
                        shots.append(shot)
                time.sleep(0.25)
            out, err = proc.communicate(timeout=30)
            self.assertEqual(proc.returncode, 0, err)
            return geometry, shots, err
        finally:
            x.close()

    def check(self, width, height, expected, scale):
        geometry, shots, err = self.run_on_screen(width, height)
        self.assertEqual(geometry, expected, err)
        self.assertTrue(shots, "no screenshot taken")
        ox, oy = expected[0], expected[1]

        def at(shot, px, py):
            return pixel(shot, ox + int(px * scale), oy + int(py * scale))

        def green(rgb):
            r, g, b = rgb
            return g > 120 and r < 80

        # The completed view (shown for 3 s before the game starts): the green
        # bar through the slot on both sides of the percentage plate. Under
        # load the last screenshot may come late, so any one of them will do.
        completed = [s for s in shots if green(at(s, 300, 766)) and green(at(s, 1150, 766))]
        self.assertTrue(completed, "no screenshot shows the full bar")
        shot = completed[-1]
        # Kept for a look afterwards, in this build's own folder: two runs on
        # one machine never share it.
        keep = Path(os.environ.get("SNS_SCREENSHOT_KEEP", BUILD_DIR / "screenshots"))
        keep.mkdir(parents=True, exist_ok=True)
        shutil.copy(shot, keep / f"sns-view-{width}x{height}.png")
        # Rows 0 to 20 are transparent: the stage colour shows, not the picture.
        self.assertEqual(at(shot, 700, 10), at(shot, 10, 10))

    def test_1920_by_1080(self):
        self.check(1920, 1080, (254, 122, 1412, 835), 1.0)

    def test_2560_by_1440(self):
        self.check(2560, 1440, (339, 163, 1882, 1113), 1882 / 1412)


WATCH = BUILD_DIR / "helpers" / "window-watch"


@unittest.skipIf(WINDOWS, "window-watch is a program of the Linux build")
@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("convert"), "Xvfb is not installed")
class FirstFramesUnderXvfb(LauncherTest):
    """What the main window shows from the moment it appears, frame by
    frame, as tests/helpers/window-watch sees it on the X server."""

    def watch(self, args=("T", "en", "US", "tag"), **kw):
        """Runs the launcher on a 1920x1080 screen of its own; the watched
        lines of the main window, and the folder of its frames."""
        frames = self.tmp / "frames"
        frames.mkdir()
        with Xvfb() as x:
            self.run_launcher(*args, prefix=(str(WATCH), TITLE),
                              env={"DISPLAY": x.display, "SDL_VIDEODRIVER": "", "WINDOW_WATCH_FRAMES": str(frames)},
                              **kw)
        return [line.split() for line in self.stdout.splitlines()], frames

    def test_the_window_appears_with_the_view_in_its_first_state(self):
        # The game is current: the engine completes the view before the
        # loop turns again. The first frame on the screen is the view all
        # the same (the bar empty, "Checking for updates"); the completed
        # view follows.
        self.install_game({"a.txt": b"a"}, ["T", "en", "US", "tag"])
        lines, frames = self.watch()
        self.assertEqual(self.code, 0, self.stderr)
        maps = [w for w in lines if w[0] == "map"]
        shown = [w for w in lines if w[0] == "frame"]
        self.assertEqual([w[3:5] for w in maps], [["1412", "835"]], lines)
        self.assertTrue(shown, lines)
        self.assertEqual([w[3:6] for w in shown if w[5] == "black"], [], "a black frame shown")
        self.assertTrue(all(w[3:5] == ["1412", "835"] for w in shown), lines)

        def bar(frame):
            return [pixel(frames / f"frame-{frame}.ppm", x, 766) for x in (300, 1150)]

        def green(rgb):
            return rgb[1] > 120 and rgb[0] < 80

        self.assertFalse(any(green(p) for p in bar(1)), "the first frame already shows the full bar")
        self.assertTrue(any(all(green(p) for p in bar(n)) for n in range(2, len(shown) + 1)),
                        "no frame shows the completed view")

    def test_a_self_update_shows_only_the_patcher_window(self):
        patcher = self.tmp / "patcher"
        patcher.mkdir()
        sign_program(find_built("record-args"), patcher / "patcher.exe")
        subprocess.run(["zip", "-q", str(self.root / "patcher.zip"), "patcher.exe"], cwd=patcher, check=True)
        game = Game(self.tmp / "game", {"a.txt": b"a"})
        self.publish(self.manifest_for(game, patcher_version="1.0.6"))
        # Slow enough that the patcher window is up for a while.
        self.server.set_faults({"/patcher.zip": {"rate": 100_000}})
        lines, _ = self.watch()
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.game_record()["args"], [])  # the patcher started
        self.assertEqual([w for w in lines if w[0] in ("map", "frame")], [], "the main window appeared")


if __name__ == "__main__":
    unittest.main()
