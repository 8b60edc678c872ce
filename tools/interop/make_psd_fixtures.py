#!/usr/bin/python3
"""Makes the peer PSD files that engine/io's tests open (engine/io/tests/data/psd).

ImageMagick and psd-tools are other programs' PSD writers; the files they make show how the
reader copes with what other writers put in a file. The tests need none of the tools: the files
are committed. Run it from the repository root after installing imagemagick and
python3-psd-tools (Debian's /usr/bin/python3 sees psd-tools; another python3 may not):

    /usr/bin/python3 tools/interop/make_psd_fixtures.py

The output is deterministic for a given tool version; the versions used are written to
versions.txt beside the files.
"""

import os
import struct
import subprocess
import sys

OUT = os.path.join("engine", "io", "tests", "data", "psd")
# The real ImageMagick, not whatever "convert" comes first on PATH.
CONVERT = "/usr/bin/convert"


def magick(name, *args):
    subprocess.run([CONVERT, *args, os.path.join(OUT, name)], check=True)


def imagemagick_files():
    # A 40 x 30 canvas; the first image is the merged picture, the others are layers at offsets,
    # one of them half transparent and one hanging over the left and top edges.
    layers = [
        "-size", "40x30", "xc:rgb(240,230,220)",
        "(", "-size", "10x8", "xc:rgba(200,20,10,0.5)", "-repage", "+5+6", ")",
        "(", "-size", "12x4", "gradient:blue-yellow", "-repage", "+20+10", ")",
        "(", "-size", "6x6", "xc:rgb(0,128,255)", "-repage", "-2-3", ")",
    ]
    rgb8 = ["-depth", "8", "-type", "TrueColorAlpha"]
    magick("im-layers-rle.psd", *layers, *rgb8, "-compress", "RLE")
    magick("im-layers-raw.psd", *layers, *rgb8, "-compress", "None")
    magick("im-layers-zip.psd", *layers, *rgb8, "-compress", "Zip")
    magick("im-layers-16bit.psd", *layers, "-depth", "16", "-type", "TrueColorAlpha")
    magick("im-cmyk.psd", "-size", "8x6", "xc:red", "-colorspace", "CMYK", "-depth", "8")
    magick("im-flat.psd", "-size", "8x6", "gradient:red-blue", "-depth", "8", "-type",
           "TrueColor", "-compress", "RLE")


# ---- A file in the layout this program writes, made here so that psd-tools can re-save it ----

def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def packbits(row):
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        run = 1
        while run < 128 and i + run < n and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        c, j = 0, i
        while True:
            if j + 2 < n and row[j] == row[j + 1] == row[j + 2]:
                break
            c += 1
            j += 1
            if j == n or c == 128:
                break
        out += bytes([c - 1]) + bytes(row[i:i + c])
        i += c
    return bytes(out)


def rle_channel(plane, w, h):
    rows = [packbits(plane[r * w:(r + 1) * w]) for r in range(h)]
    return be16(1) + b"".join(be16(len(r)) for r in rows) + b"".join(rows)


def block(key, payload):
    return b"8BIM" + key + be32(len(payload)) + payload


