"""Changed-file updates by hash and missing-file repairs."""

import unittest

from launcher_support import LauncherTest, content_hash

ARGS = ["T", "de", "DE", "entry"]


class InstalledGame(LauncherTest):
    """A game installed by a first run, then a second manifest published."""

    files = {
        "a.txt": b"alpha",
        "b.txt": b"bravo",
        "dir/c.txt": b"charlie",
        "web/index.php": b"<?php",
        "web/PAGE.PHP": b"<?PHP",
        "web/page.php.bak": b"backup",
    }

    def setUp(self):
        super().setUp()
        self.install_game(self.files, ARGS)

    def publish_version(self, version, changes, entries=None):
        """Publishes `changes` (name -> bytes) as a new game version."""
        for name, data in changes.items():
            self.game.files[name] = data
        self.game.version = version
        self.publish_files(self.game, list(changes))
        self.manifest = self.manifest_for(self.game, entries=entries)
        self.publish(self.manifest)



class ChangedFiles(InstalledGame):
    def test_newer_version_fetches_files_whose_hash_changed(self):
        self.publish_version("1.0.1", {"a.txt": b"alpha 2", "dir/c.txt": b"charlie 2"})
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.fetched(), ["/data/a.txt", "/data/dir/c.txt"])
        self.assertEqual(self.installed("a.txt").read_bytes(), b"alpha 2")
        self.assertEqual(self.installed("dir/c.txt").read_bytes(), b"charlie 2")
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.1")
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_hash_listed_under_another_path_is_not_fetched(self):
        entries = self.game.entries()
        entries.append({"path": "\\moved\\copy.txt", "hash": content_hash(b"bravo")})
        self.publish_version("1.0.1", {}, entries=entries)
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.fetched(), [])
        # Nothing fetched: the older copy stays, so the next run compares again.
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.0")

    def test_two_entries_with_one_new_hash_are_both_fetched(self):
        data = b"shared new content"
        (self.root / "data" / "x1.txt").write_bytes(data)
        (self.root / "data" / "x2.txt").write_bytes(data)
        entries = self.game.entries() + [{"path": "\\x1.txt", "hash": content_hash(data)},
                                         {"path": "\\x2.txt", "hash": content_hash(data)}]
        self.publish_version("1.1.0", {}, entries=entries)
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.fetched(), ["/data/x1.txt", "/data/x2.txt"])

    def test_paths_with_spaces_and_backslashes_become_urls(self):
        data = b"spaced"
        (self.root / "data" / "sub dir").mkdir()
        (self.root / "data" / "sub dir" / "file name.ext").write_bytes(data)
        entries = self.game.entries() + [{"path": "\\sub dir\\file name.ext", "hash": content_hash(data)}]
        self.publish_version("1.0.1", {}, entries=entries)
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.fetched(), ["/data/sub%20dir/file%20name.ext"])
        self.assertEqual(self.installed("sub dir/file name.ext").read_bytes(), data)

    def test_a_path_that_climbs_out_of_data_is_never_written(self):
        evil = b"#!/bin/sh\necho owned\n"
        (self.root / "evil.sh").write_bytes(evil)
        entries = self.game.entries() + [{"path": "\\..\\..\\evil.sh", "hash": content_hash(evil)}]
        self.publish_version("1.0.1", {}, entries=entries)
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Update Error", "Could not complete the update.")
        self.assertFalse((self.storage.parent / "evil.sh").exists())
        self.assertFalse((self.storage / "evil.sh").exists())
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.0")


class FailedFiles(InstalledGame):
    def test_failed_php_in_the_middle_and_at_the_end_is_skipped(self):
        self.publish_version("1.0.1", {"a.txt": b"A", "web/index.php": b"<?php 2", "b.txt": b"B",
                                       "web/page.php.bak": b"bak 2"})
        self.server.set_faults({"/data/web/index.php": {"status": 404}, "/data/web/page.php.bak": {"status": 500}})
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        self.assertEqual(self.installed("a.txt").read_bytes(), b"A")
        self.assertEqual(self.installed("b.txt").read_bytes(), b"B")
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.1")
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_failed_other_file_shows_update_error_and_keeps_the_old_copy(self):
        self.publish_version("1.0.1", {"a.txt": b"A", "b.txt": b"B"})
        self.server.set_faults({"/data/b.txt": {"status": 404}})
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Update Error", "Could not complete the update.")
        self.assertEqual(self.installed("a.txt").read_bytes(), b"A")
        self.assertEqual(self.installed("b.txt").read_bytes(), b"bravo")
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.0")
        self.assertFalse(self.args_file.exists())

    def test_a_transfer_cut_short_leaves_the_old_file(self):
        self.publish_version("1.0.1", {"a.txt": b"A" * 100000})
        self.server.set_faults({"/data/a.txt": {"abort_after": 5000}})
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertMessageBox("Update Error", "Could not complete the update.")
        self.assertEqual(self.installed("a.txt").read_bytes(), b"alpha")


class MissingFiles(InstalledGame):
    def test_repair_fetches_missing_files_except_php_extensions(self):
        for name in ("a.txt", "web/index.php", "web/PAGE.PHP", "web/page.php.bak"):
            self.installed(name).unlink()
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.fetched(), ["/data/a.txt", "/data/web/PAGE.PHP", "/data/web/page.php.bak"])
        self.assertFalse(self.installed("web/index.php").exists())
        self.assertEqual(self.installed("web/PAGE.PHP").read_bytes(), b"<?PHP")
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_repair_tests_existence_only(self):
        self.installed("a.txt").write_bytes(b"damaged")
        self.run_launcher(*ARGS)
        self.assertEqual(self.fetched(), [])
        self.assertEqual(self.installed("a.txt").read_bytes(), b"damaged")

    def test_older_remote_version_behaves_like_equal(self):
        self.game.version = "0.9.0"
        self.publish(self.manifest_for(self.game))
        self.installed("b.txt").unlink()
        self.run_launcher(*ARGS)
        self.assertEqual(self.fetched(), ["/data/b.txt"])


if __name__ == "__main__":
    unittest.main()
