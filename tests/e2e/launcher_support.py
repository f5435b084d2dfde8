"""Runs the test launcher binary against the local HTTPS update server.

Each test gets a fresh application storage folder (XDG_DATA_HOME in a
temporary folder), a server root with a manifest, a game archive made by
`zip` and the single files, and reads back what the launcher wrote, what the
started game received and what the server was asked for.

With SNS_E2E_TARGET=windows the launcher is the Windows build, run under
Wine: each test gets a Wine prefix of its own (below the build folder's
"wine"), whose user folder holds the storage folder, and the game is the
Windows recorder signed with Authenticode.
"""

import getpass
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import zlib
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("SNS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("SNS_BUILD_DIR", SOURCE_DIR / "build"))
FIXTURES_DIR = Path(os.environ.get("SNS_FIXTURES_DIR", BUILD_DIR / "fixtures"))
WINDOWS = os.environ.get("SNS_E2E_TARGET") == "windows"
EXE = ".exe" if WINDOWS else ""
LAUNCHER = BUILD_DIR / "test-launcher" / f"SNS-Desktop-test{EXE}"
WINE_RUN = SOURCE_DIR / "scripts" / "windows" / "wine-run"
# How long a started game may take to write its record: under Wine, on a
# machine busy with the other suites, a new process can take many seconds.
GAME_START_WAIT_S = 30 if WINDOWS else 10
WINE_DIR = BUILD_DIR / "wine"

sys.path.insert(0, str(SOURCE_DIR / "tests" / "support"))
from update_server import UpdateServer  # noqa: E402


def find_built(name):
    for p in (BUILD_DIR / "tests" / "helpers").rglob(name + EXE):
        if p.is_file() and os.access(p, os.X_OK):
            return p
    raise FileNotFoundError(name)


def signing_identity(name="orlune"):
    """Certificate and key that tools/sign-program signs with."""
    d = FIXTURES_DIR / "codesign"
    return d / f"{name}.pem", d / f"{name}.key"


def sign_program(src, dst, identity="orlune"):
    cert, key = signing_identity(identity)
    if WINDOWS:
        subprocess.run(["osslsigncode", "sign", "-certs", str(cert), "-key", str(key), "-h", "sha256",
                        "-in", str(src), "-out", str(dst)], check=True, capture_output=True)
        os.chmod(dst, 0o755)
        return
    subprocess.run([str(SOURCE_DIR / "tools" / "sign-program"), "--cert", str(cert), "--key", str(key),
                    str(src), str(dst)], check=True)


def seen_path(path):
    """A host path as the launcher names it: under Wine the host's files are on drive Z:."""
    return "Z:" + str(path).replace("/", "\\") if WINDOWS else str(path)


def wine_environment():
    """What a Windows program under Wine is run with: a UTF-8 locale, so that
    Wine hands it non-ASCII arguments as they are."""
    return {"LC_ALL": "C.UTF-8"}


def windows_path(rel):
    return "\\" + rel.replace("/", "\\")


def content_hash(data):
    return hashlib.sha256(data).hexdigest()


def read_back(f):
    """What a run wrote into one of its output files, as text with universal
    newlines (as a text-mode pipe gives it)."""
    f.flush()
    f.seek(0)
    return f.read().decode("utf-8", errors="replace").replace("\r\n", "\n").replace("\r", "\n")


class Game:
    """A sample game: a signed program that records how it was started, and data files."""

    def __init__(self, folder, files, version="1.0.0", signed=True, identity="orlune"):
        self.folder = Path(folder)
        self.version = version
        self.files = dict(files)
        exe = self.folder / "Solvara.exe"
        self.folder.mkdir(parents=True, exist_ok=True)
        recorder = find_built("record-args")
        if signed:
            sign_program(recorder, exe, identity)
        else:
            shutil.copy(recorder, exe)
        self.files["Solvara.exe"] = exe.read_bytes()
        for rel, data in files.items():
            p = self.folder / rel
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_bytes(data)

    def entries(self, only=None):
        names = sorted(self.files) if only is None else only
        return [{"path": windows_path(n), "hash": content_hash(self.files[n]), "size": len(self.files[n])}
                for n in names]

    def archive(self, dst, only=None):
        """The game archive, made by Info-ZIP zip from the game folder."""
        dst = Path(dst)
        if dst.exists():
            dst.unlink()
        names = sorted(self.files) if only is None else only
        subprocess.run(["zip", "-q", "-X", str(dst)] + names, cwd=self.folder, check=True)
        return dst


class LauncherTest(unittest.TestCase):
    """Base: a storage folder, a server root, and a way to run the launcher."""

    def setUp(self):
        if not LAUNCHER.exists():
            self.fail(f"test launcher missing: {LAUNCHER}")
        # Each piece is taken down by a cleanup made with it, so a setUp that
        # fails halfway leaves no server holding the port for the next test.
        self.tmp = Path(tempfile.mkdtemp(prefix="sns-e2e-"))
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.data_home = self.tmp / "xdg"
        # The folder that holds the launcher's storage folder.
        self.storage_home = self.data_home
        if WINDOWS:
            # Beside the template prefix, whose system files it links to.
            WINE_DIR.mkdir(parents=True, exist_ok=True)
            self.prefix = Path(tempfile.mkdtemp(prefix="e2e-", dir=WINE_DIR))
            self.prefix.rmdir()
            self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)
            # Ends whatever still runs in the prefix (a game started last).
            self.addCleanup(self.end_wine_session)
            self.storage_home = self.prefix / "drive_c" / "users" / getpass.getuser() / "AppData" / "Roaming"
        self.storage = self.storage_home / "Orlune" / "SNS-Desktop"
        self.root = self.tmp / "www"
        (self.root / "update").mkdir(parents=True)
        (self.root / "data").mkdir()
        self.work = self.tmp / "work"
        self.work.mkdir()
        self.args_file = self.tmp / "game-args.json"
        # On a free port, which every launcher this test starts is told of:
        # tests run side by side.
        self.server = UpdateServer(str(self.root))
        self.server.__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.use_manifest_port(self.server.port)
        if WINDOWS:
            self.trust_test_roots()

    def use_manifest_port(self, port):
        """The test launcher fetches its manifest from this port of localhost."""
        self.port = port
        previous = os.environ.get("SNS_TEST_MANIFEST_URL")
        os.environ["SNS_TEST_MANIFEST_URL"] = self.url("/update/manifest.json")
        self.addCleanup(lambda: os.environ.update(SNS_TEST_MANIFEST_URL=previous) if previous
                        else os.environ.pop("SNS_TEST_MANIFEST_URL", None))

    def end_wine_session(self, wait=False):
        """Ends the prefix's wineserver and every program it runs; with wait, returns once it is gone."""
        env = {**os.environ, "WINEPREFIX": str(self.prefix)}
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=env, capture_output=True)
        if wait:
            subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=env, capture_output=True)

    def trust_test_roots(self):
        """Makes the prefix (before any clock starts) and puts the roots of the
        server's and the signer's certificates into its Root store: the
        launcher checks both against the system's store, as on Windows."""
        roots = self.tmp / "test-roots.pem"
        roots.write_bytes((FIXTURES_DIR / "tls" / "ca.pem").read_bytes() +
                          (FIXTURES_DIR / "codesign" / "ca.pem").read_bytes())
        proc = subprocess.run([str(WINE_RUN), "--helper", str(self.prefix), str(find_built("trust-ca")),
                               seen_path(roots)], env=wine_environment(), capture_output=True, text=True)
        self.assertEqual(proc.returncode, 0, proc.stderr)

    # --- server side -------------------------------------------------------

    def url(self, path):
        return f"https://localhost:{self.port}{path}"

    def publish(self, manifest):
        text = manifest if isinstance(manifest, str) else json.dumps(manifest)
        (self.root / "update" / "manifest.json").write_text(text, encoding="utf-8")

    def publish_patcher(self):
        """The server's patcher archive: a signed patcher.exe and notes\\."""
        folder = self.tmp / "patcher"
        folder.mkdir()
        sign_program(find_built("record-args"), folder / "patcher.exe")
        (folder / "notes").mkdir()
        (folder / "notes" / "changes.txt").write_text("new launcher")
        subprocess.run(["zip", "-q", "-r", str(self.root / "patcher.zip"), "patcher.exe", "notes"],
                       cwd=folder, check=True)

    def publish_files(self, game, names=None):
        for n in (sorted(game.files) if names is None else names):
            p = self.root / "data" / n
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_bytes(game.files[n])

    def manifest_for(self, game, entries=None, patcher_version="1.0.5", **extra):
        m = {
            "patcherVersion": patcher_version,
            "patcherURL": self.url("/patcher.zip"),
            "clientVersion": game.version,
            "compressedDataPath": self.url("/game.zip"),
            "dataPath": self.url("/data"),
            "patchFiles": game.entries() if entries is None else entries,
        }
        m.update(extra)
        return m

    def install_game(self, files, args):
        """A game installed by a first run from its archive; the run's traces cleared."""
        self.game = Game(self.tmp / "game", files)
        self.game.archive(self.root / "game.zip")
        self.publish_files(self.game)
        self.publish(self.manifest_for(self.game))
        self.run_launcher(*args)
        self.assertEqual(self.code, 0, self.stderr)
        if self.args_file.exists():
            self.args_file.unlink()
        self.server.clear_requests()

    def requests(self):
        return self.server.requests()

    def requested_paths(self):
        return [line.split(" ")[1] for line in self.requests()]

    def fetched(self):
        """The files asked of the server, in the order the launcher took them up.

        A few requests are in flight at once, on more than one connection, so
        the server may log them in another order: each request is matched to
        the launcher's trace of the file it took up, which gives the order."""
        asked = [p for p in self.requested_paths() if p.startswith("/data/")]
        taken = re.findall(r"^\w+\.cpp:\d+: (\\.*)$", self.stderr, re.M)

        def manifest_path(request):
            return "\\" + urllib.parse.unquote(request[len("/data/"):]).replace("/", "\\")

        for request in asked:
            self.assertIn(manifest_path(request), taken, f"{request} asked for but never taken up")
        self.assertEqual(len(set(asked)), len(asked), f"a file asked for twice: {asked}")
        return sorted(asked, key=lambda r: taken.index(manifest_path(r)))

    # --- launcher side -----------------------------------------------------

    def launcher_command(self, *args, prefix=()):
        command = [*prefix, str(LAUNCHER), *args]
        if WINDOWS:
            command = [str(WINE_RUN), "--prefix", str(self.prefix), *command]
        return command

    def run_launcher(self, *args, env=None, timeout=60, wait_for_game=True, preexec_fn=None, prefix=()):
        e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        e.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "XDG_DATA_HOME": str(self.data_home),
                  "SNS_RECORD_ARGS_TO": seen_path(self.args_file)})
        if env:
            e.update(env)
        command = self.launcher_command(*args, prefix=prefix)
        if WINDOWS:
            e.update(wine_environment())
        # Files, not pipes: the run waits for the launcher alone. A process
        # it leaves behind (under Wine, a service its game started) may keep
        # the streams open long after the launcher ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            started = time.monotonic()
            proc = subprocess.Popen(command, cwd=self.work, env=e, stdout=out, stderr=err, preexec_fn=preexec_fn)
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                self.fail(f"the launcher still ran after {timeout} s\nstdout:\n{read_back(out)}\n"
                          f"stderr:\n{read_back(err)}")
            self.elapsed = time.monotonic() - started
            self.stdout, self.stderr, self.code = read_back(out), read_back(err), proc.returncode
        if wait_for_game and self.code == 0:
            self.wait_for(self.args_file, GAME_START_WAIT_S)
        return proc

    def wait_for(self, path, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if Path(path).exists() and Path(path).stat().st_size > 0:
                try:
                    return json.loads(Path(path).read_text())
                except json.JSONDecodeError:
                    pass
            time.sleep(0.05)
        return None

    def game_record(self):
        return self.wait_for(self.args_file, GAME_START_WAIT_S)

    def assertMessageBox(self, title, message):
        self.assertIn(f"{title}: {message}", self.stderr, self.stderr)

    def assertNoMessageBox(self):
        for title in ("Error:", "Update Error:", "Installation Error:", "Connection Error:"):
            self.assertNotIn(title, self.stderr, self.stderr)

    def local_manifest(self):
        raw = (self.storage / "data" / "manifest.dat").read_bytes()
        text = zlib.decompress(raw).decode("utf-8")
        return text, json.loads(text)

    def installed(self, rel):
        return self.storage / "data" / rel
