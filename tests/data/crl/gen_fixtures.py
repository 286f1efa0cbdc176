#!/usr/bin/env python3
"""Writes the CRLs of the CRL decoder tests.

    python3 tests/data/crl/gen_fixtures.py [OUTPUT_DIR]

Most fixtures come from Python's cryptography CRL builder (signed with a fresh
RSA key, so they also pass `openssl crl`); the builder cannot write a CRL
without nextUpdate or negative serials, so those few are built from raw DER
with the fixture generators' shared encoder (tests/tools/der_encoder.py) and
signed the same way. Keys are made
fresh on every run: tests must not depend on key or signature bytes.
"""

import base64
import datetime
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.x509.oid import NameOID

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import der_encoder as der  # noqa: E402

KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)
SKI = x509.SubjectKeyIdentifier.from_public_key(KEY.public_key())

R = x509.ReasonFlags
ISSUER = x509.Name([
    x509.NameAttribute(NameOID.COUNTRY_NAME, "DE"),
    x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Brenhold Test & Co"),
    x509.NameAttribute(NameOID.ORGANIZATIONAL_UNIT_NAME, "CRL <Unit>"),
    x509.NameAttribute(NameOID.COMMON_NAME, "Test \"CA\" 1"),
])


def t(text):
    return datetime.datetime.strptime(text, "%Y%m%d%H%M%S")


def revoked(serial, when, reason=None):
    b = x509.RevokedCertificateBuilder().serial_number(serial).revocation_date(t(when))
    if reason is not None:
        b = b.add_extension(x509.CRLReason(reason), critical=False)
    return b.build()


def builder(this="20231231235959", next_="20240131235959", issuer=ISSUER):
    return (x509.CertificateRevocationListBuilder().issuer_name(issuer)
            .last_update(t(this)).next_update(t(next_)))


def signed(b):
    return b.sign(KEY, hashes.SHA256()).public_bytes(serialization.Encoding.DER)


def full():
    b = builder()
    reasons = [R.unspecified, R.key_compromise, R.ca_compromise, R.affiliation_changed,
               R.superseded, R.cessation_of_operation, R.certificate_hold, R.remove_from_crl,
               R.privilege_withdrawn, R.aa_compromise]
    for i, reason in enumerate(reasons):
        b = b.add_revoked_certificate(revoked(0x100 + i, "20231201120000", reason))
    b = b.add_revoked_certificate(revoked(0x0A, "20231130080000"))
    b = b.add_revoked_certificate(revoked(0x80, "20231130080100"))
    b = b.add_revoked_certificate(revoked(0x4A1F3C5E6B7D8E9FA0B1C2D3E4F5061728, "20231130080200",
                                          R.key_compromise))
    for s in (5, 6, 7):  # one batch: folds into one range
        b = b.add_revoked_certificate(revoked(s, "20230101100000", R.superseded))
    b = b.add_extension(x509.CRLNumber(0x1A), critical=False)
    b = b.add_extension(x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(SKI),
                        critical=False)
    b = b.add_extension(x509.IssuerAlternativeName(
        [x509.UniformResourceIdentifier("http://ca.example/ca")]), critical=False)
    b = b.add_extension(x509.IssuingDistributionPoint(
        full_name=[x509.UniformResourceIdentifier("http://ca.example/ca.crl")],
        relative_name=None, only_contains_user_certs=False, only_contains_ca_certs=True,
        only_some_reasons=frozenset([R.key_compromise, R.ca_compromise]), indirect_crl=False,
        only_contains_attribute_certs=False), critical=True)
    b = b.add_extension(x509.FreshestCRL([x509.DistributionPoint(
        full_name=[x509.UniformResourceIdentifier("http://ca.example/delta.crl")],
        relative_name=None, reasons=None, crl_issuer=None)]), critical=False)
    b = b.add_extension(x509.UnrecognizedExtension(x509.ObjectIdentifier("1.2.3"), b"\x05\x00"),
                        critical=False)
    return signed(b)


def delta():
    b = builder().add_revoked_certificate(revoked(0x42, "20231231000000", R.certificate_hold))
    b = b.add_extension(x509.CRLNumber(6), critical=False)
    b = b.add_extension(x509.DeltaCRLIndicator(5), critical=True)
    return signed(b)


