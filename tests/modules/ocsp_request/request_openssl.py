#!/usr/bin/python3
"""The requests of the OCSP request module, read by OpenSSL.

    /usr/bin/python3 request_openssl.py KRO_HOST FIXTURES_DIR

`kro-host ocsp-request` builds requests for the fixture certificates
(tests/data/ocsp): unsigned, and signed with an EC key (the requestor) and
with an RSA key (the CA). Each must be read by `openssl ocsp -reqin -req_text`;
its CertID must equal, byte for byte, the one `openssl ocsp -issuer -cert
-reqout` writes; a signed request must name its signer, carry the signer's
certificate, and its signature over the TBSRequest must verify with
`openssl dgst -verify`. Exit code 0 when all holds.
"""

import os
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    if not ok:
        FAILURES.append(what)
        print("FAIL %s %s" % (what, detail))


def element(data, offset=0):
    """(tag, header size, content length) of the DER element at offset."""
    tag = data[offset]
    length = data[offset + 1]
    header = 2
    if length & 0x80:
        n = length & 0x7F
        length = int.from_bytes(data[offset + 2:offset + 2 + n], "big")
        header = 2 + n
    return tag, header, length


def children(data, offset):
    """The (offset, whole size) of each child of the element at offset."""
    _, header, length = element(data, offset)
    at = offset + header
    end = at + length
    out = []
    while at < end:
        _, h, n = element(data, at)
        out.append((at, h + n))
        at += h + n
    return out


def cert_id(request):
    """The bytes of the first CertID: OCSPRequest / TBSRequest / requestList /
    Request / CertID. The requestList is the TBSRequest's first SEQUENCE."""
    tbs = children(request, 0)[0][0]
    request_list = next(o for o, _ in children(request, tbs) if request[o] == 0x30)
    first_request = children(request, request_list)[0][0]
    at, size = children(request, first_request)[0]
    return request[at:at + size]


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, check=False, **kwargs)


def main():
    kro_host, fixtures = sys.argv[1], sys.argv[2]

    def fixture(name):
        return os.path.join(fixtures, name)

    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            return os.path.join(tmp, name)

        for leaf in ("leaf1.pem", "leaf2.pem", "leaf4.pem"):
            ours = run([kro_host, "ocsp-request", fixture(leaf), fixture("ca.pem")])
            check(leaf + " built", ours.returncode == 0, ours.stderr.decode())
            with open(path("ours.der"), "wb") as f:
                f.write(ours.stdout)
            text = run(["openssl", "ocsp", "-reqin", path("ours.der"), "-req_text"])
            check(leaf + " read by openssl", text.returncode == 0, text.stderr.decode())
            theirs = run(["openssl", "ocsp", "-issuer", fixture("ca.pem"), "-cert", fixture(leaf),
                          "-no_nonce", "-reqout", path("theirs.der")])
            check(leaf + " openssl request", theirs.returncode == 0, theirs.stderr.decode())
            with open(path("theirs.der"), "rb") as f:
                reference = f.read()
            check(leaf + " CertID", cert_id(ours.stdout) == cert_id(reference),
                  "%s != %s" % (cert_id(ours.stdout).hex(), cert_id(reference).hex()))

        for signer, key, algorithm in (("requestor.pem", "requestor.key", "ecdsa-with-SHA256"),
                                       ("ca.pem", "ca.key", "sha256WithRSAEncryption")):
            what = "signed by " + signer
            ours = run([kro_host, "ocsp-request", fixture("leaf1.pem"), fixture("ca.pem"),
                        fixture(signer), fixture(key)])
            check(what + " built", ours.returncode == 0, ours.stderr.decode())
            request = ours.stdout
            with open(path("signed.der"), "wb") as f:
                f.write(request)
            text = run(["openssl", "ocsp", "-reqin", path("signed.der"), "-req_text"])
            out = text.stdout.decode()
            check(what + " read by openssl", text.returncode == 0, text.stderr.decode())
            check(what + " requestor name", "Requestor Name: DirName:" in out, out)
            check(what + " algorithm", "Signature Algorithm: " + algorithm in out, out)
            check(what + " signer certificate", "Certificate:" in out, out)
            # OCSPRequest { TBSRequest, [0] { Signature { alg, BIT STRING, certs } } }
            (tbs_at, tbs_size), (sig_at, _) = children(request, 0)
            signature = children(request, sig_at)[0][0]
            alg_at, alg_size = children(request, signature)[0]
            bits_at, _ = children(request, signature)[1]
            _, header, length = element(request, bits_at)
            with open(path("tbs.der"), "wb") as f:
                f.write(request[tbs_at:tbs_at + tbs_size])
            with open(path("sig.bin"), "wb") as f:
                f.write(request[bits_at + header + 1:bits_at + header + length])
            public = run(["openssl", "x509", "-in", fixture(signer), "-pubkey", "-noout"])
            with open(path("pub.pem"), "wb") as f:
                f.write(public.stdout)
            verify = run(["openssl", "dgst", "-sha256", "-verify", path("pub.pem"),
                          "-signature", path("sig.bin"), path("tbs.der")])
            check(what + " signature verifies", verify.returncode == 0,
                  verify.stdout.decode() + verify.stderr.decode())
            # AlgorithmIdentifier: NULL parameters for RSA, none for ECDSA.
            alg = request[alg_at:alg_at + alg_size]
            check(what + " parameters", alg.endswith(b"\x05\x00") == ("RSA" in algorithm),
                  alg.hex())
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
