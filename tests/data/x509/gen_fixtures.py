#!/usr/bin/env python3
"""Writes the crafted certificates of the X.509 decoder tests.

    python3 tests/data/x509/gen_fixtures.py [OUTPUT_DIR]

Each fixture is a DER file (a few also as PEM) built from raw DER with the
shared encoder (tests/tools/der_encoder.py), so structures that no
certificate builder makes (version 1 with extensions, duplicate extensions,
unique IDs in the wrong order, a wrapper OID, a missing outer signature,
explicit curve parameters, hostile values) can be written exactly. The TBS parts are signed with keys from Python's
cryptography so the regular fixtures also pass `openssl x509`. Keys are made
fresh on every run: tests must not depend on key or signature bytes.
"""

import os
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, ed25519, padding, rsa

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from der_encoder import (bits, bmp, boolean, ctx, gentime, ia5, integer, null,  # noqa: E402
                         octets, oid, printable, seq, set_, tlv, utctime, utf8)


def name(*rdns):
    """Each RDN is a list of (oid, encoded value) pairs."""
    return seq(*[set_(*[seq(oid(t), v) for t, v in rdn]) for rdn in rdns])


def cn(text, enc=utf8):
    return [("2.5.4.3", enc(text))]


def ext(extn_id, value, critical=None, raw_flag=None):
    parts = [oid(extn_id)]
    if raw_flag is not None:
        parts.append(raw_flag)
    elif critical is not None:
        parts.append(boolean(critical))
    parts.append(octets(value))
    return seq(*parts)


def uri(text):
    return tlv(0x86, text.encode("ascii"))


# --- keys and signatures -----------------------------------------------------

RSA_KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)
EC_KEY = ec.generate_private_key(ec.SECP256R1())
ED_KEY = ed25519.Ed25519PrivateKey.generate()

SHA256_RSA = "1.2.840.113549.1.1.11"
ECDSA_SHA256 = "1.2.840.10045.4.3.2"


def spki_der(key):
    return key.public_key().public_bytes(
        serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)


def alg(dotted, params=True):
    return seq(oid(dotted), null()) if params else seq(oid(dotted))


def sign(tbs, key=RSA_KEY):
    if isinstance(key, rsa.RSAPrivateKey):
        sig = key.sign(tbs, padding.PKCS1v15(), hashes.SHA256())
        return alg(SHA256_RSA), bits(sig)
    sig = key.sign(tbs, ec.ECDSA(hashes.SHA256()))
    return alg(ECDSA_SHA256, params=False), bits(sig)


def tbs(*, version=2, serial=integer(0x1001), sig_alg=None, issuer=None,
        validity=None, subject=None, spki=None, uids=(), extensions=None, raw_extensions=None):
    parts = []
    if version is not None:
        parts.append(ctx(0, integer(version)))
    parts.append(serial)
    parts.append(sig_alg if sig_alg is not None else alg(SHA256_RSA))
    parts.append(issuer if issuer is not None else name(cn("Korvalis Test CA")))
    parts.append(validity if validity is not None else
                 seq(utctime("250101000000Z"), gentime("20351231235959Z")))
    parts.append(subject if subject is not None else name(cn("Korvalis Test Leaf")))
    parts.append(spki if spki is not None else spki_der(RSA_KEY))
    parts.extend(uids)
    if raw_extensions is not None:
        parts.append(raw_extensions)
    elif extensions is not None:
        parts.append(ctx(3, seq(*extensions)))
    return seq(*parts)


def certificate(tbs_der, key=RSA_KEY):
    sig_alg, sig = sign(tbs_der, key)
    return seq(tbs_der, sig_alg, sig)


# --- the fixtures ------------------------------------------------------------

DN_CA = name([("2.5.4.6", printable("DE"))], [("2.5.4.10", utf8("Korvalis"))],
             cn("Korvalis Test CA"))
DN_CA_OTHER_COUNTRY = name([("2.5.4.6", printable("AT"))], [("2.5.4.10", utf8("Korvalis"))],
                           cn("Korvalis Test CA"))

SKI = bytes(range(1, 21))


