#!/usr/bin/python3
"""Differential test of the OCSP response module against Python's cryptography.

    /usr/bin/python3 response_reference.py KRO_HOST FIXTURES_DIR

Every response fixture (tests/data/ocsp/*.der) goes through `kro-host ocsp
--fields` (the answers of the query slots) and `kro-host ocsp` (the
<OCSPResponse> text, with the embedded certificate rendered through the
certificate module). Responses that cryptography reads are compared field by
field; single-response extensions, which cryptography reads only for a
response with one SingleResponse, are compared with the XML. Every text is
parsed with an XML parser. Exit code 0 when everything agrees.
"""

import datetime
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from cryptography.hazmat.primitives import serialization
from cryptography.x509 import ocsp

HASH_OIDS = {"sha1": "1.3.14.3.2.26", "sha256": "2.16.840.1.101.3.4.2.1",
             "sha384": "2.16.840.1.101.3.4.2.2", "sha512": "2.16.840.1.101.3.4.2.3"}
STATUS = {ocsp.OCSPCertStatus.GOOD: 0, ocsp.OCSPCertStatus.REVOKED: 1,
          ocsp.OCSPCertStatus.UNKNOWN: 2}
REASON_CODES = {"unspecified": 0, "key_compromise": 1, "ca_compromise": 2,
                "affiliation_changed": 3, "superseded": 4, "cessation_of_operation": 5,
                "certificate_hold": 6, "remove_from_crl": 8, "privilege_withdrawn": 9,
                "aa_compromise": 10}
REASON_NAMES = {0: "unspecified", 1: "keyCompromise", 2: "cACompromise",
                3: "affiliationChanged", 4: "superseded", 5: "cessationOfOperation",
                6: "certificateHold", 8: "removeFromCRL", 9: "privilegeWithdrawn",
                10: "aACompromise"}
NOT_RESPONSES = {"openssl_request_leaf1.der"}


class Differences:
    def __init__(self):
        self.count = 0

    def check(self, fixture, field, got, want):
        if got != want:
            self.count += 1
            print("%s: %s: module %r, reference %r" % (fixture, field, got, want))


def fields(kro_host, path):
    out = subprocess.run([kro_host, "ocsp", "--fields", path], capture_output=True, check=False)
    result = {}
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        key, _, value = line.partition(": ")
        result[key] = value
    return result


def time_text(value):
    if value is None:
        return None
    if value.tzinfo is not None:
        value = value.astimezone(datetime.timezone.utc)
    return value.strftime("%Y%m%d%H%M%SZ")


def utc(obj, name):
    """A time attribute: the *_utc form where this cryptography has it, the
    naive one (UTC) otherwise."""
    return getattr(obj, name + "_utc", None) if hasattr(obj, name + "_utc") else getattr(obj, name)


def hexup(data):
    return data.hex().upper()


def present(value):
    return None if value.startswith("(") else value


def der_content(data):
    """The content octets of one DER element."""
    length = data[1]
    offset = 2
    if length & 0x80:
        n = length & 0x7F
        length = int.from_bytes(data[2:2 + n], "big")
        offset = 2 + n
    return data[offset:offset + length]


