"""Bad answers to the full install's archive request, and a URL with a control character in it."""

import os
import shutil
import unittest

from launcher_support import Game
from server_answers import FLOOR, INSTALL_BOX, ServerAnswers, bad_answers, snapshot


class ArchiveAnswers(ServerAnswers):
    """The full install: the game archive answered badly."""

    files = {"a.txt": b"alpha", "maps/m.bin": os.urandom(30000)}

    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", self.files)
        self.game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(self.game))
        self.size = (self.root / "game.zip").stat().st_size

    def assertNothingInstalled(self):
        files = [p for p, v in snapshot(self.storage).items() if v != "folder"]
        self.assertEqual(files, [])

    def test_bad_answers_fail_the_install_and_a_healthy_run_installs(self):
        for name, fault in bad_answers(self.url("/game.zip"), self.size):
            with self.subTest(name):
                self.server.set_faults({"/game.zip": fault})
                self.run_limited(wait_for_game=False)
                self.assertFailedWith(INSTALL_BOX)
                self.assertNothingInstalled()
                self.assertHealthyRunRepairs(self.game.files)
                shutil.rmtree(self.storage / "data")  # uninstalled for the next case

    def test_a_control_character_in_the_archive_url_is_never_sent(self):
        # The NUL would cut it to the archive's own URL, which is served.
        self.publish(self.manifest_for(self.game, compressedDataPath=self.url("/game.zip") + "\u0000.txt"))
        self.run_limited(wait_for_game=False)
        self.assertFailedWith(INSTALL_BOX)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
        self.assertNothingInstalled()
        self.publish(self.manifest_for(self.game))
        self.assertHealthyRunRepairs(self.game.files)

    def test_a_slow_but_steady_archive_installs(self):
        # Several times the floor's time at four times its speed.
        big = Game(self.tmp / "big", {"a.txt": b"alpha", "big.bin": os.urandom(10 * 4 * FLOOR)})
        self.game = big
        big.archive(self.root / "game.zip")
        self.publish(self.manifest_for(big))
        self.server.set_faults({"/game.zip": {"rate": 4 * FLOOR}})
        self.run_limited()
        self.assertRanAndInstalled(big.files)


if __name__ == "__main__":
    unittest.main()