def full_v3():
    """A leaf with every structured extension the document renders."""
    extensions = [
        ext("2.5.29.19", seq(), critical=True),
        ext("2.5.29.15", bytes.fromhex("030205A0"), critical=True),
        ext("2.5.29.14", octets(SKI)),
        ext("2.5.29.35", seq(tlv(0x80, SKI), ctx(1, ctx(4, DN_CA)), tlv(0x82, b"\x10\x01"))),
        ext("2.5.29.37", seq(oid("1.3.6.1.5.5.7.3.1"), oid("1.3.6.1.5.5.7.3.2"))),
        ext("2.5.29.17", seq(tlv(0x81, b"leaf@example.org"), tlv(0x82, b"leaf.example.org"),
                             tlv(0x87, bytes([192, 168, 0, 1])))),
        ext("2.5.29.18", seq(uri("https://ca.example.org/"))),
        ext("2.5.29.31", seq(
            seq(ctx(0, ctx(0, uri("http://crl.example.org/a.crl") +
                           uri("ldap://crl.example.org/cn=a?x&y")))),
            seq(ctx(0, ctx(0, uri("http://crl.example.org/b.crl"))),
                ctx(1, tlv(0x03, b"\x01\x60"))),
        )),
        ext("2.5.29.46", seq(seq(ctx(0, ctx(0, uri("http://crl.example.org/delta.crl")))))),
        ext("1.3.6.1.5.5.7.1.1", seq(
            seq(oid("1.3.6.1.5.5.7.48.2"), uri("http://ca.example.org/ca.crt")),
            seq(oid("1.3.6.1.5.5.7.48.1"), uri("http://ocsp.example.org/?a=1&b=2")),
        )),
        ext("1.3.6.1.5.5.7.1.11", seq(seq(oid("1.3.6.1.5.5.7.48.5"),
                                          uri("http://repo.example.org/")))),
        ext("2.5.29.32", seq(
            seq(oid("2.5.29.32.0")),
            seq(oid("1.3.6.1.4.1.99999.1"), seq(
                seq(oid("1.3.6.1.5.5.7.2.1"), ia5("https://cps.example.org/")),
                seq(oid("1.3.6.1.5.5.7.2.2"), seq(utf8("Explicit <notice>"))),
            )),
        )),
        ext("2.5.29.33", seq(seq(oid("1.3.6.1.4.1.99999.1"), oid("1.3.6.1.4.1.99999.2")),
                             seq(oid("1.3.6.1.4.1.99999.3"), oid("1.3.6.1.4.1.99999.4")))),
        ext("2.5.29.36", seq(tlv(0x80, b"\x00"), tlv(0x81, b"\x02"))),
        ext("2.5.29.54", integer(0)),
        ext("2.5.29.16", seq(tlv(0x80, b"20250101000000Z"), tlv(0x81, b"20300101000000Z"))),
        ext("2.5.29.30", seq(
            # GeneralSubtrees are IMPLICIT: [0] and [1] hold the subtrees.
            ctx(0, seq(tlv(0x82, b"example.org")) +
                seq(tlv(0x81, b"example.org"), tlv(0x80, b"\x01"))),
            ctx(1, seq(ctx(4, name(cn("Blocked"))))),
        )),
        ext("2.5.29.9", seq(seq(oid("1.3.6.1.5.5.7.9.1"), set_(gentime("19700101120000Z"))))),
        ext("1.3.6.1.5.5.7.1.3", seq(
            seq(oid("0.4.0.1862.1.1")),
            seq(oid("0.4.0.1862.1.2"), seq(printable("EUR"), integer(1000), integer(-2))),
            seq(oid("0.4.0.1862.1.3"), integer(30)),
        )),
        ext("1.3.36.8.3.1", gentime("20250101000000Z")),
        ext("1.3.36.8.3.2", seq(ctx(1, printable("DE")), ctx(3, ctx(4, name(cn("Principal")))))),
        ext("1.3.36.8.3.4", seq(printable("EUR"), integer(5), integer(3))),
        ext("1.3.36.8.3.8", utf8("Attr & <value>")),
        ext("1.3.36.8.3.15", printable("Profession")),
        ext("2.16.840.1.113730.1.13", ia5("comment & more")),
        ext("1.2.840.113583.1.1.9.1", seq(integer(1), utf8("Last element"))),
        ext("1.3.6.1.4.1.8301.3.5", seq(oid("1.3.6.1.4.1.8301.3.5.1"))),
        ext("1.2.3.4", null()),
    ]
    return certificate(tbs(issuer=DN_CA, serial=integer(12), extensions=extensions))


def ca_self_issued():
    """A CA whose issuer and subject differ only in C: self-issued by short name."""
    extensions = [
        ext("2.5.29.19", seq(boolean(True), integer(0)), critical=True),
        ext("2.5.29.15", bytes.fromhex("03020186"), critical=True),
        ext("2.5.29.14", octets(SKI)),
        ext("2.5.29.31", seq(
            seq(ctx(2, ctx(4, DN_CA))),
            seq(ctx(0, ctx(1, seq(oid("2.5.4.3"), utf8("relative"))))),
        )),
    ]
    return certificate(tbs(issuer=DN_CA, subject=DN_CA_OTHER_COUNTRY, serial=integer(1),
                           extensions=extensions))


