"""A request to end the run from outside (SIGTERM, as from `kill` or a
session that ends): the run ends at once with the exit code it would have
had anyway, 0, and leaves nothing behind: while the launcher waits
(headless), and while a message box is shown in a real window (Xvfb)."""

import contextlib
import os
import shutil
import signal
import socket
import subprocess
import time
import unittest
from pathlib import Path

from launcher_support import WINDOWS, Game, LauncherTest
from test_view_xvfb import window_geometry
from xvfb import Xvfb

INSTALLATION_ERROR = "Installation Error"


def alive(pid):
    """Whether a process runs (a zombie that waits for its parent does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


@unittest.skipIf(WINDOWS, "signals are for the Linux build")
class EndRequest(LauncherTest):
    @contextlib.contextmanager
    def launcher(self, display=None):
        """The running launcher, headless or on `display`; killed if it outlives the block."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        env.update({"DISPLAY": display} if display else {"SDL_VIDEODRIVER": "dummy"})
        env["XDG_DATA_HOME"] = str(self.data_home)
        proc = subprocess.Popen(self.launcher_command("T", "en", "US", "tag"), cwd=self.work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            yield proc
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stderr.close()

    def assertNoTemporaries(self):
        self.assertEqual([p for p in Path(self.storage_home).rglob("*")
                          if p.name.startswith((".sns-partial-", ".sns-download-"))], [])

    def test_sigterm_while_the_manifest_is_awaited_ends_the_run(self):
        # A server that takes the connection and never answers: nothing
        # wakes the launcher but the request to end.
        self.server.__exit__(None, None, None)
        silent = socket.socket()
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        silent.bind(("127.0.0.1", 0))
        silent.listen(4)
        silent.settimeout(30)  # a launcher that never connects fails the test, not the suite
        self.addCleanup(silent.close)
        self.use_manifest_port(silent.getsockname()[1])
        with self.launcher() as proc:
            accepted, _ = silent.accept()
            self.addCleanup(accepted.close)
            time.sleep(0.3)  # the launcher is waiting by now
            self.assertIsNone(proc.poll())
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=10), 0)
            self.assertNotIn("Error", proc.stderr.read())
        self.assertNoTemporaries()

    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xwininfo"), "Xvfb is not installed")
    def test_sigterm_while_a_message_box_is_shown_ends_the_run_as_the_box_would(self):
        # SDL shows the box from a process of its own, a child of the launcher.
        game = Game(self.tmp / "game", {"a.txt": b"a" * 10_000})
        self.publish(self.manifest_for(game))
        self.server.set_faults({"/game.zip": {"status": 404}})
        # Who hears the signal: the launcher alone (kill), the box's process
        # alone, or both (a session that ends signals every process).
        for hears in (("launcher",), ("box",), ("launcher", "box")):
            with self.subTest(signalled=hears), Xvfb() as x, self.launcher(x.display) as proc:
                deadline = time.monotonic() + 30
                while window_geometry(x.display, INSTALLATION_ERROR) is None:
                    self.assertIsNone(proc.poll(), "the launcher ended before its box showed")
                    self.assertLess(time.monotonic(), deadline, "no box shown")
                    time.sleep(0.05)
                boxes = subprocess.run(["pgrep", "-P", str(proc.pid)], capture_output=True, text=True).stdout.split()
                self.assertEqual(len(boxes), 1, boxes)
                box = int(boxes[0])
                for who in hears:
                    os.kill(proc.pid if who == "launcher" else box, signal.SIGTERM)
                self.assertEqual(proc.wait(timeout=10), 0)
                end = time.monotonic() + 10
                while alive(box) and time.monotonic() < end:
                    time.sleep(0.05)
                self.assertFalse(alive(box), "the box's process outlived the run")
                self.assertNoTemporaries()


if __name__ == "__main__":
    unittest.main()
