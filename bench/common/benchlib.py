"""Shared pieces of the end-to-end benchmarks: a generated game, the local
update server (nginx), the launcher in its two modes (headless, and a real
window under Xvfb), measuring a command (wall, CPU, peak memory, its trace
lines with the time each arrived), and the rounds: contenders in an order
rotated every round, the load average before and after each run, medians,
spreads and ratios."""

import hashlib
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("SNS_BUILD_DIR", ROOT / "build"))
LAUNCHER = BUILD / "test-launcher" / "SNS-Desktop-test"
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xvfb import Xvfb  # noqa: E402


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
START_DELAY_S = 3.0
EXIT_DELAY_S = 0.1
FIXED_DELAY_S = START_DELAY_S + EXIT_DELAY_S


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
    time each response ended (to the millisecond, the wall clock)."""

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

    def served(self, path):
        """When the last response for `path` ended, or None."""
        times = [t for t, p, _, _ in self.log() if p == path]
        return times[-1] if times else None

    def clear_log(self):
        (self.prefix / "access.log").write_text("")
        subprocess.run(["/usr/sbin/nginx", "-c", str(self.prefix / "nginx.conf"), "-p", str(self.prefix), "-s",
                        "reopen"], check=False, capture_output=True)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def curl_cmd(*args):
    return ["curl", "-s", "--fail", "--cacert", str(TLS / "ca.pem"), *map(str, args)]


# ---------------------------------------------------------------- measuring

def _drain(fd, chunks):
    """Reads a pipe to its end, keeping each piece with the wall-clock time it arrived."""
    while True:
        data = os.read(fd, 1 << 16)
        if not data:
            break
        chunks.append((time.time(), data))
    os.close(fd)


def _lines(chunks):
    """(time, text) per line, a line's time being that of the piece that ended it."""
    out, pending = [], b""
    for t, data in chunks:
        pending += data
        *done, pending = pending.split(b"\n")
        out.extend((t, line.decode("utf-8", "replace")) for line in done)
    if pending:
        out.append((chunks[-1][0], pending.decode("utf-8", "replace")))
    return out


MEASURE = BUILD / "bench" / "common" / "bench_measure"


def measure(cmd, env=None, cwd=None):
    """Runs cmd (through bench_measure, see there) and waits for it: wall
    seconds, CPU seconds (user + system of it and of the children it waited
    for), peak resident MiB (the largest of them), its standard output, its
    standard error as (time, line) with the wall-clock time each line
    arrived, and the wall-clock time of its start."""
    if not MEASURE.exists():
        sys.exit(f"{MEASURE} is not built: run scripts/bench")
    out_r, out_w = os.pipe()
    err_r, err_w = os.pipe()
    chunks_out, chunks_err = [], []
    used = tempfile.NamedTemporaryFile(prefix="sns-bench-", suffix=".usage", delete=False)
    used.close()
    proc = subprocess.Popen([str(MEASURE), used.name, *map(str, cmd)], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=out_w, stderr=err_w)
    os.close(out_w)
    os.close(err_w)
    readers = [threading.Thread(target=_drain, args=(fd, c), daemon=True)
               for fd, c in ((out_r, chunks_out), (err_r, chunks_err))]
    for r in readers:
        r.start()
    proc.wait()
    for r in readers:
        # A program it started may hold the pipes a little longer.
        r.join(10)
    stdout = b"".join(d for _, d in chunks_out).decode("utf-8", "replace")
    lines = _lines(chunks_err)
    fields = Path(used.name).read_text().split()
    os.unlink(used.name)
    if proc.returncode != 0 or len(fields) != 6:
        tail = "\n".join(text for _, text in lines[-30:])
        sys.exit(f"benchmark command failed ({proc.returncode}): {' '.join(map(str, cmd))}\n{tail}")
    wall, user, system, peak = float(fields[0]), float(fields[1]), float(fields[2]), int(fields[3])
    return {"wall": wall, "cpu": user + system, "peak": peak / 1024, "stdout": stdout, "lines": lines,
            "start": float(fields[5])}


