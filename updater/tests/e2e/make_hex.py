#!/usr/bin/env python3
"""Writes the Intel-HEX sample of the NXP cases and the flash images a chip must end with.

usage: make_hex.py <firmware.bin> <out dir>
firmware.hex: the first 20000 bytes of the binary as 16-byte data records after the
address record for 0x0000, then the end record. expected-<chip>.bin: the chip's whole
flash after the transfer: the data, zeros, the ids of the bootloader interface at E-8
(and 00 00 55 AA for the 11U35_28K).
"""
import pathlib
import sys

DATA_BYTES = 20000
BOOT_IDS = bytes([0x12, 0x09, 0x00, 0x0B])
CHIPS = {"11U35_28K": (0x7000, b"\x00\x00\x55\xaa"), "11U36": (0x16000, None)}


def record(data, address, kind=0):
    body = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, kind]) + data
    return ":" + (body + bytes([-sum(body) & 0xFF])).hex().upper()


def main():
    data = pathlib.Path(sys.argv[1]).read_bytes()[:DATA_BYTES]
    out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    lines = [":020000040000FA"]
    lines += [record(data[at:at + 16], at & 0xFFFF) for at in range(0, len(data), 16)]
    lines.append(":00000001FF")
    (out / "firmware.hex").write_text("\r\n".join(lines) + "\r\n")
    for chip, (end, marker) in CHIPS.items():
        image = bytearray(end)
        image[:len(data)] = data
        image[end - 8:end - 4] = BOOT_IDS
        if marker:
            image[end - 4:end] = marker
        (out / f"expected-{chip}.bin").write_bytes(bytes(image))


if __name__ == "__main__":
    main()
