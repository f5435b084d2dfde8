"""First install from the game archive, the repair pass after it, and a run with nothing to do."""

import json
import os
import re
import shutil
import struct
import subprocess
import unittest
import zipfile

from launcher_support import WINDOWS, Game, LauncherTest, seen_path

# A sanitizer's own memory and its way of ending a process change what
# these measure: peak memory, the room on a full disk, a run cut short by a
# file-size limit.
SANITIZED = bool(os.environ.get("SNS_SANITIZE"))

ARGS = ["TOKEN-123", "en", "US", "tag"]


class FullInstall(LauncherTest):
    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", {
            "readme.txt": b"hello",
            "maps/level 1.map": b"m" * 70000,
            "maps/deep/level2.map": bytes(range(256)) * 300,
            "sounds/click.ogg": b"\x00\x01" * 1000,
        })
        # The archive lacks one listed file, which the second pass fetches.
        lacking = "sounds/click.ogg"
        self.game.archive(self.root / "game.zip", only=[n for n in sorted(self.game.files) if n != lacking])
        self.publish_files(self.game, [lacking])
        self.manifest = self.manifest_for(self.game, extra_key={"nested": [1, {"k": "v"}]})
        self.publish(self.manifest)

    def test_first_run_installs_then_fetches_what_the_archive_lacked(self):
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        for name, data in self.game.files.items():
            self.assertEqual(self.installed(name).read_bytes(), data, name)
        self.assertEqual(self.requested_paths(),
                         ["/update/manifest.json", "/game.zip", "/data/sounds/click.ogg"])
        text, doc = self.local_manifest()
        self.assertEqual(doc, self.manifest)  # every key kept, at every depth
        self.assertEqual(text, json.dumps(self.manifest, separators=(",", ":")))  # compact, no line end
        record = self.game_record()
        self.assertEqual(record["args"], ARGS)
        self.assertEqual(record["cwd"], seen_path(self.work))
        # The game starts 3 s after the update completes, and the launcher
        # ends 100 ms after that.
        self.assertGreaterEqual(self.elapsed, 3.0)

    def test_second_run_fetches_nothing_and_starts_the_game(self):
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        before = (self.storage / "data" / "manifest.dat").stat().st_mtime_ns
        self.args_file.unlink()
        self.server.clear_requests()
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json"])
        self.assertEqual((self.storage / "data" / "manifest.dat").stat().st_mtime_ns, before)
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_damaged_local_manifest_means_install_again(self):
        (self.storage / "data").mkdir(parents=True)
        (self.storage / "data" / "manifest.dat").write_bytes(b"not a zlib stream")
        self.run_launcher(*ARGS)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertIn("/game.zip", self.requested_paths())
        self.assertEqual(self.local_manifest()[1], self.manifest)

    def test_archive_download_failure(self):
        self.server.set_faults({"/game.zip": {"status": 500}})
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Installation Error", "Could not perform the installation.")
        self.assertFalse((self.storage / "data" / "manifest.dat").exists())
        self.assertFalse(self.args_file.exists())

    def test_archive_the_reader_rejects_ends_with_the_error_box(self):
        (self.root / "game.zip").write_bytes(b"MZ this is not a zip archive")
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 255)
        self.assertMessageBox("Error", "Invalid Zip Data")
        self.assertFalse((self.storage / "data" / "manifest.dat").exists())


def run_to_the_game(test, game):
    """Publishes the game's manifest and runs the launcher, which must end by
    starting the game with every file of it right."""
    test.publish(test.manifest_for(game))
    test.run_launcher(*ARGS)
    test.assertEqual(test.code, 0, test.stderr)
    test.assertNoMessageBox()
    for name, content in game.files.items():
        test.assertEqual(test.installed(name).read_bytes(), content, name)


class StreamedArchive(LauncherTest):
    """An archive written by a streaming writer sizes its stored entries after their data."""

    writers = {
        "zip to a pipe": "zip -q -r - . | cat > {out}",
        "bsdtar, stored": "bsdtar --format zip --options zip:compression=store -cf - . | cat > {out}",
    }

    def test_installs_whole(self):
        for writer, command in self.writers.items():
            with self.subTest(writer=writer):
                shutil.rmtree(self.storage, ignore_errors=True)
                self.server.clear_requests()
                if self.args_file.exists():
                    self.args_file.unlink()
                game = Game(self.tmp / writer.replace(" ", "-"), {
                    "readme.txt": b"hello",
                    "empty.dat": b"",
                    "maps/level.map": bytes(range(256)) * 300,
                })
                (game.folder / "saves").mkdir()
                archive = self.root / "game.zip"
                subprocess.run(command.format(out=archive), shell=True, cwd=game.folder, check=True)
                with zipfile.ZipFile(archive) as z:
                    self.assertTrue(any(i.flag_bits & 0x08 and i.compress_type == zipfile.ZIP_STORED
                                        for i in z.infolist()))
                run_to_the_game(self, game)
                self.assertTrue(self.installed("saves").is_dir())
                self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/game.zip"])
                self.assertEqual(self.game_record()["args"], ARGS)


