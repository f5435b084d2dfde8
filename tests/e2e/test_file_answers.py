"""Bad answers to the per-file chain's requests, and a URL with a control character in it."""

import os
import unittest

from server_answers import ARGS, FLOOR, UPDATE_BOX, ServerAnswers, bad_answers


class FileAnswers(ServerAnswers):
    """The per-file chain: four changed files, the second one answered badly."""

    old = {"a.txt": b"alpha", "b.bin": b"bravo", "c.txt": b"charlie", "dir/d.txt": b"delta"}

    def setUp(self):
        super().setUp()
        self.install_game(self.old, ARGS)
        self.old_copy = (self.storage / "data" / "manifest.dat").read_bytes()
        self.new = {name: os.urandom(20000) for name in self.old}
        for name, data in self.new.items():
            self.game.files[name] = data
        self.game.version = "1.0.1"
        self.publish_files(self.game, list(self.new))
        self.publish(self.manifest_for(self.game))

    def check_refused(self):
        """a.txt was written before b.bin failed; nothing after it was."""
        self.assertFailedWith(UPDATE_BOX)
        self.assertEqual(self.installed("a.txt").read_bytes(), self.new["a.txt"])
        for name in ("b.bin", "c.txt", "dir/d.txt"):
            self.assertEqual(self.installed(name).read_bytes(), self.old[name], name)
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.0")
        self.assertNoTemporaries()

    def back_to_the_old_version(self):
        for rel, data in self.old.items():
            self.installed(rel).write_bytes(data)
        (self.storage / "data" / "manifest.dat").write_bytes(self.old_copy)

    def test_bad_answers_fail_the_update_and_a_healthy_run_repairs_it(self):
        for name, fault in bad_answers(self.url("/data/b.bin"), len(self.new["b.bin"])):
            with self.subTest(name):
                self.server.set_faults({"/data/b.bin": fault})
                self.run_limited(wait_for_game=False)
                self.check_refused()
                self.assertHealthyRunRepairs(self.new)
                self.back_to_the_old_version()

    def test_a_control_character_in_data_path_is_never_sent(self):
        # With the NUL, the URL was cut to the archive's and the archive written as the file.
        for prefix in (self.url("/game.zip") + "\u0000", self.url("/data") + "\n", self.url("/da\u0007ta")):
            with self.subTest(prefix=prefix):
                self.publish(self.manifest_for(self.game, dataPath=prefix))
                self.run_limited(wait_for_game=False)
                self.assertFailedWith(UPDATE_BOX)
                self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
                for name, data in self.old.items():
                    self.assertEqual(self.installed(name).read_bytes(), data, name)
                self.assertNoTemporaries()
        self.publish(self.manifest_for(self.game))
        self.assertHealthyRunRepairs(self.new)

    def test_a_slow_but_steady_file_arrives(self):
        big = os.urandom(12 * FLOOR * 4)
        self.game.files["b.bin"] = self.new["b.bin"] = big
        self.publish_files(self.game, ["b.bin"])
        self.publish(self.manifest_for(self.game))
        self.server.set_faults({"/data/b.bin": {"rate": 4 * FLOOR}})
        self.run_limited()
        self.assertRanAndInstalled(self.new)


if __name__ == "__main__":
    unittest.main()