def luni(name):
    units = name.encode("utf-16-be")
    payload = be32(len(units) // 2) + units
    payload += b"\0" * (-len(payload) % 4)
    return block(b"luni", payload)


def pascal(name):
    data = bytes(c if ord(chr(c)) < 128 else 63 for c in name.encode("ascii", "replace"))[:255]
    s = bytes([len(data)]) + data
    return s + b"\0" * (-len(s) % 4)


def private(record):
    import json
    text = json.dumps(record, separators=(",", ":")).encode()
    return block(b"Qaro", text + b" " * (-len(text) % 4))


# The default layer effects, all off, in their stored form.
EFFECTS = {
    "shadowOn": False, "shadowColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "shadowOpacity": 0.6,
    "shadowAngle": 135, "shadowDistance": 8, "shadowBlur": 8,
    "strokeOn": False, "strokeColor": {"r": 0, "g": 0, "b": 0, "a": 1}, "strokeWidth": 3,
    "glowOn": False, "glowColor": {"r": 1, "g": 0.9, "b": 0.5, "a": 1}, "glowOpacity": 0.75,
    "glowSize": 12, "overlayOn": False, "overlayColor": {"r": 1, "g": 0.2, "b": 0.2, "a": 1},
    "overlayOpacity": 1,
}


def extra(uid, kind, opacity=1.0, expanded=True):
    return {"id": uid, "kind": kind, "opacity": opacity, "fill": 1.0, "locked": False,
            "maskEnabled": True, "expanded": expanded, "effects": EFFECTS}


def ours():
    """A 64 x 48 document: a background, a group holding a masked layer, and a top layer with a
    non-ASCII name, each with its private block; the merged picture is the background."""
    w, h = 64, 48
    records, data = [], []

    def record(rect, channels, name, key=b"norm", opacity=255, flags=0, mask=None, blocks=b""):
        top, left, bottom, right = rect
        out = struct.pack(">iiii", top, left, bottom, right) + be16(len(channels))
        for cid, cdata in channels:
            out += struct.pack(">h", cid) + be32(len(cdata))
        out += b"8BIM" + key + bytes([opacity, 0, flags, 0])
        maskdata = be32(0) if mask is None else be32(20) + struct.pack(">iiii", *mask) + bytes([255, 0, 0, 0])
        ex = maskdata + be32(0) + pascal(name) + luni(name) + blocks
        records.append(out + be32(len(ex)) + ex)
        data.extend(cdata for _, cdata in channels)

    def pixels(x, y, cw, ch, color, alpha=255):
        planes = [bytes([v]) * (cw * ch) for v in color]
        return [(-1, rle_channel(bytes([alpha]) * (cw * ch), cw, ch))] + [
            (i, rle_channel(planes[i], cw, ch)) for i in range(3)]

    empty = [(i, be16(0)) for i in (-1, 0, 1, 2)]
    record((0, 0, h, w), pixels(0, 0, w, h, (30, 60, 90)), "Background",
           blocks=private(extra("3F2504E0-4F89-41D3-9A0C-0305E82C3301", "pixel")))
    record((0, 0, 0, 0), empty, "</Layer group>", blocks=block(b"lsct", be32(3)))
    ramp = bytes((c * 4) % 256 for r in range(16) for c in range(w))
    masked = pixels(0, 8, w, 16, (250, 200, 0)) + [(-2, rle_channel(ramp, w, 16))]
    record((8, 0, 24, w), masked, "Sunlit", key=b"scrn", opacity=204, mask=(8, 0, 24, w),
           blocks=private(extra("3F2504E0-4F89-41D3-9A0C-0305E82C3302", "pixel", 0.8)))
    record((0, 0, 0, 0), empty, "Group", blocks=block(b"lsct", be32(2) + b"8BIMnorm")
           + private(extra("3F2504E0-4F89-41D3-9A0C-0305E82C3303", "group", expanded=False)))
    # The record holds the block's opacity rounded to a byte, as this program writes it.
    record((30, 10, 40, 30), pixels(10, 30, 20, 10, (0, 255, 128)), "Caf\u00e9 \u2014 top",
           opacity=85, blocks=private(extra("3F2504E0-4F89-41D3-9A0C-0305E82C3304", "pixel", 0.333)))

    layer_info = struct.pack(">h", -len(records)) + b"".join(records) + b"".join(data)
    layer_info += b"\0" * (len(layer_info) % 2)
    layer_mask = be32(len(layer_info)) + layer_info + be32(0)
    header = b"8BPS" + be16(1) + b"\0" * 6 + be16(4) + be32(h) + be32(w) + be16(8) + be16(3)
    resolution = b"8BIM" + be16(1005) + be16(0) + be32(16) + (be32(150 << 16) + be16(1) + be16(1)) * 2
    merged_planes = [bytes([v]) * (w * h) for v in (30, 60, 90, 255)]
    rows = [packbits(p[r * w:(r + 1) * w]) for p in merged_planes for r in range(h)]
    merged = be16(1) + b"".join(be16(len(r)) for r in rows) + b"".join(rows)
    return (header + be32(0) + be32(len(resolution)) + resolution + be32(len(layer_mask))
            + layer_mask + merged)


def psd_tools_files():
    from psd_tools import PSDImage
    path = os.path.join(OUT, "ours.psd")
    with open(path, "wb") as f:
        f.write(ours())
    psd = PSDImage.open(path)
    for layer in psd.descendants():
        if layer.name == "Sunlit":
            layer.name = "Sunlit (renamed)"
        if layer.name == "Background":
            layer.visible = False
        if layer.name.startswith("Caf"):
            layer.opacity = 128  # the record changes; the private block stays as it was
    psd.save(os.path.join(OUT, "psdtools-resaved.psd"))


def main():
    os.makedirs(OUT, exist_ok=True)
    imagemagick_files()
    psd_tools_files()
    import psd_tools
    version = subprocess.run([CONVERT, "-version"], capture_output=True, text=True).stdout
    with open(os.path.join(OUT, "versions.txt"), "w") as f:
        f.write(version.splitlines()[0] + "\n")
        f.write("psd-tools " + getattr(psd_tools, "__version__",
                                        __import__("importlib.metadata").metadata.version("psd-tools"))
                + "\n")


if __name__ == "__main__":
    sys.exit(main())
