#!/usr/bin/env python3
"""A time-stamping server of the older Authenticode kind, for test fixtures.

    authenticode-tsa.py --cert TSA.pem --key TSA.key --time UNIX-TIME

Listens on 127.0.0.1 at a free port, prints "ready PORT" and answers each
POST of `osslsigncode sign -t http://127.0.0.1:PORT` with a counter-signature
of the posted signature: a PKCS#7 SignedData whose signer info carries the
signing time given (not the clock's, so that a fixture can be stamped while
an expired certificate was valid) and the SHA-256 digest of the signature.
openssl signs; the DER around it is put together here.
"""
import argparse
import base64
import datetime
import hashlib
import http.server
import subprocess
import sys
import tempfile


def tlv(tag, value):
    n = len(value)
    if n < 0x80:
        length = bytes([n])
    else:
        octets = n.to_bytes((n.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(octets)]) + octets
    return bytes([tag]) + length + value


def oid(text):
    parts = [int(p) for p in text.split(".")]
    out = bytes([40 * parts[0] + parts[1]])
    for p in parts[2:]:
        chunk = [p & 0x7F]
        while p > 0x7F:
            p >>= 7
            chunk.insert(0, 0x80 | (p & 0x7F))
        out += bytes(chunk)
    return tlv(0x06, out)


def elements(data):
    """The DER elements one after another in data: (tag, whole, value)."""
    at = 0
    while at < len(data):
        tag, n = data[at], data[at + 1]
        header = 2
        if n & 0x80:
            count = n & 0x7F
            n = int.from_bytes(data[at + 2:at + 2 + count], "big")
            header += count
        yield tag, data[at:at + header + n], data[at + header:at + header + n]
        at += header + n


def children(element):
    return list(elements(next(elements(element))[2]))


SEQUENCE, SET, NULL = 0x30, 0x31, tlv(0x05, b"")
DATA = "1.2.840.113549.1.7.1"
SHA256 = tlv(SEQUENCE, oid("2.16.840.1.101.3.4.2.1") + NULL)


def counter_signature(signature, cert_der, key, when):
    tbs = children(cert_der)[0][1]
    fields = children(tbs)
    if fields[0][0] == 0xA0:  # the version
        fields = fields[1:]
    serial, issuer = fields[0][1], fields[2][1]
    attributes = sorted([
        tlv(SEQUENCE, oid("1.2.840.113549.1.9.3") + tlv(SET, oid(DATA))),
        tlv(SEQUENCE, oid("1.2.840.113549.1.9.5") + tlv(SET, tlv(0x17, when.strftime("%y%m%d%H%M%SZ").encode()))),
        tlv(SEQUENCE, oid("1.2.840.113549.1.9.4") + tlv(SET, tlv(0x04, hashlib.sha256(signature).digest()))),
    ])
    signed = tlv(SET, b"".join(attributes))
    with tempfile.NamedTemporaryFile() as f:
        f.write(signed)
        f.flush()
        value = subprocess.run(["openssl", "dgst", "-sha256", "-sign", key, f.name], check=True,
                               capture_output=True).stdout
    signer_info = tlv(SEQUENCE, tlv(0x02, b"\x01") + tlv(SEQUENCE, issuer + serial) + SHA256 +
                      tlv(0xA0, b"".join(attributes)) +
                      tlv(SEQUENCE, oid("1.2.840.113549.1.1.1") + NULL) + tlv(0x04, value))
    content = tlv(SEQUENCE, oid(DATA) + tlv(0xA0, tlv(0x04, signature)))
    signed_data = tlv(SEQUENCE, tlv(0x02, b"\x01") + tlv(SET, SHA256) + content + tlv(0xA0, cert_der) +
                      tlv(SET, signer_info))
    return tlv(SEQUENCE, oid("1.2.840.113549.1.7.2") + tlv(0xA0, signed_data))


def posted_signature(request):
    # TimeStampRequest ::= SEQUENCE { type OID, blob SEQUENCE { type OID, [0] OCTET STRING } }
    blob = children(request)[1][1]
    wrapped = children(blob)[1][2]
    return next(elements(wrapped))[2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--time", required=True, type=int, help="the signing time, in seconds since 1970")
    args = parser.parse_args()
    cert_der = subprocess.run(["openssl", "x509", "-in", args.cert, "-outform", "DER"], check=True,
                              capture_output=True).stdout
    when = datetime.datetime.fromtimestamp(args.time, datetime.timezone.utc)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            request = base64.b64decode(self.rfile.read(int(self.headers["Content-Length"])))
            body = base64.b64encode(counter_signature(posted_signature(request), cert_der, args.key, when))
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print("ready", server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == "__main__":
    main()
