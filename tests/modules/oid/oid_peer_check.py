#!/usr/bin/env python3
"""The OID registry, through kro-host, against independent peers.

Dotted texts are encoded by the registry and by openssl (asn1parse -genstr)
and, where its 32-bit arcs allow, by Python's cryptography (the OID element of
a Name's DER); the peers' DER is decoded back by the registry in its three
input forms. Texts both peers refuse are refused by the registry too. Then
"oid.cfg" lookups and the algorithm URIs through the loaded module.

    oid_peer_check.py --host KRO_HOST --module kroObjIdRegistry.ols [--seed N]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

from cryptography import x509
from cryptography.x509.oid import ObjectIdentifier

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL " + message)


def run_host(args, host, module, cwd=None):
    """kro-host oid answers: {argument: answer or None when refused}."""
    out = subprocess.run([host, "oid", "--module", module] + args, cwd=cwd,
                         capture_output=True, text=True)
    if out.returncode not in (0, 1):
        sys.exit("kro-host failed: %s" % out.stderr)
    answers = {}
    for line in out.stdout.splitlines():
        argument, _, answer = line.partition("\t")
        answers[argument] = None if answer.startswith("(") else answer
    return answers


def read_tlv(data, pos):
    """(tag, content start, content length) of the element at pos."""
    tag, length = data[pos], data[pos + 1]
    pos += 2
    if length & 0x80:
        n = length & 0x7F
        length = int.from_bytes(data[pos:pos + n], "big")
        pos += n
    return tag, pos, length


def openssl_element(dotted, scratch):
    """The OID element openssl makes, or None when it refuses the text."""
    done = subprocess.run(["openssl", "asn1parse", "-genstr", "OID:" + dotted, "-noout",
                           "-out", scratch], capture_output=True)
    if done.returncode != 0:
        return None
    with open(scratch, "rb") as f:
        return f.read()


def openssl_elements(texts, tmp):
    """The OID elements openssl makes for many texts, in one run: a SEQUENCE
    of them generated from a configuration."""
    conf = os.path.join(tmp, "oids.cnf")
    out = os.path.join(tmp, "oids.der")
    with open(conf, "w") as f:
        f.write("asn1=SEQUENCE:oids\n[oids]\n")
        for i, dotted in enumerate(texts):
            f.write("o%d=OID:%s\n" % (i, dotted))
    subprocess.run(["openssl", "asn1parse", "-genconf", conf, "-noout", "-out", out],
                   check=True, capture_output=True)
    with open(out, "rb") as f:
        der = f.read()
    tag, pos, length = read_tlv(der, 0)
    assert tag == 0x30 and pos + length == len(der)
    elements = []
    while pos < len(der):
        _, start, length = read_tlv(der, pos)
        elements.append(der[pos:start + length])
        pos = start + length
    assert len(elements) == len(texts)
    return elements


def content_of(element):
    tag, start, length = read_tlv(element, 0)
    assert tag == 0x06 and start + length == len(element)
    return element[start:]


def cryptography_content(dotted):
    """The OID's content octets from cryptography, or None when it refuses."""
    try:
        oid = ObjectIdentifier(dotted)
        name = x509.Name([x509.NameAttribute(oid, "xx")]).public_bytes()  # two letters fit country names too
    except BaseException:  # its Rust core panics on some refused texts
        return None
    pos = 0
    for expected in (0x30, 0x31, 0x30):  # Name, RDN, AttributeTypeAndValue
        tag, pos, _ = read_tlv(name, pos)
        assert tag == expected
    tag, start, length = read_tlv(name, pos)
    assert tag == 0x06
    return name[start:start + length]


def fits_cryptography(dotted):
    arcs = [int(a) for a in dotted.split(".")]
    return all(a < 2**32 for a in arcs) and arcs[0] * 40 + arcs[1] < 2**32


def random_oid(rng):
    first = rng.randrange(3)
    arcs = [first, rng.randrange(40) if first < 2 else rng.choice(
        [rng.randrange(48), rng.randrange(2**14), rng.randrange(2**32), rng.randrange(2**64)])]
    for _ in range(rng.randrange(9)):
        bits = rng.choice([7, 8, 14, 21, 28, 31, 32, 33, 63, 64, 65, 128, 200])
        arcs.append(rng.randrange(2**bits))
    return ".".join(str(a) for a in arcs)


FIXED = [
    "1.2.840.113549.1.1.11", "2.5.4.3", "2.999", "1.2.128", "0.0", "0.39", "1.0", "1.39",
    "2.0", "2.40", "2.47", "2.48", "1.3.6.1.4.1.311.60.2.1.3", "1.2.4294967295",
    "1.2.4294967296", "1.2.18446744073709551615", "1.2.18446744073709551616",
    "2.25.329800735698586629295641978511506172918", "2.4294967215", "2.4294967216",
    "1.2.840.10045.4.3.2", "1.3.36.3.3.1.2", "2.16.840.1.101.3.4.2.1",
]

REFUSED = ["3.1", "1.40", "0.40", "1", "a.b", ".1.2", "1.-2", "1.2a", "2.x"]


