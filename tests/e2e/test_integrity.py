"""What the launcher writes and starts stays sound against a hostile server and a damaged disk.

Manifest paths that lead out of data, deeply nested JSON, temporary files
left by failed or killed runs, and programs that fail their signature check
(links and things in the way on the player's disk: test_disk.py).
"""

import json
import os
import resource
import shutil
import signal
import subprocess
import unittest
import zlib
from pathlib import Path

from launcher_support import WINDOWS, Game, LauncherTest, content_hash, find_built, sign_program

# A sanitizer's own memory and its way of ending a process change what
# these measure: peak memory, the room on a full disk, a run cut short by a
# file-size limit.
SANITIZED = bool(os.environ.get("SNS_SANITIZE"))

ARGS = ["T", "de", "DE", "entry"]
TEMPORARY_PREFIX = ".sns-partial-"


def tree(folder):
    """Every path below a folder, links not followed."""
    folder = Path(folder)
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


def temporaries(folder):
    return [p for p in tree(folder) if Path(p).name.startswith(TEMPORARY_PREFIX)]


class Installed(LauncherTest):
    """A small game installed by a first run."""

    files = {"a.txt": b"alpha", "dir/b.txt": b"bravo"}

    def setUp(self):
        super().setUp()
        self.install_game(self.files, ARGS)

    def next_run(self):
        if self.args_file.exists():
            self.args_file.unlink()
        self.server.clear_requests()

    def publish_entry(self, path, data, version="1.0.1"):
        """A new game version that adds one entry."""
        self.game.version = version
        entries = self.game.entries() + [{"path": path, "hash": content_hash(data)}]
        self.publish(self.manifest_for(self.game, entries=entries))

class ManifestPaths(Installed):
    # Each road out of data, and what the old join made of it.
    roads_out = [
        "_\\..\\..\\patch\\patcher.exe",  # up out of data, into patch\ beside the patcher
        "..\\evil.txt",
        "\\..\\evil.txt",
        "\\..\\..\\..\\evil.txt",
        "\\a\\..\\..\\evil.txt",
        "\\..\\data\\back-in.txt",         # out and back in is out
        "C:\\Windows\\evil.dll",
        "\\C:\\evil.dll",
        "\\x.txt:stream",
        "\\nul\u0000.txt",
        "\\bell\u0007.txt",
        "",
        "\\",
        "\\.",
        # Names that Windows rewrites: another file, or a device.
        "\\Solvara.exe.",
        "\\Solvara.exe ",
        "\\a.txt.. ",
        "\\dir.\\b.txt",
        "\\nul.txt",
        "\\CON",
        "\\COM1",
        "\\dir\\LPT1.log",
        "\\CONIN$",
    ]

    def test_roads_out_of_data_are_refused_and_never_requested(self):
        for path in self.roads_out:
            with self.subTest(path=path):
                self.next_run()
                before = tree(self.storage_home)
                self.publish_entry(path, b"payload")
                self.run_launcher(*ARGS, wait_for_game=False)
                self.assertEqual(self.code, 0, self.stderr)
                self.assertMessageBox("Update Error", "Could not complete the update.")
                self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
                self.assertEqual(tree(self.storage_home), before)
                self.assertFalse(self.args_file.exists())
                self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.0")

    def test_a_refused_php_path_is_skipped_like_its_failed_download(self):
        before = [p for p in tree(self.storage_home) if not p.endswith("manifest.dat")]
        self.publish_entry("_\\..\\..\\patch\\page.php", b"<?php")
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
        self.assertEqual([p for p in tree(self.storage_home) if not p.endswith("manifest.dat")], before)
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.1")
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_one_joined_path_for_the_request_the_write_and_the_repair(self):
        data = b"odd spelling"
        (self.root / "data" / "new").mkdir()
        (self.root / "data" / "new" / "file.txt").write_bytes(data)
        self.game.version = "1.0.1"
        entries = self.game.entries() + [{"path": "\\x\\..\\new\\\\.\\file.txt", "hash": content_hash(data)}]
        self.publish(self.manifest_for(self.game, entries=entries))
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/data/new/file.txt"])
        self.assertEqual(self.installed("new/file.txt").read_bytes(), data)
        # The repair finds it where it was written.
        self.next_run()
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json"])


class PathsWithoutTheLeadingBackslash(LauncherTest):
    """A manifest path written as "readme.txt" is data\\readme.txt, as "\\readme.txt" is."""

    def test_found_where_the_install_put_it_and_fetched_there_when_missing(self):
        game = Game(self.tmp / "game", {"readme.txt": b"read me", "dir/b.txt": b"bravo"})
        game.archive(self.root / "game.zip")
        self.publish_files(game)
        entries = [dict(e, path=e["path"].lstrip("\\")) if e["path"] != "\\Solvara.exe" else e
                   for e in game.entries()]
        self.assertIn("readme.txt", [e["path"] for e in entries])
        self.publish(self.manifest_for(game, entries=entries))
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/game.zip"])
        self.assertEqual(self.game_record()["args"], ARGS)
        # The repair finds them, and fetches one that is gone to the same place.
        self.installed("dir/b.txt").unlink()
        self.args_file.unlink()
        self.server.clear_requests()
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/data/dir/b.txt"])
        self.assertEqual(self.installed("dir/b.txt").read_bytes(), b"bravo")
        self.assertFalse((self.storage / "datadir").exists())
        self.assertEqual(self.game_record()["args"], ARGS)


