#!/usr/bin/env python3
"""Writes the Intel-HEX sample of the NXP cases and the flash images a chip must end with.

usage: make_hex.py <firmware.bin> <out dir>
firmware.hex: the first 20000 bytes of the binary as 16-byte data records after the
address record for 0x0000, then the end record. expected-<chip>.bin: the chip's whole
flash after the transfer: the data, zeros, the ids of the bootloader interface at E-8
(and 00 00 55 AA for the 11U35_28K). two-sections.hex: two contiguous sections of the
binary, 0x1234 bytes and then 0x200 bytes, each written as its own run of records, as
HEX writers emit sections: the first ends in a short record. ctrl-z.hex: the records of
firmware.hex without the end record, the text ended by a Ctrl-Z.
"""
import pathlib
import sys

DATA_BYTES = 20000
BOOT_IDS = bytes([0x12, 0x09, 0x00, 0x0B])
CHIPS = {"11U35_28K": (0x7000, b"\x00\x00\x55\xaa"), "11U36": (0x16000, None)}


def record(data, address, kind=0):
    body = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, kind]) + data
    return ":" + (body + bytes([-sum(body) & 0xFF])).hex().upper()


def records(data, start):
    return [record(data[at:at + 16], (start + at) & 0xFFFF) for at in range(0, len(data), 16)]


def write_hex(path, sections, end=":00000001FF\r\n"):
    lines = [":020000040000FA"]
    for data, start in sections:
        lines += records(data, start)
    path.write_text("\r\n".join(lines) + "\r\n" + end)


def main():
    data = pathlib.Path(sys.argv[1]).read_bytes()[:DATA_BYTES]
    out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    write_hex(out / "firmware.hex", [(data, 0)])
    write_hex(out / "two-sections.hex", [(data[:0x1234], 0), (data[0x1234:0x1434], 0x1234)])
    write_hex(out / "ctrl-z.hex", [(data, 0)], "\x1a")
    for chip, (end, marker) in CHIPS.items():
        image = bytearray(end)
        image[:len(data)] = data
        image[end - 8:end - 4] = BOOT_IDS
        if marker:
            image[end - 4:end] = marker
        (out / f"expected-{chip}.bin").write_bytes(bytes(image))


if __name__ == "__main__":
    main()
