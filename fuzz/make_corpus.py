#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a small valid file or a file broken in one known way, so that the fuzzer starts from
every branch of the readers. Run again after changing a seed; the files are committed.
"""
import math
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def scn(sizes, voxel_sizes, depth, data, separator=b"\n"):
    header = "SCN\n%d %d %d\n%s %s %s\n%d" % (*sizes, *voxel_sizes, depth)
    return header.encode() + separator + data


def scene_seeds():
    ramp16 = b"".join(struct.pack("<H", v * 997 % 65536) for v in range(8 * 8 * 4))
    ramp32 = b"".join(struct.pack("<i", v * 1234567 - 40000000) for v in range(3 * 2 * 2))
    return {
        "valid_8bit.scn": scn((2, 2, 1), (1, 1, 1), 8, bytes([0x00, 0xFF, 0x80, 0x07])),
        "valid_16bit.scn": scn((8, 8, 4), ("0.937500", "0.937500", "1.500000"), 16, ramp16),
        "valid_32bit_negative.scn": scn((3, 2, 2), (1, 1, 1), 32, ramp32),
        "depth_12.scn": scn((1, 1, 2), (1, 1, 1), 12, struct.pack("<ii", 5, -5)),
        "crlf_separator.scn": scn((2, 1, 1), (1, 1, 1), 8, b"\n\x01\x02", separator=b"\r"),
        "one_line_header.scn": b"SCN 2 2 1 1 1 1 8\n" + bytes([1, 2, 3, 4]),
        "data_short.scn": scn((4, 4, 4), (1, 1, 1), 16, b"\x34\x12\xff\xff\x01"),
        "data_long.scn": scn((1, 1, 1), (1, 1, 1), 8, b"\x09trailing bytes"),
        "header_only.scn": scn((2, 2, 2), (1, 1, 1), 8, b"", separator=b""),
        "magic_lower.scn": b"scn\n1 1 1\n1 1 1\n8\n\x00",
        "magic_short.scn": b"SC\n1 1 1\n1 1 1\n8\n\x00",
        "magic_long.scn": b"SCNX\n1 1 1\n1 1 1\n8\n\x00",
        "magic_overlong.scn": b"SCN" + b"N" * 600 + b"\n1 1 1\n1 1 1\n8\n\x00",
        "empty.scn": b"",
        "dimension_zero.scn": scn((0, 2, 2), (1, 1, 1), 8, b"\x00" * 4),
        "dimension_negative.scn": scn((2, -3, 2), (1, 1, 1), 8, b"\x00" * 12),
        "count_overflow.scn": scn((100000, 100000, 100000), (1, 1, 1), 8, b"\x00"),
        "count_above_cap.scn": scn((1024, 1024, 64), (1, 1, 1), 16, b"\x00" * 16),
        "dimension_text.scn": b"SCN\nabc 2 2\n1 1 1\n8\n\x00",
        "voxel_size_text.scn": b"SCN\n1 1 1\nnan inf -inf\n8\n\x07",
        "depth_missing.scn": b"SCN\n1 1 1\n1 1 1\n",
    }


def analyze_header(dims, bitpix, datatype=0, pixdim=(1.0, 1.0, 1.0), big_endian=False,
                   sizeof_hdr=348, depth_selector=0, extension_selector=0, length=348):
    """An Analyze 7.5 header; bytes 346 and 347 pick the fuzz run's variant (see the target)."""
    e = ">" if big_endian else "<"
    header = bytearray(348)
    struct.pack_into(e + "i", header, 0, sizeof_hdr)
    struct.pack_into(e + "8h", header, 40, *dims)
    struct.pack_into(e + "hh", header, 70, datatype, bitpix)
    struct.pack_into(e + "4f", header, 76, 0.0, *pixdim)
    header[346] = extension_selector
    header[347] = depth_selector
    return bytes(header[:length])


