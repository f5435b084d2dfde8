"""What the launcher meets on the player's own disk: links the player made,
things of the wrong kind in data\\ or patch\\, temporary files that a run
ended early left, and paths longer than Windows' old limit."""

import fcntl
import os
import signal
import subprocess
import unittest
import zipfile

from launcher_support import WINDOWS, Game, LauncherTest, find_built

ARGS = ["T", "de", "DE", "entry"]
PARTIAL = ".sns-partial-"
DOWNLOAD = ".sns-download-"
JOURNAL = ".sns-journal-"
SANITIZED = bool(os.environ.get("SNS_SANITIZE"))


class DiskTest(LauncherTest):
    files = {"a.txt": b"alpha", "maps/level.map": b"level one", "big.pak": b"big one"}

    def setUp(self):
        super().setUp()
        self.outside = self.tmp / "outside"
        self.outside.mkdir()

    def make_game(self, files=None):
        self.game = Game(self.tmp / "game", self.files if files is None else files)
        self.game.archive(self.root / "game.zip")
        self.publish_files(self.game)
        self.publish(self.manifest_for(self.game))

    def publish_version(self, version, changes):
        for name, data in changes.items():
            self.game.files[name] = data
        self.game.version = version
        self.publish_files(self.game, list(changes))
        self.publish(self.manifest_for(self.game))

    def run_healthy(self, fetched, args=ARGS):
        """A run that fetches exactly `fetched` after the manifest and starts the game."""
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        # A few requests go out at once: their order is the launcher's, not the server log's.
        self.assertEqual(sorted(self.requested_paths()), sorted(["/update/manifest.json"] + fetched))
        self.assertEqual(self.fetched(), [p for p in fetched if p.startswith("/data/")])
        self.assertEqual(self.game_record()["args"], args)
        self.args_file.unlink()
        self.server.clear_requests()

    def update_and_repair(self, where):
        """A new version of every data file, then one of them gone: each fetched to `where`."""
        new = {"a.txt": b"alpha 2", "big.pak": b"big two", "maps/level.map": b"level two"}
        self.publish_version("1.0.1", new)
        self.run_healthy(["/data/" + n for n in sorted(new)])
        for name, data in new.items():
            self.assertEqual(where(name).read_bytes(), data, name)
        where("maps/level.map").unlink()
        self.run_healthy(["/data/maps/level.map"])
        self.assertEqual(where("maps/level.map").read_bytes(), b"level two")


class Links(DiskTest):
    """A game moved to another disk, a big folder or file linked there: the
    links are followed, and stay as the player made them."""

    def test_data_a_link_to_a_folder_elsewhere(self):
        self.make_game()
        self.storage.mkdir(parents=True)
        os.symlink(self.outside, self.storage / "data")
        self.run_healthy(["/game.zip"])
        self.assertEqual((self.outside / "a.txt").read_bytes(), b"alpha")
        self.assertTrue((self.outside / "manifest.dat").is_file())
        self.update_and_repair(lambda name: self.outside / name)
        self.assertTrue((self.storage / "data").is_symlink())

    def test_a_linked_subfolder(self):
        self.make_game()
        self.installed("").mkdir(parents=True)
        (self.outside / "maps").mkdir()
        os.symlink(self.outside / "maps", self.installed("maps"))
        self.run_healthy(["/game.zip"])
        self.assertEqual((self.outside / "maps" / "level.map").read_bytes(), b"level one")
        self.update_and_repair(self.installed)
        self.assertTrue(self.installed("maps").is_symlink())
        self.assertEqual((self.outside / "maps" / "level.map").read_bytes(), b"level two")

    @unittest.skipIf(WINDOWS, "Wine makes no link to a file, and shows the host's as the file itself")
    def test_a_linked_file(self):
        self.make_game()
        self.run_healthy(["/game.zip"])
        self.installed("big.pak").rename(self.outside / "big.pak")
        os.symlink(self.outside / "big.pak", self.installed("big.pak"))
        # Another name of the same file: a replace never writes into it.
        os.link(self.outside / "big.pak", self.outside / "backup.pak")
        self.run_healthy([])  # the linked file is there
        self.update_and_repair(self.installed)
        self.assertTrue(self.installed("big.pak").is_symlink())
        self.assertEqual((self.outside / "big.pak").read_bytes(), b"big two")
        self.assertEqual((self.outside / "backup.pak").read_bytes(), b"big one")
        self.assertEqual(sorted(p.name for p in self.outside.iterdir()), ["backup.pak", "big.pak"])
        # The linked file gone: the link leads nowhere, and the file fetched
        # again takes its place.
        (self.outside / "big.pak").unlink()
        self.run_healthy(["/data/big.pak"])
        self.assertFalse(self.installed("big.pak").is_symlink())
        self.assertEqual(self.installed("big.pak").read_bytes(), b"big two")


    def test_an_archive_entry_never_becomes_a_link(self):
        # Info-ZIP stores a link as a link entry (-y); a later entry goes below its name.
        self.make_game({"linkdir/f.txt": b"inside"})
        links = self.tmp / "links"
        links.mkdir()
        os.symlink(self.outside, links / "linkdir")
        (self.root / "game.zip").unlink()
        subprocess.run(["zip", "-q", "-y", str(self.root / "game.zip"), "linkdir"], cwd=links, check=True)
        subprocess.run(["zip", "-q", str(self.root / "game.zip"), "Solvara.exe", "linkdir/f.txt"],
                       cwd=self.tmp / "game", check=True)
        self.run_healthy(["/game.zip"])
        self.assertEqual(self.installed("linkdir/f.txt").read_bytes(), b"inside")
        self.assertEqual([p for p in self.installed("").rglob("*") if p.is_symlink()], [])
        self.assertEqual(list(self.outside.iterdir()), [])


