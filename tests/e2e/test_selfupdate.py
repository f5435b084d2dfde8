"""The launcher version check and the hand-over to the external patcher."""

import os
import subprocess
import time
import unittest

from launcher_support import (WINDOWS, WINE_RUN, Game, LAUNCHER, LauncherTest, find_built, seen_path,
                              wine_environment)

ARGS = ["TOKEN", "en", "US", "tag"]


class VersionCheck(LauncherTest):
    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", {"a.txt": b"a"})
        self.game.archive(self.root / "game.zip")
        self.publish_patcher()
        self.patch = self.storage / "patch"

    def run_with(self, patcher_version, **kw):
        m = self.manifest_for(self.game)
        if patcher_version is None:
            del m["patcherVersion"]
        else:
            m["patcherVersion"] = patcher_version
        self.publish(m)
        self.run_launcher(*ARGS, **kw)

    def test_same_or_older_launcher_version_updates_the_game(self):
        for version in ("1.0.5", "1.0.4", "0.9.99"):
            with self.subTest(version=version):
                self.server.clear_requests()
                self.run_with(version)
                self.assertEqual(self.code, 0, self.stderr)
                self.assertNotIn("/patcher.zip", self.requested_paths())
                self.assertFalse(self.patch.exists())
                self.assertEqual(self.game_record()["args"], ARGS)
                self.args_file.unlink()

    def test_newer_launcher_version_hands_over_to_the_patcher(self):
        for version in ("1.0.6", "1.0.100"):
            with self.subTest(version=version):
                self.server.clear_requests()
                self.run_with(version)
                self.assertEqual(self.code, 0, self.stderr)
                self.assertEqual(self.requested_paths(), ["/update/manifest.json", "/patcher.zip"])
                folder = (self.patch / "installation.txt").read_bytes()
                self.assertFalse(folder.endswith(b"\n"))
                self.assertEqual(folder.decode("utf-8").rstrip("/\\"), seen_path(LAUNCHER.parent))
                self.assertEqual((self.patch / "notes" / "changes.txt").read_text(), "new launcher")
                record = self.game_record()
                self.assertEqual(record["args"], [])  # the patcher gets no arguments
                self.assertFalse((self.storage / "data").exists())
                self.args_file.unlink()

    def test_the_launcher_exits_about_a_second_after_the_patchers_start(self):
        self.server.clear_requests()
        self.run_with("1.0.6", wait_for_game=False)
        ended = time.time()
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.requested_paths()[-1], "/patcher.zip")
        self.assertEqual(self.game_record()["args"], [])
        # The patcher starts only once its archive is in, so its start lies
        # after that request; the exit timer's second runs from the start.
        # (The patcher's own record is no clock for it: under Wine a program
        # may take most of a second to write its first byte.)
        self.assertGreaterEqual(ended - self.server.last_request_time(), 0.95)

    def test_no_text_of_the_storage_path_changes_the_patchers_start(self):
        # A user name may hold what the command interpreter would read as
        # its own: variables (OS is set), delayed ones (with delayed
        # expansion on, as a registry setting may have it), separators and
        # escapes. The patcher is started whatever the storage path holds.
        folder = "Ann %OS% %nosuchvar% !x! & echo ^ J\u00f6rg \u65e5\u672c"
        if WINDOWS:
            home = f"C:\\users\\{folder}\\AppData\\Roaming"
            self.set_registry(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders",
                              "AppData", "REG_SZ", home)
            self.set_registry(r"HKCU\Software\Microsoft\Command Processor", "DelayedExpansion", "REG_DWORD", "1")
            self.storage_home = self.prefix / "drive_c" / "users" / folder / "AppData" / "Roaming"
        else:
            self.data_home = self.storage_home = self.tmp / folder / "xdg"
        self.storage = self.storage_home / "Orlune" / "SNS-Desktop"
        self.patch = self.storage / "patch"
        self.run_with("1.0.6", env={"x": "expanded"})
        self.assertEqual(self.code, 0, self.stderr)
        record = self.game_record()
        self.assertIsNotNone(record, self.stderr)
        self.assertEqual(record["args"], [])
        # On Windows the interpreter runs it by name in its own folder.
        started = record["cwd"] + "\\" + record["argv0"] if WINDOWS else record["argv0"]
        self.assertTrue(os.path.samefile(self.host_path(started), self.patch / "patcher.exe"), record)

    def set_registry(self, key, name, kind, value):
        proc = subprocess.run([str(WINE_RUN), "--helper", str(self.prefix), "reg", "add", key, "/v", name, "/t", kind,
                               "/d", value, "/f"], env={**os.environ, **wine_environment()}, capture_output=True,
                              text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)

    def host_path(self, seen):
        """The host path of a path that the patcher saw."""
        if not WINDOWS:
            return seen
        drive, rest = seen[0].lower(), seen[2:].replace("\\", "/")
        return str(self.prefix / "dosdevices" / f"{drive}:") + rest

    def test_malformed_or_missing_versions_start_nothing(self):
        for version in ("1.0", "1.0.5.1", "", "v1", None):
            with self.subTest(version=version):
                self.run_with(version, wait_for_game=False)
                self.assertEqual(self.code, 255)
                self.assertMessageBox("Error", "Unable to parse malformed version.")
                self.assertFalse(self.args_file.exists())
                self.assertFalse(self.patch.exists())

    def test_patcher_download_failure(self):
        self.server.set_faults({"/patcher.zip": {"status": 404}})
        self.run_with("2.0.0", wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Connection Error", "Could not connect to the remote update server.")
        self.assertFalse(self.args_file.exists())

    def test_unsigned_patcher_is_not_started(self):
        patcher_dir = self.tmp / "unsigned"
        patcher_dir.mkdir()
        (patcher_dir / "patcher.exe").write_bytes(find_built("record-args").read_bytes())
        os.unlink(self.root / "patcher.zip")
        subprocess.run(["zip", "-q", str(self.root / "patcher.zip"), "patcher.exe"], cwd=patcher_dir, check=True)
        self.run_with("1.0.6", wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Installation Error", "Installation failed.")
        self.assertFalse(self.args_file.exists())


if __name__ == "__main__":
    unittest.main()
