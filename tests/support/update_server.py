"""Runs tools/update-server for a test.

    with UpdateServer(root) as s:
        url = s.url("/update/manifest.json")
        s.set_faults({"/data/x": {"status": 404}})
        lines = s.requests()      # request lines, oldest first; clear_requests() forgets them
        ports = s.connections()   # client port per request: equal ports shared a connection

Fault keys are URL-decoded request paths without the query (see the tool).
Certificates come from $SNS_FIXTURES_DIR/tls (made by scripts/fixtures/tls.sh).
"""

import json
import os
import subprocess
import tempfile

_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("SNS_SOURCE_DIR") or os.path.dirname(os.path.dirname(_HERE))
FIXTURES_DIR = os.environ.get("SNS_FIXTURES_DIR") or os.path.join(SOURCE_DIR, "build", "fixtures")
TOOL = os.path.join(SOURCE_DIR, "tools", "update-server")


class UpdateServer:
    def __init__(self, root, port=0, faults=None, cert=None, key=None, host="127.0.0.1"):
        self.root = root
        self.port = port
        self.host = host
        self.cert = cert or os.path.join(FIXTURES_DIR, "tls", "server.pem")
        self.key = key or os.path.join(FIXTURES_DIR, "tls", "server.key")
        self._initial_faults = faults or {}
        self._dir = None
        self._proc = None

    def __enter__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="update-server-")
        self._faults = os.path.join(self._dir.name, "faults.json")
        self._log = os.path.join(self._dir.name, "requests.log")
        self._connections = os.path.join(self._dir.name, "connections.log")
        self.set_faults(self._initial_faults)
        self._proc = subprocess.Popen(
            [TOOL, "--root", self.root, "--port", str(self.port), "--cert", self.cert, "--key", self.key,
             "--faults", self._faults, "--log", self._log, "--connection-log", self._connections,
             "--host", self.host],
            stdout=subprocess.PIPE, text=True)
        line = self._proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "ready":
            self._proc.kill()
            raise RuntimeError("update-server did not start")
        self.port = int(line[1])
        return self

    def __exit__(self, *exc):
        if self._proc:
            self._proc.terminate()
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
            self._proc.stdout.close()
        if self._dir:
            self._dir.cleanup()
        return False

    def url(self, path):
        return "https://localhost:%d%s" % (self.port, path)

    def set_faults(self, faults):
        # Written whole and renamed, so the server never reads half a file.
        tmp = self._faults + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(faults, f)
        os.replace(tmp, self._faults)

    def _lines(self, path):
        try:
            with open(path, encoding="utf-8") as f:
                return [l.rstrip("\n") for l in f if l.strip()]
        except FileNotFoundError:
            return []

    def requests(self):
        return self._lines(self._log)

    def last_request_time(self):
        """When the latest request came in, by the wall clock."""
        return os.stat(self._log).st_mtime

    def clear_requests(self):
        for path in (self._log, self._connections):
            open(path, "w").close()

    def connections(self):
        """The client port of each request, in request order."""
        return [int(l.split(" ", 1)[0]) for l in self._lines(self._connections)]
