#!/usr/bin/env python3
"""Writes the fixtures of the name, public-key and extension-body tests.

    /usr/bin/python3 tests/data/x509ext/gen_fixtures.py [OUTPUT_DIR]

ext_bodies.der     one certificate carrying every extension with a dedicated
                   body (valid values), an unknown extension, a duplicate
                   OID, explicit and implicit criticality, and names in
                   UTF8String, BMPString, PrintableString and T61String.
ext_malformed.der  the same OIDs, each value bytes that are not valid DER or
                   not the expected structure.
spki_cases.txt     SubjectPublicKeyInfo encodings, one per line:
                   "<name> <hex of the DER> <key bits or ->"; the bits come
                   from Python's cryptography where it knows the key.
curve_params.txt   explicit ECParameters of named curves as openssl writes
                   them: "<name> <dotted OID> <key bits> <hex of the DER>";
                   the key bits of a binary curve are its field degree m.

The certificates are built from raw DER with the shared encoder
(tests/tools/der_encoder.py; no builder writes duplicate extensions or an
explicit FALSE) and signed with a fresh P-256 key from cryptography, so
`openssl x509` reads them. Tests must not
depend on key or signature bytes. Finding RSA moduli with the wanted first
octets and making DSA parameters takes a few minutes.
"""

import os
import subprocess
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import dsa, ec, ed25519, ed448, rsa, x25519

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from der_encoder import (bits, bmp, boolean, ctx, gentime, ia5, integer,  # noqa: E402
                         octets, oid, oid_content, printable, seq, set_, t61, tlv, utctime,
                         utf8)


def atv(dotted, value):
    return seq(oid(dotted), value)


def rdn(*atvs):
    return set_(*atvs)


def name(*rdns):
    return seq(*rdns)


CN, O, OU, C, SERIAL = "2.5.4.3", "2.5.4.10", "2.5.4.11", "2.5.4.6", "2.5.4.5"

# --- certificates ------------------------------------------------------------

SIGNING_KEY = ec.generate_private_key(ec.SECP256R1())
ECDSA_SHA256 = seq(oid("1.2.840.10045.4.3.2"))


def spki_of(key):
    return key.public_key().public_bytes(
        serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)


def extension(dotted, value, critical=None):
    """critical None leaves the BOOLEAN out; True/False write it."""
    parts = [oid(dotted)]
    if critical is not None:
        parts.append(boolean(critical))
    parts.append(octets(value))
    return seq(*parts)


def certificate(issuer, subject, extensions, serial=0x0C):
    tbs = seq(
        ctx(0, integer(2)),
        integer(serial),
        ECDSA_SHA256,
        issuer,
        seq(utctime("250101000000Z"), utctime("350101000000Z")),
        subject,
        spki_of(SIGNING_KEY),
        ctx(3, seq(*extensions)),
    )
    signature = SIGNING_KEY.sign(tbs, ec.ECDSA(hashes.SHA256()))
    return seq(tbs, ECDSA_SHA256, bits(signature))


ISSUER = name(
    rdn(atv(C, printable("DE"))),
    rdn(atv(O, utf8("Prüf & Co <Test>"))),
    rdn(atv(OU, bmp("Ωmega Unit"))),
    # A multi-valued RDN: two pairs in encoding order.
    rdn(atv(CN, utf8("Issuing CA")), atv(SERIAL, printable("0042"))),
)

SUBJECT = name(
    rdn(atv(C, printable("DE"))),
    rdn(atv(O, t61(b"M\xfcller GmbH"))),
    rdn(atv(CN, utf8("First CN"))),
    rdn(atv(CN, bmp("Zweiter Name"))),
)

DIR_NAME = name(rdn(atv(C, printable("DE"))), rdn(atv(CN, utf8("Dir <Name>"))))


def general_names(*items):
    return seq(*items)


