#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/seeds/: small photos made
with libjpeg-turbo's tools and exiftool, damaged variants of them, and the
marker segments cut out of them. Commit the output; re-run to refresh it.

    python3 scripts/generate/fuzz_seeds.py
"""

import shutil
import struct
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "fuzz" / "seeds"


def ppm(width, height):
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(((x * 37) % 256, (y * 53) % 256, ((x + y) * 17) % 256))
    return b"P6 %d %d 255\n" % (width, height) + bytes(pixels)


def cjpeg(source, *options):
    return subprocess.run(["cjpeg", *options, str(source)], check=True, capture_output=True).stdout


def segments(jpeg):
    """(offset, code, whole segment) of each marker segment up to the scan."""
    out, p = [], 2
    while p + 4 <= len(jpeg) and jpeg[p] == 0xFF:
        code = jpeg[p + 1]
        length = struct.unpack(">H", jpeg[p + 2:p + 4])[0]
        out.append((p, code, jpeg[p:p + 2 + length]))
        if code == 0xDA:
            break
        p += 2 + length
    return out


def main():
    repair, segment = OUT / "repair", OUT / "segment"
    for folder in (repair, segment):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        (tmp / "big.ppm").write_bytes(ppm(48, 32))
        (tmp / "small.ppm").write_bytes(ppm(16, 8))
        photos = {
            "baseline": cjpeg(tmp / "big.ppm", "-quality", "75"),
            "progressive": cjpeg(tmp / "big.ppm", "-quality", "90", "-progressive"),
            "restart": cjpeg(tmp / "big.ppm", "-quality", "50", "-restart", "1B"),
            "gray": cjpeg(tmp / "big.ppm", "-grayscale", "-quality", "95"),
            "full_colour": cjpeg(tmp / "big.ppm", "-sample", "1x1", "-quality", "85"),
            "optimized": cjpeg(tmp / "big.ppm", "-optimize", "-quality", "20"),
        }
        # A photo carrying an Exif thumbnail, and two photos one behind the other.
        (tmp / "thumb.jpg").write_bytes(cjpeg(tmp / "small.ppm", "-quality", "60"))
        (tmp / "photo.jpg").write_bytes(photos["baseline"])
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Seed",
                        "-ThumbnailImage<=" + str(tmp / "thumb.jpg"), str(tmp / "photo.jpg")], check=True)
        photos["thumbnail"] = (tmp / "photo.jpg").read_bytes()
        photos["two_images"] = photos["baseline"] + b"\0" * 4 + (tmp / "thumb.jpg").read_bytes()

    for name, jpeg in photos.items():
        (repair / f"{name}.jpg").write_bytes(jpeg)
        for offset, code, seg in segments(jpeg):
            (segment / f"{name}_{code:02X}_{offset}.bin").write_bytes(seg + jpeg[offset + len(seg):][:64])

    # Damaged variants of the baseline photo and the one with a thumbnail.
    for name in ("baseline", "thumbnail"):
        jpeg = photos[name]
        segs = {code: (offset, seg) for offset, code, seg in segments(jpeg)}
        sos = segs[0xDA][0] + len(segs[0xDA][1])
        damaged = {
            "truncated": jpeg[:len(jpeg) // 2],
            "no_eoi": jpeg[:-2],
            "bad_dqt": jpeg[:segs[0xDB][0] + 5] + b"\0" * 8 + jpeg[segs[0xDB][0] + 13:],
            "bad_dht": jpeg[:segs[0xC4][0] + 6] + b"\xff" * 4 + jpeg[segs[0xC4][0] + 10:],
            "marker_in_scan": jpeg[:sos + 20] + b"\xff\x17\xff\xc5" + jpeg[sos + 24:],
            "no_sos": jpeg[:segs[0xDA][0]] + jpeg[sos:],
            "junk_before": b"\0junk\xff" + jpeg,
        }
        for kind, data in damaged.items():
            (repair / f"{name}_{kind}.jpg").write_bytes(data)


if __name__ == "__main__":
    main()
