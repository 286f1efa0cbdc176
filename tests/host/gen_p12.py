#!/usr/bin/env python3
"""Writes a PKCS#12 file (RFC 7292) in the legacy layout the PKCS#12 module
reads, with the choices the openssl command line does not offer: the empty
password as no octets at all (not the BMPString terminator 00 00), several
key bags, iteration counts of any size, key bags without attributes, key
bags whose iteration count INTEGER holds any octets at all.

gen_p12.py KEY.pem CERT.pem OUT.p12 [--password TEXT] [--empty-as-no-octets]
           [--iterations N] [--key-bags N] [--no-bag-attributes]
           [--key-bag-iterations N] [--key-bag-count-octets HEX]

Layout: a data ContentInfo holding the pkcs8ShroudedKeyBags and an
encryptedData ContentInfo holding the certificate bag, both encrypted with
pbeWithSHAAnd3-KeyTripleDES-CBC, and a MacData with HMAC-SHA1 (RFC 7292
Appendix B key derivation, SHA-1). The key derivation is done here, the
cipher by `openssl enc -des-ede3-cbc`; with --key-bag-iterations the key
bags' EncryptedPrivateKeyInfo comes from `openssl pkcs8 -v1 PBE-SHA1-3DES`
instead, whose derivation is fast enough for counts near a million. With
--key-bag-count-octets the key bags' iteration count INTEGER has these content
octets (hex, none for an empty INTEGER), while their keys are encrypted with
--iterations: counts no derivation runs with, such as -5 or 2^152."""
import argparse
import hashlib
import hmac
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from der_encoder import ctx, integer, null, octets, oid, seq, set_, tlv  # noqa: E402


DATA = "1.2.840.113549.1.7.1"
ENCRYPTED_DATA = "1.2.840.113549.1.7.6"
SHROUDED_KEY_BAG = "1.2.840.113549.1.12.10.1.2"
CERT_BAG = "1.2.840.113549.1.12.10.1.3"
X509_CERTIFICATE = "1.2.840.113549.1.9.22.1"
LOCAL_KEY_ID = "1.2.840.113549.1.9.21"
PBE_3DES = "1.2.840.113549.1.12.1.3"
SHA1 = "1.3.14.3.2.26"


def pkcs12_kdf(password, salt, purpose, iterations, size):
    """RFC 7292 Appendix B.2 with SHA-1 (u = 20, v = 64)."""
    v, u = 64, 20

    def stretch(data):
        if not data:
            return b""
        count = v * ((len(data) + v - 1) // v)
        return (data * (count // len(data) + 1))[:count]

    block = stretch(salt) + stretch(password)
    out = b""
    while len(out) < size:
        a = bytes([purpose]) * v + block
        for _ in range(iterations):
            a = hashlib.sha1(a).digest()
        out += a
        b = int.from_bytes(stretch(a), "big") + 1
        joined = bytearray()
        for i in range(0, len(block), v):
            piece = (int.from_bytes(block[i:i + v], "big") + b) % (1 << (8 * v))
            joined += piece.to_bytes(v, "big")
        block = bytes(joined)
    return out[:size]


def encrypt_3des(password, salt, iterations, plain):
    key = pkcs12_kdf(password, salt, 1, iterations, 24)
    iv = pkcs12_kdf(password, salt, 2, iterations, 8)
    return openssl("enc", "-des-ede3-cbc", "-K", key.hex(), "-iv", iv.hex(), stdin=plain)


def openssl(*args, stdin=b""):
    return subprocess.run(["openssl"] + list(args), input=stdin, check=True,
                          capture_output=True).stdout


def pbe_algorithm(salt, iterations):
    return seq(oid(PBE_3DES), seq(octets(salt), integer(iterations)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("key")
    parser.add_argument("cert")
    parser.add_argument("out")
    parser.add_argument("--password", default="")
    parser.add_argument("--empty-as-no-octets", action="store_true")
    parser.add_argument("--iterations", type=int, default=2048)
    parser.add_argument("--key-bags", type=int, default=1)
    parser.add_argument("--no-bag-attributes", action="store_true")
    parser.add_argument("--key-bag-iterations", type=int)
    parser.add_argument("--key-bag-count-octets", type=bytes.fromhex)
    args = parser.parse_args()

    pkcs8 = openssl("pkcs8", "-topk8", "-nocrypt", "-in", args.key, "-outform", "DER")
    cert_der = openssl("x509", "-in", args.cert, "-outform", "DER")
    # BMPString with its 00 00 terminator; the empty password optionally as
    # no octets at all.
    password = args.password.encode("utf-16-be") + b"\0\0"
    if args.password == "" and args.empty_as_no_octets:
        password = b""

    def attributes(key_id):
        if args.no_bag_attributes:
            return b""
        return set_(seq(oid(LOCAL_KEY_ID), set_(octets(key_id))))

    key_bags = b""
    for n in range(args.key_bags):
        if args.key_bag_iterations:
            epki = openssl("pkcs8", "-topk8", "-v1", "PBE-SHA1-3DES",
                           "-iter", str(args.key_bag_iterations),
                           "-passout", "pass:" + args.password, "-in", args.key,
                           "-outform", "DER")
        else:
            salt = os.urandom(8)
            algorithm = pbe_algorithm(salt, args.iterations)
            if args.key_bag_count_octets is not None:
                algorithm = seq(oid(PBE_3DES), seq(octets(salt),
                                                   tlv(0x02, args.key_bag_count_octets)))
            epki = seq(algorithm, octets(encrypt_3des(password, salt, args.iterations, pkcs8)))
        key_bags += seq(oid(SHROUDED_KEY_BAG), ctx(0, epki), attributes(bytes([1, n])))
    cert_bag = seq(oid(CERT_BAG), ctx(0, seq(oid(X509_CERTIFICATE),
                                                 ctx(0, octets(cert_der)))),
                   attributes(bytes([1, 0])))
    salt = os.urandom(8)
    encrypted = encrypt_3des(password, salt, args.iterations, seq(cert_bag))
    encrypted_data = seq(integer(0), seq(oid(DATA), pbe_algorithm(salt, args.iterations),
                                         ctx(0, encrypted, constructed=False)))
    auth_safe = seq(seq(oid(DATA), ctx(0, octets(seq(key_bags)))),
                    seq(oid(ENCRYPTED_DATA), ctx(0, encrypted_data)))
    mac_salt = os.urandom(8)
    mac_key = pkcs12_kdf(password, mac_salt, 3, args.iterations, 20)
    digest = hmac.new(mac_key, auth_safe, hashlib.sha1).digest()
    mac_data = seq(seq(seq(oid(SHA1), null()), octets(digest)), octets(mac_salt),
                   integer(args.iterations))
    pfx = seq(integer(3), seq(oid(DATA), ctx(0, octets(auth_safe))), mac_data)
    with open(args.out, "wb") as f:
        f.write(pfx)


if __name__ == "__main__":
    main()