def valid_extensions():
    key_id = bytes(range(1, 21))
    exts = [
        # Key identifiers, usage and constraints.
        extension("2.5.29.14", octets(key_id)),
        extension("2.5.29.15", bits(b"\x86", unused=1), critical=True),
        extension("2.5.29.37", seq(oid("1.3.6.1.5.5.7.3.1"), oid("1.3.6.1.5.5.7.3.2")),
                  critical=False),
        extension("2.5.29.35", seq(
            ctx(0, key_id, constructed=False),
            ctx(1, ctx(4, DIR_NAME)),
            ctx(2, b"\x01\x02", constructed=False))),
        extension("2.5.29.19", seq(boolean(True), integer(0)), critical=True),
        # The same OID again: the first one is kept.
        extension("2.5.29.19", seq(), critical=False),
        extension("2.5.29.33", seq(
            seq(oid("1.2.3.1"), oid("1.2.3.2")),
            seq(oid("1.2.3.3"), oid("1.2.3.4")))),
        extension("2.5.29.36", seq(ctx(0, b"\x00", constructed=False),
                                   ctx(1, b"\x02", constructed=False))),
        extension("2.5.29.54", integer(0)),
        extension("2.5.29.16", seq(ctx(1, b"20301231235959Z", constructed=False))),
        # Names, distribution points and information access.
        extension("2.5.29.17", general_names(
            ctx(1, b"user@example.org", constructed=False),
            ctx(2, b"www.example.org", constructed=False),
            ctx(6, b"http://example.org/a?b=1&c=<2>", constructed=False),
            ctx(7, bytes([192, 168, 0, 1]), constructed=False),
            ctx(4, DIR_NAME),
            ctx(0, oid("0.2.262.1.10.3.0") + ctx(0, name(rdn(atv(CN, utf8("Carried")))))),
            ctx(0, oid("1.3.6.1.4.1.311.20.2.3") + ctx(0, utf8("upn@example.org"))),
            ctx(8, oid_content("1.2.3.4.5"), constructed=False),
        )),
        extension("2.5.29.18", general_names(ctx(2, b"issuer.example.org", constructed=False))),
        extension("2.5.29.9", seq(
            seq(oid("1.3.6.1.5.5.7.9.1"), set_(gentime("19700101120000Z"))),
            seq(oid("1.3.6.1.5.5.7.9.4"), set_(printable("DE"), printable("FR"))),
        )),
        extension("2.5.29.31", seq(
            seq(ctx(0, ctx(0, ctx(6, b"http://crl.example.org/1.crl", constructed=False)
                                  + ctx(6, b"ldap://crl.example.org/2", constructed=False))),
                ctx(1, bits(b"\x60", unused=5))),
            seq(ctx(0, ctx(1, atv(CN, utf8("Relative"))))),
            seq(ctx(2, ctx(4, DIR_NAME))),
            seq(ctx(0, ctx(0, ctx(6, b"http://crl.example.org/3.crl", constructed=False))),
                ctx(1, b"\x07\x80", constructed=False)),
        )),
        extension("2.5.29.46", seq(
            seq(ctx(0, ctx(0, ctx(6, b"http://delta.example.org/", constructed=False)))))),
        extension("1.3.6.1.5.5.7.1.1", seq(
            seq(oid("1.3.6.1.5.5.7.48.2"), ctx(6, b"http://ca.example.org/ca.crt",
                                               constructed=False)),
            seq(oid("1.3.6.1.5.5.7.48.1"), ctx(6, b"http://ocsp.example.org/?a=1&b=2",
                                               constructed=False)),
            seq(oid("1.3.6.1.5.5.7.48.1"), ctx(4, DIR_NAME)),
        )),
        extension("1.3.6.1.5.5.7.1.11", seq(
            seq(oid("1.3.6.1.5.5.7.48.5"), ctx(6, b"http://repo.example.org/",
                                               constructed=False)))),
        # Policies and name constraints.
        extension("2.5.29.32", seq(
            seq(oid("2.5.29.32.0")),
            seq(oid("1.2.276.0.1"), seq(seq(oid("1.3.6.1.5.5.7.2.1"),
                                            ia5("http://cps.example.org/?x&y")))),
            seq(oid("1.2.276.0.2"), seq(seq(oid("1.3.6.1.5.5.7.2.2"), seq(
                seq(utf8("Org"), seq(integer(1), integer(2))), utf8("Notice text"))))),
            seq(oid("1.2.276.0.3"), seq(seq(oid("1.3.6.1.5.5.7.2.2"), seq(
                utf8("Only <explicit> text"))))),
        )),
        extension("2.5.29.32.0", seq(seq(oid("2.5.29.32.0")))),
        extension("2.5.29.30", seq(
            ctx(0, seq(ctx(2, b".example.org", constructed=False))
                + seq(ctx(1, b"example.org", constructed=False),
                      ctx(0, b"\x01", constructed=False), ctx(1, b"\x05", constructed=False))),
            ctx(1, seq(ctx(4, DIR_NAME))),
        ), critical=True),
        # Qualified statements, professional attributes, text extensions.
        extension("1.3.6.1.5.5.7.1.3", seq(
            seq(oid("0.4.0.1862.1.1")),
            seq(oid("0.4.0.1862.1.2"), seq(printable("EUR"), integer(1000), integer(0))),
            seq(oid("0.4.0.1862.1.2"), seq(integer(978), integer(5), integer(-2))),
            seq(oid("0.4.0.1862.1.3"), integer(30)),
            seq(oid("0.4.0.1862.1.4")),
        )),
        extension("1.3.36.8.3.1", gentime("20240229120000Z")),
        extension("1.3.36.8.3.2", seq(
            ctx(1, printable("DE")),
            ctx(2, utf8("Vertretung")),
            ctx(3, ctx(4, DIR_NAME)),
        )),
        extension("1.3.36.8.3.4", seq(printable("EUR"), integer(5), integer(3))),
        extension("1.3.36.8.3.8", utf8("Nur für <Test> & mehr")),
        extension("1.3.36.8.3.15", printable("Attr15")),
        extension("2.16.840.1.113730.1.3", ia5("http://rev.example.org/?s=")),
        extension("2.16.840.1.113730.1.4", ia5("http://carev.example.org/")),
        extension("2.16.840.1.113730.1.13", ia5("Comment & <more>")),
        extension("1.2.840.113583.1.1.9.1", seq(integer(1), ia5("http://ts.example.org/?a&b"))),
        extension("1.3.6.1.4.1.8301.3.5", seq(oid("1.3.6.1.4.1.8301.3.5.1"))),
        # No dedicated body: the value as hex.
        extension("1.2.3.4", b"\x05\x00"),
    ]
    return exts