class InTheWay(DiskTest):
    """Something of the wrong kind in data\\ or patch\\ is cleared away, and
    nothing outside them is touched."""

    def assertInstalled(self):
        for name, data in self.game.files.items():
            self.assertTrue(self.installed(name).is_file(), name)
            self.assertEqual(self.installed(name).read_bytes(), data, name)

    def folder_with_a_link(self, path):
        """A folder that holds files, a subfolder and a link to a folder outside
        (under Wine no link: a host's link is seen, but no Windows call removes
        one without touching what it leads to, so the removal would fail)."""
        (path / "inner" / "deeper").mkdir(parents=True)
        (path / "inner" / "deeper" / "x.bin").write_bytes(b"x")
        (self.outside / "keep.txt").write_bytes(b"keep")
        if not WINDOWS:
            os.symlink(self.outside, path / "inner" / "outside")

    def assertOutsideUntouched(self):
        self.assertEqual([p.name for p in self.outside.iterdir()], ["keep.txt"])

    def test_an_archive_with_a_file_before_a_folder_of_the_same_name(self):
        # Python's zipfile writes the entries in the order given.
        self.make_game({"sub/b.bin": b"bravo"})
        with zipfile.ZipFile(self.root / "game.zip", "w") as z:
            z.writestr("Solvara.exe", self.game.files["Solvara.exe"])
            z.writestr("sub", b"a file first")
            z.writestr("sub/b.bin", b"bravo")
        self.run_healthy(["/game.zip"])
        self.assertInstalled()
        self.publish_version("1.0.1", {"sub/b.bin": b"bravo 2"})
        self.run_healthy(["/data/sub/b.bin"])
        self.assertInstalled()

    def test_a_folder_where_a_game_file_must_be(self):
        self.make_game()
        self.run_healthy(["/game.zip"])
        for name in ("Solvara.exe", "a.txt"):
            with self.subTest(name=name):
                self.installed(name).unlink()
                self.folder_with_a_link(self.installed(name))
                self.run_healthy(["/data/" + name])
                self.assertInstalled()
                self.assertOutsideUntouched()
                os.unlink(self.outside / "keep.txt")
        # And in the way of an update.
        self.installed("big.pak").unlink()
        self.folder_with_a_link(self.installed("big.pak"))
        self.publish_version("1.0.1", {"big.pak": b"big two"})
        self.run_healthy(["/data/big.pak"])
        self.assertInstalled()
        self.assertOutsideUntouched()

    def test_a_file_where_data_must_be(self):
        self.make_game()
        self.storage.mkdir(parents=True)
        (self.storage / "data").write_bytes(b"a file")
        self.run_healthy(["/game.zip"])
        self.assertInstalled()

    def self_update(self):
        """Publishes a newer launcher."""
        self.publish_patcher()
        self.make_game()
        self.publish(self.manifest_for(self.game, patcher_version="1.0.6"))

    def assertPatcherStarted(self):
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/patcher.zip"])
        self.assertEqual(self.game_record()["args"], [])  # the patcher, with no arguments
        patch = self.storage / "patch"
        self.assertTrue((patch / "installation.txt").is_file())
        self.assertTrue((patch / "patcher.exe").is_file())
        self.assertEqual((patch / "notes" / "changes.txt").read_text(), "new launcher")

    def test_in_the_way_in_patch(self):
        self.self_update()
        patch = self.storage / "patch"
        cases = {
            "a file where patch must be": lambda: patch.write_bytes(b"a file"),
            "a folder where patcher.exe must be": lambda: self.folder_with_a_link(patch / "patcher.exe"),
            "a folder where installation.txt must be": lambda: self.folder_with_a_link(patch / "installation.txt"),
        }
        for name, arrange in cases.items():
            with self.subTest(name):
                self.storage.mkdir(parents=True, exist_ok=True)
                subprocess.run(["rm", "-rf", str(patch)], check=True)
                if name != "a file where patch must be":
                    patch.mkdir()
                arrange()
                self.run_launcher(*ARGS)
                self.assertPatcherStarted()
                if (self.outside / "keep.txt").exists():
                    self.assertOutsideUntouched()
                    os.unlink(self.outside / "keep.txt")
                self.args_file.unlink()
                self.server.clear_requests()


