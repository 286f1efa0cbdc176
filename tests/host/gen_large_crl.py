#!/usr/bin/env python3
"""Writes a CRL with many revoked entries as raw DER: gen_large_crl.py OUT COUNT.

Serials are distinct 9-octet numbers revoked at different times (so they do
not fold into ranges), every fourth entry with a reason. The signature is
filler: the CRL module does not verify it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from der_encoder import bits, null, octets, oid, seq, set_, tlv, utctime, utf8  # noqa: E402


def large_crl(count):
    sha256_rsa = seq(oid("1.2.840.113549.1.1.11"), null())
    reason_oid = oid("2.5.29.21")
    entries = []
    for i in range(count):
        serial = tlv(0x02, b"\x01" + (i * 7919 + 12345).to_bytes(8, "big"))
        # Minutes 0..59 and a new hour every 60 entries keep runs apart.
        when = "23%02d%02d%02d%02d00Z" % (1 + i // 100000 % 12, 1 + i // 3600 % 28,
                                          i // 60 % 24, i % 60)
        entry = serial + tlv(0x17, when.encode())
        if i % 4 == 0:
            entry += seq(seq(reason_oid, octets(tlv(0x0A, bytes([i % 6])))))
        entries.append(tlv(0x30, entry))
    issuer = seq(set_(seq(oid("2.5.4.3"), utf8("Large List CA"))))
    tbs = seq(tlv(0x02, b"\x01"), sha256_rsa, issuer, utctime("231231235959Z"),
              utctime("240131235959Z"), tlv(0x30, b"".join(entries)))
    return seq(tbs, sha256_rsa, bits(b"\x5A" * 256))


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(large_crl(int(sys.argv[2])))
