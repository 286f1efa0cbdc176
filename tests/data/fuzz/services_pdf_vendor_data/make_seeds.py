#!/usr/bin/env python3
"""Seeds of the services_pdf_vendor_data fuzz target: a mode byte, a
little-endian split, a text, then UTF-16 units / signed bytes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

def seed(name, mode, text, rest):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes([mode]) + struct.pack("<H", len(text)) + text + rest)

seed("plain", 0, "Jürg  Müller ".encode(), "Bern".encode("utf-16-le"))
seed("markup", 0, b"F<&\"'>\x01\xe9", b"\x00\xd8a\x00")  # lone surrogate
seed("bad_read", 1, b"x", b"signed bytes")
seed("read_above", 2, "€ ß".encode(), b"y" * 300)
seed("no_reader", 3, b"", b"")
seed("long", 0, b"a " * 200, bytes(range(256)) * 3)
