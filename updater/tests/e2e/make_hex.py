#!/usr/bin/env python3
"""Writes the Intel-HEX samples of the NXP cases and the flash images a chip must end with.

usage: make_hex.py <firmware.bin> <objcopy> <out dir>
firmware.hex: the first 20000 bytes of the binary as 16-byte data records after the
address record for 0x0000, then the end record. expected-<chip>.bin: the chip's whole
flash after the transfer: the data, zeros, the ids of the bootloader interface at E-8
(and 00 00 55 AA for the 11U35_28K). two-sections.hex: two contiguous sections of the
binary, 0x1234 bytes and then 0x200 bytes, each written as its own run of records, as
HEX writers emit sections: the first ends in a short record. ctrl-z.hex: firmware.hex
with its text ended by a Ctrl-Z after the end record. cut.hex: firmware.hex as a copy
that stopped at a line end after 4096 bytes of data, without its end record.
entry.hex: 9008 bytes of the binary (whole records) as GNU objcopy writes them with an
entry address (a type 03 record before the end record), after the address record the
updater asks for; expected-entry.bin its 11U35_28K flash. linear-80k.hex: 80000 bytes of
generated data as toolchains with extended linear addresses write them (a type 04 record
at each 64 KB, a type 05 entry address); expected-11U36-80k.bin its 11U36 flash.
isp.hex: the whole binary as GNU objcopy writes it, for the ISP library.
"""
import pathlib
import random
import subprocess
import sys
import tempfile

DATA_BYTES = 20000
CUT_BYTES = 4096
ENTRY_BYTES = 9008
LARGE_BYTES = 80000
FIRST_LINE = ":020000040000FA"
END_RECORD = ":00000001FF"
BOOT_IDS = bytes([0x12, 0x09, 0x00, 0x0B])
CHIPS = {"11U35_28K": (0x7000, b"\x00\x00\x55\xaa"), "11U36": (0x16000, None)}


def record(data, address, kind=0):
    body = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, kind]) + data
    return ":" + (body + bytes([-sum(body) & 0xFF])).hex().upper()


def records(data, start):
    return [record(data[at:at + 16], (start + at) & 0xFFFF) for at in range(0, len(data), 16)]


def write_lines(path, lines, end="\r\n"):
    path.write_text("\r\n".join(lines) + end)


def write_hex(path, sections, end=END_RECORD + "\r\n"):
    lines = [FIRST_LINE]
    for data, start in sections:
        lines += records(data, start)
    write_lines(path, lines, "\r\n" + end)


def linear_lines(data):
    """16-byte records from 0, an extended linear address record at each 64 KB."""
    lines = [FIRST_LINE]
    for at in range(0, len(data), 0x10000):
        if at:
            lines.append(record((at >> 16).to_bytes(2, "big"), 0, 4))
        lines += records(data[at:at + 0x10000], 0)
    return lines + [record(bytes([0, 0, 0, 0xD5]), 0, 5), END_RECORD]


def objcopy_hex(objcopy, data, *options):
    """The HEX text that GNU objcopy writes for the data at address 0."""
    with tempfile.TemporaryDirectory() as folder:
        binary, text = pathlib.Path(folder, "image.bin"), pathlib.Path(folder, "image.hex")
        binary.write_bytes(data)
        subprocess.run([objcopy, "-I", "binary", "-O", "ihex", *options, str(binary), str(text)], check=True)
        return text.read_bytes()


def flash(chip, data):
    end, marker = CHIPS[chip]
    image = bytearray(end)
    image[:len(data)] = data
    image[end - 8:end - 4] = BOOT_IDS
    if marker:
        image[end - 4:end] = marker
    return bytes(image)


def main():
    data = pathlib.Path(sys.argv[1]).read_bytes()
    objcopy, out = sys.argv[2], pathlib.Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    firmware = data[:DATA_BYTES]
    write_hex(out / "firmware.hex", [(firmware, 0)])
    write_hex(out / "two-sections.hex", [(firmware[:0x1234], 0), (firmware[0x1234:0x1434], 0x1234)])
    write_hex(out / "ctrl-z.hex", [(firmware, 0)], END_RECORD + "\r\n\x1a")
    write_lines(out / "cut.hex", [FIRST_LINE] + records(firmware[:CUT_BYTES], 0))
    for chip in CHIPS:
        (out / f"expected-{chip}.bin").write_bytes(flash(chip, firmware))

    entry = data[:ENTRY_BYTES]
    (out / "entry.hex").write_bytes(FIRST_LINE.encode() + b"\r\n" + objcopy_hex(objcopy, entry, "--set-start", "0xD5"))
    (out / "expected-entry.bin").write_bytes(flash("11U35_28K", entry))

    (out / "isp.hex").write_bytes(objcopy_hex(objcopy, data))

    large = random.Random(27).randbytes(LARGE_BYTES)
    write_lines(out / "linear-80k.hex", linear_lines(large))
    (out / "expected-11U36-80k.bin").write_bytes(flash("11U36", large))


if __name__ == "__main__":
    main()
