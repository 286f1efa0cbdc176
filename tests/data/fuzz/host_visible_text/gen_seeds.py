#!/usr/bin/env python3
"""Seeds of the host_visible_text fuzz target: text as kro-host prints it
from an input. Each seed mixes runs of plain ASCII (of lengths around the
16- and 64-octet blocks) with what is escaped or stays: controls, DEL, C1,
the reordering characters and their neighbours, backslashes, quotes,
UTF-8 that stays, and octets that are no UTF-8."""
import os

here = os.path.dirname(os.path.abspath(__file__))

seeds = {
    "seed_hex_line": b"3084024B84AB020101300D06092A864886F70D01010B0500" * 3,
    "seed_controls": b"ab\x1b[2J\x1b]0;title\x07 \x00 \x7f tab\there\r\n",
    "seed_c1_and_latin": "x\u0080\u009b31m\u009f\u00a0B\u00e4cker".encode(),
    "seed_reordering": ("a\u061c b\u200e c\u200f d\u202a\u202b\u202c\u202d\u202e e"
                        "\u2066\u2067\u2068\u2069 f\u2028\u2029 g\u2027\u202f\u2065\u206a"
                        ).encode(),
    "seed_backslash_quotes": b"C:\\dir\\x0D \"quoted\" it's \\\\ -name",
    "seed_no_utf8": b"0123456789abcde\x80\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82",
    "seed_runs": b"".join(b"P" * n + b"\\" for n in (0, 1, 15, 16, 17, 63, 64, 65, 80)),
}

for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as out:
        out.write(data)
