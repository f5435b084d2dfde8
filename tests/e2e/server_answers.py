"""Shared by the tests of what the launcher does with an update server that
breaks the rules of a plain answer (test_file_answers, test_archive_answers,
test_manifest_answers).

Only a whole 200 answer of the announced length, in no coding the launcher
did not ask for, is a file; a URL with a control character is never sent;
a server that stalls or drips, or a manifest that takes too long, fails the
transfer. Each failure ends the run with the box of the transfer it hit and
exit code 0, leaves no file behind, and a healthy run afterwards repairs
everything.

The launcher runs with shorter transfer limits, through the test build's
own setting: a floor of 16 KiB/s held for 2 s, and a manifest deadline of
4 s, so that a drip fails in seconds. The slow but steady transfers send at
four times the floor and last several times the floor's time.
"""

from pathlib import Path

from launcher_support import LauncherTest

ARGS = ["T", "en", "GB", "tag"]
LIMITS = {"SNS_TEST_TRANSFER_LIMITS": "16384:2:4"}
FLOOR = 16384

UPDATE_BOX = ("Update Error", "Could not complete the update.")
INSTALL_BOX = ("Installation Error", "Could not perform the installation.")
CONNECTION_BOX = ("Connection Error", "Could not connect to the remote update server.")


def bad_answers(url, size):
    """Answers that are no whole, plain file, for a file of `size` bytes at `url`."""
    return [
        ("204 no content", {"status": 204}),
        ("206 partial content", {"partial": 10}),
        ("302 with no place to go", {"status": 302}),
        ("a redirect loop", {"redirect": url}),
        ("two different lengths", {"lengths": [3, size]}),
        ("a length that is no number", {"lengths": ["%dx" % size]}),
        ("a length longer than the body", {"lengths": [size + 100]}),
        ("gzip unasked", {"encoding": "gzip"}),
        ("deflate unasked", {"encoding": "deflate"}),
        ("gzip as a transfer coding", {"transfer_coding": "gzip"}),
        ("a drip of 2 bytes a second", {"rate": 2}),
        ("silence after 10 bytes", {"stall_after": 10}),
        ("no answer at all", {"silent": True}),
    ]


def snapshot(folder):
    """Every file below a folder with its bytes, and every folder; not the
    runs' journals, which stay for the next run to sweep by."""
    folder = Path(folder)
    out = {}
    if folder.exists():
        for p in sorted(folder.rglob("*")):
            if p.name.startswith(".sns-journal-"):
                continue
            rel = str(p.relative_to(folder))
            out[rel] = p.read_bytes() if p.is_file() else "folder"
    return out


class ServerAnswers(LauncherTest):
    def run_limited(self, wait_for_game=True):
        self.server.clear_requests()
        if self.args_file.exists():
            self.args_file.unlink()
        self.run_launcher(*ARGS, env=LIMITS, wait_for_game=wait_for_game)

    def assertFailedWith(self, box):
        self.assertEqual(self.code, 0, self.stderr)
        self.assertMessageBox(*box)
        self.assertFalse(self.args_file.exists(), "the game was started")

    def assertNoTemporaries(self):
        left = [p for p in snapshot(self.storage_home) if Path(p).name.startswith(".sns-")]
        self.assertEqual(left, [])

    def assertRanAndInstalled(self, files):
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        for name, data in files.items():
            self.assertEqual(self.installed(name).read_bytes(), data, name)

    def assertHealthyRunRepairs(self, files):
        self.server.set_faults({})
        self.run_limited()
        self.assertRanAndInstalled(files)
        self.assertEqual(self.local_manifest()[1]["clientVersion"], self.game.version)
        self.assertEqual(self.game_record()["args"], ARGS)