# Every OID with a dedicated body, for the malformed certificate.
BODY_OIDS = [
    "2.5.29.15", "2.5.29.37", "2.5.29.35", "2.5.29.14", "2.5.29.17", "2.5.29.18",
    "2.5.29.32", "2.5.29.32.0", "2.5.29.33", "2.5.29.36", "2.5.29.46", "2.5.29.54",
    "2.5.29.19", "2.5.29.30", "2.5.29.31", "1.3.6.1.4.1.8301.3.5", "1.3.6.1.5.5.7.1.1",
    "1.3.6.1.5.5.7.1.3", "1.3.6.1.5.5.7.1.11", "2.5.29.16", "1.3.36.8.3.1",
    "1.2.840.113583.1.1.9.1", "2.16.840.1.113730.1.3", "2.16.840.1.113730.1.4",
    "2.16.840.1.113730.1.13", "2.5.29.9", "1.3.36.8.3.4", "1.3.36.8.3.8", "1.3.36.8.3.15",
    "1.3.36.8.3.2",
]


def malformed_extensions():
    # A constructed header announcing more bytes than follow: no structure
    # parses and no primitive decodes.
    return [extension(dotted, b"\x30\x05\x02\x01") for dotted in BODY_OIDS]


# --- public keys -------------------------------------------------------------


