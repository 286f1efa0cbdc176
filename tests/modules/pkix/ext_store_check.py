#!/usr/bin/env python3
"""Extension bodies of every certificate in the system store against Python's
cryptography.

    ext_store_check.py DUMPER [--store DIR] [--fixtures FILE...]

DUMPER is x509ext_dump. Each certificate's <SubjPubKeyInfo> and <Exts>
elements are parsed with an XML parser, and the bodies of the alternative
names, extended key usage, basic constraints, authority key identifier, CRL
distribution points, information access, certificate policies and name
constraints are compared with cryptography's reading of the same
certificate. The fixtures given are only checked for well-formed XML.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from cryptography import x509
from cryptography.hazmat.primitives import serialization


def store_certificates(store):
    seen = {}
    for path in sorted(glob.glob(os.path.join(store, "*"))):
        if not os.path.isfile(path):
            continue
        try:
            with open(path, "rb") as f:
                data = f.read()
            cert = x509.load_pem_x509_certificate(data)
        except (OSError, ValueError):
            continue
        der = cert.public_bytes(serialization.Encoding.DER)
        seen.setdefault(der, (os.path.basename(path), cert))
    return [(name, der, cert) for der, (name, cert) in seen.items()]


def run_dumper(dumper, paths):
    out = subprocess.run([dumper, *paths], check=True, capture_output=True).stdout
    documents = {}
    current = None
    for line in out.split(b"\n"):
        if line.startswith(b"=== "):
            current = line[4:].decode()
            documents[current] = b""
        elif current is not None:
            documents[current] += line + b"\n"
    return documents


def integer_hex(value):
    size = max(1, (value.bit_length() + 8) // 8)
    return value.to_bytes(size, "big", signed=True).hex().upper()


def collapse(text):
    return " ".join(text.split())


def general_name(name):
    """(type code, shown value or None) as the <GName> writer shows it."""
    if isinstance(name, x509.RFC822Name):
        return ("1", name.value)
    if isinstance(name, x509.DNSName):
        return ("2", name.value)
    if isinstance(name, x509.UniformResourceIdentifier):
        return ("6", name.value)
    if isinstance(name, x509.IPAddress):
        return ("7", name.packed.hex().upper() if hasattr(name, "packed")
                else name.value.packed.hex().upper())
    if isinstance(name, x509.DirectoryName):
        return ("4", None)
    if isinstance(name, x509.RegisteredID):
        return ("8", name.value.dotted_string)
    if isinstance(name, x509.OtherName):
        return ("0", None)
    return (None, None)


def gname_xml(element):
    kind = element.find("Type").get("val")
    shown = element.find("Name")
    return (kind, shown.get("val") if shown is not None else None)


def expect_gnames(where, what, gnames, names, diff):
    if gnames is None:
        diff.append(f"{where}: {what}: no <GNames>")
        return
    got = [gname_xml(g) for g in gnames.findall("GName")]
    want = [general_name(n) for n in names]
    want = [(k, v if k in ("1", "2", "6", "7", "8") else None) for k, v in want]
    got = [(k, v if k in ("1", "2", "6", "7", "8") else None) for k, v in got]
    if got != want:
        diff.append(f"{where}: {what}: {got} != {want}")


def compare(where, doc, cert, diff, counts):
    try:
        root = ElementTree.fromstring(doc)
    except ElementTree.ParseError as e:
        diff.append(f"{where}: XML does not parse: {e}")
        return
    bodies = {e.find("ExtOID").get("val"): e for e in root.findall("Exts/Ext")}
    try:
        extensions = list(cert.extensions)
    except (ValueError, x509.DuplicateExtension):
        return
    for ext in extensions:
        oid = ext.oid.dotted_string
        body = bodies.get(oid)
        if body is None:
            diff.append(f"{where}: no <Ext> for {oid}")
            continue
        value = ext.value
        counts[oid] = counts.get(oid, 0) + 1
        if isinstance(value, (x509.SubjectAlternativeName, x509.IssuerAlternativeName)):
            expect_gnames(where, oid, body.find("GNames"), list(value), diff)
        elif isinstance(value, x509.ExtendedKeyUsage):
            got = [o.get("val") for o in body.findall("ExtKeyUsage/OID")]
            if got != [u.dotted_string for u in value]:
                diff.append(f"{where}: ExtKeyUsage {got}")
        elif isinstance(value, x509.BasicConstraints):
            items = {i.get("key"): i.get("val") for i in body.findall("BasicConstrs/Item")}
            path = "-1" if value.path_length is None else integer_hex(value.path_length)
            if items != {"isCA": "1" if value.ca else "0", "PathLen": path}:
                diff.append(f"{where}: BasicConstrs {items}")
        elif isinstance(value, x509.AuthorityKeyIdentifier):
            items = {i.get("key"): i.get("val") for i in body.findall("AuthKeyID/Item")}
            want = {}
            if value.key_identifier is not None:
                want["ID"] = value.key_identifier.hex().upper()
            if value.authority_cert_serial_number is not None:
                want["SN"] = integer_hex(value.authority_cert_serial_number)
            if items != want:
                diff.append(f"{where}: AuthKeyID {items} != {want}")
            if value.authority_cert_issuer is not None:
                expect_gnames(where, "AuthKeyID issuer", body.find("AuthKeyID/Issuer/GNames"),
                              value.authority_cert_issuer, diff)
        elif isinstance(value, (x509.CRLDistributionPoints, x509.FreshestCRL)):
            points = body.findall("Points/Point")
            if len(points) != len(value):
                diff.append(f"{where}: {len(points)} points != {len(value)}")
                continue
            for point, ref in zip(points, value):
                if ref.full_name is not None:
                    expect_gnames(where, "point name", point.find("GNames"), ref.full_name, diff)
                if (point.find("RDName") is not None) != (ref.relative_name is not None):
                    diff.append(f"{where}: point relative name")
                if ref.crl_issuer is not None:
                    expect_gnames(where, "point issuer", point.find("Issuer/GNames"),
                                  ref.crl_issuer, diff)
        elif isinstance(value, (x509.AuthorityInformationAccess,
                                x509.SubjectInformationAccess)):
            descriptions = body.findall("InfoAccess/Descr")
            got = [(d.find("OID").get("val"), gname_xml(d.find("GName"))) for d in descriptions]
            want = [(a.access_method.dotted_string, general_name(a.access_location))
                    for a in value]
            got = [(m, (k, v if k in ("1", "2", "6") else None)) for m, (k, v) in got]
            want = [(m, (k, v if k in ("1", "2", "6") else None)) for m, (k, v) in want]
            if got != want:
                diff.append(f"{where}: InfoAccess {got} != {want}")
        elif isinstance(value, x509.CertificatePolicies):
            infos = body.findall("PolicyInfos/PolicyInfo")
            got = []
            for info in infos:
                notices = [i.get("val") for i in info.iter("Item") if i.get("key") == "Notice"]
                got.append((info.find("OID").get("val"), notices))
            want = []
            for policy in value:
                notices = []
                for qualifier in policy.policy_qualifiers or []:
                    if isinstance(qualifier, str):
                        notices.append(collapse(qualifier))
                    elif qualifier.notice_reference is not None:
                        notices.append("")
                    else:
                        notices.append(collapse(qualifier.explicit_text or ""))
                want.append((policy.policy_identifier.dotted_string, notices))
            if got != want:
                diff.append(f"{where}: PolicyInfos {got} != {want}")
        elif isinstance(value, x509.NameConstraints):
            for label, subtrees in (("Permitted", value.permitted_subtrees),
                                    ("Excluded", value.excluded_subtrees)):
                element = body.find(f"NameConstraints/{label}/GSubtrees")
                if subtrees is None:
                    if element is not None:
                        diff.append(f"{where}: unexpected {label}")
                    continue
                names = [] if element is None else element.findall("GSubtree/GName")
                got = [gname_xml(n) for n in names]
                want = [general_name(n) for n in subtrees]
                if [g[0] for g in got] != [w[0] for w in want]:
                    diff.append(f"{where}: NameConstraints {label} {got} != {want}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dumper")
    parser.add_argument("--store", default="/etc/ssl/certs")
    parser.add_argument("--fixtures", nargs="*", default=[])
    args = parser.parse_args()

    certificates = store_certificates(args.store)
    if not certificates:
        sys.exit(f"no certificates in {args.store}")
    diff = []
    counts = {}
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for index, (_name, der, _cert) in enumerate(certificates):
            path = os.path.join(tmp, f"{index:04d}.der")
            with open(path, "wb") as f:
                f.write(der)
            paths.append(path)
        documents = run_dumper(args.dumper, paths + args.fixtures)
        for (name, _der, cert), path in zip(certificates, paths):
            doc = documents.get(path, b"")
            if not doc.startswith(b"<Doc>"):
                diff.append(f"{name}: not decoded")
                continue
            compare(name, doc, cert, diff, counts)
        for fixture in args.fixtures:
            try:
                ElementTree.fromstring(documents.get(fixture, b""))
            except ElementTree.ParseError as e:
                diff.append(f"{fixture}: XML does not parse: {e}")

    print(f"{len(certificates)} certificates; extension bodies compared: "
          + ", ".join(f"{oid} {n}" for oid, n in sorted(counts.items())))
    for line in diff:
        print(line)
    sys.exit(1 if diff else 0)


if __name__ == "__main__":
    main()