def damage(archive, name, how):
    """Damages one entry of an archive made by zip: its CRC-32 ("crc") or its DEFLATE data ("data")."""
    data = bytearray(archive.read_bytes())
    with zipfile.ZipFile(archive) as z:
        at = z.getinfo(name).header_offset
    if how == "crc":
        (crc,) = struct.unpack("<I", data[at + 14:at + 18])
        data[at + 14:at + 18] = struct.pack("<I", crc ^ 1)
    else:
        n, m = struct.unpack("<HH", data[at + 26:at + 30])
        data[at + 30 + n + m] = 0xff  # block type 3: invalid
    archive.write_bytes(bytes(data))


class DamagedEntry(LauncherTest):
    """An archive entry whose bytes do not match its CRC-32 is not installed: the repair fetches it."""

    def test_every_file_gets_its_right_bytes(self):
        game = Game(self.tmp / "game", {"a.txt": b"a" * 5000, "bad.bin": bytes(range(256)) * 64, "z.txt": b"z"})
        archive = game.archive(self.root / "game.zip")
        damage(archive, "bad.bin", "crc")
        self.publish_files(game, ["bad.bin"])
        run_to_the_game(self, game)
        self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/game.zip", "/data/bad.bin"])

    def test_over_an_older_install_no_older_file_stays(self):
        # The local copy lost: the whole archive goes over the older game,
        # and its damaged entries must not leave the older files behind.
        def files(version):
            return {"a.txt": version * 3000, "bad.bin": bytes(range(256)) * 64 + version,
                    "maps/bad.map": version * 7000, "z.txt": version}
        self.install_game(files(b"old"), ARGS)
        (self.storage / "data" / "manifest.dat").unlink()
        game = Game(self.tmp / "new-game", files(b"new"), version="1.0.1")
        archive = game.archive(self.root / "game.zip")
        damage(archive, "bad.bin", "crc")
        damage(archive, "maps/bad.map", "data")
        self.publish_files(game)
        run_to_the_game(self, game)
        self.assertEqual(self.requested_paths(),
                         ["/update/manifest.json", "/game.zip", "/data/bad.bin", "/data/maps/bad.map"])
        self.assertEqual(self.local_manifest()[1]["clientVersion"], "1.0.1")


@unittest.skipIf(SANITIZED, "a sanitizer changes what this measures")
@unittest.skipIf(WINDOWS, "under Wine the process's peak memory is mostly Wine's own")
class LargeArchive(LauncherTest):
    """The memory of an install does not grow with the archive."""

    PEAK_RSS_MIB = 96

    def test_peak_memory_of_an_install_stays_under_the_bound(self):
        random_part = os.urandom(100 << 20)
        files = {f"big/raw{i}.bin": random_part[i:] + random_part[:i] for i in range(3)}
        files["big/zeros.bin"] = bytes(256 << 20)
        files["small.txt"] = b"small"
        game = Game(self.tmp / "game", files)
        with zipfile.ZipFile(self.root / "game.zip", "w") as z:
            for name, content in sorted(game.files.items()):
                method = zipfile.ZIP_DEFLATED if name.endswith(("zeros.bin", ".txt")) else zipfile.ZIP_STORED
                z.writestr(name, content, compress_type=method)
        archive_mib = (self.root / "game.zip").stat().st_size >> 20
        self.assertGreater(archive_mib, 3 * self.PEAK_RSS_MIB)
        self.assert_installs_under_the_bound(game, f"a {archive_mib} MiB archive")
        self.assertEqual([p.name for p in self.storage.iterdir() if p.name.startswith(".sns-download-")], [])

    def test_entries_with_a_data_descriptor_do_not_grow_it_either(self):
        # Sizes after the data: the reader learns an entry's length only by
        # inflating it, and must not keep what it inflated.
        files = {"big/zeros.bin": bytes(320 << 20), "big/text.txt": b"descriptor " * 100000, "small.txt": b"small"}
        game = Game(self.tmp / "game", files)
        archive = self.root / "game.zip"
        subprocess.run(["zip", "-q", "-X", "-fd", str(archive), *sorted(game.files)], cwd=game.folder, check=True)
        with zipfile.ZipFile(archive) as z:
            self.assertTrue(all(i.flag_bits & 0x08 for i in z.infolist()))
        self.assert_installs_under_the_bound(game, "a 320 MiB entry with a descriptor")

    def assert_installs_under_the_bound(self, game, what):
        """Installs the game from the published game.zip: every file right, in the bounded memory."""
        self.publish(self.manifest_for(game))
        self.run_launcher(*ARGS, prefix=("/usr/bin/time", "-f", "peak-rss-kib=%M"), timeout=300)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertNoMessageBox()
        for name, content in game.files.items():
            self.assertEqual(self.installed(name).read_bytes(), content, name)
        peak = int(re.findall(r"peak-rss-kib=(\d+)", self.stderr)[-1]) / 1024
        self.assertLess(peak, self.PEAK_RSS_MIB, f"peak RSS {peak:.1f} MiB for {what}")


if __name__ == "__main__":
    unittest.main()