def version1():
    """No [0] and nothing after the key: six TBSCertificate elements."""
    return certificate(tbs(version=None, serial=integer(0x0C)))


def version1_with_extensions():
    """No [0] but a [3]: decodes, the version stays unset."""
    return certificate(tbs(version=None, extensions=[ext("2.5.29.14", octets(SKI))]))


def wrapped():
    """SEQUENCE { OID, certificate }: the certificate behind a wrapper OID."""
    inner = full_v3()
    return seq(oid("1.2.840.113549.1.7.1"), inner)


def duplicate_extensions():
    """The first of two equal OIDs wins, with its own critical flag; FALSE and
    empty BOOLEANs are not critical; an Extension without OID is skipped."""
    extensions = [
        ext("2.5.29.14", octets(SKI), critical=True),
        ext("2.5.29.14", octets(b"\x99" * 20)),
        ext("2.5.29.15", bytes.fromhex("0303078080"), critical=False),
        ext("2.5.29.37", b"\x30\x05\x06\x03", critical=True),  # does not parse
        ext("2.5.29.19", seq(), raw_flag=b"\x01\x00"),       # BOOLEAN without content
        seq(octets(b"no oid")),
    ]
    return certificate(tbs(extensions=extensions))


def unique_ids():
    """Version 2 with a primitive issuerUniqueID and subjectUniqueID, then [3]."""
    uids = (tlv(0x81, b"\x00\xAA\xBB"), tlv(0x82, b"\x00\xCC"))
    return certificate(tbs(version=1, uids=uids,
                           extensions=[ext("2.5.29.14", octets(SKI))]))


def unique_ids_reversed():
    """[2] before [1]: [2] is taken, [1] ends the optional part, [3] is ignored."""
    uids = (tlv(0x82, b"\x00\xCC"), tlv(0x81, b"\x00\xAA"))
    return certificate(tbs(version=1, uids=uids,
                           extensions=[ext("2.5.29.14", octets(SKI))]))


def serial_minus_one():
    return certificate(tbs(serial=tlv(0x02, b"\xff")))


def serial_00ff():
    return certificate(tbs(serial=tlv(0x02, b"\x00\xff")))


def serial_wrong_tag():
    """Serial with tag 4: the decode fails after [0]."""
    return certificate(tbs(serial=tlv(0x04, b"\x01")))


def no_signature():
    """The certificate SEQUENCE holds the TBSCertificate only."""
    return seq(tbs(extensions=[ext("2.5.29.14", octets(SKI))]))


def indefinite():
    """The outer SEQUENCE with indefinite length: refused."""
    body = full_v3()
    header = 2 + (body[1] & 0x7F if body[1] & 0x80 else 0)
    return b"\x30\x80" + body[header:] + b"\x00\x00"


def ec_named():
    return certificate(tbs(spki=spki_der(EC_KEY), subject=name(cn("EC named")),
                           sig_alg=alg(ECDSA_SHA256, params=False)), EC_KEY)


# P-256 domain parameters (SEC 2), for a key with explicit parameters.
P256 = {
    "p": 0xFFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF,
    "a": 0xFFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFC,
    "b": 0x5AC635D8AA3A93E7B3EBBD55769886BC651D06B0CC53B0F63BCE3C3E27D2604B,
    "gx": 0x6B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296,
    "gy": 0x4FE342E2FE1A7F9B8EE7EB4A7C0F9E162BCE33576B315ECECBB6406837BF51F5,
    "n": 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551,
}


def ec_explicit():
    point = EC_KEY.public_key().public_bytes(serialization.Encoding.X962,
                                             serialization.PublicFormat.UncompressedPoint)
    params = seq(
        integer(1),
        seq(oid("1.2.840.10045.1.1"), integer(P256["p"])),
        seq(octets(P256["a"].to_bytes(32, "big")), octets(P256["b"].to_bytes(32, "big"))),
        octets(b"\x04" + P256["gx"].to_bytes(32, "big") + P256["gy"].to_bytes(32, "big")),
        integer(P256["n"]),
        integer(1),
    )
    spki = seq(seq(oid("1.2.840.10045.2.1"), params), bits(point))
    return certificate(tbs(spki=spki, subject=name(cn("EC explicit"))))


