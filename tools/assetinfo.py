"""Reads sizes of our asset files: PNG pixel size, WAV and Ogg Vorbis length."""

import struct


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: %s" % path)
    return struct.unpack(">II", head[16:24])


def wav_info(path):
    """(seconds, rate, channels, bits)"""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV: %s" % path)
    pos = 12
    rate = ch = bits = None
    frames = 0
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            _, ch, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            frames = size // (ch * bits // 8)
        pos += 8 + size + (size & 1)
    return frames / float(rate), rate, ch, bits


def ogg_info(path):
    """(seconds, rate, channels, samples) from the Vorbis header and the last granule."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS":
        raise ValueError("not an Ogg file: %s" % path)
    i = data.find(b"\x01vorbis")
    ch = data[i + 11]
    rate = struct.unpack("<I", data[i + 12:i + 16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return granule / float(rate), rate, ch, granule
