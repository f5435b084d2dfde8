#!/usr/bin/env python3
"""Writes a minimal valid Windows executable (one .text section that returns 0).

    make-pe.py [--pe32] OUT

PE32+ (x86-64) by default, PE32 (i386) with --pe32. The layout is fixed, so
tests know where things are: headers in 0x000-0x1ff, code in 0x200-0x3ff.
"""
import argparse
import struct

FILE_ALIGNMENT = 0x200
SECTION_ALIGNMENT = 0x1000
PE_OFFSET = 0x80
CODE_OFFSET = 0x200
CODE_RVA = 0x1000


def dos_header():
    header = bytearray(PE_OFFSET)
    header[0:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, PE_OFFSET)
    stub = b"This program cannot be run in DOS mode.\r\r\n$"
    header[0x40:0x40 + len(stub)] = stub
    return bytes(header)


def optional_header(pe32):
    magic = 0x10B if pe32 else 0x20B
    fields = struct.pack("<HBBIIIII", magic, 14, 0, FILE_ALIGNMENT, 0, 0, CODE_RVA, CODE_RVA)
    if pe32:
        fields += struct.pack("<II", 0, 0x400000)  # BaseOfData, ImageBase
    else:
        fields += struct.pack("<Q", 0x140000000)
    fields += struct.pack("<IIHHHHHHIIIIHH", SECTION_ALIGNMENT, FILE_ALIGNMENT, 6, 0, 0, 0, 6, 0, 0,
                          CODE_RVA + SECTION_ALIGNMENT, CODE_OFFSET, 0, 3, 0x8100)
    sizes = (0x100000, 0x1000, 0x100000, 0x1000)
    fields += struct.pack("<IIII" if pe32 else "<QQQQ", *sizes)
    fields += struct.pack("<II", 0, 16)  # LoaderFlags, NumberOfRvaAndSizes
    fields += bytes(16 * 8)  # data directories, all empty
    return fields


def pe_image(pe32):
    optional = optional_header(pe32)
    machine, characteristics = (0x14C, 0x0102) if pe32 else (0x8664, 0x0022)
    coff = struct.pack("<HHIIIHH", machine, 1, 0x5F5E1000, 0, 0, len(optional), characteristics)
    section = struct.pack("<8sIIIIIIHHI", b".text", 3, CODE_RVA, FILE_ALIGNMENT, CODE_OFFSET, 0, 0, 0, 0,
                          0x60000020)
    headers = dos_header() + b"PE\0\0" + coff + optional + section
    assert len(headers) <= CODE_OFFSET
    code = b"\x31\xC0\xC3"  # xor eax, eax; ret
    code += b"\xCC" * (FILE_ALIGNMENT - len(code))
    return headers + bytes(CODE_OFFSET - len(headers)) + code


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pe32", action="store_true", help="32-bit image instead of PE32+")
    parser.add_argument("out")
    args = parser.parse_args()
    with open(args.out, "wb") as f:
        f.write(pe_image(args.pe32))


if __name__ == "__main__":
    main()