def file_time(path):
    """When a file was last put in place or written (its status change time,
    to the kernel's clock tick), or None when it is missing."""
    try:
        return os.stat(path).st_ctime_ns / 1e9
    except FileNotFoundError:
        return None


def latest_file_time(folder, skip=(), changed_after=None):
    """The latest file_time of the files below folder, less those named in
    skip. A file whose status changed after `changed_after` (the game's
    program, made executable when it is started) counts with the time its
    bytes were last written instead."""
    latest = None
    for dirpath, _, files in os.walk(folder):
        for f in files:
            if f in skip:
                continue
            try:
                st = os.stat(os.path.join(dirpath, f))
            except FileNotFoundError:
                continue
            t = st.st_ctime_ns / 1e9
            if changed_after is not None and t > changed_after:
                t = st.st_mtime_ns / 1e9
            if latest is None or t > latest:
                latest = t
    return latest


def wait_for(path, seconds=10):
    deadline = time.monotonic() + seconds
    while not Path(path).exists() and time.monotonic() < deadline:
        time.sleep(0.01)


# ----------------------------------------------------------- the launcher

class Modes:
    """The environments the launcher runs in: headless (SDL's dummy video
    driver, no display) and a real window on an X server of its own (Xvfb,
    as the tests start it), whose own CPU time is counted beside the
    launcher's."""

    def __init__(self):
        self.x = Xvfb()

    def env(self, mode, xdg, args_file):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        base.update(XDG_DATA_HOME=str(xdg), SNS_RECORD_ARGS_TO=str(args_file), SDL_AUDIODRIVER="dummy")
        if mode == "window":
            # x11 and nothing else: without its display the run fails instead
            # of going on headless.
            return dict(base, DISPLAY=self.x.display, SDL_VIDEODRIVER="x11")
        return dict(base, SDL_VIDEODRIVER="dummy")

    def server_cpu(self):
        """CPU seconds the X server has used so far."""
        fields = Path(f"/proc/{self.x.proc.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close(self):
        self.x.close()


def launchers():
    """(label, binary) of the launcher and, with SNS_BENCH_BASELINE=<binary>,
    of an earlier build measured alongside."""
    out = [("launcher", LAUNCHER)]
    if os.environ.get("SNS_BENCH_BASELINE"):
        out.append(("baseline", Path(os.environ["SNS_BENCH_BASELINE"])))
    return out


# A command the launcher runs under, for profiling ("perf record -g -o
# /tmp/perf.data", "strace -c -f -o /tmp/strace.txt").
WRAP = os.environ.get("SNS_BENCH_WRAP", "").split()


def run_launcher(binary, modes, mode, xdg, args_file, cwd):
    """One launcher run in `mode`; adds "xcpu" (the X server's CPU seconds
    meanwhile) to what measure() gives, and the game's start."""
    Path(args_file).unlink(missing_ok=True)
    x0 = modes.server_cpu() if mode == "window" else 0
    r = measure([*WRAP, binary, "BENCH", "en", "US", "bench"], env=modes.env(mode, xdg, args_file), cwd=cwd)
    r["xcpu"] = modes.server_cpu() - x0 if mode == "window" else None
    wait_for(args_file)
    r["game"] = file_time(args_file)
    return r


def traced(lines):
    """The launcher's trace lines as (time, value), its source position cut off."""
    out = []
    for t, text in lines:
        m = re.match(r"^[\w.+-]+:\d+: (.*)$", text)
        if m:
            out.append((t, m.group(1)))
    return out


def span(a, b):
    """b - a, or None when either end is not known."""
    return None if a is None or b is None else b - a


# ------------------------------------------------------------- the rounds

def load():
    return os.getloadavg()[0]


def rounds(contenders, runs):
    """Runs every contender `runs` times, the order rotated by one each round.
    contenders: (name, fn), fn() giving a dict with at least wall, cpu, peak.
    Prints each run as it ends, with the 1-minute load average before and
    after it; returns name -> list of results. The file system is synced
    before each run: the writes and removals of the run before (its files'
    clean-up, their discards on a disk mounted with them) are not left to
    land in the middle of the next one."""
    results = {name: [] for name, _ in contenders}
    for r in range(runs):
        k = r % len(contenders)
        order = contenders[k:] + contenders[:k]
        print(f"round {r + 1}/{runs}: {', '.join(name for name, _ in order)}", flush=True)
        for name, fn in order:
            os.sync()
            before = load()
            res = fn()
            res["load"] = (before, load())
            results[name].append(res)
            x = f", X server {res['xcpu']:.2f} s" if res.get("xcpu") is not None else ""
            print(f"  {name:<26} wall {res['wall']:7.3f} s  CPU {res['cpu']:7.3f} s{x}  peak {res['peak']:6.1f} MiB"
                  f"  load {res['load'][0]:.1f} -> {res['load'][1]:.1f}", flush=True)
    return results


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def _spread(values, fmt):
    return f"{fmt(median(values))} ({fmt(min(values))}-{fmt(max(values))})"


def summary(results, runs):
    """Median and min-max of wall, CPU and peak memory per contender, with the
    load average over its runs."""
    print(f"\nmedian (min-max) of {runs} run{'s' if runs > 1 else ''}; load: 1-minute average before and after "
          f"each run, lowest-highest; CPU: user + system of the process and its waited children")
    print(f"{'':<26} {'wall s':>22} {'CPU s':>22} {'peak MiB':>20} {'load':>12}")
    for name, rs in results.items():
        loads = [x for r in rs for x in r["load"]]
        line = (f"{name:<26} {_spread([r['wall'] for r in rs], lambda v: f'{v:.3f}'):>22} "
                f"{_spread([r['cpu'] for r in rs], lambda v: f'{v:.3f}'):>22} "
                f"{_spread([r['peak'] for r in rs], lambda v: f'{v:.0f}'):>20} {min(loads):5.1f}-{max(loads):<5.1f}")
        if rs[0].get("xcpu") is not None:
            line += f"  X server CPU {median([r['xcpu'] for r in rs]):.2f} s"
        print(line)


def ratios(results, ours, theirs, goals=None):
    """launcher / contender of the median wall and median CPU, each of ours
    (columns) against each of theirs (rows). goals: contender -> text."""
    goals = goals or {}
    print("\nratios launcher / contender, median wall ; median CPU")
    print(f"{'':<26}" + "".join(f" {name:>22}" for name in ours) + ("   goal" if goals else ""))
    for other in theirs:
        ow = median([r["wall"] for r in results[other]])
        oc = median([r["cpu"] for r in results[other]])
        cells = []
        for name in ours:
            w = median([r["wall"] for r in results[name]])
            c = median([r["cpu"] for r in results[name]])
            cells.append(f"{w / ow:.2f} ; {c / oc:.2f}" if ow > 0 and oc > 0 else "-")
        print(f"{'/ ' + other:<26}" + "".join(f" {c:>22}" for c in cells) + (f"   {goals[other]}" if other in goals
                                                                            else ""))


def phases(results, names, steps):
    """Where each launcher run's time went: steps are (label, key, source),
    key naming a span in each result's "phases" (None: not known); each
    span's source is listed below the table."""
    print("\nwhere the launcher's time goes, median ms (min-max)")
    print(f"{'':<40}" + "".join(f" {n:>22}" for n in names))
    for label, key, _ in steps:
        cells = []
        for n in names:
            vals = [r["phases"][key] for r in results[n] if r["phases"].get(key) is not None]
            cells.append(_spread([v * 1000 for v in vals], lambda v: f"{v:.0f}") if vals else "not known")
        print(f"{label:<40}" + "".join(f" {c:>22}" for c in cells))
    print("each span ends at:")
    for label, _, source in steps:
        print(f"  {label.strip().split(':')[0]}: {source}")
    print("  (trace lines are timed as this script reads them, a few ms late under load; the server's log counts "
          "in ms; file times count to the kernel's clock tick, a few ms early)")