def check_conversions(host, module, seed):
    rng = random.Random(seed)
    texts = FIXED + [random_oid(rng) for _ in range(300)]
    encoded = run_host(["encode"] + texts + REFUSED, host, module)
    decode_inputs = {}
    with tempfile.TemporaryDirectory() as tmp:
        scratch = os.path.join(tmp, "oid.der")
        for dotted, element in zip(texts, openssl_elements(texts, tmp)):
            content = content_of(element)
            ours = encoded.get(dotted)
            if ours != content.hex().upper():
                fail("encode %s: %s, openssl %s" % (dotted, ours, content.hex()))
            if fits_cryptography(dotted):
                theirs = cryptography_content(dotted)
                if theirs != content:
                    fail("cryptography %s: %s" % (dotted, theirs and theirs.hex()))
            # A wrapper counts only with a short-form length; longer OIDs are
            # passed as content octets.
            forms = [content]
            if len(content) < 0x80:
                forms.append(element)
            if len(element) + 2 < 0x80:  # AlgorithmIdentifier with NULL parameters
                forms.append(bytes([0x30, len(element) + 2]) + element + b"\x05\x00")
            for form in forms:
                decode_inputs[form.hex().upper()] = dotted
        for dotted in REFUSED:
            peers_refuse = (openssl_element(dotted, scratch) is None and
                            cryptography_content(dotted) is None)
            if not peers_refuse:
                fail("a peer takes %s" % dotted)
            if encoded.get(dotted) is not None:
                fail("encode %s: %s, both peers refuse it" % (dotted, encoded[dotted]))
    decoded = run_host(["decode"] + list(decode_inputs), host, module)
    for hex_input, dotted in decode_inputs.items():
        if decoded.get(hex_input) != dotted:
            fail("decode %s: %s, want %s" % (hex_input, decoded.get(hex_input), dotted))
    print("conversions: %d texts, %d decodes, seed %d" % (len(texts), len(decode_inputs), seed))


MORE = "http://www.w3.org/2001/04/xmldsig-more#"
CORE = "http://www.w3.org/2000/09/xmldsig#"
ENC = "http://www.w3.org/2001/04/xmlenc#"
URIS = {
    MORE + "md5": "1.2.840.113549.2.5", CORE + "sha1": "1.3.14.3.2.26",
    MORE + "sha224": "2.16.840.1.101.3.4.2.4", ENC + "sha256": "2.16.840.1.101.3.4.2.1",
    MORE + "sha384": "2.16.840.1.101.3.4.2.2", ENC + "sha512": "2.16.840.1.101.3.4.2.3",
    ENC + "ripemd160": "1.3.36.3.2.1", MORE + "rsa-md5": "1.2.840.113549.1.1.4",
    CORE + "rsa-sha1": "1.2.840.113549.1.1.5", MORE + "rsa-sha224": "1.2.840.113549.1.1.14",
    MORE + "rsa-sha256": "1.2.840.113549.1.1.11", MORE + "rsa-sha384": "1.2.840.113549.1.1.12",
    MORE + "rsa-sha512": "1.2.840.113549.1.1.13", MORE + "rsa-ripemd160": "1.3.36.3.3.1.2",
    MORE + "ecdsa-sha1": "1.2.840.10045.4.1", MORE + "ecdsa-sha224": "1.2.840.10045.4.3.1",
    MORE + "ecdsa-sha256": "1.2.840.10045.4.3.2", MORE + "ecdsa-sha384": "1.2.840.10045.4.3.3",
    MORE + "ecdsa-sha512": "1.2.840.10045.4.3.4",
}

CONFIG = """[1.2.840.113549.1.1.11]
Name=sha256WithRSAEncryption
Provider=RSA Data Security
[1.3.36.3.3.1.2]
Name=shared
Provider=TeleTrusT
[1.2.840.10045.4.3.2]
Name=shared
Provider=ANSI X9.62
"""


def check_lookups(host, module):
    by_uri = run_host(["uri"] + list(URIS), host, module)
    for uri, oid in URIS.items():
        if by_uri.get(uri) != oid:
            fail("uri %s: %s, want %s" % (uri, by_uri.get(uri), oid))
    by_oid = run_host(["uri-of"] + list(URIS.values()), host, module)
    for uri, oid in URIS.items():
        if by_oid.get(oid) != uri:
            fail("uri-of %s: %s, want %s" % (oid, by_oid.get(oid), uri))
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "oid.cfg"), "w") as f:
            f.write(CONFIG)
        names = run_host(["name", "1.2.840.113549.1.1.11", "1.2.3"], host, module, cwd=tmp)
        if names != {"1.2.840.113549.1.1.11": "sha256WithRSAEncryption\tRSA Data Security",
                     "1.2.3": None}:
            fail("name: %s" % names)
        oids = run_host(["oid", "shared", "sha1"], host, module, cwd=tmp)
        if oids != {"shared": "1.2.840.10045.4.3.2", "sha1": None}:
            fail("oid: %s" % oids)
        sig = run_host(["sig", "rsaEncryption1", "SHA-256"], host, module, cwd=tmp)
        if sig != {"rsaEncryption1 SHA-256": "sha256WithRSAEncryption\t1.2.840.113549.1.1.11"}:
            fail("sig: %s" % sig)
    print("lookups: %d URIs both ways, oid.cfg names" % len(URIS))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("KRO_OID_SEED", "1212")))
    args = parser.parse_args()
    args.host = os.path.abspath(args.host)
    args.module = os.path.abspath(args.module)
    check_conversions(args.host, args.module, args.seed)
    check_lookups(args.host, args.module)
    if FAILURES:
        sys.exit("%d failures" % len(FAILURES))
    print("all agree")


if __name__ == "__main__":
    main()
