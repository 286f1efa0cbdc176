#!/usr/bin/env python3
"""Writes padded_groups.b64: plain Base64 (one line) that two Base64 readers
read as two lists of one issuer.

    python3 tests/data/crl/gen_padded_groups.py [OUTPUT_DIR]

In the middle of the text stands a run of padded groups, "AA==" again and
again. A reader that takes each padded group as its one octet and reads on
(coreutils `base64 -d`, or Python's b64decode group by group) reads list A:
entries 09 and 05, and on 09 an unknown non-critical extension whose OCTET
STRING holds the run's zeros. A reader that skips every octet outside the
Base64 alphabet reads the "A"s of each two groups as three zero octets, not
two: the run gives it EXTRA more zeros in that OCTET STRING, and since every
length is shared, each element around it ends EXTRA octets early in the
text. The last EXTRA octets of A's OCTET STRING then read as the rest of list
B: entry 07, the signature algorithm and the head of the signature, whose
value runs over A's entry 05, A's algorithm and A's signature. B revokes 09
and 07; its list ends EXTRA octets before the text does, and those octets
(the end of A's signature) are 00.

The skipping reader always reads more octets than the other from padded
groups in the middle, so the two lists share their outer length and B is
followed by EXTRA 00 octets; openssl's DER reader (`openssl crl -inform DER`)
sees A whole. Neither list is signed.

`openssl base64 -d -A` is a third reader: it makes three zero octets of each
"AA==", which is neither list. `openssl base64 -d` (without -A) stops at the
first padding and writes nothing.
"""

import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from der_encoder import bits, integer, octets, oid, seq, utctime  # noqa: E402
from gen_two_readings import ALGORITHM, ISSUER, skipping_decode  # noqa: E402

UNKNOWN = "1.3.6.1.4.1.99999.1"
REVOKED_AT = "230101000000Z"


def entry(serial, *extensions):
    fields = [integer(serial), utctime(REVOKED_AT)]
    if extensions:
        fields.append(seq(*extensions))
    return seq(*fields)


# Octets the skipping reader reads more than the other: one for each two
# "AA==" groups. 35 holds what list B has there: entry 07 (20 octets), the
# algorithm (12) and the head of the signature ("03", its length, 00).
EXTRA = len(entry(7)) + len(ALGORITHM) + 3


def crl(entries, signature):
    tbs = seq(integer(1), ALGORITHM, ISSUER, utctime("250101000000Z"),
              utctime("300101000000Z"), seq(*entries))
    return seq(tbs, ALGORITHM, bits(signature))


def build(pre, tail):
    """List A with `pre`, 2 * EXTRA zeros and `tail` in entry 09's extension,
    and where in it the zeros start."""
    value = pre + b"\x00" * (2 * EXTRA) + tail
    a = crl([entry(9, seq(oid(UNKNOWN), octets(value))), entry(5)], b"\x00" * 72)
    end = a.index(value) + len(value)
    return a, end - len(value) + len(pre), end


def list_a():
    """The DER of list A and where the run's zeros start in it."""
    # B's entry 07, its signature algorithm and its signature's head end
    # the extension's value; the head says how long B's signature is, which
    # does not change the lengths of A.
    def tail(length):
        return entry(7) + ALGORITHM + bytes([0x03, length, 0x00])

    for pre_size in range(3):
        a, run, end = build(b"\x11" * pre_size, tail(0))
        if run % 3 == 0:  # the run starts a Base64 group
            break
    # B's signature value starts with its 00 (the last octet of the value)
    # and runs to EXTRA octets before A's end.
    length = len(a) - EXTRA - (end - 1)
    assert length < 0x80
    a, run, end = build(b"\x11" * pre_size, tail(length))
    assert a.endswith(b"\x00" * EXTRA)
    return a, run


def coreutils_decode(text):
    """Base64 as coreutils `base64 -d` reads it: four characters at a time,
    line breaks skipped, a padded group giving its one or two octets."""
    kept = bytes(c for c in text if c not in b"\r\n")
    assert len(kept) % 4 == 0
    return b"".join(base64.b64decode(kept[i:i + 4]) for i in range(0, len(kept), 4))


def padded_groups(width=None):
    """The text, as one line or in lines of `width` characters, each line
    ending in a line break."""
    a, run = list_a()
    text = (base64.b64encode(a[:run]) + b"AA==" * (2 * EXTRA) +
            base64.b64encode(a[run + 2 * EXTRA:]))
    assert coreutils_decode(text) == a
    assert skipping_decode(text) == a[:run] + b"\x00" * EXTRA + a[run:]
    if width is None:
        return text + b"\n"
    return b"".join(text[i:i + width] + b"\n" for i in range(0, len(text), width))


def list_b():
    """The DER of list B: the skipping reading without the EXTRA 00 octets
    that follow it."""
    a, _ = list_a()
    return skipping_decode(padded_groups())[:len(a)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with open(os.path.join(out, "padded_groups.b64"), "wb") as f:
        f.write(padded_groups())


if __name__ == "__main__":
    main()