def ec_unknown_curve():
    point = EC_KEY.public_key().public_bytes(serialization.Encoding.X962,
                                             serialization.PublicFormat.UncompressedPoint)
    spki = seq(seq(oid("1.2.840.10045.2.1"), oid("1.3.6.1.4.1.99999.7")), bits(point))
    return certificate(tbs(spki=spki, subject=name(cn("EC unknown curve"))))


def ec_null_params():
    point = EC_KEY.public_key().public_bytes(serialization.Encoding.X962,
                                             serialization.PublicFormat.UncompressedPoint)
    spki = seq(seq(oid("1.2.840.10045.2.1"), null()), bits(point))
    return certificate(tbs(spki=spki, subject=name(cn("EC NULL parameters"))))


def ed25519_key():
    return certificate(tbs(spki=spki_der(ED_KEY), subject=name(cn("Ed25519"))))


def short_key():
    """A key BIT STRING holding a single octet after the unused-bits octet."""
    spki = seq(seq(oid("1.3.101.112")), bits(b"\x01"))
    return certificate(tbs(spki=spki, subject=name(cn("Short key"))))


def string_names():
    """BMPString, UTF8String and markup characters in names."""
    subject = name(
        [("2.5.4.6", printable("DE"))],
        [("2.5.4.10", bmp("Grüne Äpfel GmbH"))],
        [("2.5.4.11", utf8("Tuğra & Ünal <team>"))],
        [("2.5.4.3", utf8("Quote\" and 'apostrophe'")), ("2.5.4.5", printable("42"))],
        [("2.5.4.7", tlv(0x14, b"M\xc8unchen"))],              # T61String
        [("1.2.840.113549.1.9.1", ia5("ctl\x01\x07char@example.org"))],
    )
    return certificate(tbs(subject=subject, extensions=[
        ext("2.5.29.17", seq(tlv(0x82, b"a<b>.example.org"), tlv(0x81, b"x@example.org"))),
    ]))


def hostile_fields():
    """Validity times, an extension OID-less key and a signature OID slot with
    bytes that would break XML if written raw."""
    validity = seq(tlv(0x17, b'"/><x>&\x00\xff'), gentime("20351231235959Z"))
    return certificate(tbs(validity=validity, sig_alg=seq(octets(b'<Evil attr="1">')),
                           extensions=[ext("1.2.3.4", null())]))


def key_usage_short():
    """A key usage value of one byte: the query reports a decode error."""
    return certificate(tbs(extensions=[ext("2.5.29.15", b"\x03")]))


def no_extensions_v3():
    return certificate(tbs(extensions=None))


# --- hostile input -----------------------------------------------------------


def strings_as_oids():
    """Dotted text in UTF8Strings where OBJECT IDENTIFIERs belong: a key
    purpose and an accessMethod that must not read as serverAuth or OCSP."""
    return certificate(tbs(extensions=[
        ext("2.5.29.37", seq(utf8("1.3.6.1.5.5.7.3.1"), oid("1.3.6.1.5.5.7.3.2"))),
        ext("1.3.6.1.5.5.7.1.1", seq(
            seq(utf8("1.3.6.1.5.5.7.48.1"), uri("http://evil.example/")),
            seq(oid("1.3.6.1.5.5.7.48.1"), uri("http://ocsp.example.org/")),
        )),
        ext("1.3.6.1.5.5.7.1.11", seq(seq(utf8("1.3.6.1.5.5.7.48.5"),
                                          uri("http://repo.example.org/")))),
    ]))


def null_prefix_cn():
    """The null-prefix name as CN: a C string would end after www.bank.com."""
    return certificate(tbs(subject=name(cn("www.bank.com\0.evil.com"))))


def null_prefix_dns():
    """The null-prefix name as the first dNSName."""
    return certificate(tbs(extensions=[
        ext("2.5.29.17", seq(tlv(0x82, b"www.bank.com\x00.evil.com"), tlv(0x82, b"ok.example"))),
    ]))


def bitstring_dn():
    """An x500UniqueIdentifier (2.5.4.45, a BIT STRING whose content starts
    with the unused-bits octet 00) in subject and issuer: raw octets, not text."""
    unique = bits(b"\x01\x02\x03")
    issuer = name([("2.5.4.6", printable("DE"))], [("2.5.4.45", unique)], cn("Korvalis Test CA"))
    subject = name([("2.5.4.45", unique)], cn("Bit String Leaf"))
    return certificate(tbs(issuer=issuer, subject=subject))


