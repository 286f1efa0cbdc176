#!/usr/bin/env python3
"""Writes the OCSP fixtures: responses, their certificates and keys.

    python3 tests/data/ocsp/gen_fixtures.py [OUTPUT_DIR]

Three sources, so the decoder is checked against makers other than itself:
- `openssl ocsp` as a responder over an index file: good, revoked with a
  reason, unknown; responder by name and by key hash; with and without
  certificates;
- Python's cryptography: a response with a nonce, a revoked status without
  reason, and the unsuccessful statuses;
- the fixture generators' DER encoder (tests/tools/der_encoder.py) for what
  neither tool writes: single-response extensions (certInDirSince, certHash,
  reasonCode, certificateIssuer), a bare BasicOCSPResponse, odd statuses and
  hostile layouts.
Keys are made fresh on every run: tests must not depend on key, hash or
signature bytes.
"""

import datetime
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from der_encoder import (bits, boolean, ctx, gentime, integer, null, octets,  # noqa: E402
                         oid, printable, seq, set_, tlv, utf8)

from cryptography import x509  # noqa: E402
from cryptography.hazmat.primitives import hashes, serialization  # noqa: E402
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa  # noqa: E402
from cryptography.x509 import ocsp  # noqa: E402
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID  # noqa: E402

NOW = datetime.datetime(2026, 1, 15, 10, 0, 0, tzinfo=datetime.timezone.utc)
SHA256_RSA = "1.2.840.113549.1.1.11"
SHA1 = "1.3.14.3.2.26"
SHA256 = "2.16.840.1.101.3.4.2.1"
OCSP_BASIC = "1.3.6.1.5.5.7.48.1.1"
OCSP_NONCE = "1.3.6.1.5.5.7.48.1.2"


def name(*rdns):
    """Each RDN is a list of (oid, encoded value) pairs."""
    return seq(*[set_(*[seq(oid(t), v) for t, v in rdn]) for rdn in rdns])


def dn(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, "DE"),
                      x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Korvalis"),
                      x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def make_cert(subject, issuer, key, signer, serial, ca=False, ocsp_signing=False):
    builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer)
               .public_key(key.public_key()).serial_number(serial)
               .not_valid_before(NOW - datetime.timedelta(days=30))
               .not_valid_after(NOW + datetime.timedelta(days=3650))
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if ocsp_signing:
        builder = builder.add_extension(
            x509.ExtendedKeyUsage([ExtendedKeyUsageOID.OCSP_SIGNING]), critical=False)
    return builder.sign(signer, hashes.SHA256())


CA_KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)
CA = make_cert(dn("Korvalis OCSP Test CA"), dn("Korvalis OCSP Test CA"), CA_KEY, CA_KEY, 1, ca=True)
RESPONDER_KEY = rsa.generate_private_key(public_exponent=65537, key_size=2048)
RESPONDER = make_cert(dn("Korvalis OCSP Responder"), CA.subject, RESPONDER_KEY, CA_KEY, 0x2001,
                      ocsp_signing=True)
LEAF_KEY = ec.generate_private_key(ec.SECP256R1())
LEAVES = [make_cert(dn("Korvalis Leaf %d" % i), CA.subject, LEAF_KEY, CA_KEY, serial)
          for i, serial in enumerate((0x1001, 0x1002, 0x1003, 0x00FF80), start=1)]
# Requestor of the signed requests: an EC key, so both signature families
# (RSA with NULL parameters, ECDSA without) are exercised.
REQUESTOR_KEY = ec.generate_private_key(ec.SECP256R1())
REQUESTOR = make_cert(dn("Korvalis OCSP Requestor"), CA.subject, REQUESTOR_KEY, CA_KEY, 0x3001)


def der(cert):
    return cert.public_bytes(serialization.Encoding.DER)