class DeepJson(LauncherTest):
    LEVELS = 200000

    def deep(self):
        return "[" * self.LEVELS + "]" * self.LEVELS

    def test_a_deeply_nested_manifest_is_invalid_json(self):
        for text in (self.deep(), "{not json"):
            with self.subTest(text=text[:10]):
                self.publish(text)
                self.run_launcher(*ARGS, wait_for_game=False)
                self.assertEqual(self.code, 255, self.stderr)
                self.assertMessageBox("Error", "Invalid JSON")

    def test_a_deeply_nested_local_manifest_means_install_again(self):
        game = Game(self.tmp / "game", {"a.txt": b"alpha"})
        game.archive(self.root / "game.zip")
        manifest = self.manifest_for(game)
        self.publish(manifest)
        (self.storage / "data").mkdir(parents=True)
        (self.storage / "data" / "manifest.dat").write_bytes(zlib.compress(self.deep().encode()))
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertIn("/game.zip", self.requested_paths())
        self.assertEqual(self.local_manifest()[1], manifest)


class DamagedLocalCopy(Installed):
    """A local copy that cannot be used, for any reason, means a fresh install
    against a healthy server: never the same error on every run, nor a wait."""

    def bomb(self):
        """A copy of about 1 MiB that inflates to 1 GiB: a sound document, then white space."""
        z = zlib.compressobj(9)
        parts = [z.compress(json.dumps(self.manifest_for(self.game)).encode())]
        blank = b" " * (1 << 20)
        parts += [z.compress(blank) for _ in range(1024)]
        return b"".join(parts) + z.flush()

    def test_an_unusable_copy_is_installed_afresh(self):
        copy = self.storage / "data" / "manifest.dat"
        base = self.manifest_for(self.game)

        def packed(**changes):
            doc = dict(base, **changes)
            for key in [k for k, v in changes.items() if v is None]:
                del doc[key]
            return zlib.compress(json.dumps(doc).encode())

        def folder():
            (copy / "inside").mkdir(parents=True)
            (copy / "inside" / "x.txt").write_bytes(b"x")

        cases = [
            ("no clientVersion", lambda: copy.write_bytes(packed(clientVersion=None))),
            ("a malformed clientVersion", lambda: copy.write_bytes(packed(clientVersion="1.0"))),
            ("patchFiles a text", lambda: copy.write_bytes(packed(patchFiles="\\a.txt"))),
            ("a folder", folder),
            ("a copy that inflates to 1 GiB", lambda: copy.write_bytes(self.bomb())),
        ]
        if not WINDOWS:
            cases.append(("a FIFO", lambda: os.mkfifo(copy)))
        for n, (what, damage) in enumerate(cases):
            with self.subTest(what):
                # A newer game on a healthy server; the old file's bytes stay on disk.
                version = f"1.0.{n + 1}"
                self.game = Game(self.tmp / f"game{n}", dict(self.files, **{"a.txt": f"alpha {n}".encode()}), version)
                self.game.archive(self.root / "game.zip")
                self.publish_files(self.game)
                manifest = self.manifest_for(self.game)
                self.publish(manifest)
                if copy.is_dir():
                    shutil.rmtree(copy)
                else:
                    copy.unlink()
                damage()
                self.next_run()
                self.run_launcher(*ARGS)
                self.assertEqual(self.code, 0, self.stderr)
                self.assertNoMessageBox()
                self.assertIn("/game.zip", self.requested_paths())
                self.assertEqual(self.game_record()["args"], ARGS)
                self.assertEqual(self.local_manifest()[1], manifest)
                self.assertEqual(self.installed("a.txt").read_bytes(), f"alpha {n}".encode())


