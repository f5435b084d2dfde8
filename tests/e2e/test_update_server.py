"""The local update server that the end-to-end tests run against."""

import gzip
import http.client
import os
import shutil
import socket
import ssl
import sys
import tempfile
import unittest
import zlib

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
        data = bytes(range(256)) * 40
        cases = [
            ({"status": 503}, lambda s, h, b: self.assertEqual(s, 503)),
            ({"redirect": "https://localhost/x"},
             lambda s, h, b: (self.assertEqual(s, 302), self.assertEqual(h["Location"], "https://localhost/x"))),
            ({"no_length": True},
             lambda s, h, b: (self.assertNotIn("Content-Length", h), self.assertEqual(len(b), 10240))),
            ({"abort_after": 100}, lambda s, h, b: self.assertEqual(len(b), 100)),
            ({"rate": 100000}, lambda s, h, b: self.assertEqual(len(b), 10240)),
            ({"status": 204}, lambda s, h, b: (self.assertEqual(s, 204), self.assertEqual(b, b""),
                                               self.assertNotIn("Content-Length", h))),
            ({"partial": 10},
             lambda s, h, b: (self.assertEqual(s, 206), self.assertEqual(b, data[:10]),
                              self.assertEqual(h["Content-Range"], "bytes 0-9/10240"))),
            ({"encoding": "gzip"},
             lambda s, h, b: (self.assertEqual(h["Content-Encoding"], "gzip"),
                              self.assertEqual(gzip.decompress(b), data))),
            ({"encoding": "deflate"},
             lambda s, h, b: (self.assertEqual(h["Content-Encoding"], "deflate"),
                              self.assertEqual(zlib.decompress(b), data))),
        ]
        for fault, check in cases:
            with self.subTest(fault=fault):
                self.server.set_faults({path: fault})
                conn = self.connect()
                check(*self.get(conn, "/data/sub%20dir/f.bin"))
                conn.close()


    def raw_answer(self, fault, wait=2.0):
        """What the server writes for one request, read off the socket itself
        (http.client folds repeated headers), until it closes or goes quiet."""
        self.server.set_faults({"/data/sub dir/f.bin": fault})
        raw = socket.create_connection(("localhost", self.server.port), timeout=wait)
        conn = self.ctx.wrap_socket(raw, server_hostname="localhost")
        conn.sendall(b"GET /data/sub%20dir/f.bin HTTP/1.1\r\nHost: localhost\r\n\r\n")
        got = b""
        try:
            while True:
                piece = conn.recv(65536)
                if not piece:
                    return got, True
                got += piece
        except socket.timeout:
            return got, False
        finally:
            conn.close()

    def test_lengths_are_sent_as_given_and_the_close_ends_the_body(self):
        got, closed = self.raw_answer({"lengths": [3, "10240"]})
        head, body = got.split(b"\r\n\r\n", 1)
        self.assertIn(b"\r\nContent-Length: 3\r\nContent-Length: 10240\r\n", head + b"\r\n")
        self.assertEqual(len(body), 10240)
        self.assertTrue(closed)

    def test_a_transfer_coding_is_named_before_chunked(self):
        got, _ = self.raw_answer({"transfer_coding": "gzip"}, wait=1.0)
        head, body = got.split(b"\r\n\r\n", 1)
        self.assertIn(b"\r\nTransfer-Encoding: gzip, chunked", head)
        self.assertNotIn(b"Content-Length", head)
        size, rest = body.split(b"\r\n", 1)
        chunk = rest[: int(size, 16)]
        self.assertEqual(rest[int(size, 16):], b"\r\n0\r\n\r\n")
        self.assertEqual(gzip.decompress(chunk), bytes(range(256)) * 40)

    def test_stalls_hold_the_connection_open_and_silent(self):
        for fault, sent in (({"stall_after": 100}, 100), ({"silent": True}, None)):
            with self.subTest(fault=fault):
                got, closed = self.raw_answer(fault, wait=1.5)
                self.assertFalse(closed)
                if sent is None:
                    self.assertEqual(got, b"")
                else:
                    self.assertEqual(len(got.split(b"\r\n\r\n", 1)[1]), sent)


if __name__ == "__main__":
    unittest.main()
