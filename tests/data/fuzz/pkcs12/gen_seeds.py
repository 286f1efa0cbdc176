#!/usr/bin/env python3
"""Writes the seeds of the pkcs12 fuzz target next to this script.

The target's first byte picks the cipher suite: 0 the real one (the seeds are
the openssl fixtures of tests/data/pkcs12, password "kro-Test1"), 1 one that
hands the content back as it is (the seeds are PFX files whose "encrypted"
parts are the plaintext, so mutations reach the key and certificate parsing).
"""
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "pkcs12")


# The DER encoder the fixture generators share.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools"))
sys.dont_write_bytecode = True
from der_encoder import octets, oid, seq, tlv  # noqa: E402


def explicit0(*parts):
    return tlv(0xA0, b"".join(parts))


def pbe(scheme="1.2.840.113549.1.12.1.3"):
    return seq(oid(scheme), seq(octets(b"saltsalt"), tlv(0x02, b"\x01")))


def local_key_id(kid):
    return seq(oid("1.2.840.113549.1.9.21"), tlv(0x31, octets(kid)))


def key_usage(bits):
    return seq(oid("2.5.29.15"), tlv(0x31, tlv(0x03, bits)))


def private_key_info(usage):
    body = tlv(0x02, b"\x00") + seq(oid("1.2.840.10045.2.1"), oid("1.2.840.10045.3.1.7")) \
        + octets(seq(tlv(0x02, b"\x01"), octets(b"k" * 32)))
    if usage is not None:
        body += tlv(0xA0, key_usage(usage))
    return tlv(0x30, body)


def pfx(keys, certs, cert_scheme="1.2.840.113549.1.12.1.3"):
    key_bags = b"".join(
        seq(oid("1.2.840.113549.1.12.10.1.2"),
            explicit0(seq(pbe(), octets(private_key_info(usage)))),
            tlv(0x31, local_key_id(kid)))
        for kid, usage in keys)
    cert_bags = b"".join(
        seq(oid("1.2.840.113549.1.12.10.1.3"),
            explicit0(seq(oid("1.2.840.113549.1.9.22.1"), explicit0(octets(cert)))),
            tlv(0x31, attrs))
        for cert, attrs in certs)
    data_info = seq(oid("1.2.840.113549.1.7.1"), explicit0(octets(seq(key_bags))))
    enc_info = seq(oid("1.2.840.113549.1.7.6"), explicit0(seq(
        tlv(0x02, b"\x00"),
        seq(oid("1.2.840.113549.1.7.1"), pbe(cert_scheme), tlv(0x80, seq(cert_bags))))))
    mac = seq(seq(seq(oid("1.3.14.3.2.26"), tlv(0x05, b"")), octets(b"m" * 20)),
              octets(b"macsalt!"), tlv(0x02, b"\x08\x00"))
    return seq(tlv(0x02, b"\x03"),
               seq(oid("1.2.840.113549.1.7.1"), explicit0(octets(seq(data_info, enc_info)))),
               mac)


def main():
    for path in sorted(glob.glob(os.path.join(FIXTURES, "*.p12"))):
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(HERE, f"seed_real_{name}.bin"), "wb") as f:
            f.write(b"\x00" + data)
    cert_a = seq(tlv(0x02, b"A"))
    cert_b = seq(tlv(0x02, b"B"))
    seeds = {
        "paired": pfx([(b"1", None)], [(cert_a, local_key_id(b"1"))]),
        "key_usage_two_keys": pfx([(b"1", b"\x05\xA0"), (b"2", b"\x07\x80\x80")],
                                  [(cert_a, local_key_id(b"2")), (cert_b, local_key_id(b"9"))]),
        "rc2_certs": pfx([(b"1", None)], [(cert_a, local_key_id(b"1"))],
                         "1.2.840.113549.1.12.1.6"),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, f"seed_plain_{name}.bin"), "wb") as f:
            f.write(b"\x01" + data)


if __name__ == "__main__":
    main()