def san_ip_first():
    """The first subjectAltName an iPAddress (192.168.0.1, holding a 00)."""
    return certificate(tbs(extensions=[
        ext("2.5.29.17", seq(tlv(0x87, bytes([192, 168, 0, 1])), tlv(0x82, b"ok.example"))),
    ]))


def bmp_names():
    """BMPString and UniversalString values (their 00 octets are by design)."""
    subject = name(cn("Gr\u00fcne \U0001F600", enc=bmp_surrogates),
                   [("2.5.4.10", tlv(0x1C, "Stra\u00dfe".encode("utf-32-be")))])
    return certificate(tbs(subject=subject))


def bmp_surrogates(text):
    return tlv(0x1E, text.encode("utf-16-be"))


def qc_long_integers():
    """QC statements whose limit and retention INTEGERs are far too long for
    a decimal conversion."""
    return certificate(tbs(extensions=[ext("1.3.6.1.5.5.7.1.3", seq(
        seq(oid("0.4.0.1862.1.2"), seq(printable("EUR"), tlv(0x02, b"\x01" * 100), integer(2))),
        seq(oid("0.4.0.1862.1.3"), tlv(0x02, b"\x7f" + b"\xee" * 4095)),
        seq(oid("0.4.0.1862.1.3"), tlv(0x02, b"\x01" * 64)),
    ))]))


def rsa_public_key_der():
    numbers = RSA_KEY.public_key().public_numbers()
    return seq(integer(numbers.n), integer(numbers.e))


def rsa_key_trailing():
    """An RSAPublicKey followed by 16 octets that are not part of it."""
    spki = seq(alg("1.2.840.113549.1.1.1"), bits(rsa_public_key_der() + b"\x00" * 16))
    return certificate(tbs(spki=spki, subject=name(cn("RSA key with trailing octets"))))


def rsa_key_truncated():
    """An RSAPublicKey cut after 100 octets: no structure, raw octets."""
    spki = seq(alg("1.2.840.113549.1.1.1"), bits(rsa_public_key_der()[:100]))
    return certificate(tbs(spki=spki, subject=name(cn("RSA key truncated"))))


FIXTURES = {
    "full_v3": full_v3,
    "ca_self_issued": ca_self_issued,
    "version1": version1,
    "version1_with_extensions": version1_with_extensions,
    "wrapped": wrapped,
    "duplicate_extensions": duplicate_extensions,
    "unique_ids": unique_ids,
    "unique_ids_reversed": unique_ids_reversed,
    "serial_minus_one": serial_minus_one,
    "serial_00ff": serial_00ff,
    "serial_wrong_tag": serial_wrong_tag,
    "no_signature": no_signature,
    "indefinite": indefinite,
    "ec_named": ec_named,
    "ec_explicit": ec_explicit,
    "ec_unknown_curve": ec_unknown_curve,
    "ec_null_params": ec_null_params,
    "ed25519_key": ed25519_key,
    "short_key": short_key,
    "string_names": string_names,
    "hostile_fields": hostile_fields,
    "key_usage_short": key_usage_short,
    "no_extensions_v3": no_extensions_v3,
    "strings_as_oids": strings_as_oids,
    "null_prefix_cn": null_prefix_cn,
    "null_prefix_dns": null_prefix_dns,
    "bitstring_dn": bitstring_dn,
    "san_ip_first": san_ip_first,
    "bmp_names": bmp_names,
    "qc_long_integers": qc_long_integers,
    "rsa_key_trailing": rsa_key_trailing,
    "rsa_key_truncated": rsa_key_truncated,
}


def pem(der):
    import base64
    body = base64.b64encode(der).decode("ascii")
    lines = [body[i:i + 64] for i in range(0, len(body), 64)]
    return ("-----BEGIN CERTIFICATE-----\r\n" + "\r\n".join(lines) +
            "\r\n-----END CERTIFICATE-----\r\n").encode("ascii")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    for fixture, build in FIXTURES.items():
        der = build()
        with open(os.path.join(out, fixture + ".der"), "wb") as f:
            f.write(der)
    # The same certificate as PEM (CR LF line ends), as Base64 text without
    # PEM lines, and as DER followed by trailing garbage.
    with open(os.path.join(out, "full_v3.der"), "rb") as f:
        der = f.read()
    with open(os.path.join(out, "full_v3.pem"), "wb") as f:
        f.write(pem(der))
    import base64
    with open(os.path.join(out, "full_v3.b64"), "wb") as f:
        f.write(base64.encodebytes(der))
    with open(os.path.join(out, "full_v3_trailing.der"), "wb") as f:
        f.write(der + b"\x04\x01\x00garbage")


if __name__ == "__main__":
    main()
