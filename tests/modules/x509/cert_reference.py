#!/usr/bin/python3
"""Reference answers for a certificate, from Python's cryptography.

    /usr/bin/python3 cert_reference.py FILE...     prints one JSON object per file

Imported by store_diff.py, which compares these answers with the certificate
module's. Byte values are hex (upper case); absent values are None.
"""

import json
import sys
import warnings
import zlib

from cryptography import x509
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import dsa, ec, ed448, ed25519, rsa
from cryptography.x509.oid import AuthorityInformationAccessOID, ExtensionOID


def hexs(data):
    return data.hex().upper() if data is not None else None


def der_length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def integer_content(value):
    """Content octets of a DER INTEGER (two's complement, minimal)."""
    size = (value.bit_length() + 8) // 8
    return value.to_bytes(max(size, 1), "big", signed=True)


def rsa_bits(modulus):
    """The module's RSA length: 8 bits per modulus content octet, reduced by
    the number of leading zero bits of the first octet when that octet is
    0x00 or a power of two below 0x80 (the length it keeps on purpose)."""
    content = integer_content(modulus)
    reduce = {0x00: 8, 0x01: 7, 0x02: 6, 0x04: 5, 0x08: 4, 0x10: 3, 0x20: 2, 0x40: 1}
    return 8 * len(content) - reduce.get(content[0], 0)


def key_usage_bits(ku):
    flags = [ku.digital_signature, ku.content_commitment, ku.key_encipherment,
             ku.data_encipherment, ku.key_agreement, ku.key_cert_sign, ku.crl_sign]
    encipher = decipher = False
    if ku.key_agreement:
        encipher, decipher = ku.encipher_only, ku.decipher_only
    return "".join("1" if f else "0" for f in flags + [encipher, decipher])


def name_pairs(name):
    """(dotted type, ASN.1 string tag, text) per attribute, in encoding order."""
    out = []
    for rdn in name.rdns:
        # An RDN is a set; cryptography keeps the encoding order of its
        # attributes in `_attributes`.
        attributes = getattr(rdn, "_attributes", None) or list(rdn)
        for attribute in attributes:
            tag = getattr(getattr(attribute, "_type", None), "value", None)
            value = attribute.value
            if isinstance(value, bytes):
                value = value.hex()
            out.append([attribute.oid.dotted_string, tag, value])
    return out


def short_name(pairs):
    """Last CN, else last OU, else last O (the text), or ""."""
    found = {}
    for oid, _tag, text in pairs:
        if oid in ("2.5.4.3", "2.5.4.11", "2.5.4.10"):
            found[oid] = text
    for oid in ("2.5.4.3", "2.5.4.11", "2.5.4.10"):
        if oid in found:
            return found[oid]
    return ""


def public_key_info(cert):
    try:
        key = cert.public_key()
    except Exception:  # unsupported algorithm
        return None, None
    if isinstance(key, rsa.RSAPublicKey):
        return "1.2.840.113549.1.1.1", rsa_bits(key.public_numbers().n)
    if isinstance(key, ec.EllipticCurvePublicKey):
        return "1.2.840.10045.2.1", key.curve.key_size
    if isinstance(key, dsa.DSAPublicKey):
        return "1.2.840.10040.4.1", None
    if isinstance(key, ed25519.Ed25519PublicKey):
        return "1.3.101.112", 256
    if isinstance(key, ed448.Ed448PublicKey):
        return "1.3.101.113", 456
    return None, None


def extension(cert, oid):
    try:
        return cert.extensions.get_extension_for_oid(oid)
    except x509.ExtensionNotFound:
        return None


def reference(der):
    # Negative serials and the like are what the fixtures test: no warnings.
    warnings.simplefilter("ignore")
    cert = x509.load_der_x509_certificate(der)
    tbs = cert.tbs_certificate_bytes
    issuer_der = cert.issuer.public_bytes()
    serial = integer_content(cert.serial_number)
    identity = zlib.adler32(issuer_der + serial, 0) ^ zlib.crc32(issuer_der + serial)
    algorithm, bits = public_key_info(cert)
    subject = name_pairs(cert.subject)
    issuer = name_pairs(cert.issuer)

    ku = extension(cert, ExtensionOID.KEY_USAGE)
    eku = extension(cert, ExtensionOID.EXTENDED_KEY_USAGE)
    bc = extension(cert, ExtensionOID.BASIC_CONSTRAINTS)
    ski = extension(cert, ExtensionOID.SUBJECT_KEY_IDENTIFIER)
    aki = extension(cert, ExtensionOID.AUTHORITY_KEY_IDENTIFIER)
    cdp = extension(cert, ExtensionOID.CRL_DISTRIBUTION_POINTS)
    aia = extension(cert, ExtensionOID.AUTHORITY_INFORMATION_ACCESS)

    crl_urls = []
    if cdp is not None:
        for point in cdp.value:
            for general in point.full_name or []:
                if isinstance(general, x509.UniformResourceIdentifier):
                    crl_urls.append(general.value)
    ocsp_urls = []
    if aia is not None:
        for description in aia.value:
            if (description.access_method == AuthorityInformationAccessOID.OCSP and
                    isinstance(description.access_location, x509.UniformResourceIdentifier)):
                ocsp_urls.append(description.access_location.value)

    seen = []
    criticals = {}
    for ext in cert.extensions:
        dotted = ext.oid.dotted_string
        if dotted not in criticals:
            seen.append(dotted)
            criticals[dotted] = ext.critical
    extension_order = sorted(seen, key=lambda d: d.encode("ascii"))

    try:
        spki = cert.public_key().public_bytes(serialization.Encoding.DER,
                                              serialization.PublicFormat.SubjectPublicKeyInfo)
    except Exception:
        spki = None

    ski_der = None
    if ski is not None:
        digest = ski.value.digest
        ski_der = b"\x04" + der_length(len(digest)) + digest

    return {
        "der": hexs(der),
        "tbs": hexs(tbs),
        "version": cert.version.value + 1,
        "serial": cert.serial_number,
        "serialContent": hexs(serial),
        "notBefore": cert.not_valid_before.strftime("%Y%m%d%H%M%S"),
        "notAfter": cert.not_valid_after.strftime("%Y%m%d%H%M%S"),
        "signatureOid": cert.signature_algorithm_oid.dotted_string,
        "signature": hexs(cert.signature),
        "issuerDer": hexs(issuer_der),
        "subjectDer": hexs(cert.subject.public_bytes()),
        "issuer": issuer,
        "subject": subject,
        "selfIssued": short_name(issuer) == short_name(subject),
        "spkiDer": hexs(spki),
        "keyAlgorithm": algorithm,
        "keyBits": bits,
        "keyUsage": key_usage_bits(ku.value) if ku is not None else None,
        "extKeyUsage": ([o.dotted_string for o in eku.value] if eku is not None else None),
        "extKeyUsageCritical": eku.critical if eku is not None else None,
        "isCA": bool(bc is not None and bc.value.ca),
        "subjectKeyId": hexs(ski_der),
        "authorityKeyId": (hexs(aki.value.key_identifier)
                           if aki is not None and aki.value.key_identifier is not None else None),
        "crlUrls": crl_urls if cdp is not None else None,
        "ocspUrls": ocsp_urls if aia is not None else None,
        "id": identity,
        "extensions": [[d, criticals[d]] for d in extension_order],
    }


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            print(json.dumps({"file": path, **reference(f.read())}))


if __name__ == "__main__":
    main()
