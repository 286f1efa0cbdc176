#!/usr/bin/env python3
"""Seeds of the host_scope_extensions fuzz target: one octet n, then two
values, the first of n octets. Each seed pairs values the readers take:
cRLDistributionPoints and issuingDistributionPoint, authorityKeyIdentifiers,
issuer Names in two string types, a tbsCertList with repeated extensions."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tools"))
from der_encoder import (boolean, ctx, integer, octets, oid, printable,  # noqa: E402
                         seq, set_, utctime, utf8)


def pair(a, b):
    assert len(a) < 256
    return bytes([len(a)]) + a + b


uri = ctx(6, b"http://crl.example/ca1.crl", constructed=False)
full_name = ctx(0, ctx(0, uri))
key_compromise = ctx(1, b"\x06\x40", constructed=False)
relative = ctx(0, ctx(1, seq(oid("2.5.4.11"), utf8("CRLs"))))
name_utf8 = seq(set_(seq(oid("2.5.4.10"), utf8("Verif Org"))),
                set_(seq(oid("2.5.4.3"), utf8("Verif Root CA"))))
name_printable = seq(set_(seq(oid("2.5.4.3"), printable(" VERIF ROOT  CA")),
                          seq(oid("2.5.4.10"), printable("Verif Org"))))


def ext(dotted, value, critical=False):
    return seq(oid(dotted), boolean(True) if critical else b"", octets(value))


tbs_list = seq(integer(1), seq(oid("1.2.840.10045.4.3.2")), name_utf8, utctime("250101000000Z"),
               seq(seq(integer(0x1234), utctime("230101000000Z"))),
               ctx(0, seq(ext("2.5.29.28", seq(), True), ext("2.5.29.28", seq(ctx(4, b"\xff",
                                                                                   False)), True))))
seeds = {
    "seed_points_and_scope": pair(seq(seq(full_name, key_compromise), seq(relative)),
                                  seq(full_name, ctx(1, b"\x00", False), ctx(4, b"\x00", False))),
    "seed_cRLIssuer_and_relative": pair(
        seq(seq(relative, ctx(2, ctx(4, name_utf8)))),
        seq(ctx(0, ctx(0, ctx(4, name_printable))), ctx(3, b"\x07\x80", False))),
    "seed_key_identifiers": pair(seq(ctx(0, b"", False)),
                                 seq(ctx(0, b"\x01\x02", False), ctx(1, uri),
                                     ctx(2, b"\x05", False))),
    "seed_names": pair(name_utf8, name_printable),
    "seed_tbs_list": pair(b"", tbs_list),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