def compare_fields(name, got, resp, diff):
    status = resp.response_status.value
    diff.check(name, "status", got.get("status"), str(status))
    if resp.response_status != ocsp.OCSPResponseStatus.SUCCESSFUL:
        diff.check(name, "count", got.get("count"), "(KRO_E_NOT_INITIALISED)")
        return
    diff.check(name, "tbs", got.get("tbs"), hexup(resp.tbs_response_bytes))
    diff.check(name, "signature", got.get("signature"),
               resp.signature_algorithm_oid.dotted_string + " 00" + hexup(resp.signature))
    diff.check(name, "produced_at", got.get("produced_at"), time_text(utc(resp, "produced_at")))
    if resp.responder_key_hash is not None:
        diff.check(name, "responder", got.get("responder"), "2 " + hexup(resp.responder_key_hash))
    else:
        diff.check(name, "responder", got.get("responder"),
                   "1 " + hexup(resp.responder_name.public_bytes()))
    certs = resp.certificates
    want = ("%d %s" % (len(certs), " ".join(hexup(c.public_bytes(serialization.Encoding.DER))
                                            for c in certs))) if certs else "(KRO_E_INVALID_ARG)"
    diff.check(name, "certificates", got.get("certificates"), want)
    singles = list(resp.responses)
    diff.check(name, "count", got.get("count"), str(len(singles)))
    for i, single in enumerate(singles):
        p = "response %d " % i
        serial = single.serial_number
        size = max(1, (serial.bit_length() + 8) // 8)
        diff.check(name, p + "certid", got.get(p + "certid"), " ".join([
            HASH_OIDS[single.hash_algorithm.name], hexup(single.issuer_name_hash),
            hexup(single.issuer_key_hash), hexup(serial.to_bytes(size, "big", signed=True))]))
        diff.check(name, p + "cert_status", got.get(p + "cert_status"),
                   str(STATUS[single.certificate_status]))
        diff.check(name, p + "this_update", got.get(p + "this_update"),
                   time_text(utc(single, "this_update")))
        diff.check(name, p + "next_update", present(got.get(p + "next_update", "(")),
                   time_text(utc(single, "next_update")))
        revoked = single.certificate_status == ocsp.OCSPCertStatus.REVOKED
        diff.check(name, p + "revocation_time", present(got.get(p + "revocation_time", "(")),
                   time_text(utc(single, "revocation_time")) if revoked else None)
        reason = single.revocation_reason if revoked else None
        code = REASON_CODES[reason.name] if reason is not None else None
        diff.check(name, p + "reason_name", present(got.get(p + "reason_name", "(")),
                   REASON_NAMES.get(code) if code is not None else None)
        index = None if code is None else (code if code < 7 else code - 1)
        diff.check(name, p + "reason_index", got.get(p + "reason_index"),
                   str(index) if index is not None else "(KRO_E_NO_VALUE)")


def compare_single_extensions(name, root, resp, diff):
    """The Exts of the one SingleResponse against cryptography's reading."""
    single = root.find("./BasicOCSPResponse/ResponseData/Responses/SingleResponse")
    exts = {e.find("ExtOID").get("val"): e for e in single.findall("./Exts/Ext")}
    for ext in resp.single_extensions:
        oid = ext.oid.dotted_string
        node = exts.get(oid)
        if node is None:
            diff.check(name, "single extension " + oid, None, "present")
            continue
        diff.check(name, oid + " critical", node.find("Crit").get("val"),
                   "1" if ext.critical else "0")
        value = ext.value
        if oid == "1.3.36.8.3.12":
            diff.check(name, oid, node.find("CertInDirSince").get("val"),
                       der_content(value.value).decode("ascii"))
        elif oid == "1.3.36.8.3.13":
            inner = der_content(value.value)
            algorithm = der_content(inner)  # AlgorithmIdentifier content: the OID first
            hash_value = der_content(inner[2 + len(algorithm):])
            diff.check(name, oid + " hash", node.find("CertHashVal").get("val"), hexup(hash_value))
            diff.check(name, oid + " algorithm", node.find("CertHashAlg").get("val"),
                       "2.16.840.1.101.3.4.2.1")
        elif oid == "2.5.29.21":
            diff.check(name, oid, node.find("Reason").get("val"),
                       "0A01%02X" % REASON_CODES[value.reason.name])
        elif oid == "2.5.29.29":
            got = []
            for gname in node.findall("./Issuer/GNames/GName"):
                kind = gname.find("Type").get("val")
                if kind == "4":
                    got.append(("dir", [(o.get("val"), o.text) for o in gname.findall("OID")]))
                elif kind == "2":
                    got.append(("dns", gname.find("Name").get("val")))
            want = []
            for general in value:
                if hasattr(general.value, "rdns"):
                    want.append(("dir", [(a.oid.dotted_string, a.value) for a in general.value]))
                else:
                    want.append(("dns", general.value))
            diff.check(name, oid, got, want)
        else:
            diff.check(name, oid, node.find("Value").get("val"), hexup(value.value))
    diff.check(name, "single extension count", len(exts), len(resp.single_extensions))


def main():
    kro_host, fixtures = sys.argv[1], sys.argv[2]
    diff = Differences()
    checked = 0
    for path in sorted(glob.glob(os.path.join(fixtures, "*.der"))):
        name = os.path.basename(path)
        if name in NOT_RESPONSES:
            continue
        got = fields(kro_host, path)
        xml_run = subprocess.run([kro_host, "ocsp", path], capture_output=True, check=False)
        text = xml_run.stdout.decode("utf-8")
        root = None
        if text:
            try:
                root = ElementTree.fromstring(text)
            except ElementTree.ParseError as error:
                diff.check(name, "XML", str(error), "well-formed")
        try:
            with open(path, "rb") as f:
                resp = ocsp.load_der_ocsp_response(f.read())
            if resp.response_status == ocsp.OCSPResponseStatus.SUCCESSFUL:
                list(resp.responses)
        except ValueError:
            continue  # crafted layouts cryptography refuses: XML well-formedness only
        checked += 1
        compare_fields(name, got, resp, diff)
        successful = resp.response_status == ocsp.OCSPResponseStatus.SUCCESSFUL
        diff.check(name, "exit code", xml_run.returncode, 0 if successful else 1)
        if successful and root is not None and len(list(resp.responses)) == 1:
            compare_single_extensions(name, root, resp, diff)
        if successful and resp.certificates:
            # The first certificate, rendered by the certificate module.
            diff.check(name, "rendered certificate",
                       root.find("./BasicOCSPResponse/Certificate") is not None, True)
    print("%d responses compared, %d differences" % (checked, diff.count))
    return 1 if diff.count or checked < 10 else 0


if __name__ == "__main__":
    sys.exit(main())