def openssl_der(*args):
    return subprocess.run(["openssl", *args], check=True, capture_output=True).stdout


def spki_cases(quick=False):
    """quick leaves out the keys that take long to make."""
    cases = []

    def add(label, der, bits_):
        cases.append((label, der, "-" if bits_ is None else str(bits_)))

    rsa2048 = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    add("rsa2048", spki_of(rsa2048), rsa2048.key_size)
    if not quick:
        # A 2047-bit modulus: its first octet has the top bit clear and no
        # sign octet; the length is reported rounded to 2048.
        while True:
            rsa2047 = rsa.generate_private_key(public_exponent=65537, key_size=2047)
            if rsa2047.public_key().public_numbers().n >> 2040 == 0x7F:
                break
        add("rsa2047_7f", spki_of(rsa2047), rsa2047.key_size)
        # A 1026-bit modulus starts 0x03: no reduction applies.
        while True:
            rsa1026 = rsa.generate_private_key(public_exponent=65537, key_size=1026)
            if rsa1026.public_key().public_numbers().n >> 1024 == 0x03:
                break
        add("rsa1026_03", spki_of(rsa1026), rsa1026.key_size)
    add("p256", spki_of(ec.generate_private_key(ec.SECP256R1())), 256)
    add("p384", spki_of(ec.generate_private_key(ec.SECP384R1())), 384)
    add("p521", spki_of(ec.generate_private_key(ec.SECP521R1())), 521)
    add("brainpoolp256r1", spki_of(ec.generate_private_key(ec.BrainpoolP256R1())), 256)
    add("sect233k1", spki_of(ec.generate_private_key(ec.SECT233K1())), 233)
    add("sect283r1", spki_of(ec.generate_private_key(ec.SECT283R1())), 283)
    # Explicit parameters as openssl writes them.
    p256 = ec.generate_private_key(ec.SECP256R1())
    pem = p256.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())
    explicit = subprocess.run(
        ["openssl", "pkey", "-pubout", "-outform", "DER", "-ec_param_enc", "explicit"],
        input=pem, check=True, capture_output=True).stdout
    add("p256_explicit", explicit, 256)
    point = p256.public_key().public_bytes(serialization.Encoding.X962,
                                           serialization.PublicFormat.UncompressedPoint)
    ec_alg = oid("1.2.840.10045.2.1")
    add("ec_unknown_curve", seq(seq(ec_alg, oid("1.2.3.4.5.6")), bits(point)), None)
    add("ec_null_params", seq(seq(ec_alg, b"\x05\x00"), bits(point)), None)
    add("ec_no_params", seq(seq(ec_alg), bits(point)), None)
    add("ec_named_no_key", seq(seq(ec_alg, oid("1.2.840.10045.3.1.7"))), None)
    if not quick:
        add("dsa2048", spki_of(dsa.generate_private_key(key_size=2048)), None)
    add("ed25519", spki_of(ed25519.Ed25519PrivateKey.generate()), None)
    add("ed448", spki_of(ed448.Ed448PrivateKey.generate()), None)
    add("x25519", spki_of(x25519.X25519PrivateKey.generate()), None)
    # Ed25519 keys whose first octet is 0x30 (a SEQUENCE tag) or forms a
    # short DER element must still be taken as raw octets.
    add("ed25519_30", seq(seq(oid("1.3.101.112")), bits(b"\x30\x03\x02\x01\x05" + bytes(27))),
        None)
    add("short_key_1", seq(seq(oid("1.2.840.113549.1.1.1"), b"\x05\x00"), bits(b"")), None)
    add("short_key_2", seq(seq(oid("1.2.840.113549.1.1.1"), b"\x05\x00"), bits(b"\x30")), None)
    add("unknown_raw", seq(seq(oid("1.2.3.99")), bits(b"\xde\xad\xbe\xef")), None)
    # A card-verifiable public key: tag 7F49 with an OID and a point.
    add("cv_key", tlv(0x7F49, oid("0.4.0.127.0.7.2.2.2.2.3") + tlv(0x86, point)), None)
    return cases