def pem_cert(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def pem_key(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


# --- openssl ocsp as the responder --------------------------------------------

def openssl_responses(out):
    """index.txt: leaf 1 valid, leaf 2 revoked (keyCompromise), leaf 4 revoked
    without reason; leaf 3 is not listed (unknown)."""
    with tempfile.TemporaryDirectory() as tmp:
        def path(n):
            return os.path.join(tmp, n)

        for n, data in (("ca.pem", pem_cert(CA)), ("ca.key", pem_key(CA_KEY)),
                        ("rsp.pem", pem_cert(RESPONDER)), ("rsp.key", pem_key(RESPONDER_KEY))):
            with open(path(n), "wb") as f:
                f.write(data)
        for i, leaf in enumerate(LEAVES, start=1):
            with open(path("leaf%d.pem" % i), "wb") as f:
                f.write(pem_cert(leaf))
        subject = "/C=DE/O=Korvalis/CN=Korvalis Leaf %d"
        with open(path("index.txt"), "w") as f:
            f.write("V\t360101000000Z\t\t1001\tunknown\t%s\n" % (subject % 1))
            f.write("R\t360101000000Z\t230101120000Z,keyCompromise\t1002\tunknown\t%s\n"
                    % (subject % 2))
            f.write("R\t360101000000Z\t240601080000Z\t00FF80\tunknown\t%s\n" % (subject % 4))

        def request(name_, leaves, extra=()):
            args = ["openssl", "ocsp", "-issuer", path("ca.pem"), "-no_nonce",
                    "-reqout", path(name_)]
            for leaf in leaves:
                args += ["-cert", path("leaf%d.pem" % leaf)]
            subprocess.run(args + list(extra), check=True, capture_output=True)

        def respond(req, fixture, signer="rsp", extra=()):
            args = ["openssl", "ocsp", "-index", path("index.txt"), "-CA", path("ca.pem"),
                    "-rsigner", path(signer + ".pem"), "-rkey", path(signer + ".key"),
                    "-reqin", path(req), "-respout", os.path.join(out, fixture)]
            subprocess.run(args + list(extra), check=True, capture_output=True)

        request("good.req", [1])
        request("revoked.req", [2])
        request("unknown.req", [3])
        request("multi.req", [1, 2, 3, 4])
        respond("good.req", "openssl_good_by_name.der", extra=["-ndays", "7"])
        respond("revoked.req", "openssl_revoked_reason.der", extra=["-nmin", "30"])
        respond("unknown.req", "openssl_unknown.der")
        respond("good.req", "openssl_good_by_key.der", extra=["-resp_key_id"])
        respond("multi.req", "openssl_multi_no_certs.der", extra=["-resp_no_certs", "-ndays", "1"])
        respond("good.req", "openssl_signed_by_ca.der", signer="ca")
        # The CertID openssl writes for leaf 1, for the request builder's test.
        with open(path("good.req"), "rb") as f:
            data = f.read()
        with open(os.path.join(out, "openssl_request_leaf1.der"), "wb") as f:
            f.write(data)


# --- Python's cryptography as the responder -----------------------------------

def cryptography_responses(out):
    def basic_builder(leaf, status, reason=None, revoked_at=None):
        return ocsp.OCSPResponseBuilder().add_response(
            cert=leaf, issuer=CA, algorithm=hashes.SHA1(), cert_status=status,
            this_update=NOW, next_update=NOW + datetime.timedelta(hours=12),
            revocation_time=revoked_at, revocation_reason=reason)

    nonce = bytes(range(16))
    resp = (basic_builder(LEAVES[0], ocsp.OCSPCertStatus.GOOD)
            .responder_id(ocsp.OCSPResponderEncoding.HASH, RESPONDER)
            .certificates([RESPONDER])
            .add_extension(x509.OCSPNonce(nonce), critical=False)
            .sign(RESPONDER_KEY, hashes.SHA256()))
    write(out, "py_nonce.der", resp.public_bytes(serialization.Encoding.DER))

    resp = (basic_builder(LEAVES[1], ocsp.OCSPCertStatus.REVOKED,
                          revoked_at=datetime.datetime(2025, 3, 4, 5, 6, 7,
                                                       tzinfo=datetime.timezone.utc))
            .responder_id(ocsp.OCSPResponderEncoding.NAME, RESPONDER)
            .sign(RESPONDER_KEY, hashes.SHA256()))
    write(out, "py_revoked_no_reason.der", resp.public_bytes(serialization.Encoding.DER))

    resp = (basic_builder(LEAVES[1], ocsp.OCSPCertStatus.REVOKED,
                          reason=x509.ReasonFlags.aa_compromise,
                          revoked_at=datetime.datetime(2025, 3, 4, 5, 6, 7,
                                                       tzinfo=datetime.timezone.utc))
            .responder_id(ocsp.OCSPResponderEncoding.NAME, RESPONDER)
            .sign(RESPONDER_KEY, hashes.SHA256()))
    write(out, "py_revoked_aa_compromise.der", resp.public_bytes(serialization.Encoding.DER))

    for status in (ocsp.OCSPResponseStatus.MALFORMED_REQUEST,
                   ocsp.OCSPResponseStatus.INTERNAL_ERROR, ocsp.OCSPResponseStatus.TRY_LATER,
                   ocsp.OCSPResponseStatus.SIG_REQUIRED, ocsp.OCSPResponseStatus.UNAUTHORIZED):
        resp = ocsp.OCSPResponseBuilder.build_unsuccessful(status)
        write(out, "py_status_%s.der" % status.name.lower(),
              resp.public_bytes(serialization.Encoding.DER))


# --- the project's DER encoder ------------------------------------------------

def cert_id(leaf, hash_oid=SHA1, hash_len=20):
    return seq(seq(oid(hash_oid), null()), octets(bytes([0x11]) * hash_len),
               octets(bytes([0x22]) * hash_len), integer(leaf.serial_number))


def single(leaf, status, extensions=None, next_update=True, hash_oid=SHA1):
    parts = [cert_id(leaf, hash_oid), status, gentime("20260115100000Z")]
    if next_update:
        parts.append(ctx(0, gentime("20260116100000Z")))
    if extensions is not None:
        parts.append(ctx(1, seq(*extensions)))
    return seq(*parts)


def ext(extn_id, value, critical=None):
    parts = [oid(extn_id)]
    if critical is not None:
        parts.append(boolean(critical))
    parts.append(octets(value))
    return seq(*parts)


GOOD = tlv(0x80, b"")
UNKNOWN = tlv(0x82, b"")


def revoked(time="20230101120000Z", reason=None):
    parts = [gentime(time)]
    if reason is not None:
        parts.append(ctx(0, tlv(0x0A, reason)))
    return tlv(0xA1, b"".join(parts))


def by_key():
    return ctx(2, octets(bytes(range(20))))


def by_name(common_name="Korvalis OCSP Responder"):
    return ctx(1, name([("2.5.4.6", printable("DE"))], [("2.5.4.10", utf8("Korvalis"))],
                       [("2.5.4.3", utf8(common_name))]))


def response_data(responses, responder=None, version=None, produced=None, extensions=None):
    parts = []
    if version is not None:
        parts.append(ctx(0, version))
    parts.append(responder if responder is not None else by_key())
    parts.append(produced if produced is not None else gentime("20260115100000Z"))
    parts.append(seq(*responses))
    if extensions is not None:
        parts.append(ctx(1, seq(*extensions)))
    return seq(*parts)


def basic(tbs, certs=None, sig_alg=None, signature=None):
    sig = CA_KEY.sign(tbs, padding.PKCS1v15(), hashes.SHA256())
    parts = [tbs, sig_alg if sig_alg is not None else seq(oid(SHA256_RSA), null()),
             signature if signature is not None else bits(sig)]
    if certs is not None:
        parts.append(ctx(0, seq(*certs)))
    return seq(*parts)


def ocsp_response(basic_der, status=b"\x00", response_type=None):
    return seq(tlv(0x0A, status),
               ctx(0, seq(response_type if response_type is not None else oid(OCSP_BASIC),
                          octets(basic_der))))


def encoder_responses(out):
    leaf1, leaf2, leaf3 = LEAVES[0], LEAVES[1], LEAVES[2]
    cert_hash = seq(seq(oid(SHA256), null()), octets(bytes(range(32))))
    issuer = seq(ctx(4, name([("2.5.4.6", printable("DE"))],
                             [("2.5.4.3", utf8("Korvalis Indirect CA"))])),
                 tlv(0x82, b"crl.korvalis.test"))
    exts = [ext("1.3.36.8.3.12", gentime("20250101000000Z")),
            ext("1.3.36.8.3.13", cert_hash),
            ext("2.5.29.21", tlv(0x0A, b"\x01")),
            ext("2.5.29.29", issuer, critical=True),
            ext("1.2.3.4.5", b"\x04\x02\xAB\xCD")]
    tbs = response_data([single(leaf2, revoked(reason=b"\x01"), extensions=exts),
                         single(leaf1, GOOD, next_update=False, hash_oid=SHA256),
                         single(leaf3, UNKNOWN)],
                        responder=by_name(), extensions=[ext(OCSP_NONCE, octets(b"\x01\x02"))])
    write(out, "enc_single_extensions.der", ocsp_response(basic(tbs, certs=[der(RESPONDER)])))
    # The revoked response alone: Python reads single extensions only when
    # there is one SingleResponse.
    tbs = response_data([single(leaf2, revoked(reason=b"\x01"), extensions=exts)], responder=by_key())
    write(out, "enc_single_extensions_one.der", ocsp_response(basic(tbs)))

    # A bare BasicOCSPResponse with an explicit version and two certificates.
    tbs = response_data([single(leaf1, GOOD)], version=integer(0))
    write(out, "enc_bare_basic.der", basic(tbs, certs=[der(RESPONDER), der(CA)]))

    # Statuses the enumeration does not define, or without content.
    write(out, "enc_status_4.der", seq(tlv(0x0A, b"\x04")))
    tbs = response_data([single(leaf1, GOOD)])
    write(out, "enc_status_empty.der", ocsp_response(basic(tbs), status=b""))
    write(out, "enc_empty_responses.der", ocsp_response(basic(response_data([]))))

    # Every reason code, one SingleResponse each (7 is not a CRLReason).
    responses = [single(leaf1, revoked(reason=bytes([code]))) for code in range(0, 12)]
    responses.append(single(leaf1, revoked(reason=b"")))
    write(out, "enc_reason_codes.der", ocsp_response(basic(response_data(responses))))

    # Hostile layouts: strings where OIDs, times and hashes belong; markup in
    # a responder name; a SingleResponse that is not constructed; an unknown
    # certStatus tag.
    hostile_single = seq(
        seq(seq(utf8(SHA1), null()), utf8("1122"), octets(b"\x22"), utf8("4097")),
        tlv(0x83, b""), utf8("20260115100000Z"), ctx(0, utf8("20260116100000Z")))
    tbs = seq(by_name('<Resp & "Co">'), utf8("20260115100000Z"),
              seq(hostile_single, integer(5), single(leaf1, revoked(reason=b"\x01"))))
    write(out, "enc_hostile_fields.der",
          ocsp_response(basic(tbs, sig_alg=seq(utf8(SHA256_RSA)), signature=octets(b"\x00\x01"))))
    write(out, "enc_response_type_string.der",
          ocsp_response(basic(response_data([single(leaf1, GOOD)])), response_type=utf8(OCSP_BASIC)))
    # A BasicOCSPResponse of two elements.
    write(out, "enc_basic_too_short.der", seq(response_data([single(leaf1, GOOD)]),
                                              seq(oid(SHA256_RSA), null())))


def fuzz_seeds(out):
    """Seeds of the two fuzz targets (tests/data/fuzz/ocsp_response and
    ocsp_request), from the fixtures just written."""
    fuzz = os.path.join(out, "..", "fuzz")
    responses = os.path.join(fuzz, "ocsp_response")
    os.makedirs(responses, exist_ok=True)
    for name_ in ("openssl_good_by_name.der", "openssl_multi_no_certs.der", "py_nonce.der",
                  "py_status_try_later.der", "enc_single_extensions.der", "enc_bare_basic.der",
                  "enc_reason_codes.der", "enc_hostile_fields.der", "enc_status_empty.der"):
        with open(os.path.join(out, name_), "rb") as f:
            write(responses, "seed_" + name_, f.read())
    # Request seeds: a mode byte, then pieces with two-byte lengths: the
    # requestor certificate, items 1-8, a second serial.
    requests = os.path.join(fuzz, "ocsp_request")
    os.makedirs(requests, exist_ok=True)

    def seed(mode, pieces):
        body = bytes([mode])
        for piece in pieces:
            body += len(piece).to_bytes(2, "big") + piece
        return body

    items = [b"", b"1.3.14.3.2.26", b"\x11" * 20, b"\x22" * 20, integer(0x1001),
             SHA256_RSA.encode(), b"\xAB" * 64]
    write(requests, "seed_unsigned", seed(0, [b""] + items[:4]))
    write(requests, "seed_requestor_signed",
          seed(1, [der(REQUESTOR)] + items + [der(REQUESTOR), integer(5)]))
    write(requests, "seed_two_certs_pss",
          seed(2, [b""] + items[:4] + [b"1.2.840.113549.1.1.10", b"\x01", b"", b"\x05"]))
    write(requests, "seed_bad_requestor", seed(1, [der(REQUESTOR)[:-3]] + items))


def write(out, name_, data):
    with open(os.path.join(out, name_), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out, exist_ok=True)
    for name_, data in (("ca.pem", pem_cert(CA)), ("ca.key", pem_key(CA_KEY)),
                        ("responder.pem", pem_cert(RESPONDER)),
                        ("requestor.pem", pem_cert(REQUESTOR)),
                        ("requestor.key", pem_key(REQUESTOR_KEY))):
        write(out, name_, data)
    for i, leaf in enumerate(LEAVES, start=1):
        write(out, "leaf%d.pem" % i, pem_cert(leaf))
    openssl_responses(out)
    cryptography_responses(out)
    encoder_responses(out)
    if out == HERE:
        fuzz_seeds(out)


if __name__ == "__main__":
    main()