def analyze_seeds():
    x, y, z = 4, 3, 2
    count = x * y * z
    u8 = bytes(range(10, 10 + count))
    s16 = b"".join(struct.pack("<h", v) for v in (300, 255, -1, 32767, -32768, 0) * 4)
    s16_be = b"".join(struct.pack(">h", v) for v in (300, 255, -1, 32767, -32768, 0) * 4)
    s32 = b"".join(struct.pack("<i", v) for v in (100000, -7, 0, 2**31 - 1, -2**31, 1000) * 4)
    floats = (2.9, -2.9, 65534.0, math.nan, math.inf, -math.inf, 1e30, -1.5) * 3
    f32 = b"".join(struct.pack("<f", v) for v in floats)
    vol3 = (3, x, y, z, 1, 0, 0, 0)
    return {
        "le_8bit.bin": analyze_header(vol3, 8, pixdim=(0.9375, 0.9375, 1.5)) + u8,
        "le_8bit_to_8.bin": analyze_header(vol3, 8, depth_selector=1) + u8,
        "le_8bit_to_32.bin": analyze_header(vol3, 8, depth_selector=2) + u8,
        "le_8bit_to_12.bin": analyze_header(vol3, 8, depth_selector=3) + u8,
        "le_8bit_upper_ext.bin": analyze_header(vol3, 8, extension_selector=1) + u8,
        "le_8bit_mixed_ext.bin": analyze_header(vol3, 8, extension_selector=2) + u8,
        "le_8bit_wrong_ext.bin": analyze_header(vol3, 8, extension_selector=3) + u8,
        "le_16bit.bin": analyze_header(vol3, 16) + s16,
        "le_16bit_to_8.bin": analyze_header(vol3, 16, depth_selector=1) + s16,
        "be_16bit.bin": analyze_header(vol3, 16, big_endian=True) + s16_be,
        "le_32bit_int.bin": analyze_header(vol3, 32, datatype=8) + s32,
        "le_32bit_int_to_8.bin": analyze_header(vol3, 32, datatype=8, depth_selector=1) + s32,
        "le_32bit_float.bin": analyze_header(vol3, 32, datatype=16) + f32,
        "le_32bit_float_to_8.bin": analyze_header(vol3, 32, datatype=16, depth_selector=1) + f32,
        "le_32bit_float_to_32.bin": analyze_header(vol3, 32, datatype=16, depth_selector=2) + f32,
        "le_32bit_unknown_type.bin": analyze_header(vol3, 32, datatype=64) + s32,
        "rank4_one_frame.bin": analyze_header((4, x, y, z, 1, 0, 0, 0), 8) + u8,
        "time_series.bin": analyze_header((4, x, y, z, 2, 0, 0, 0), 8) + u8 * 2,
        "rank2.bin": analyze_header((2, x, y, 1, 1, 0, 0, 0), 8) + u8,
        "bitpix_12.bin": analyze_header(vol3, 12) + u8,
        "not_analyze.bin": analyze_header(vol3, 8, sizeof_hdr=349) + u8,
        "header_short.bin": analyze_header(vol3, 8, length=44),
        "image_row_short.bin": analyze_header(vol3, 8) + u8[:-x],
        "image_long.bin": analyze_header(vol3, 8) + u8 + b"extra",
        "image_missing.bin": analyze_header(vol3, 8),
        "dimension_zero.bin": analyze_header((3, 0, y, z, 1, 0, 0, 0), 8) + u8,
        "dimension_negative.bin": analyze_header((3, x, -y, z, 1, 0, 0, 0), 8) + u8,
        "count_overflow.bin": analyze_header((3, 32767, 32767, 32767, 1, 0, 0, 0), 16) + s16,
        "wide_row.bin": analyze_header((3, 32767, 1, 1, 1, 0, 0, 0), 32, datatype=8) + s32,
    }


def fio_seeds():
    return {
        "sizeof_hdr_le.bin": bytes([0x5C, 0x01, 0x00, 0x00]),
        "sizeof_hdr_be.bin": bytes([0x00, 0x00, 0x01, 0x5C]),
        "float_one_be.bin": bytes([0x3F, 0x80, 0x00, 0x00]),
        "minus_two_be.bin": bytes([0xFF, 0xFE]),
        "all_ones.bin": b"\xff" * 7,
        "mixed.bin": bytes((i * 37 + 11) % 256 for i in range(61)),
        "one_byte.bin": b"\x80",
        "empty.bin": b"",
    }


def point_file_seeds():
    written = ("2\n0.000000 64.000000 89.000000 \t 255.000000 64.000000 90.000000\n"
               "0.000000 77.000000 89.000000 \t 255.000000 77.000000 89.000000\n")
    return {
        "written.txt": written.encode(),
        "crlf_no_final_break.txt": written.replace("\n", "\r\n").rstrip().encode(),
        "zero_lines.txt": b"0\n",
        "collinear.txt": b"2\n0 0 0 \t 1 1 1\n2 2 2 \t 3 3 3\n",
        "count_short.txt": b"3\n1 2 3 4 5 6\n",
        "count_long.txt": b"1\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
        "comma_decimals.txt": b"1\n1,5 2 3 4 5 6\n",
        "not_finite.txt": b"1\nnan 2 inf -inf 1e400 6\n",
        "beyond_limit.txt": b"1\n1e9 -1e9 1000000001 0 0 0\n",
        "huge_count.txt": b"99999999999999999999\n",
        "binary.txt": bytes(range(256)),
        "empty.txt": b"",
    }


def main():
    for target, seeds in (("read_scene", scene_seeds()), ("analyze_import", analyze_seeds()),
                          ("fio", fio_seeds()), ("point_file", point_file_seeds())):
        folder = os.path.join(CORPUS, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, content in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)


if __name__ == "__main__":
    main()
