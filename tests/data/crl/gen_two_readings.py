#!/usr/bin/env python3
"""Writes two_readings.pem: one X509 CRL block that two PEM readers read as
two lists of one issuer; and two_readings_cert.pem: one CERTIFICATE block
that they read as two certificates of that issuer.

    python3 tests/data/crl/gen_two_readings.py [OUTPUT_DIR]

The first body line is "M", a 00 octet and then more Base64. A reader that
takes a line up to its first 00 (openssl) reads "M" and the lines after it:
the Base64 of list A, which revokes 09 and 05. A reader that skips every
octet outside the Base64 alphabet reads the whole line too: list B, which
revokes 09 alone and whose signature value ends with what A's lines decode
to. Neither list is signed: nothing here reads a signature.

The certificate block is built the same way: openssl reads certificate A,
serial 05; the skipping reader reads certificate B, serial 07. Both have
the same issuer (and authority key identifier, when one is given). When
B's head is too long for one line (a key identifier, a long issuer), it
takes more lines of that kind, each a character of A's Base64 and a 00
first (see two_readings_pem).
"""

import base64
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from der_encoder import bits, ctx, integer, octets, oid, seq, set_, utctime, utf8  # noqa: E402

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


# The longest stretch of Base64 one line takes after its first character,
# so that openssl reads each line in one piece.
LINE_SPAN = 248


def line_starts(head64, wanted):
    """Where the lines start in `head64`: group boundaries, the first at 0,
    each at most LINE_SPAN after the one before (and the end of `head64` at
    most LINE_SPAN after the last), the i-th at a character equal to
    wanted[i]. None when there are no such places."""
    def search(at, i):
        if i == len(wanted):
            return [] if len(head64) - at <= LINE_SPAN else None
        for nxt in range(min(at + LINE_SPAN, len(head64) - 4) // 4 * 4, at, -4):
            if head64[nxt] == wanted[i]:
                found = search(nxt, i + 1)
                if found is not None:
                    return [nxt] + found
        return None
    found = search(0, 0)
    return None if found is None else [0] + found


def two_readings_pem(label, a, make_b):
    """One PEM block of `label` that openssl reads as the DER `a` and the
    skipping reader as make_b(signature): a DER whose last octets are those
    of `signature`, the value of its signature BIT STRING.

    Each of the first lines is a character of `a`'s Base64, a 00 octet and
    then Base64 of `b`'s head: openssl reads the one character of each, the
    skipping reader all of them. The character starts a Base64 group of the
    head too, so a line starts where the head's Base64 holds that character;
    the lines after them are the rest of `a`'s Base64, which both read."""
    a64 = base64.b64encode(a)
    assert a64[:1] == b"M"
    for count in range(1, 8):
        rest = a64[count:]  # the lines that both readers read
        tail = skipping_decode(rest)
        # B is its head (up to and into its signature value, a whole number
        # of Base64 groups) and then `tail`: a filler keeps the head's length
        # a multiple of three, whatever the lengths' own sizes come to.
        for filler in range(3):
            signature = b"\x00" + b"\x11" * filler + tail
            b = make_b(signature)
            head = b[:len(b) - len(tail)]
            if len(head) % 3 == 0:
                break
        head64 = base64.b64encode(head)
        assert head64[:1] == b"M"
        starts = line_starts(head64, a64[1:count])
        if starts is not None:
            break
    else:
        raise ValueError("no layout of lines found")
    ends = starts[1:] + [len(head64)]
    lines = [head64[s:s + 1] + b"\x00" + head64[s + 1:e] for s, e in zip(starts, ends)]
    lines += [rest[i:i + 64] for i in range(0, len(rest), 64)]
    begin = b"-----BEGIN " + label + b"-----"
    end = b"-----END " + label + b"-----"
    pem = b"\n".join([begin] + lines + [end, b""])
    assert skipping_decode(b"".join(lines)) == b
    assert b"".join(line.split(b"\x00")[0] for line in lines) == a64
    return pem


def two_readings():
    a = seq(tbs([9, 5]), ALGORITHM, bits(b"\x00" * 72))
    return two_readings_pem(b"X509 CRL", a, lambda signature: seq(tbs([9]), ALGORITHM,
                                                                  bits(signature)))


# A P-256 public key, the curve's base point in compressed form (its y is
# odd): any point openssl parses, and short enough that the head of B fits
# one line when there is no authority key identifier.
P256_SPKI = seq(
    seq(oid("1.2.840.10045.2.1"), oid("1.2.840.10045.3.1.7")),
    bits(bytes.fromhex("03" "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296")))

# The subjects tried in turn: a short one, then one whose blanks (20 octets,
# read as "I") give places at each offset where the first lines can break.
SUBJECTS = ("Leaf", "Two Readings End Entity Cert")


def cert_tbs(serial, issuer, key_id, subject):
    fields = [ctx(0, integer(2)), integer(serial), ALGORITHM, issuer,
              seq(utctime("230101000000Z"), utctime("330101000000Z")),
              seq(set_(seq(oid("2.5.4.3"), utf8(subject)))), P256_SPKI]
    if key_id is not None:
        aki = seq(oid("2.5.29.35"), octets(seq(ctx(0, key_id, constructed=False))))
        fields.append(ctx(3, seq(aki)))
    return seq(*fields)


def two_readings_certificate(issuer, key_id=None):
    """PEM of one CERTIFICATE block: openssl reads serial 05, the skipping
    reader serial 07; both v3, issued by the Name DER `issuer`, with an
    authorityKeyIdentifier [0] `key_id` when it is given (no extensions
    otherwise), valid 2023 to 2033, unsigned."""
    for subject in SUBJECTS:
        a = seq(cert_tbs(5, issuer, key_id, subject), ALGORITHM, bits(b"\x00" * 72))
        try:
            return two_readings_pem(b"CERTIFICATE", a, lambda signature: seq(
                cert_tbs(7, issuer, key_id, subject), ALGORITHM, bits(signature)))
        except ValueError:
            continue
    raise ValueError("no layout of lines found for this issuer and key identifier")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with open(os.path.join(out, "two_readings.pem"), "wb") as f:
        f.write(two_readings())
    with open(os.path.join(out, "two_readings_cert.pem"), "wb") as f:
        f.write(two_readings_certificate(ISSUER))


if __name__ == "__main__":
    main()
