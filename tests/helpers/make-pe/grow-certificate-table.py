#!/usr/bin/env python3
"""Puts bytes into the certificate table of a signed PE file beside its signature.

    grow-certificate-table.py MODE IN OUT

None of them touches a byte that the image digest covers, so the signature
itself stays valid; only the table's layout tells. MODE is one of:

  padding         1,792 zero bytes after the entry, the table's size grown
                  to match and WIN_CERTIFICATE.dwLength left as it was
  inside-entry    the same bytes counted in dwLength too
  trailing        8 bytes of text after the signature, inside dwLength
  second-entry    a second WIN_CERTIFICATE entry, a copy of the first
"""
import argparse
import struct

CERT_TABLE_ENTRY = 4  # IMAGE_DIRECTORY_ENTRY_SECURITY


def security_directory(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    return directories + 8 * CERT_TABLE_ENTRY


def grow(image, mode):
    entry = security_directory(image)
    offset, size = struct.unpack_from("<II", image, entry)
    assert offset + size == len(image), "the certificate table must end the file"
    length = struct.unpack_from("<I", image, offset)[0]
    if mode == "padding":
        extra, length_grows = bytes(1792), False
    elif mode == "inside-entry":
        extra, length_grows = bytes(1792), True
    elif mode == "trailing":
        extra, length_grows = b"trailing", True
    else:
        extra, length_grows = bytes(image[offset:offset + size]), False
    image += extra
    struct.pack_into("<II", image, entry, offset, size + len(extra))
    if length_grows:
        struct.pack_into("<I", image, offset, length + len(extra))
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["padding", "inside-entry", "trailing", "second-entry"])
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.input, "rb") as f:
        image = bytearray(f.read())
    with open(args.output, "wb") as f:
        f.write(grow(image, args.mode))


if __name__ == "__main__":
    main()