CURVES = [
    ("prime256v1", "1.2.840.10045.3.1.7", 256),
    ("secp384r1", "1.3.132.0.34", 384),
    ("secp521r1", "1.3.132.0.35", 521),
    ("brainpoolP256r1", "1.3.36.3.3.2.8.1.1.7", 256),
    ("secp256k1", "1.3.132.0.10", 256),
    ("sect233k1", "1.3.132.0.26", 233),
    ("sect283r1", "1.3.132.0.17", 283),
    ("sect571r1", "1.3.132.0.39", 571),
]


def curve_params():
    lines = []
    for label, dotted, key_bits in CURVES:
        der = openssl_der("ecparam", "-name", label, "-param_enc", "explicit", "-outform", "DER")
        lines.append(f"{label} {dotted} {key_bits} {der.hex().upper()}")
    return lines


def write_fuzz_seeds(seed_dir):
    """Seeds of the x509_ext fuzz target: a selector byte (the index of the
    extension OID in BODY_OIDS, one past it for no dedicated body) and the
    value bytes."""
    os.makedirs(seed_dir, exist_ok=True)
    generic = len(BODY_OIDS)
    seeds = []
    for ext in valid_extensions():
        tree_oid, value = parse_extension(ext)
        index = BODY_OIDS.index(tree_oid) if tree_oid in BODY_OIDS else generic
        seeds.append(bytes([index]) + value)
    for _label, der, _bits in spki_cases(quick=True):
        seeds.append(bytes([generic]) + der)
    seeds.append(bytes([generic]) + ISSUER)
    for number, seed in enumerate(seeds):
        with open(os.path.join(seed_dir, f"seed_{number:02d}"), "wb") as f:
            f.write(seed)


def read_tlv(data, pos):
    tag = data[pos]
    first = data[pos + 1]
    if first < 0x80:
        size, header = first, 2
    else:
        n = first & 0x7F
        size, header = int.from_bytes(data[pos + 2:pos + 2 + n], "big"), 2 + n
    return tag, data[pos + header:pos + header + size], pos + header + size


def parse_extension(ext):
    """(dotted OID, value bytes) of an Extension this script wrote."""
    _tag, body, _end = read_tlv(ext, 0)
    _tag, oid_bytes, pos = read_tlv(body, 0)
    tag, content, next_pos = read_tlv(body, pos)
    if tag == 0x01:
        tag, content, next_pos = read_tlv(body, next_pos)
    values = list(oid_bytes)
    arcs = [values[0] // 40, values[0] % 40]
    arc = 0
    for b in values[1:]:
        arc = (arc << 7) | (b & 0x7F)
        if not b & 0x80:
            arcs.append(arc)
            arc = 0
    return ".".join(str(a) for a in arcs), content


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out_dir, exist_ok=True)

    def write(file_name, data):
        with open(os.path.join(out_dir, file_name), "wb") as f:
            f.write(data)

    write("ext_bodies.der", certificate(ISSUER, SUBJECT, valid_extensions()))
    write("ext_malformed.der", certificate(DIR_NAME, DIR_NAME, malformed_extensions()))
    write("spki_cases.txt", "".join(
        f"{label} {der.hex().upper()} {key_bits}\n"
        for label, der, key_bits in spki_cases()).encode())
    write("curve_params.txt", "".join(line + "\n" for line in curve_params()).encode())
    write_fuzz_seeds(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz",
                                  "x509_ext"))


if __name__ == "__main__":
    main()
