"""Shared pieces of the end-to-end benchmarks: a generated game, the local
update server, and timing a command with its peak memory."""

import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("SNS_BUILD_DIR", ROOT / "build"))
LAUNCHER = BUILD / "test-launcher" / "SNS-Desktop-test"
PORT = 47443
BASE = f"https://localhost:{PORT}"
TLS = BUILD / "fixtures" / "tls"
CODESIGN = BUILD / "fixtures" / "codesign"
# The game starts 3000 ms after the update and the launcher exits 100 ms
# later: fixed waits that are not transfer or install work.
FIXED_DELAY_S = 3.1


def recorder():
    for p in (BUILD / "tests" / "helpers").rglob("record-args"):
        if p.is_file() and os.access(p, os.X_OK):
            return p
    sys.exit("record-args test program not built")


def sign(src, dst):
    subprocess.run([ROOT / "tools" / "sign-program", "--cert", CODESIGN / "orlune.pem", "--key",
                    CODESIGN / "orlune.key", src, dst], check=True)


def make_files(folder, count, total_bytes, seed=1):
    """`count` files of about total/count bytes, half compressible text, half random."""
    rnd = random.Random(seed)
    size = total_bytes // count
    names = []
    for i in range(count):
        rel = f"d{i % 40:02d}/f{i:05d}.bin"
        p = folder / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        if i % 2:
            data = rnd.randbytes(size)
        else:
            words = [b"solvara", b"nebular", b"strife", b"orlune", b"map", b"tile", b"\n"]
            data = b" ".join(rnd.choice(words) for _ in range(size // 5))[:size]
        p.write_bytes(data)
        names.append(rel)
    return names


def manifest(folder, names, version):
    return {
        "patcherVersion": "1.0.5",
        "patcherURL": f"{BASE}/patcher.zip",
        "clientVersion": version,
        "compressedDataPath": f"{BASE}/game.zip",
        "dataPath": f"{BASE}/data",
        "patchFiles": [{"path": "\\" + n.replace("/", "\\"), "hash": hashlib.sha256((folder / n).read_bytes()).hexdigest()}
                       for n in names],
    }


class Server:
    def __init__(self, root):
        self.proc = subprocess.Popen([ROOT / "tools" / "update-server", "--root", root, "--port", str(PORT),
                                      "--cert", TLS / "server.pem", "--key", TLS / "server.key"],
                                     stdout=subprocess.PIPE, text=True)
        self.proc.stdout.readline()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def measure(cmd, env=None, cwd=None):
    """Runs cmd under /usr/bin/time -v for its own peak memory."""
    t0 = time.monotonic()
    out = subprocess.run(["/usr/bin/time", "-v", *map(str, cmd)], env=env, cwd=cwd, capture_output=True, text=True)
    wall = time.monotonic() - t0
    if out.returncode != 0:
        sys.exit(f"benchmark command failed: {cmd}\n{out.stderr[-2000:]}")
    peak = 0
    for line in out.stderr.splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.split(":")[1]) / 1024
    return wall, peak


def launcher_env(xdg, args_file):
    return dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=str(xdg), SNS_RECORD_ARGS_TO=str(args_file),
                DISPLAY="")
