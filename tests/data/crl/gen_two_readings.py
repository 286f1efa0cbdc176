#!/usr/bin/env python3
"""Writes two_readings.pem: one X509 CRL block that two PEM readers read as
two lists of one issuer.

    python3 tests/data/crl/gen_two_readings.py [OUTPUT_DIR]

The first body line is "M", a 00 octet and then more Base64. A reader that
takes a line up to its first 00 (openssl) reads "M" and the lines after it:
the Base64 of list A, which revokes 09 and 05. A reader that skips every
octet outside the Base64 alphabet reads the whole line too: list B, which
revokes 09 alone and whose signature value ends with what A's lines decode
to. Neither list is signed: nothing here reads a signature.
"""

import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from der_encoder import bits, integer, oid, seq, set_, utctime, utf8  # noqa: E402

ALGORITHM = seq(oid("1.2.840.10045.4.3.2"))
ISSUER = seq(set_(seq(oid("2.5.4.3"), utf8("Two Readings CA"))))


def tbs(serials):
    entries = [seq(integer(s), utctime("230101000000Z")) for s in serials]
    return seq(integer(1), ALGORITHM, ISSUER, utctime("250101000000Z"),
               utctime("300101000000Z"), seq(*entries))


def skipping_decode(text):
    """Base64 as a decoder that skips every octet outside the alphabet reads
    it: a final group of one character gives nothing."""
    alphabet = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    kept = bytes(c for c in text if c in alphabet)
    whole = len(kept) // 4 * 4
    out = base64.b64decode(kept[:whole])
    rest = kept[whole:]
    if len(rest) >= 2:
        out += base64.b64decode(rest + b"=" * (4 - len(rest)))
    return out


def two_readings():
    a = seq(tbs([9, 5]), ALGORITHM, bits(b"\x00" * 72))
    a64 = base64.b64encode(a)
    assert a64[:1] == b"M"
    rest = a64[1:]  # the lines that both readers read
    tail = skipping_decode(rest)
    # B is its head (up to and into its signature value, a whole number of
    # Base64 groups) and then `tail`: a filler keeps the head's length a
    # multiple of three, whatever the lengths' own sizes come to.
    for filler in range(3):
        signature = b"\x00" + b"\x11" * filler + tail
        b = seq(tbs([9]), ALGORITHM, bits(signature))
        head = b[:len(b) - len(tail)]
        if len(head) % 3 == 0:
            break
    head64 = base64.b64encode(head)
    assert head64[:1] == b"M" and len(head64) < 250
    lines = [b"M\x00" + head64[1:]] + [rest[i:i + 64] for i in range(0, len(rest), 64)]
    pem = b"\n".join([b"-----BEGIN X509 CRL-----"] + lines + [b"-----END X509 CRL-----", b""])
    assert skipping_decode(b"".join(lines)) == b
    return pem


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with open(os.path.join(out, "two_readings.pem"), "wb") as f:
        f.write(two_readings())


if __name__ == "__main__":
    main()
