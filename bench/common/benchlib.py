"""Shared pieces of the end-to-end benchmarks: a generated game, the local
update server, and timing a command with its peak memory."""

import hashlib
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("SNS_BUILD_DIR", ROOT / "build"))
LAUNCHER = BUILD / "test-launcher" / "SNS-Desktop-test"



def _test_port():
    """The port the test launcher was built to fetch its manifest from."""
    cache = BUILD / "CMakeCache.txt"
    if cache.exists():
        m = re.search(r"^SNS_TEST_PORT:\w+=(\d+)$", cache.read_text(), re.M)
        if m:
            return int(m.group(1))
    return 47443


PORT = _test_port()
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


NGINX_CONF = """daemon off;
master_process on;
worker_processes 1;
user root;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log;
events {{ worker_connections 256; }}
http {{
    log_format timed '$msec $request_uri $status $body_bytes_sent';
    access_log {prefix}/access.log timed;
    client_body_temp_path {prefix}/tmp;
    proxy_temp_path {prefix}/tmp;
    fastcgi_temp_path {prefix}/tmp;
    uwsgi_temp_path {prefix}/tmp;
    scgi_temp_path {prefix}/tmp;
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    keepalive_timeout 60s;
    server {{
        listen 127.0.0.1:{port} ssl;
        server_name localhost;
        ssl_certificate {tls}/server.pem;
        ssl_certificate_key {tls}/server.key;
        root {root};
    }}
}}
"""


class Nginx:
    """Debian's nginx serving `root` over HTTPS on loopback with the test
    certificates: a source that is not the bottleneck. Its access log has the
    time of every request."""

    def __init__(self, root, port=None):
        self.port = port or PORT
        self.prefix = Path(root).parent / f"nginx-{self.port}"
        (self.prefix / "tmp").mkdir(parents=True, exist_ok=True)
        conf = self.prefix / "nginx.conf"
        conf.write_text(NGINX_CONF.format(prefix=self.prefix, port=self.port, tls=TLS, root=Path(root).resolve()))
        self.proc = subprocess.Popen(["/usr/sbin/nginx", "-c", str(conf), "-p", str(self.prefix), "-e",
                                      str(self.prefix / "error.log")])
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        sys.exit(f"nginx did not start: {(self.prefix / 'error.log').read_text()}")

    def log(self):
        """(time, path, status, bytes) per request, in order."""
        out = []
        for line in (self.prefix / "access.log").read_text().splitlines():
            t, path, status, size = line.split(" ")
            out.append((float(t), path, int(status), int(size)))
        return out

    def clear_log(self):
        (self.prefix / "access.log").write_text("")
        subprocess.run(["/usr/sbin/nginx", "-c", str(self.prefix / "nginx.conf"), "-p", str(self.prefix), "-s",
                        "reopen"], check=False, capture_output=True)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def curl_cmd(*args):
    return ["curl", "-s", "--fail", "--cacert", str(TLS / "ca.pem"), *map(str, args)]


def median(values):
    v = sorted(values)
    return v[len(v) // 2]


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
