"""An X server of a test's own, for the programs that open real windows."""

import os
import subprocess


class Xvfb:
    """Xvfb picks a free display itself and names it once it takes
    connections, so suites that run at the same time never race for one
    number (as `xvfb-run -a` can). It never resets: by default it does each
    time its last client leaves, as every xdotool or xwininfo call does, and
    a program that connects meanwhile finds no display (SDL then runs it
    without a window)."""

    def __init__(self, width=1920, height=1080):
        r, w = os.pipe()
        try:
            self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24",
                                          "-nolisten", "tcp", "-noreset"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(w,))
        finally:
            os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.wait(5)
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def environment(self, base):
        """`base` with this server as the display."""
        return dict(base, DISPLAY=self.display)

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