def empty():
    return signed(builder().add_extension(x509.CRLNumber(1), critical=False))


def gentime_this():
    # The builder writes dates from 2050 on as GeneralizedTime.
    return signed(builder(this="20500101000000", next_="20500201000000")
                  .add_revoked_certificate(revoked(1, "20231201000000")))


def gentime_next():
    return signed(builder(next_="20510101000000").add_revoked_certificate(
        revoked(1, "20231201000000")))


def large():
    # 2000 entries: the revoked list is far above the 10000 bytes of the
    # limited decode.
    b = builder()
    for i in range(2000):
        b = b.add_revoked_certificate(
            revoked(0x10000 + 3 * i, "20231201%02d%02d00" % (i // 60 % 24, i % 60),
                    R.key_compromise if i % 4 == 0 else None))
    return signed(b)


# --- crafted: what the builder cannot write --------------------------------

SHA256_RSA = "1.2.840.113549.1.1.11"
REASON_OID = "2.5.29.21"


def entry(serial_octets, when=None, reason=None):
    parts = [der.tlv(0x02, serial_octets)]
    if when is not None:
        parts.append(der.utctime(when))
    if reason is not None:
        parts.append(der.seq(der.seq(der.oid(REASON_OID),
                                     der.octets(der.tlv(0x0A, bytes([reason]))))))
    return der.seq(*parts)


def sha256_rsa():
    return der.seq(der.oid(SHA256_RSA), der.null())


def crafted_crl(entries, next_update=None, this_update="231231235959Z", extensions=None):
    tbs_parts = [der.integer(1), sha256_rsa(), ISSUER.public_bytes(),
                 der.utctime(this_update)]
    if next_update is not None:
        tbs_parts.append(der.utctime(next_update))
    if entries:
        tbs_parts.append(der.seq(*entries))
    if extensions is not None:
        tbs_parts.append(der.ctx(0, der.seq(*extensions)))
    tbs = der.seq(*tbs_parts)
    signature = KEY.sign(tbs, padding.PKCS1v15(), hashes.SHA256())
    return der.seq(tbs, sha256_rsa(), der.bits(signature))


def odd_serials():
    """Negative serials, runs across 7FFFFFFF/80000000 and FFFFFFFF, equal
    low words under other prefixes, reason 7, an entry without date, a
    duplicate, and no nextUpdate."""
    same = "230101100000Z"
    return crafted_crl([
        entry(b"\xff", same, 1),                      # -1
        entry(b"\x80\x00\x00\x00", same, 1),          # -2^31
        entry(b"\x7f\xff\xff\xff", same, 1),          # 2^31 - 1
        entry(b"\x00\x80\x00\x00\x00", same, 1),      # 2^31
        entry(b"\x00\xff\xff\xff\xff", same, 1),      # 2^32 - 1
        entry(b"\x01\x00\x00\x00\x00", same, 1),      # 2^32
        entry(b"\x01\x00\x00\x00\x05", same, 6),
        entry(b"\x02\x00\x00\x00\x06", same, 6),
        entry(b"\x03", same, 7),                      # reason 7: empty name
        entry(b"\x04"),                               # no revocationDate
        entry(b"\x03", "240101000000Z", 1),           # duplicate: the first stays
    ])


FIXTURES = {
    "full": full,
    "delta": delta,
    "empty": empty,
    "gentime_this": gentime_this,
    "gentime_next": gentime_next,
    "large": large,
    "odd_serials": odd_serials,
}


def pem(data):
    body = base64.b64encode(data).decode("ascii")
    lines = [body[i:i + 64] for i in range(0, len(body), 64)]
    return ("-----BEGIN X509 CRL-----\n" + "\n".join(lines) + "\n-----END X509 CRL-----\n").encode()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)
    for name, build in FIXTURES.items():
        with open(os.path.join(out, name + ".der"), "wb") as f:
            f.write(build())
    with open(os.path.join(out, "full.der"), "rb") as f:
        data = f.read()
    with open(os.path.join(out, "full.pem"), "wb") as f:
        f.write(pem(data))
    with open(os.path.join(out, "full.b64"), "wb") as f:
        f.write(base64.encodebytes(data))


if __name__ == "__main__":
    main()
