#!/usr/bin/python3
"""Differential test of the certificate module against Python's cryptography.

    /usr/bin/python3 store_diff.py DUMPER MODULE [--store DIR] [--fixtures DIR]

Every certificate of the store (default /etc/ssl/certs; PEM bundles are split,
duplicates dropped) is written as DER to a temporary folder and run through
DUMPER (x509_cert_dump), which answers every field query through the
module's FacetTable. Each answer is compared with cert_reference.py, the
std::string twins with their C slots, and the <Certificate> XML is parsed with
an XML parser and checked against the reference. The fixtures (crafted
certificates that cryptography may refuse) get the twin and XML checks.
Exit code 0 when everything agrees; each difference is printed.
"""

import argparse
import base64
import glob
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cert_reference  # noqa: E402

# Fixtures cryptography reads but answers differently by design: twin and XML
# checks only (hardening_test.cpp pins what the module answers).
NOT_REFERENCED = {
    # A name holding a zero octet fails the C name list (KRO_E_DECODE).
    "null_prefix_cn.der",
    # cryptography re-encodes the key without the octets after the
    # RSAPublicKey; the module hands out the SubjectPublicKeyInfo as encoded.
    "rsa_key_trailing.der",
}

PEM_BLOCK = re.compile(rb"-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----", re.S)

# C slot -> twin; statuses of a C slot and the twin's status for an absent value.
TWINS = ["der", "wrapperOid", "serialDer", "serial", "issuerDer", "crlDpName", "validityModel",
         "subjectDer", "tbsDer", "spkiDer", "issuerUid", "subjectUid", "version", "notBefore",
         "notAfter", "subjectKeyId", "xml", "keyUsage"]


class Differences:
    def __init__(self):
        self.count = 0

    def add(self, where, what):
        self.count += 1
        if self.count <= 200:
            print(f"{where}: {what}")


def store_certificates(store):
    """DER of every distinct certificate in the store's files."""
    seen = set()
    out = []
    for path in sorted(glob.glob(os.path.join(store, "*"))):
        real = os.path.realpath(path)
        if not os.path.isfile(real):
            continue
        with open(real, "rb") as f:
            data = f.read()
        blocks = PEM_BLOCK.findall(data)
        ders = [base64.b64decode(b"".join(b.split())) for b in blocks] if blocks else [data]
        for der in ders:
            if der not in seen and der[:1] == b"\x30":
                seen.add(der)
                out.append((os.path.basename(path), der))
    return out


