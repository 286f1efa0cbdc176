#!/usr/bin/env python3
"""Seeds of the crl_critical_extensions fuzz target: whole CRLs (unsigned)
with list and entry extensions, critical or not, processed or not,
Extensions the strict reading refuses, and lists of other outer shapes.

    python3 gen_seeds.py     (writes beside itself)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools"))
from der_encoder import (bits, boolean, ctx, gentime, integer, octets, oid, seq,  # noqa: E402
                         set_, tlv, utctime, utf8)

ALGORITHM = seq(oid("1.2.840.10045.4.3.2"))
ISSUER = seq(set_(seq(oid("2.5.4.3"), utf8("CA"))))
UNKNOWN = "1.3.6.1.4.1.99999.1"
NULL = b"\x05\x00"


def ext(dotted, value=NULL, flag=boolean(True)):
    return seq(oid(dotted), flag, octets(value))


def entry(serial, *extensions):
    return seq(tlv(0x02, serial), utctime("230101000000Z"),
               seq(*extensions) if extensions else b"")


def crl(entries, extensions=None):
    tbs = seq(integer(1), ALGORITHM, ISSUER, utctime("250101000000Z"),
              utctime("260101000000Z"), seq(*entries) if entries else b"",
              ctx(0, seq(*extensions)) if extensions is not None else b"")
    return seq(tbs, ALGORITHM, bits(b"\x00"))


reason = ext("2.5.29.21", tlv(0x0A, b"\x01"), b"")
seeds = {
    "seed_processed": crl([entry(b"\x12\x34", reason),
                           entry(b"\x56\x78", ext("2.5.29.24", gentime("20221231000000Z")))],
                          [ext("2.5.29.20", integer(5), b""), ext("2.5.29.35", seq()),
                           ext("2.5.29.28", seq()), ext("2.5.29.27", integer(4))]),
    "seed_unknown_list": crl([entry(b"\x12\x34")], [ext(UNKNOWN)]),
    "seed_unknown_entry": crl([entry(b"\x12\x34"), entry(b"\x56\x78", reason, ext(UNKNOWN))]),
    "seed_certificate_issuer": crl([entry(b"\x56\x78", ext("2.5.29.29", seq(ctx(4, ISSUER))))]),
    "seed_not_critical": crl([entry(b"\x01", ext(UNKNOWN, flag=boolean(False)))],
                             [ext(UNKNOWN, flag=b"")]),
    "seed_two_octet_flag": crl([entry(b"\x01", ext(UNKNOWN, flag=tlv(0x01, b"\xff\xff")))]),
    "seed_no_value": crl([], [seq(oid(UNKNOWN), boolean(True))]),
    "seed_no_entries": crl([], []),
}
# The outer shape: indefinite lengths, a fourth element, another outer tag.
whole = seeds["seed_processed"]
seeds["seed_indefinite"] = b"\x30\x80" + whole[3:] + b"\x00\x00"
seeds["seed_fourth_element"] = seq(whole[3:], whole)
seeds["seed_set"] = b"\x31" + whole[1:] + whole
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
