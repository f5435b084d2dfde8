"""Start-up: the command line, the manifest request, the game's start and its signature."""

import datetime
import os
import shutil
import subprocess
import sys
import unittest

from launcher_support import (FIXTURES_DIR, LAUNCHER, SOURCE_DIR, WINDOWS, Game, LauncherTest, find_built,
                              signing_identity)

ARGS = ["TOKEN", "en", "US", "tag"]


class CommandLine(LauncherTest):
    def setUp(self):
        super().setUp()
        self.game = Game(self.tmp / "game", {"a.txt": b"a"})
        self.game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(self.game))

    def test_no_arguments(self):
        self.run_launcher(wait_for_game=False)
        self.assertEqual(self.code, 255)
        self.assertMessageBox("Error", "Error loading the game")
        self.assertEqual(self.requests(), [])  # the update engine never started

    def test_single_argument_gives_three_empty_ones(self):
        self.run_launcher("only-token")
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.game_record()["args"], ["only-token", "", "", ""])

    def test_values_reach_the_game_exactly(self):
        values = ["tok en", 'say "hi"', "trailing\\", ""]
        self.run_launcher(*values)
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.game_record()["args"], values)

    def test_values_beyond_ascii_reach_the_game_exactly(self):
        values = ["jéton-ключ-鍵", "français", "Ελλάδα", "tag ✓"]
        self.run_launcher(*values)
        self.assertEqual(self.code, 0, self.stderr)
        record = self.game_record()
        self.assertEqual(record["args"], values)
        if WINDOWS:
            # Through the wide command line, each value quoted.
            self.assertTrue(record["commandLine"].endswith(" " + " ".join(f'"{v}"' for v in values)),
                            record["commandLine"])

    def test_a_window_option_counts_as_a_value_too(self):
        self.run_launcher("--window-width=800", "en")
        self.assertEqual(self.code, 0, self.stderr)
        self.assertEqual(self.game_record()["args"], ["--window-width=800", "en", "", ""])

    def test_extra_values_are_ignored(self):
        self.run_launcher(*ARGS, "fifth", "sixth")
        self.assertEqual(self.game_record()["args"], ARGS)

    def test_exported_symbols(self):
        # The ELF file's dynamic symbols; the PE file's export table.
        command = ["x86_64-w64-mingw32-objdump", "-p"] if WINDOWS else ["nm", "-D", "--defined-only"]
        out = subprocess.run([*command, str(LAUNCHER)], capture_output=True, text=True,
                             check=True).stdout
        for name in ("NvOptimusEnablement", "AmdPowerXpressRequestHighPerformance", "hx_cffi"):
            self.assertRegex(out, rf"\b{name}\b")


class ManifestRequest(LauncherTest):
    def test_unreachable_server(self):
        self.server.__exit__(None, None, None)
        self.run_launcher(*ARGS, wait_for_game=False)
        self.server.__enter__()
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Connection Error", "Could not connect to the remote update server.")

    def test_http_error(self):
        self.server.set_faults({"/update/manifest.json": {"status": 503}})
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Connection Error", "Could not connect to the remote update server.")

    def test_manifest_that_is_not_json(self):
        self.publish("<html>maintenance</html>")
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 255)
        self.assertIn("Error: ", self.stderr)

    def test_manifest_that_is_not_an_object(self):
        for text in ("null", "[1,2]", "\"1.0.6\""):
            with self.subTest(text=text):
                self.publish(text)
                self.run_launcher(*ARGS, wait_for_game=False)
                self.assertEqual(self.code, 255)
                self.assertMessageBox("Error", "The update manifest is not a JSON object.")


class GameSignature(LauncherTest):
    def check_refused(self, game):
        game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(game))
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 0)
        self.assertMessageBox("Update Error", "Could not complete the update.")
        self.assertFalse(self.args_file.exists())
        # The local copy was saved before the check.
        self.assertTrue((self.storage / "data" / "manifest.dat").exists())

    def test_unsigned_game_is_not_started(self):
        self.check_refused(Game(self.tmp / "g1", {"a.txt": b"a"}, signed=False))

    def test_game_of_another_publisher_is_not_started(self):
        self.check_refused(Game(self.tmp / "g2", {"a.txt": b"a"}, identity="other"))


@unittest.skipUnless(WINDOWS, "the Linux launcher's own programs carry appended signatures, without time stamps")
class WindowsGameSignature(LauncherTest):
    """Authenticode as Windows checks it, against the prefix's own Root store."""

    def game_signed(self, identity, *options):
        game = Game(self.tmp / "game", {"a.txt": b"a"}, signed=False)
        exe = game.folder / "Solvara.exe"
        cert, key = signing_identity(identity)
        subprocess.run(["osslsigncode", "sign", "-certs", str(cert), "-key", str(key), "-h", "sha256", *options,
                        "-in", str(find_built("record-args")), "-out", str(exe) + ".signed"], check=True,
                       capture_output=True)
        os.replace(str(exe) + ".signed", exe)
        game.files["Solvara.exe"] = exe.read_bytes()
        return game

    def run_game(self, game, started):
        shutil.rmtree(self.storage / "data", ignore_errors=True)  # a full install each time
        self.args_file.unlink(missing_ok=True)
        game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(game))
        self.run_launcher(*ARGS, wait_for_game=started)
        self.assertEqual(self.code, 0, self.stderr)
        if started:
            self.assertEqual(self.game_record()["args"], ARGS)
        else:
            self.assertMessageBox("Update Error", "Could not complete the update.")
            self.assertFalse(self.args_file.exists())

    def test_an_expired_signer_time_stamped_while_valid_starts(self):
        tsa = FIXTURES_DIR / "codesign" / "tsa"
        for when, started in (("2020-06-01 12:00:00", True), ("2022-06-01 12:00:00", False)):
            with self.subTest(stamped=when):
                stamp = str(int(datetime.datetime.fromisoformat(when + "+00:00").timestamp()))
                self.run_game(self.game_signed("expired", "-TSA-certs", f"{tsa}.pem", "-TSA-key", f"{tsa}.key",
                                               "-TSA-time", stamp), started)

    def test_a_certificate_table_that_holds_more_than_the_signature_is_refused(self):
        game = self.game_signed("orlune")
        exe = game.folder / "Solvara.exe"
        subprocess.run([sys.executable, str(SOURCE_DIR / "tests" / "helpers" / "make-pe" / "grow-certificate-table.py"),
                        "padding", str(exe), str(exe) + ".padded"], check=True)
        os.replace(str(exe) + ".padded", exe)
        game.files["Solvara.exe"] = exe.read_bytes()
        self.run_game(game, False)


@unittest.skipIf(WINDOWS, "every file that passes the Windows check is a program there")
class GameThatCannotStart(LauncherTest):
    def test_signed_game_that_is_no_program_here(self):
        # A signed Windows program passes the check but cannot be started.
        game = Game(self.tmp / "g", {"a.txt": b"a"})
        shutil.copy(FIXTURES_DIR / "codesign" / "pe" / "good.exe", game.folder / "Solvara.exe")
        game.files["Solvara.exe"] = (game.folder / "Solvara.exe").read_bytes()
        game.archive(self.root / "game.zip")
        self.publish(self.manifest_for(game))
        self.run_launcher(*ARGS, wait_for_game=False)
        self.assertEqual(self.code, 255, self.stderr)
        self.assertMessageBox("Error", "Could not start process")
        self.assertFalse(self.args_file.exists())


if __name__ == "__main__":
    unittest.main()