def run_dumper(dumper, module, paths):
    result = subprocess.run([dumper, module] + paths, capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"{dumper} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    answers = {}
    current = None
    for line in result.stdout.decode("ascii").splitlines():
        if line.startswith("=== "):
            current = answers.setdefault(line[4:], {})
            continue
        name, status, *rest = line.split(" ", 2)
        current[name] = (status, rest[0] if rest else "")
    return answers


def unhex(text):
    return bytes.fromhex(text) if text else b""


def hex_list(text):
    return [unhex(t) for t in text.split(",")] if text else []


def check_twins(where, a, diff):
    for name in TWINS:
        status, value = a.get(name, ("missing", ""))
        twin_status, twin_value = a.get(name + "Str", ("missing", ""))
        if status == "KRO_OK":
            if twin_status != "KRO_OK" or twin_value != value:
                diff.add(where, f"{name}Str {twin_status} differs from {name} {status}")
        elif name == "keyUsage" and status == "KRO_E_DECODE":
            if twin_status != "KRO_E_DECODE" or twin_value:
                diff.add(where, f"keyUsageStr {twin_status} for a key usage that does not decode")
        elif twin_status != "KRO_E_NO_VALUE" or twin_value:
            diff.add(where, f"{name}Str {twin_status} '{twin_value}' for an absent value")
    sig = a["signature"]
    sig_str = a["signatureStr"]
    oid, signature = sig[1].split(",")
    t_oid, t_signature, t_spare = sig_str[1].split(",")
    if (oid, signature) != (t_oid, t_signature) or t_spare:
        diff.add(where, "signatureStr differs from signature")


def parse_xml(where, a, diff):
    status, value = a["xml"]
    if status != "KRO_OK":
        diff.add(where, f"xml {status}")
        return None
    raw = unhex(value)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        diff.add(where, f"XML is not valid UTF-8: {e}")
        return None
    if not text.startswith("\n<Certificate>\n") or not text.endswith("</Certificate>\n"):
        diff.add(where, "XML frame: no leading empty line or no final </Certificate> line")
    if "\r" in text or "\n\n" in text[1:]:
        diff.add(where, "XML lines: carriage return or empty line inside the document")
    try:
        return ElementTree.fromstring(text)
    except ElementTree.ParseError as e:
        diff.add(where, f"XML does not parse: {e}")
        return None


def module_time(raw):
    """YYYYMMDDHHMMSS of a UTCTime or GeneralizedTime text."""
    text = raw.decode("ascii", errors="replace").rstrip("Z")
    if len(text) == 12:  # UTCTime
        year = int(text[:2])
        text = ("19" if year >= 50 else "20") + text
    return text[:14]


def decode_value(raw, tag):
    # BMPString and UniversalString values are handed out as UTF-8.
    if tag in (30, 28):
        return raw.decode("utf-8", errors="replace")
    if tag == 12:
        return raw.decode("utf-8", errors="replace")
    if tag in (19, 22, 26, 20, 27):
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            return raw.decode("latin-1")
    return None


def collapse(text):
    return " ".join(text.split())


def check_names(where, field, answer, reference, diff):
    status, value = answer
    if status != "KRO_OK":
        diff.add(where, f"{field} {status}")
        return
    pairs = []
    for item in value.split(",") if value else []:
        t, v = item.split(":")
        pairs.append((unhex(t).decode("ascii") if t != "-" else None,
                      unhex(v) if v != "-" else b""))
    if [p[0] for p in pairs] != [r[0] for r in reference]:
        diff.add(where, f"{field} types {[p[0] for p in pairs]} != {[r[0] for r in reference]}")
        return
    for (oid, raw), (_roid, tag, text) in zip(pairs, reference):
        decoded = decode_value(raw, tag)
        if decoded is not None and isinstance(text, str) and decoded != text:
            diff.add(where, f"{field} {oid} value {decoded!r} != {text!r}")


def check_dname_xml(where, element, reference, diff):
    if element is None:
        diff.add(where, "missing DName")
        return
    oids = element.findall("OID")
    if [o.get("val") for o in oids] != [r[0] for r in reference]:
        diff.add(where, "DName types differ from the reference")
        return
    for o, (oid, tag, text) in zip(oids, reference):
        if not isinstance(text, str) or tag not in (12, 19, 22, 30):
            continue
        shown = collapse(o.text or "")
        if shown != collapse(text) and "\ufffd" not in shown:
            diff.add(where, f"DName {oid} text {shown!r} != {collapse(text)!r}")


def compare(where, a, ref, diff):
    def expect(name, status, value=None):
        got = a.get(name, ("missing", ""))
        if got[0] != status or (value is not None and unhex(got[1]) != value):
            diff.add(where, f"{name}: got {got[0]} {got[1][:80]}, want {status} "
                            f"{value.hex().upper()[:80] if value is not None else ''}")

    if a.get("decode", ("",))[0] != "KRO_OK":
        diff.add(where, f"decode {a.get('decode')}")
        return
    expect("der", "KRO_OK", unhex(ref["der"]))
    expect("tbsDer", "KRO_OK", unhex(ref["tbs"]))
    expect("issuerDer", "KRO_OK", unhex(ref["issuerDer"]))
    expect("subjectDer", "KRO_OK", unhex(ref["subjectDer"]))
    serial = unhex(ref["serialContent"])
    expect("serial", "KRO_OK", serial)
    expect("serialDer", "KRO_OK", b"\x02" + cert_reference.der_length(len(serial)) + serial)
    if ref["version"] == 1:
        expect("version", "KRO_E_INVALID_ARG")
    else:
        expect("version", "KRO_OK", bytes([ref["version"] - 1]))
    for field in ("notBefore", "notAfter"):
        status, value = a[field]
        if status != "KRO_OK" or module_time(unhex(value)) != ref[field]:
            diff.add(where, f"{field} {status} {unhex(value)!r} != {ref[field]}")
    oid, signature = a["signature"][1].split(",")
    if (a["signature"][0] != "KRO_OK" or unhex(oid).decode() != ref["signatureOid"] or
            unhex(signature) != b"\x00" + unhex(ref["signature"])):
        diff.add(where, "signature algorithm or value differs")
    check_names(where, "issuerAttrs", a["issuerAttrs"], ref["issuer"], diff)
    check_names(where, "subjectAttrs", a["subjectAttrs"], ref["subject"], diff)
    if ref["keyUsage"] is None:
        expect("keyUsage", "KRO_E_INVALID_ARG")
    else:
        expect("keyUsage", "KRO_OK", ref["keyUsage"].encode())
    status, value = a["extKeyUsage"]
    if ref["extKeyUsage"] is None:
        if status != "KRO_E_NO_VALUE":
            diff.add(where, f"extKeyUsage {status} without the extension")
    else:
        critical, purposes = value.split(";")
        got = [p.decode() for p in hex_list(purposes)]
        if status != "KRO_OK" or got != ref["extKeyUsage"] or \
                critical != str(int(ref["extKeyUsageCritical"])):
            diff.add(where, f"extKeyUsage {status} {critical} {got} != {ref['extKeyUsage']}")
    want_bc = f"{int(ref['isCA'])},{int(ref['selfIssued'])}"
    if a["basicConstraints"] != ("KRO_OK", want_bc):
        diff.add(where, f"basicConstraints {a['basicConstraints']} != {want_bc}")
    if ref["subjectKeyId"] is None:
        expect("subjectKeyId", "KRO_E_INVALID_ARG")
    else:
        expect("subjectKeyId", "KRO_OK", unhex(ref["subjectKeyId"]))
    for field in ("crlUrls", "ocspUrls"):
        status, value = a[field]
        want = ref[field]
        got = [u.decode("ascii", errors="replace") for u in hex_list(value)]
        if want is None:
            ok = status == "KRO_E_NO_VALUE"
        elif not want:
            ok = status == "KRO_E_INVALID_ARG"
        else:
            ok = status == "KRO_OK" and got == want
        if not ok:
            diff.add(where, f"{field} {status} {got} != {want}")
    status, value = a["id"]
    if status != "KRO_OK" or int(value, 16) != ref["id"]:
        diff.add(where, f"id {value} != {ref['id']:08X}")
    if ref["spkiDer"] is not None:
        expect("spkiDer", "KRO_OK", unhex(ref["spkiDer"]))
    status, value = a["publicKey"]
    items = hex_list(value)
    if status != "KRO_OK" or len(items) != 3 or items[2]:
        diff.add(where, f"publicKey {status} with {len(items)} items")
    elif ref["keyBits"] is not None and items[1].decode() != str(ref["keyBits"]):
        diff.add(where, f"publicKey bits {items[1].decode()} != {ref['keyBits']}")

    root = parse_xml(where, a, diff)
    if root is None:
        return
    val = lambda path: (root.find(path).get("val") if root.find(path) is not None else None)  # noqa
    if val("Version") != str(ref["version"]):
        diff.add(where, f"XML Version {val('Version')}")
    if val("SerNumb") != str(ref["serial"]) or val("SerNumbHex") != ref["serialContent"]:
        diff.add(where, f"XML serial {val('SerNumb')} {val('SerNumbHex')}")
    if val("SigAlg") != ref["signatureOid"] or val("ExtSigAlg") != ref["signatureOid"]:
        diff.add(where, f"XML signature algorithm {val('SigAlg')} {val('ExtSigAlg')}")
    if val("ExtSigDigest") != "00" + ref["signature"]:
        diff.add(where, "XML ExtSigDigest differs")
    validity = root.find("Validity")
    if validity is None or module_time(validity.get("notBefore", "").encode()) != \
            ref["notBefore"] or module_time(validity.get("notAfter", "").encode()) != \
            ref["notAfter"]:
        diff.add(where, "XML Validity differs")
    check_dname_xml(where, root.find("Issuer/DName"), ref["issuer"], diff)
    check_dname_xml(where, root.find("Subject/DName"), ref["subject"], diff)
    spki = root.find("SubjPubKeyInfo")
    if ref["keyAlgorithm"] in ("1.2.840.113549.1.1.1", "1.2.840.10045.2.1"):
        if spki is None or spki.find("Alg").get("val") != ref["keyAlgorithm"]:
            diff.add(where, "XML SubjPubKeyInfo algorithm differs")
        else:
            lengths = [i.get("val") for i in spki.iter("Item") if i.get("key") == "Lng"]
            if lengths != [str(ref["keyBits"])]:
                diff.add(where, f"XML key length {lengths} != {ref['keyBits']}")
    exts = root.findall("Exts/Ext")
    got = [[e.find("ExtOID").get("val"), e.find("Crit").get("val") == "1"] for e in exts]
    if got != ref["extensions"]:
        diff.add(where, f"XML extensions {got} != {ref['extensions']}")
    by_oid = {e.find("ExtOID").get("val"): e for e in exts}

    def item(oid, key):
        e = by_oid.get(oid)
        found = [i.get("val") for i in e.iter("Item") if i.get("key") == key] if e else []
        return found[0] if found else None

    if ref["keyUsage"] is not None and item("2.5.29.15", "KeyUsage") != ref["keyUsage"]:
        diff.add(where, "XML KeyUsage item differs")
    if ref["subjectKeyId"] is not None and \
            item("2.5.29.14", "SubjKeyID") != ref["subjectKeyId"][4:]:
        diff.add(where, "XML SubjKeyID item differs")
    if ref["authorityKeyId"] is not None and item("2.5.29.35", "ID") != ref["authorityKeyId"]:
        diff.add(where, "XML AuthKeyID ID item differs")
    if "2.5.29.19" in by_oid and item("2.5.29.19", "isCA") != str(int(ref["isCA"])):
        diff.add(where, "XML BasicConstrs isCA differs")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dumper")
    parser.add_argument("module")
    parser.add_argument("--store", default="/etc/ssl/certs")
    parser.add_argument("--fixtures")
    args = parser.parse_args()

    diff = Differences()
    certificates = store_certificates(args.store)
    if not certificates:
        sys.exit(f"no certificates in {args.store}")
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for index, (_name, der) in enumerate(certificates):
            path = os.path.join(tmp, f"{index:04d}.der")
            with open(path, "wb") as f:
                f.write(der)
            paths.append(path)
        answers = run_dumper(args.dumper, args.module, paths)
        compared = 0
        for (name, der), path in zip(certificates, paths):
            where = f"{args.store}/{name}"
            a = answers.get(path)
            if a is None:
                diff.add(where, "no answers")
                continue
            try:
                ref = cert_reference.reference(der)
            except ValueError as e:
                print(f"{where}: skipped, cryptography refuses it ({e})")
                continue
            check_twins(where, a, diff)
            compare(where, a, ref, diff)
            compared += 1

    fixtures = 0
    referenced = 0
    if args.fixtures:
        paths = sorted(glob.glob(os.path.join(args.fixtures, "*.der")) +
                       glob.glob(os.path.join(args.fixtures, "*.pem")))
        answers = run_dumper(args.dumper, args.module, paths)
        for path in paths:
            a = answers.get(path, {})
            if a.get("open", ("",))[0] != "KRO_OK":
                continue
            fixtures += 1
            check_twins(path, a, diff)
            if a.get("decode", ("",))[0] != "KRO_OK":
                continue
            parse_xml(path, a, diff)
            if os.path.basename(path) in NOT_REFERENCED:
                continue
            # Fixtures that cryptography reads are compared like the store.
            with open(path, "rb") as f:
                data = f.read()
            blocks = PEM_BLOCK.findall(data)
            der = base64.b64decode(b"".join(blocks[0].split())) if blocks else data
            try:
                ref = cert_reference.reference(der)
            except Exception:  # refused by cryptography: twin and XML checks only
                continue
            compare(path, a, ref, diff)
            referenced += 1

    print(f"{compared} store certificates compared, {fixtures} fixtures checked "
          f"({referenced} against the reference), {diff.count} differences")
    return 1 if diff.count or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
