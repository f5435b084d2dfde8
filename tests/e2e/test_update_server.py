"""The local update server that the end-to-end tests run against."""

import http.client
import os
import shutil
import ssl
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from update_server import FIXTURES_DIR, UpdateServer  # noqa: E402


class UpdateServerTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="www-")
        os.makedirs(os.path.join(self.root, "data", "sub dir"))
        with open(os.path.join(self.root, "data", "sub dir", "f.bin"), "wb") as f:
            f.write(bytes(range(256)) * 40)
        self.ctx = ssl.create_default_context(cafile=os.path.join(FIXTURES_DIR, "tls", "ca.pem"))
        self.server = UpdateServer(self.root).__enter__()

    def tearDown(self):
        self.server.__exit__(None, None, None)
        shutil.rmtree(self.root)

    def connect(self):
        return http.client.HTTPSConnection("localhost", self.server.port, context=self.ctx, timeout=10)

    def get(self, conn, path):
        conn.request("GET", path)
        r = conn.getresponse()
        try:
            return r.status, dict(r.getheaders()), r.read()
        except http.client.IncompleteRead as e:
            return r.status, dict(r.getheaders()), e.partial

    def test_serves_files_with_length_over_one_connection(self):
        conn = self.connect()
        for _ in range(2):
            status, headers, body = self.get(conn, "/data/sub%20dir/f.bin?x=1")
            self.assertEqual(status, 200)
            self.assertEqual(headers["Content-Length"], str(10240))
            self.assertEqual(body, bytes(range(256)) * 40)
        self.assertEqual(self.get(conn, "/data/missing")[0], 404)
        self.assertEqual(self.get(conn, "/../../etc/passwd")[0], 404)
        conn.close()
        self.assertEqual(self.server.requests()[0], "GET /data/sub%20dir/f.bin?x=1 HTTP/1.1")
        ports = self.server.connections()
        self.assertEqual(len(ports), 4)
        self.assertEqual(len(set(ports)), 1)
        self.server.clear_requests()
        self.assertEqual(self.server.requests(), [])

    def test_faults_by_decoded_path(self):
        path = "/data/sub dir/f.bin"
        cases = [
            ({"status": 503}, lambda s, h, b: self.assertEqual(s, 503)),
            ({"redirect": "https://localhost/x"},
             lambda s, h, b: (self.assertEqual(s, 302), self.assertEqual(h["Location"], "https://localhost/x"))),
            ({"no_length": True},
             lambda s, h, b: (self.assertNotIn("Content-Length", h), self.assertEqual(len(b), 10240))),
            ({"abort_after": 100}, lambda s, h, b: self.assertEqual(len(b), 100)),
            ({"rate": 100000}, lambda s, h, b: self.assertEqual(len(b), 10240)),
        ]
        for fault, check in cases:
            with self.subTest(fault=fault):
                self.server.set_faults({path: fault})
                conn = self.connect()
                check(*self.get(conn, "/data/sub%20dir/f.bin"))
                conn.close()


if __name__ == "__main__":
    unittest.main()
