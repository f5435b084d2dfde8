"""A real window under Xvfb: geometry set through the kit as the X server
sees it, and pointer input from the X server reaching a sprite."""
import os
import re
import shutil
import subprocess
import sys
import unittest

BUILD = os.environ.get("SNS_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROBE = os.path.join(BUILD, "tests", "helpers", "window-probe", "window-probe")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402


def inner():
    """Runs on the test's X server: drives the probe and prints what it saw."""
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    probe = subprocess.Popen([PROBE], stdout=subprocess.PIPE, text=True, env=env)
    lines = []
    try:
        for line in probe.stdout:
            lines.append(line.strip())
            print(line.strip(), flush=True)
            if line.startswith("ready "):
                break
        xid = lines[-1].split()[1]
        info = subprocess.run(["xwininfo", "-id", xid], capture_output=True, text=True, check=True).stdout
        fields = {k: int(v) for k, v in re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info)}
        print("x11 %d %d %d %d" % (fields["Absolute upper-left X"], fields["Absolute upper-left Y"],
                                    fields["Width"], fields["Height"]), flush=True)
        # The sprite sits at (100, 50) of the stage, 80 by 60.
        subprocess.run(["xdotool", "mousemove", "310", "220"], check=True)
        subprocess.run(["xdotool", "mousemove", "315", "225", "click", "1"], check=True)
        for line in probe.stdout:
            print(line.strip(), flush=True)
        return probe.wait(timeout=30)
    finally:
        if probe.poll() is None:
            probe.kill()


class WindowUnderXvfb(unittest.TestCase):
    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb and xdotool")
    def test_geometry_and_pointer_input(self):
        self.assertTrue(os.path.exists(PROBE), PROBE)
        with Xvfb() as x:
            run = subprocess.run([sys.executable, __file__, "--inner"], capture_output=True, text=True, timeout=120,
                                 env=x.environment(dict(os.environ, SNS_BUILD_DIR=BUILD)))
        out = run.stdout.splitlines()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("screen 1920 1080", out)
        ready = next(l for l in out if l.startswith("ready "))
        self.assertEqual(ready.split()[2:], ["200", "150", "640", "480"])
        self.assertIn("x11 200 150 640 480", out)
        events = [l for l in out if l.split()[0] in ("rollOver", "mouseDown", "mouseUp", "click")]
        self.assertEqual(events[0].split()[0], "rollOver")
        self.assertEqual(events[1:], ["mouseDown 15 25 115 75", "mouseUp 15 25 115 75", "click 15 25 115 75"])


if __name__ == "__main__":
    if "--inner" in sys.argv:
        sys.exit(inner())
    unittest.main()