def limit_file_size(limit):
    """For preexec_fn: a write beyond `limit` bytes kills the process (SIGXFSZ)."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    return apply


class BigGame(LauncherTest):
    """A game with one file too big for `room` bytes, in which every other file fits."""

    def setUp(self):
        super().setUp()
        self.room = find_built("record-args").stat().st_size + 1024 * 1024
        big = os.urandom(self.room + 3 * 1024 * 1024)
        self.game = Game(self.tmp / "game", {"small.txt": b"small", "maps/big.map": big})
        self.game.archive(self.root / "game.zip")
        self.publish_files(self.game)
        self.publish(self.manifest_for(self.game))

    def temporaries(self):
        return temporaries(self.storage_home)


@unittest.skipIf(SANITIZED, "a sanitizer changes what this measures")
@unittest.skipIf(WINDOWS, "the file-size limit that kills the run would bind the wineserver too")
class KilledRun(BigGame):
    def test_a_launcher_killed_mid_install_leaves_nothing_for_the_next_run(self):
        # An install over the files already there (their local copy lost):
        # the new bytes wait under temporary names (a new file may have no
        # name at all until it is whole), and the big one is cut short.
        for name in self.game.files:
            self.installed(name).parent.mkdir(parents=True, exist_ok=True)
            self.installed(name).write_bytes(b"old")
        self.run_launcher(*ARGS, wait_for_game=False, preexec_fn=limit_file_size(self.room))
        self.assertEqual(self.code, -signal.SIGXFSZ, self.stderr)
        self.assertNotEqual(self.temporaries(), [])  # what a killed run leaves
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.temporaries(), [])
        for name, data in self.game.files.items():
            self.assertEqual(self.installed(name).read_bytes(), data, name)
        self.assertEqual(self.game_record()["args"], ARGS)


@unittest.skipUnless(os.geteuid() == 0, "mounting a small file system needs root")
@unittest.skipIf(SANITIZED, "a sanitizer changes what this measures")
class FullDisk(BigGame):
    """The storage folder on a tmpfs too small for the big file."""

    def mount(self):
        self.storage.mkdir(parents=True, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={self.room}", "tmpfs", str(self.storage)], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", str(self.storage)], check=False)

    def free(self):
        st = os.statvfs(self.storage)
        return st.f_bavail * st.f_frsize

    def test_failed_install_writes_leave_no_temporaries(self):
        self.mount()
        frees = []
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                self.run_launcher(*ARGS, wait_for_game=False)
                self.assertEqual(self.code, 0, self.stderr)
                self.assertMessageBox("Installation Error", "Installation failed.")
                if attempt == 0:
                    self.assertIn("Could not extract maps/big.map", self.stderr)
                self.assertEqual(self.temporaries(), [])
                frees.append(self.free())
        self.assertEqual(frees[0], frees[1])  # no attempt keeps space for good

    def test_a_failed_file_write_leaves_no_temporary(self):
        self.mount()
        first = ["Solvara.exe", "small.txt"]
        self.game.archive(self.root / "game.zip", only=first)
        self.publish(self.manifest_for(self.game, entries=self.game.entries(first)))
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.game.version = "1.0.1"
        self.publish(self.manifest_for(self.game))
        self.run_launcher(*ARGS, wait_for_game=False)
        if WINDOWS:
            # The launcher names the file by its Windows path.
            self.assertRegex(self.stderr, r"Error: Could not write file:C:.*maps.big\.map")
        else:
            self.assertMessageBox("Error", "Could not write file:" + str(self.installed("maps/big.map")))
        self.assertEqual(self.temporaries(), [])
        self.assertFalse(self.installed("maps/big.map").exists())


class RefusedPrograms(LauncherTest):
    def test_a_refused_game_program_is_fetched_again_by_the_next_run(self):
        game = Game(self.tmp / "game", {"a.txt": b"alpha"}, signed=False)
        game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(game))
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Update Error", "Could not complete the update.")
        self.assertFalse(self.installed("Solvara.exe").exists())
        self.assertFalse(self.args_file.exists())
        # The server now has the signed program; the listed hash is the manifest's business.
        sign_program(find_built("record-args"), self.root / "data" / "Solvara.exe")
        self.server.clear_requests()
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/data/Solvara.exe"])
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_a_refused_patcher_is_removed(self):
        game = Game(self.tmp / "game", {"a.txt": b"alpha"})
        self.publish(self.manifest_for(game, patcher_version="1.0.6"))
        for signed in (False, True):
            with self.subTest(signed=signed):
                folder = self.tmp / f"patcher-{signed}"
                folder.mkdir()
                if signed:
                    sign_program(find_built("record-args"), folder / "patcher.exe")
                else:
                    (folder / "patcher.exe").write_bytes(find_built("record-args").read_bytes())
                zip_path = self.root / "patcher.zip"
                if zip_path.exists():
                    zip_path.unlink()
                subprocess.run(["zip", "-q", str(zip_path), "patcher.exe"], cwd=folder, check=True)
                self.run_launcher(*ARGS, wait_for_game=signed)
                self.assertEqual(self.code, 0, self.stderr)
                if signed:
                    self.assertEqual(self.game_record()["args"], [])
                else:
                    self.assertMessageBox("Installation Error", "Installation failed.")
                    self.assertFalse((self.storage / "patch" / "patcher.exe").exists())
                    self.assertTrue((self.storage / "patch" / "installation.txt").exists())


if __name__ == "__main__":
    unittest.main()
