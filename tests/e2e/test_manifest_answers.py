"""Bad answers to the manifest request, its deadline and its cap, and a patcher URL with a control character."""

import shutil
import unittest

from launcher_support import Game
from server_answers import CONNECTION_BOX, FLOOR, ServerAnswers, bad_answers


class ManifestAnswers(ServerAnswers):
    """The manifest request: a bad answer or one that takes too long is a connection error."""

    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", {"a.txt": b"alpha"})
        self.game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(self.game))

    def check_connection_error(self):
        self.assertFailedWith(CONNECTION_BOX)
        self.assertFalse((self.storage / "data").exists())
        self.assertNoTemporaries()
        self.assertHealthyRunRepairs(self.game.files)
        shutil.rmtree(self.storage / "data")  # uninstalled for the next case

    def test_bad_answers_are_a_connection_error(self):
        size = (self.root / "update" / "manifest.json").stat().st_size
        for name, fault in bad_answers(self.url("/update/manifest.json"), size):
            with self.subTest(name):
                self.server.set_faults({"/update/manifest.json": fault})
                self.run_limited(wait_for_game=False)
                self.check_connection_error()

    def test_a_manifest_that_takes_longer_than_its_deadline(self):
        # Above the floor all along, but longer than the 4 s of the deadline.
        self.publish(self.manifest_for(self.game, padding="x" * (12 * 2 * FLOOR)))
        self.server.set_faults({"/update/manifest.json": {"rate": 2 * FLOOR}})
        self.run_limited(wait_for_game=False)
        self.assertIn("timed out", self.stdout + self.stderr)
        self.publish(self.manifest_for(self.game))
        self.check_connection_error()

    def test_a_manifest_over_the_cap_is_refused_with_its_cause_traced(self):
        cap = 64 << 20
        self.publish(self.manifest_for(self.game, padding="x" * cap))
        self.run_limited(wait_for_game=False)
        self.assertIn("the update manifest could not be fetched: the answer is larger than %d bytes (64 MiB)" % cap,
                      self.stdout + self.stderr)
        self.publish(self.manifest_for(self.game))
        self.check_connection_error()

    def test_a_manifest_over_the_old_cap_is_taken(self):
        manifest = self.manifest_for(self.game, padding="x" * (20 << 20))
        self.publish(manifest)
        self.run_limited()
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        self.assertEqual(self.local_manifest()[1], manifest)

    def test_a_control_character_in_the_patcher_url_is_never_sent(self):
        self.publish(self.manifest_for(self.game, patcher_version="1.0.6",
                                       patcherURL=self.url("/game.zip") + "\u0000"))
        self.run_limited(wait_for_game=False)
        self.assertFailedWith(CONNECTION_BOX)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
        self.assertFalse((self.storage / "patch").exists())
        self.assertNoTemporaries()


if __name__ == "__main__":
    unittest.main()