def temporaries(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                  if p.name.startswith(PARTIAL) or p.name.startswith(DOWNLOAD))


@unittest.skipIf(SANITIZED, "a sanitizer changes what this measures")
class LeftOvers(DiskTest):
    """Every temporary file of ours that a run ended early left is found by
    the next one, wherever it was; a live launcher's stay."""

    def limit_file_size(self, limit):
        def apply():
            import resource
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        return apply

    @unittest.skipIf(WINDOWS, "the file-size limit that kills the run would bind the wineserver too")
    def test_a_killed_runs_temporaries_go_though_no_later_run_writes_there(self):
        room = find_built("record-args").stat().st_size + 1024 * 1024
        self.make_game({"small.txt": b"small", "maps/big.map": os.urandom(room + 3 * 1024 * 1024)})
        # Over an older copy, so that the new bytes wait under a temporary
        # name (a new file may have none until it is whole).
        self.installed("maps").mkdir(parents=True)
        self.installed("maps/big.map").write_bytes(b"old")
        self.run_launcher(*ARGS, wait_for_game=False, preexec_fn=self.limit_file_size(room))
        self.assertEqual(self.code, -signal.SIGXFSZ, self.stderr)
        left = temporaries(self.storage)
        self.assertTrue(any(p.startswith("data/maps/") for p in left), left)
        # The next game has no maps: no later run writes in data/maps.
        self.server.clear_requests()
        self.make_game({"small.txt": b"small"})
        self.run_healthy(["/game.zip"])
        self.assertEqual(temporaries(self.storage), [])
        self.run_healthy([])
        self.assertEqual(temporaries(self.storage), [])

    def plant(self, path, data=b"left"):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    def journal(self, mark, folder):
        """What a run writes in its journal before it makes its files: its
        mark, then the folder as the launcher names it, each ended by a NUL."""
        name = str(folder) + "/"
        if WINDOWS:
            name = "C:" + name.split("drive_c", 1)[1]
        return (mark + "\0" + name + "\0").encode()

    def test_left_in_folders_an_ended_runs_journal_names_and_in_the_storage_folder(self):
        self.make_game({"a.txt": b"alpha"})
        self.run_healthy(["/game.zip"])
        sub = self.installed("sub")
        self.plant(self.storage / (JOURNAL + "3"), self.journal("Ab12Cd34Ef", sub))
        self.plant(sub / (PARTIAL + "Ab12Cd34Ef-7-x.bin"))
        self.plant(self.storage / (DOWNLOAD + "Gh56Ij"))
        self.plant(sub / ".x.bin.tmp", b"not ours")
        self.run_healthy([])
        self.assertEqual(temporaries(self.storage), [])
        self.assertEqual([p.name for p in sub.iterdir()], [".x.bin.tmp"])
        self.assertEqual((self.storage / (JOURNAL + "3")).read_bytes(), b"")

    @unittest.skipIf(WINDOWS, "a host's lock is not what Windows' sharing sees")
    def test_a_live_launchers_temporaries_stay(self):
        self.make_game({"a.txt": b"alpha"})
        self.run_healthy(["/game.zip"])
        sub = self.installed("sub")
        dead = sub / (PARTIAL + "Dead000000-1-y.bin")
        live = sub / (PARTIAL + "Live000000-1-x.bin")
        self.plant(self.storage / (JOURNAL + "3"), self.journal("Dead000000", sub))
        self.plant(dead)
        # A launcher still running: its journal (naming the same folder) held.
        self.plant(self.storage / (JOURNAL + "4"), self.journal("Live000000", sub))
        self.plant(live)
        with open(self.storage / (JOURNAL + "4"), "rb") as journal:
            fcntl.flock(journal, fcntl.LOCK_EX)
            self.run_healthy([])
            self.assertEqual([p.name for p in sub.iterdir()], [live.name])
            self.assertEqual((self.storage / (JOURNAL + "4")).read_bytes(), self.journal("Live000000", sub))
        # Once it has ended, the next run takes what it left.
        self.run_healthy([])
        self.assertEqual([p.name for p in sub.iterdir()], [])


class LongPaths(DiskTest):
    def test_a_game_file_whose_full_path_passes_three_hundred_characters(self):
        deep = "/".join(["folder-of-forty-characters-in-its-name-" + str(i) for i in range(6)]) + "/file.txt"
        self.make_game({"a.txt": b"alpha", deep: b"deep"})
        self.assertGreater(len(str(self.installed(deep))), 300)
        self.run_healthy(["/game.zip"])
        self.assertEqual(self.installed(deep).read_bytes(), b"deep")
        self.publish_version("1.0.1", {deep: b"deep 2"})
        self.run_healthy(["/data/" + deep])
        self.assertEqual(self.installed(deep).read_bytes(), b"deep 2")
        self.installed(deep).unlink()
        self.run_healthy(["/data/" + deep])
        self.assertEqual(self.installed(deep).read_bytes(), b"deep 2")


if __name__ == "__main__":
    unittest.main()
