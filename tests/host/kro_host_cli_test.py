#!/usr/bin/env python3
"""kro-host as a user meets it: file errors, standard input, --help, exit
codes of the revocation check, certificates and lists made by openssl.

kro_host_cli_test.py KRO_HOST SOURCE_DIR [unittest options]"""
import base64
import hashlib
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

HOST = None
DATA = None
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from der_encoder import (bits, bmp, boolean, content_of, ctx, elements, gentime,  # noqa: E402
                         integer, octets, oid, printable, seq, set_, t61, tlv, utctime, utf8)


def run(args, stdin=b"", env=None, prefix=()):
    p = subprocess.run(list(prefix) + [HOST] + args, input=stdin, capture_output=True, env=env)
    return p.returncode, p.stdout, p.stderr.decode(errors="replace")


def peak_kib(args, stdin_path=None, address_space=None):
    """Exit code, standard error and peak resident memory (KiB) of one run,
    its output discarded; `address_space` caps the run's address space so a
    run that reads what it should not fails instead of filling the memory."""
    def limit():
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        with open(os.devnull, "wb") as sink:
            child = subprocess.Popen([HOST] + args, stdin=stdin, stdout=sink,
                                     stderr=subprocess.PIPE, preexec_fn=limit)
            err = child.stderr.read().decode(errors="replace")
            _, status, usage = os.wait4(child.pid, 0)
            child.stderr.close()
            child.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if stdin_path:
            stdin.close()
    return child.returncode, err, usage.ru_maxrss


def openssl(*args, cwd=None):
    subprocess.run(["openssl"] + list(args), check=True, capture_output=True, cwd=cwd)


def ocsp_request_text(folder, request):
    """openssl's text of the DER OCSP request."""
    path = os.path.join(folder, "request.der")
    with open(path, "wb") as f:
        f.write(request)
    return subprocess.run(["openssl", "ocsp", "-reqin", path, "-req_text"],
                          capture_output=True, check=True).stdout


ECDSA_SHA256 = "1.2.840.10045.4.3.2"
UNKNOWN_EXT = "1.3.6.1.4.1.99999.1"
AKI = "2.5.29.35"
CRL_DP = "2.5.29.31"
IDP = "2.5.29.28"


def pem_block(label, data, line_end="\n"):
    """`data` as one PEM block of `label`, 64 characters a line."""
    text = base64.b64encode(data).decode()
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return line_end.join(["-----BEGIN %s-----" % label] + lines +
                         ["-----END %s-----" % label, ""]).encode()


def indefinite(der):
    """The SEQUENCE `der` with an indefinite length: 30 80, its content, 00 00."""
    return b"\x30\x80" + content_of(der) + b"\x00\x00"


def begin_x_list(signature):
    """An unsigned list revoking 05 whose issuer's CN is "-----BEGIN X", so
    that its first line holds a PEM header; `signature` is what its BIT
    STRING holds after the unused-bits octet. (Its algorithm carries a NULL,
    so that no length before the CN is 0A.)"""
    algorithm = seq(oid(ECDSA_SHA256), tlv(0x05, b""))
    return seq(seq(integer(1), algorithm, seq(set_(seq(oid("2.5.4.3"), utf8("-----BEGIN X")))),
                   utctime("250601000000Z"), seq(seq(integer(5), utctime("230101000000Z")))),
               algorithm, bits(signature))


def ext(dotted, value, critical=False, flag=None):
    """One Extension with the raw extnValue content `value`; `flag`, when
    given, is the whole encoding written in place of the critical BOOLEAN
    (b"": none)."""
    if flag is None:
        flag = boolean(True) if critical else b""
    return seq(oid(dotted), flag, octets(value))


class Pki:
    """CAs, their leaves and CRLs, made with the openssl command line; the
    few lists openssl does not write (a GeneralizedTime nextUpdate before
    2050, no nextUpdate, negative serials) from raw DER, signed with the
    CA's key by Python's cryptography."""

    def __init__(self, folder):
        self.dir = folder
        # Issuer name with &, <, quotes and umlauts in CN, OU and O.
        self.ca1 = self.make_ca("ca1", '/C=DE/O=Bäcker & Söhne "GmbH"/OU=R&D <Prüfung>'
                                "/CN=Test CA \"1\" & Co <Ü>")
        self.ca2 = self.make_ca("ca2", "/O=Other Org/CN=Other CA")
        # ca1's name with another key: the key identifiers tell them apart.
        self.twin1 = self.make_ca("twin1", '/C=DE/O=Bäcker & Söhne "GmbH"/OU=R&D <Prüfung>'
                                  "/CN=Test CA \"1\" & Co <Ü>")
        # Leaves name ca1's distribution point; sub1 is a CA below ca1 without one.
        with open(self.path("leaf.ext"), "w") as ext:
            ext.write("authorityKeyIdentifier = keyid\nsubjectKeyIdentifier = hash\n"
                      "crlDistributionPoints = URI:http://crl.example/ca1.crl\n")
        with open(self.path("sub.ext"), "w") as ext:
            ext.write("authorityKeyIdentifier = keyid\nsubjectKeyIdentifier = hash\n"
                      "basicConstraints = critical, CA:TRUE\n")
        self.leaf1 = self.make_leaf("leaf1", "ca1", "0x1234", "/CN=Leaf One")
        self.plain1 = self.make_leaf("plain1", "ca1", "0x5678", "/CN=Leaf Two")
        self.good1 = self.make_leaf("good1", "ca1", "0x9ABC", "/CN=Leaf Three")
        self.sub1 = self.make_leaf("sub1", "ca1", "0x7777", "/CN=Sub CA", "sub.ext")
        self.leaf2 = self.make_leaf("leaf2", "ca2", "0x1234", "/CN=Leaf Of Other")
        self.twinleaf = self.make_leaf("twinleaf", "twin1", "0x1234", "/CN=Leaf Of Twin")
        # ca1 revokes leaf1 (keyCompromise), plain1 (no reason) and sub1; ca2
        # and twin1 revoke their own serial 1234.
        self.crl1 = self.make_crl("ca1", [("leaf1", "keyCompromise"), ("plain1", None),
                                          ("sub1", None)])
        self.crl2 = self.make_crl("ca2", [("leaf2", None)])
        self.twin_crl = self.make_crl("twin1", [("twinleaf", None)])
        # ca1's list in the forms that cannot answer, and in some that can.
        self.lists = {}
        variants = {
            "no key identifier": ("", ()),
            "expired": ("", ("200101000000Z", "200201000000Z")),
            "thisUpdate ahead": ("", ("350101000000Z", "350201000000Z")),
            "GeneralizedTime nextUpdate ahead": ("", ("250101000000Z", "20600101000000Z")),
            "delta": ("2.5.29.27 = critical, DER:02:01:01\n", ()),
            "only user": ("issuingDistributionPoint = critical, @idp_user\n", ()),
            "only CA": ("issuingDistributionPoint = critical, @idp_ca\n", ()),
            "only attribute": ("issuingDistributionPoint = critical, @idp_aa\n", ()),
            "some reasons": ("issuingDistributionPoint = critical, @idp_reasons\n", ()),
            "indirect": ("issuingDistributionPoint = critical, @idp_indirect\n", ()),
            "at its point": ("issuingDistributionPoint = critical, @idp_point\n", ()),
            "at another point": ("issuingDistributionPoint = critical, @idp_other\n", ()),
        }
        with open(self.path("ca1.cnf"), "a") as cnf:
            cnf.write("[idp_user]\nonlyuser = TRUE\n[idp_ca]\nonlyCA = TRUE\n"
                      "[idp_aa]\nonlyAA = TRUE\n"
                      "[idp_reasons]\nonlysomereasons = keyCompromise, CACompromise\n"
                      "[idp_indirect]\nindirectCRL = TRUE\n"
                      "[idp_point]\nfullname = URI:http://crl.example/ca1.crl\n"
                      "[idp_other]\nfullname = URI:http://crl.example/other.crl\n")
        for number, (name, (exts, times)) in enumerate(variants.items()):
            keyid = "" if name == "no key identifier" else "authorityKeyIdentifier = keyid\n"
            self.lists[name] = self.make_crl("ca1", [], "ca1_%d" % number, keyid + exts, times)
        revoked = [(bytes.fromhex("1234"), "230101000000Z")]
        self.lists["GeneralizedTime nextUpdate passed"] = self.raw_crl(
            "ca1_gen_passed", "ca1", utctime("190101000000Z"), gentime("20200201000000Z"), revoked)
        self.lists["no nextUpdate"] = self.raw_crl(
            "ca1_no_next", "ca1", utctime("250101000000Z"), None, revoked)
        # Serials openssl prints without their sign octet, and negative ones.
        self.serials_neg = self.raw_crl("serials_neg", "ca1", utctime("250101000000Z"), None, [
            (bytes.fromhex(h), "230101%02d0000Z" % i) for i, h in
            enumerate(["FF", "FB", "00A1B2C3D4", "0ABCDE"])])
        self.serials_pos = self.raw_crl("serials_pos", "ca1", utctime("250101000000Z"), None,
                                        [(bytes.fromhex("00FF"), "230101000000Z")])
        # A negative serial of 12 octets, on a list and as a certificate of
        # ca1: openssl x509 -text prints it as "(Negative)7f:c5:...".
        long_negative = bytes.fromhex("803A") + b"\x11" * 10
        self.serials_long_neg = self.raw_crl("serials_long_neg", "ca1", utctime("250101000000Z"),
                                             None, [(long_negative, "230101000000Z")])
        self.long_negative = self.raw_cert("long_negative", "ca1", long_negative, [self.key_id("ca1")])
        # Leaves whose one distribution point covers keyCompromise only: one
        # with the serial ca1's lists revoke, one with a serial they do not.
        with open(self.path("kc.ext"), "w") as f:
            f.write("authorityKeyIdentifier = keyid\ncrlDistributionPoints = dp_kc\n"
                    "[dp_kc]\nfullname = URI:http://crl.example/ca1.crl\n"
                    "reasons = keyCompromise\n")
        self.kc_listed = self.make_leaf("kc_listed", "ca1", "0x1234", "/CN=Key Only", "kc.ext")
        self.kc_unlisted = self.make_leaf("kc_unlisted", "ca1", "0x9ABD", "/CN=Key Only",
                                          "kc.ext")
        # The same point with keyCompromise, and the same name again for the
        # other reasons, served by another issuer (cRLIssuer): ca1's own list
        # answers through the first point only.
        with open(self.path("kc_other.ext"), "w") as f:
            f.write("authorityKeyIdentifier = keyid\ncrlDistributionPoints = dp_kc, dp_other\n"
                    "[dp_kc]\nfullname = URI:http://crl.example/ca1.crl\n"
                    "reasons = keyCompromise\n"
                    "[dp_other]\nfullname = URI:http://crl.example/ca1.crl\n"
                    "CRLissuer = dirName:other_issuer\n[other_issuer]\nCN = Other CA\n")
        self.kc_other_issuer = self.make_leaf("kc_other", "ca1", "0x9ABE", "/CN=Key Only Other",
                                              "kc_other.ext")
        # A CA whose name is in UTF8String, and its lists under the same name
        # in PrintableString: in the same letters, and in other case and spaces.
        self.ca3 = self.make_ca("ca3", "/O=Verif Org/CN=Verif Root CA")
        self.leaf3 = self.make_leaf("leaf3", "ca3", "0x3001", "/CN=Leaf Three One")
        self.good3 = self.make_leaf("good3", "ca3", "0x3002", "/CN=Leaf Three Two")
        revoked3 = [(bytes.fromhex("3001"), "230101000000Z")]
        for name, cn in [("ca3_printable", "Verif Root CA"), ("ca3_case", " VERIF ROOT  CA")]:
            issuer = seq(set_(seq(oid("2.5.4.10"), printable("Verif Org"))),
                         set_(seq(oid("2.5.4.3"), printable(cn))))
            setattr(self, name, self.raw_crl(name, "ca3", utctime("250101000000Z"), None,
                                             revoked3, issuer=issuer))
        self.critical = self.critical_lists()

    def critical_lists(self):
        """ca1's lists with critical extensions, made by openssl (PEM) and
        raw (DER unless named PEM). Those from openssl revoke 1234 (leaf1),
        5678 (plain1) and 7777 (sub1); the raw ones 1234, and 5678 with the
        entry extensions of the list's name."""
        with open(self.path("ca1.cnf"), "a") as cnf:
            cnf.write("[idp_point_critical]\nfullname = URI:http://crl.example/ca1.crl\n")
        keyid = "authorityKeyIdentifier = keyid\n"
        made = {
            "unknown critical": keyid + "%s = critical, DER:05:00\n" % UNKNOWN_EXT,
            "unknown not critical": keyid + "%s = DER:05:00\n" % UNKNOWN_EXT,
            "authorityKeyIdentifier and issuingDistributionPoint critical":
                "authorityKeyIdentifier = critical, keyid\n"
                "issuingDistributionPoint = critical, @idp_point_critical\n",
        }
        lists = {name: self.make_crl("ca1", [], "ca1_critical_%d" % n, exts)
                 for n, (name, exts) in enumerate(made.items())}
        der = self.path("ca1_critical_0.der")
        openssl("crl", "-in", lists["unknown critical"], "-outform", "DER", "-out", der)
        lists["unknown critical, DER"] = der
        null = b"\x05\x00"
        reason = ext("2.5.29.21", tlv(0x0A, b"\x01"), True)
        invalidity = ext("2.5.29.24", gentime("20221231000000Z"), True)
        issuer_name = seq(ctx(4, self.subject_der("ca1")))
        raw = {
            "unknown critical on an entry": [ext(UNKNOWN_EXT, null, True)],
            "unknown not critical on an entry": [ext(UNKNOWN_EXT, null)],
            "unknown explicitly not critical on an entry":
                [ext(UNKNOWN_EXT, null, flag=boolean(False))],
            "critical flag 01 on an entry": [ext(UNKNOWN_EXT, null, flag=tlv(0x01, b"\x01"))],
            "certificateIssuer critical on an entry": [ext("2.5.29.29", issuer_name, True)],
            "certificateIssuer not critical on an entry": [ext("2.5.29.29", issuer_name)],
            "reasonCode and invalidityDate critical": [reason, invalidity],
            "critical flag of two octets on an entry":
                [ext(UNKNOWN_EXT, null, flag=tlv(0x01, b"\xff\xff"))],
            "entry extension without its value": [seq(oid(UNKNOWN_EXT), boolean(True))],
        }
        for n, (name, entry_exts) in enumerate(raw.items()):
            revoked = [(bytes.fromhex("1234"), "230101000000Z"),
                       (bytes.fromhex("5678"), "230101000000Z", seq(*entry_exts))]
            lists[name] = self.raw_crl("ca1_critical_raw_%d" % n, "ca1",
                                       utctime("250101000000Z"), None, revoked)
        lists["unknown critical on an entry, PEM"] = self.raw_crl(
            "ca1_critical_raw_pem", "ca1", utctime("250101000000Z"), None,
            [(bytes.fromhex("1234"), "230101000000Z"),
             (bytes.fromhex("5678"), "230101000000Z", seq(ext(UNKNOWN_EXT, null, True)))],
            pem=True)
        list_exts = {
            "cRLNumber and deltaCRLIndicator critical":
                [ext("2.5.29.20", integer(7), True), ext("2.5.29.27", integer(6), True)],
            "list extension of two-octet critical flag":
                [ext(UNKNOWN_EXT, null, flag=tlv(0x01, b"\x00\xff"))],
        }
        for n, (name, exts) in enumerate(list_exts.items()):
            lists[name] = self.raw_crl("ca1_critical_list_%d" % n, "ca1",
                                       utctime("250101000000Z"), None,
                                       [(bytes.fromhex("1234"), "230101000000Z")],
                                       [self.key_id("ca1")] + exts)
        return lists

    def issuer_lists(self):
        """Lists of ca1's key under other issuer encodings, each revoking
        serial 05, with a certificate of that issuer and serial: {name:
        (list, certificate, whether the issuer is a Name)}. Made once."""
        if hasattr(self, "_issuer_lists"):
            return self._issuer_lists
        cn, ou, o = "2.5.4.3", "2.5.4.11", "2.5.4.10"

        def attr(dotted, value):
            return seq(oid(dotted), value)
        alpha = attr(cn, utf8("Alpha CA"))
        bare = oid(cn) + utf8("Beta")
        issuers = {
            # Names, in the forms real lists carry.
            "several CNs": (seq(set_(alpha), set_(attr(cn, utf8("Beta")))), True),
            "two CNs in one RDN": (seq(set_(alpha, attr(cn, utf8("Beta")))), True),
            "OU and O in one RDN": (seq(set_(attr(ou, utf8("Unit")), attr(o, utf8("Org"))),
                                        set_(attr(cn, utf8("Name")))), True),
            "RDN out of DER order": (seq(set_(attr(o, utf8("Org")), attr(cn, utf8("CA")))),
                                     True),
            "BMPString": (seq(set_(attr(cn, bmp("B\u00e4cker CA")))), True),
            "TeletexString": (seq(set_(attr(cn, t61(b"T\xe4st CA")))), True),
            "& and <": (seq(set_(attr(o, utf8("R&D <Lab>"))), set_(attr(cn, utf8("A & B <C>")))),
                        True),
            "empty values": (seq(set_(attr(o, utf8(""))), set_(attr(cn, utf8("")))), True),
            "PrintableString with characters it does not allow":
                (seq(set_(attr(cn, tlv(0x13, b"a*b@c")))), True),
            # Shapes that are no Name.
            "RDN without its SEQUENCE": (seq(set_(alpha), set_(bare)), False),
            "attribute without its SET": (seq(set_(alpha), attr(cn, utf8("Beta"))), False),
            "SET in a SET": (seq(set_(set_(alpha))), False),
            "SEQUENCE in the attribute": (seq(set_(seq(alpha))), False),
            "empty SET before a bare one": (seq(set_(), set_(bare)), False),
        }
        aki = self.key_id("ca1")
        self._issuer_lists = {}
        for n, (name, (issuer, is_name)) in enumerate(issuers.items()):
            crl = self.raw_crl("issuer_%d" % n, "ca1", utctime("250101000000Z"), None,
                               [(b"\x05", "230101000000Z")], issuer=issuer)
            cert = self.raw_cert("issuer_%d_cert" % n, "ca1", 5, [aki], issuer=issuer)
            self._issuer_lists[name] = (crl, cert, is_name)
        return self._issuer_lists

    def serial_lists(self):
        """ca1's lists with entries whose serial has octets DER leaves out
        (and one without), and certificates of ca1: {name: path}. Made once."""
        if hasattr(self, "_serial_lists"):
            return self._serial_lists
        h = bytes.fromhex
        when = "230101000000Z"
        made = {}
        for name, serials, pem in [
                ("00 before five octets", ["007F01020304", "1234"], False),
                ("00 before five octets, PEM", ["007F01020304", "1234"], True),
                ("00 before one octet", ["0005"], False),
                ("FF before FB", ["1234", "FFFB"], False),
                ("DER", ["7F01020304", "1234"], False)]:
            made[name] = self.raw_crl("serials_%d" % len(made), "ca1", utctime("250101000000Z"),
                                      None, [(h(x), when) for x in serials], pem=pem)
        aki = self.key_id("ca1")
        made["certificate 7F01020304"] = self.raw_cert("serial_der", "ca1", h("7F01020304"), [aki])
        made["certificate 007F01020304"] = self.raw_cert("serial_padded", "ca1",
                                                         h("007F01020304"), [aki])
        self._serial_lists = made
        return made

    def subject_der(self, name):
        from cryptography import x509
        with open(self.path(name + ".pem"), "rb") as f:
            return x509.load_pem_x509_certificate(f.read()).subject.public_bytes()

    def ca_parts(self, ca):
        """The CA's certificate, private key and subject key identifier."""
        from cryptography import x509
        from cryptography.hazmat.primitives import serialization
        with open(self.path(ca + ".pem"), "rb") as f:
            cert = x509.load_pem_x509_certificate(f.read())
        with open(self.path(ca + ".key"), "rb") as f:
            key = serialization.load_pem_private_key(f.read(), None)
        ski = cert.extensions.get_extension_for_class(x509.SubjectKeyIdentifier).value.digest
        return cert, key, ski

    def key_id(self, ca, identifier=None):
        """An authorityKeyIdentifier Extension of the CA's key (or of `identifier`)."""
        return ext(AKI, seq(ctx(0, self.ca_parts(ca)[2] if identifier is None else identifier,
                                constructed=False)))

    def raw_cert(self, name, ca, serial, extensions, issuer=None, subject=None, spki=None,
                 algorithm=None, version=None):
        """A leaf of the CA with the serial `serial` (a number, or the INTEGER
        content as octets: a negative number too) and the Extension encodings
        `extensions` as given (a repeated one too, which certificate builders
        refuse), signed with the CA's key, in DER; its issuer is the CA's
        name or the encoding `issuer`, its subject a CN of `name` or the
        encoding `subject`, its SubjectPublicKeyInfo a new P-256 key's or the
        encoding `spki`, its signature AlgorithmIdentifier (both of them)
        ECDSA with SHA-256 or the encoding `algorithm`, its version v3 or the
        encoding `version` inside [0]."""
        import datetime
        from cryptography.hazmat.primitives import hashes, serialization
        from cryptography.hazmat.primitives.asymmetric import ec
        cert, key, _ = self.ca_parts(ca)
        spki = spki or ec.generate_private_key(ec.SECP256R1()).public_key().public_bytes(
            serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
        now = datetime.datetime.now(datetime.timezone.utc)
        validity = seq(*[utctime((now + datetime.timedelta(days=d)).strftime("%y%m%d%H%M%SZ"))
                         for d in (-1, 30)])
        algorithm = algorithm or seq(oid(ECDSA_SHA256))
        number = tlv(0x02, serial) if isinstance(serial, bytes) else integer(serial)
        tbs = seq(ctx(0, version or integer(2)), number, algorithm, issuer or cert.subject.public_bytes(),
                  validity, subject or seq(set_(seq(oid("2.5.4.3"), utf8(name)))), spki,
                  ctx(3, seq(*extensions)))
        signature = key.sign(tbs, ec.ECDSA(hashes.SHA256()))
        with open(self.path(name + ".der"), "wb") as f:
            f.write(seq(tbs, algorithm, bits(signature)))
        return self.path(name + ".der")

    def path(self, name):
        return os.path.join(self.dir, name)

    def make_ca(self, name, subject):
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                "-nodes", "-utf8", "-subj", subject, "-days", "30",
                "-keyout", self.path(name + ".key"), "-out", self.path(name + ".pem"))
        with open(self.path(name + ".cnf"), "w") as cnf:
            cnf.write("[ca]\ndefault_ca = d\n[d]\ndatabase = %s\ncrlnumber = %s\n"
                      "default_md = sha256\ndefault_crl_days = 30\n"
                      % (self.path(name + ".index"), self.path(name + ".crlnumber")))
        open(self.path(name + ".index"), "w").close()
        with open(self.path(name + ".crlnumber"), "w") as f:
            f.write("01\n")
        return self.path(name + ".pem")

    def make_leaf(self, name, ca, serial, subject, ext="leaf.ext"):
        openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-subj", subject, "-keyout", self.path(name + ".key"),
                "-out", self.path(name + ".csr"))
        openssl("x509", "-req", "-in", self.path(name + ".csr"), "-CA", self.path(ca + ".pem"),
                "-CAkey", self.path(ca + ".key"), "-set_serial", serial, "-days", "30",
                "-extfile", self.path(ext), "-out", self.path(name + ".pem"))
        return self.path(name + ".pem")

    def make_crl(self, ca, revoked, name=None, exts="authorityKeyIdentifier = keyid\n",
                 times=()):
        """The CA's list of everything revoked so far, with the CRL
        extensions `exts` and, when given, (thisUpdate, nextUpdate)."""
        name = name or ca
        args = ["-config", self.path(ca + ".cnf"), "-keyfile", self.path(ca + ".key"),
                "-cert", self.path(ca + ".pem")]
        for leaf, reason in revoked:
            extra = ["-crl_reason", reason] if reason else []
            openssl("ca", *args, "-revoke", self.path(leaf + ".pem"), *extra)
        with open(self.path(ca + ".cnf"), "a") as cnf:
            cnf.write("[exts_%s]\n%s" % (name, exts))
        if times:
            args += ["-crl_lastupdate", times[0], "-crl_nextupdate", times[1]]
        openssl("ca", *args, "-gencrl", "-crlexts", "exts_" + name,
                "-out", self.path(name + ".crl"))
        return self.path(name + ".crl")

    def raw_crl(self, name, ca, this_update, next_update, revoked, extensions=None,
                issuer=None, pem=False):
        """A list of the CA with the given time elements (next_update None:
        none), (serial content, revocation time[, entry Extensions]) entries,
        the Extension encodings `extensions` as given (default: the CA's
        authority key identifier) and the CA's name (or the Name encoding
        `issuer`); DER, or PEM when `pem`."""
        import base64
        from cryptography.hazmat.primitives import hashes
        from cryptography.hazmat.primitives.asymmetric import ec
        cert, key, _ = self.ca_parts(ca)
        algorithm = seq(oid(ECDSA_SHA256))
        entries = b"".join(seq(tlv(0x02, e[0]), utctime(e[1]), *e[2:]) for e in revoked)
        if extensions is None:
            extensions = [self.key_id(ca)]
        tbs = seq(tlv(0x02, b"\x01"), algorithm, issuer or cert.subject.public_bytes(),
                  this_update, next_update or b"", seq(entries) if entries else b"",
                  ctx(0, seq(*extensions)))
        signature = key.sign(tbs, ec.ECDSA(hashes.SHA256()))
        der = seq(tbs, algorithm, bits(signature))
        with open(self.path(name + ".crl"), "wb") as f:
            if pem:
                text = base64.encodebytes(der).decode().replace("\n", "")
                lines = [text[i:i + 64] for i in range(0, len(text), 64)]
                f.write(("-----BEGIN X509 CRL-----\n%s\n-----END X509 CRL-----\n"
                         % "\n".join(lines)).encode())
            else:
                f.write(der)
        return self.path(name + ".crl")


class WholeFileChecks:
    """The checks of a question answered from the whole of a file, for a
    test class with a Pki in `pki` and a folder in `tmp`."""

    def two_lists(self, prefix):
        """Two lists of ca1, the older without 05 and the newer revoking it,
        and a certificate 05 of ca1: their paths, and their DER by name."""
        when = "230101000000Z"
        older = self.pki.raw_crl(prefix + "_older", "ca1", utctime("250101000000Z"), None,
                                 [(b"\x12\x34", when)])
        newer = self.pki.raw_crl(prefix + "_newer", "ca1", utctime("250601000000Z"), None,
                                 [(b"\x05", when)])
        cert = self.pki.raw_cert(prefix + "_05", "ca1", b"\x05", [self.pki.key_id("ca1")])
        der = {}
        for name, path in [("older", older), ("newer", newer), ("cert", cert)]:
            with open(path, "rb") as f:
                der[name] = f.read()
        return older, newer, cert, der

    def assert_no_question_answered(self, name, path, data, cert, why, shown, like=None):
        """--serial and --cert about the file at `path` (and `data` on
        standard input) exit 1 for `why`; the listing and --fields show a list,
        the one at `like` when given, and say `shown`."""
        for question in (["--serial", "05"], ["--cert", cert]):
            with self.subTest(file=name, question=question[0]):
                self.assertEqual(run(["crl"] + question + [path]),
                                 (1, b"", "kro-host: %s %s\n" % (path, why)))
        with self.subTest(file=name, question="standard input"):
            self.assertEqual(run(["crl", "--serial", "05", "-"], stdin=data),
                             (1, b"", "kro-host: standard input %s\n" % why))
        for form in ([], ["--fields"]):
            with self.subTest(file=name, shown=form):
                code, out, err = run(["crl"] + form + [path])
                self.assertEqual((code, err), (0, "kro-host: %s %s\n" % (path, shown)))
                if like:
                    self.assertEqual(out, run(["crl"] + form + [like])[1])

    def assert_answers_revoked(self, name, path, cert, data=None):
        """--serial 05 and --cert about the file at `path` (and `data` on
        standard input, when given) answer revoked; the listing says
        nothing."""
        for question in (["--serial", "05"], ["--cert", cert]):
            with self.subTest(file=name, question=question[0]):
                code, out, err = run(["crl"] + question + [path])
                self.assertEqual((code, err), (3, ""))
                self.assertTrue(out.startswith(b"revoked  yes\nserial   05\n"), out)
        if data is not None:
            with self.subTest(file=name, question="standard input"):
                self.assertEqual(run(["crl", "--serial", "05", "-"], stdin=data)[0::2], (3, ""))
        with self.subTest(file=name, shown="listing"):
            self.assertEqual(run(["crl", path])[0::2], (0, ""))

    def written(self, name, data):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path


class KroHostTest(WholeFileChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kro_host_cli_")
        os.chmod(cls.tmp, 0o755)
        cls.pki = Pki(cls.tmp)
        cls.folder = os.path.join(cls.tmp, "a folder")
        os.mkdir(cls.folder)
        cls.missing = os.path.join(cls.tmp, "missing.der")
        cls.locked = os.path.join(cls.tmp, "locked.der")
        shutil.copy(cls.pki.leaf1, cls.locked)
        os.chmod(cls.locked, 0)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    # Each file-reading command: its arguments around the file, a file it
    # reads well (for "-") and whether its output depends only on the input.
    def commands(self):
        pki = self.pki
        p12 = os.path.join(DATA, "pkcs12", "keysig.p12")
        ocsp = os.path.join(DATA, "ocsp", "openssl_good_by_key.der")
        return [
            ("cert", lambda f: ["cert", f], pki.leaf1),
            ("cert --fields", lambda f: ["cert", "--fields", f], pki.leaf1),
            ("crl", lambda f: ["crl", f], pki.crl1),
            ("crl --serial", lambda f: ["crl", "--serial", "1234", f], pki.crl1),
            ("crl --cert CERT", lambda f: ["crl", "--cert", f, pki.crl1], pki.leaf1),
            ("ocsp", lambda f: ["ocsp", f], ocsp),
            ("p12", lambda f: ["p12", f, "kro-Test1"], p12),
            ("sniff", lambda f: ["sniff", f], p12),
            ("tsp-request", lambda f: ["tsp-request", f], p12),
            ("ocsp-request CERT", lambda f: ["ocsp-request", f, pki.ca1], pki.leaf1),
            ("ocsp-request ISSUER", lambda f: ["ocsp-request", pki.leaf1, f], pki.ca1),
        ]

    def test_unreadable_files_are_named_with_the_reason(self):
        cases = [
            ("directory", self.folder, "Is a directory", ()),
            ("missing file", self.missing, "No such file or directory", ()),
            # Opens, but every read fails.
            ("read error", "/proc/self/mem", "Input/output error", ()),
        ]
        # Root reads a file of mode 000: that case runs as nobody.
        if os.geteuid() != 0:
            cases.append(("unreadable file", self.locked, "Permission denied", ()))
        else:
            nobody = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")
            if shutil.which("setpriv") and run(["--version"], prefix=nobody)[0] == 0:
                cases.append(("unreadable file", self.locked, "Permission denied", nobody))
            else:
                print("unreadable file case skipped: root, and kro-host does not run as nobody")
        for name, make_args, _ in self.commands():
            for case, path, reason, prefix in cases:
                with self.subTest(command=name, case=case):
                    code, _, err = run(make_args(path), prefix=prefix)
                    self.assertEqual(err.splitlines()[0] if err else "",
                                     "kro-host: %s: %s" % (path, reason))
                    self.assertEqual(code, 1)

    def test_standard_input_reads_like_the_file(self):
        for name, make_args, good in self.commands():
            with self.subTest(command=name):
                with open(good, "rb") as f:
                    content = f.read()
                from_file = run(make_args(good))
                code, out, err = run(make_args("-"), stdin=content)
                self.assertEqual((code, out, err), from_file)
                self.assertIn(code, (0, 3))

    def test_help_and_usage_errors(self):
        commands = ["load", "decoder", "cert", "p12", "tsp-request", "sniff", "ocsp",
                    "ocsp-request", "crl", "oid", "readers", "watch", "apdu"]
        for command in commands:
            with self.subTest(command=command):
                code, out, err = run([command, "--help"])
                self.assertEqual(code, 0)
                self.assertTrue(out.startswith(b"usage: kro-host"), out)
                self.assertIn(command.encode(), out)
                self.assertEqual(err, "")
                code, out, err = run([command, "--no-such-option", "x", "y"])
                self.assertEqual(code, 2)
                self.assertIn("unknown option --no-such-option", err)
        code, out, _ = run(["--help"])
        self.assertEqual((code, out.startswith(b"usage: kro-host load")), (0, True))
        code, out, _ = run(["--version"])
        self.assertEqual(code, 0)
        self.assertRegex(out.decode(), r"^kro-host \d+\.\d+\.\d+\n$")
        code, _, err = run(["no-such-command"])
        self.assertEqual(code, 2)
        self.assertIn("unknown command no-such-command", err)
        # File and password cannot both be standard input.
        code, _, err = run(["p12", "-", "-"], stdin=b"x\n")
        self.assertEqual(code, 2)
        self.assertIn("cannot both", err)

    def test_help_says_what_is_read_and_refused(self):
        """A newcomer reads the exit status first, then the refusals one an
        item under their headings; cert and ocsp-request say which block
        they read and what they refuse. No line runs past 80 columns but
        those that name a module's path."""
        helps = {}
        for command in ["load", "decoder", "cert", "p12", "tsp-request", "sniff", "ocsp",
                        "ocsp-request", "crl", "oid", "readers", "watch", "apdu"]:
            helps[command] = run([command, "--help"])[1].decode()
            for line in helps[command].splitlines():
                if "/modules/" not in line:
                    with self.subTest(command=command, line=line):
                        self.assertLessEqual(len(line), 80)
        crl = helps["crl"]
        order = ["Exit status of --serial and --cert", "The list's content",
                 "The file, at each door", "CERT (--cert)", "openssl x509 -in CERT -out one.pem"]
        self.assertEqual([crl.find(text) for text in order],
                         sorted(crl.find(text) for text in order))
        self.assertNotIn(-1, [crl.find(text) for text in order])
        refusals = crl[crl.find("The list's content"):]
        self.assertGreaterEqual(refusals.count("\n  - "), 20)
        # DER's refusal names the label ended by 00, for lists and certificates.
        flowing = " ".join(crl.split())
        self.assertIn("-----BEGIN X509 CRL followed by 00", flowing)
        self.assertIn("of DER, the octets -----BEGIN CERTIFICATE-----, or -----BEGIN "
                      "CERTIFICATE followed by 00, are refused, and the same of X509 "
                      "CERTIFICATE and of TRUSTED CERTIFICATE", flowing)
        # The command that writes one certificate alone writes a new file.
        for command in ("crl", "ocsp-request"):
            self.assertIn("a name no file has yet", " ".join(helps[command].split()))
        self.assertIn("first block labelled CERTIFICATE", helps["cert"])
        self.assertIn("exits 0", helps["cert"])
        self.assertIn("one certificate", helps["ocsp-request"])
        self.assertIn("kro-host crl --help", helps["ocsp-request"])

    def test_pem_after_leading_text(self):
        with open(self.pki.leaf1, "rb") as f:
            pem = f.read()
        with open(self.pki.crl1, "rb") as f:
            crl = f.read()
        bags = os.path.join(self.tmp, "bags.pem")
        with open(bags, "wb") as f:
            f.write(b"Bag Attributes\n    localKeyID: 01 02 03\nsubject=/CN=Leaf One\n"
                    b"issuer=/CN=Test CA\n\n" + pem)
        listed = os.path.join(self.tmp, "listed.crl")
        with open(listed, "wb") as f:
            f.write(b"Certificate Revocation List text before the block\n" + crl)
        self.assertEqual(run(["cert", bags]), run(["cert", self.pki.leaf1]))
        self.assertEqual(run(["cert", bags])[0], 0)
        self.assertEqual(run(["crl", listed]), run(["crl", self.pki.crl1]))

    def test_pem_takes_the_block_with_its_own_label(self):
        pki = self.pki
        sec1 = os.path.join(self.tmp, "leaf1.sec1.pem")
        openssl("ec", "-in", pki.path("leaf1.key"), "-out", sec1)

        def joined(name, *paths):
            path = os.path.join(self.tmp, name)
            with open(path, "wb") as out:
                for part in paths:
                    with open(part, "rb") as f:
                        out.write(f.read())
            return path

        key_then_leaf = joined("key_leaf.pem", pki.path("leaf1.key"), pki.leaf1)
        sec1_then_leaf = joined("sec1_leaf.pem", sec1, pki.leaf1)
        key_then_ca = joined("key_ca.pem", pki.path("ca1.key"), pki.ca1)
        ca_then_crl = joined("ca_crl.pem", pki.ca1, pki.crl1)
        # Each case against the same command on the file of the object alone.
        cases = [
            ("cert, PKCS#8 key first", ["cert", key_then_leaf], ["cert", pki.leaf1]),
            ("cert --fields, SEC1 key first", ["cert", "--fields", sec1_then_leaf],
             ["cert", "--fields", pki.leaf1]),
            ("crl, certificate first", ["crl", ca_then_crl], ["crl", pki.crl1]),
            ("crl --cert, key first", ["crl", "--cert", key_then_leaf, pki.crl1],
             ["crl", "--cert", pki.leaf1, pki.crl1]),
            ("ocsp-request CERT and ISSUER, keys first",
             ["ocsp-request", key_then_leaf, key_then_ca], ["ocsp-request", pki.leaf1, pki.ca1]),
        ]
        for name, args, alone in cases:
            with self.subTest(case=name):
                expected = run(alone)
                self.assertIn(expected[0], (0, 3))
                self.assertEqual(run(args), expected)
        with self.subTest(case="cert from standard input, key first"):
            with open(key_then_leaf, "rb") as f:
                self.assertEqual(run(["cert", "-"], stdin=f.read()), run(["cert", pki.leaf1]))
        # The signing key read from a file that holds its certificate first.
        for name, key in [("certificate then PKCS#8 key",
                           joined("ca_key.pem", pki.ca1, pki.path("ca1.key"))),
                          ("certificate then SEC1 key",
                           joined("leaf_sec1.pem", pki.leaf1, sec1))]:
            with self.subTest(case=name):
                signer = pki.ca1 if "PKCS#8" in name else pki.leaf1
                code, out, err = run(["ocsp-request", pki.leaf1, pki.ca1, signer, key])
                self.assertEqual((code, err), (0, ""))
                self.assertIn(b"ecdsa-with-SHA256", ocsp_request_text(self.tmp, out))

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_output_that_cannot_be_written_fails(self):
        pki = self.pki
        rows = [(name, make_args(good)) for name, make_args, good in self.commands()]
        rows += [
            ("crl --fields", ["crl", "--fields", pki.crl1]),
            ("crl --serial, revoked", ["crl", "--serial", "1234", pki.crl1]),
            ("crl --serial, not revoked", ["crl", "--serial", "9ABC", pki.crl1]),
            ("oid encode", ["oid", "encode", "1.2.840.113549.1.1.11"]),
            ("decoder", ["decoder", "kroRevListReader.so"]),
            ("load", ["load", "kroRevListReader.so", "DecCrl_Init"]),
            ("ocsp-request, signed",
             ["ocsp-request", pki.leaf1, pki.ca1, pki.ca1, pki.path("ca1.key")]),
            ("--help", ["--help"]),
            ("--version", ["--version"]),
        ]
        rows += [(command + " --help", [command, "--help"])
                 for command in ["load", "decoder", "cert", "p12", "tsp-request", "sniff",
                                 "ocsp", "ocsp-request", "crl", "oid", "readers", "watch",
                                 "apdu"]]
        for name, args in rows:
            with self.subTest(command=name):
                with open("/dev/full", "wb") as full:
                    p = subprocess.run([HOST] + args, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual((p.returncode, p.stderr.decode()),
                                 (1, "kro-host: write error: No space left on device\n"))

    def test_serial_check_exit_codes(self):
        crl = self.pki.crl1
        cases = [
            ("revoked", ["--serial", "1234"], 3, b"revoked  yes\nserial   1234\n"),
            ("not revoked", ["--serial", "9ABC"], 0, b"revoked  no\n"),
            # The list holds the serials of its own issuer text only.
            ("another issuer text", ["--serial", "1234", "--issuer", "Test CA"], 1, b""),
            ("another issuer text, serial not on it", ["--serial", "9ABC", "--issuer", "Test CA"],
             1, b""),
            ("empty issuer text", ["--serial", "1234", "--issuer", ""], 1, b""),
            ("empty serial", ["--serial", ""], 2, b""),
            ("odd number of digits", ["--serial", "123"], 0, b"revoked  no\n"),
            ("not hex", ["--serial", "12zz"], 2, b""),
            ("0x alone", ["--serial", "0x"], 2, b""),
            ("minus alone", ["--serial", "-"], 2, b""),
            ("two minus signs", ["--serial", "--5"], 2, b""),
            ("colon at the end", ["--serial", "a1:"], 2, b""),
            ("colon at the start", ["--serial", ":a1"], 2, b""),
            ("one digit between colons", ["--serial", "1:a2"], 2, b""),
            ("two colons", ["--serial", "a1::b2"], 2, b""),
            ("space", ["--serial", "a1 b2"], 2, b""),
            ("decimal point", ["--serial", "12.5"], 2, b""),
            ("issuer without serial", ["--issuer", "x"], 2, b""),
            ("fields and serial", ["--fields", "--serial", "12"], 2, b""),
            ("cert and serial", ["--cert", self.pki.leaf1, "--serial", "12"], 2, b""),
            # One question per run: a second one must not replace the first.
            ("serial twice", ["--serial", "1234", "--serial", "9ABC"], 2, b""),
            ("issuer twice", ["--serial", "1234", "--issuer", "x", "--issuer", "y"], 2, b""),
            ("cert twice", ["--cert", self.pki.leaf1, "--cert", self.pki.good1], 2, b""),
            ("empty CERT", ["--cert", ""], 2, b""),
        ]
        for name, args, status, start in cases:
            with self.subTest(case=name):
                code, out, _ = run(["crl"] + args + [crl])
                self.assertEqual(code, status)
                self.assertTrue(out.startswith(start), out)
        # A revocation with a reason names it; one without has no reason line.
        self.assertIn(b"reason   keyCompromise\n", run(["crl", "--serial", "1234", crl])[1])
        code, out, _ = run(["crl", "--serial", "5678", crl])
        self.assertEqual(code, 3)
        self.assertNotIn(b"reason", out)
        # A list that does not decode is an error, not "not revoked".
        self.assertEqual(run(["crl", "--serial", "1234", self.pki.leaf1])[0], 1)

    def test_serial_as_openssl_prints_it(self):
        # serials_neg revokes -1 (FF), -5 (FB), 0xA1B2C3D4 (00A1B2C3D4) and
        # 0xABCDE (0ABCDE); serials_pos revokes 255 (00FF).
        neg, pos = self.pki.serials_neg, self.pki.serials_pos
        # serials_long_neg revokes -0x7FC5EEEEEEEEEEEEEEEEEEEF (803A11...11),
        # the serial of the certificate long_negative: x509 -text prints its
        # magnitude after "(Negative)", crl -text the number with a "-".
        long_list = self.pki.serials_long_neg
        x509_text = subprocess.run(["openssl", "x509", "-inform", "DER", "-in",
                                    self.pki.long_negative, "-noout", "-text"],
                                   capture_output=True, text=True, check=True).stdout
        negative = re.search(r"Serial Number:\s*\n\s*(\(Negative\)[0-9a-f:]+)\n", x509_text)
        self.assertIsNotNone(negative, x509_text)
        negative = negative.group(1)
        self.assertEqual(negative, "(Negative)7f:c5:ee:ee:ee:ee:ee:ee:ee:ee:ee:ef")
        crl_text = subprocess.run(["openssl", "crl", "-inform", "DER", "-in", long_list,
                                   "-noout", "-text"],
                                  capture_output=True, text=True, check=True).stdout
        self.assertIn("Serial Number: -7FC5EEEEEEEEEEEEEEEEEEEF\n", crl_text)
        long_neg = "-7FC5EEEEEEEEEEEEEEEEEEEF"
        # serials_edges revokes -128 (80), -129 (FF7F) and 128 (0080).
        edges = self.pki.raw_crl("serials_edges", "ca1", utctime("250101000000Z"), None,
                                 [(bytes.fromhex(x), "230101000000Z")
                                  for x in ["80", "FF7F", "0080"]])
        cases = [
            ("(Negative), as x509 -text prints it", negative, long_list, long_neg),
            ("(Negative) and a space", negative.replace(")", ") "), long_list, long_neg),
            ("-, as crl -text prints it", "-7FC5EEEEEEEEEEEEEEEEEEEF", long_list, long_neg),
            ("the magnitude alone is positive", "7f:c5:ee:ee:ee:ee:ee:ee:ee:ee:ee:ef", long_list,
             None),
            ("top bit set, as x509 -serial prints it", "A1B2C3D4", neg, "00A1B2C3D4"),
            ("with the sign octet", "00A1B2C3D4", neg, "00A1B2C3D4"),
            ("0x and lower case, as x509 -text prints it", "0xa1b2c3d4", neg, "00A1B2C3D4"),
            ("upper-case 0X", "0XA1B2C3D4", neg, "00A1B2C3D4"),
            ("colons", "a1:b2:c3:d4", neg, "00A1B2C3D4"),
            ("colons with the sign octet", "00:a1:b2:c3:d4", neg, "00A1B2C3D4"),
            ("odd number of digits", "abcde", neg, "0ABCDE"),
            ("odd number of digits after 0x", "0xABCDE", neg, "0ABCDE"),
            ("negative", "-05", neg, "-05"),
            ("negative, one digit", "-5", neg, "-05"),
            ("negative with 0x", "-0x01", neg, "-01"),
            ("minus one", "-1", neg, "-01"),
            ("-128 in one octet", "-80", edges, "-80"),
            ("-129 in two", "-81", edges, "-81"),
            ("128 with its sign octet", "80", edges, "0080"),
            ("FF is 255", "FF", pos, "00FF"),
            ("255 with its sign octet", "00FF", pos, "00FF"),
            # Not revoked: octets as typed that read negative are not looked up.
            ("FF is never -1", "FF", neg, None),
            ("FB is 251, never -5", "FB", neg, None),
            ("5 is not -5", "05", neg, None),
            ("A1B2C3D4 is not negative", "-5E4D3C2C", neg, None),
            ("-1 is not 255", "-1", pos, None),
            ("-FF is not 255", "-FF", pos, None),
        ]
        for name, serial, crl, revoked in cases:
            with self.subTest(case=name):
                code, out, err = run(["crl", "--serial", serial, crl])
                if revoked is None:
                    self.assertEqual((code, out, err), (0, b"revoked  no\n", ""))
                else:
                    self.assertEqual((code, err), (3, ""))
                    self.assertTrue(out.startswith(b"revoked  yes\nserial   %s\n"
                                                   % revoked.encode()), out)
                    # The serial as shown, typed back, is the same entry.
                    self.assertEqual(run(["crl", "--serial", revoked, crl]), (code, out, err))
        # The certificate's own question finds it too.
        code, out, err = run(["crl", "--cert", self.pki.long_negative, long_list])
        self.assertEqual((code, err), (3, ""))
        self.assertTrue(out.startswith(b"revoked  yes\nserial   %s\n" % long_neg.encode()), out)
        # The help says which digits --serial takes.
        help_text = run(["crl", "--help"])[1]
        self.assertIn(b"hex, as openssl prints it", help_text)
        self.assertIn(b"not decimal", help_text)
        self.assertIn(b"(Negative)", help_text)

    def assert_certificate_answers(self, cases):
        """Rows (name, CERT, CRL, exit status, message): crl --cert CERT CRL
        exits so; a refusal names the list and has `message` in it, an answer
        is on standard output alone."""
        for name, cert, crl, status, message in cases:
            with self.subTest(case=name):
                code, out, err = run(["crl", "--cert", cert, crl])
                self.assertEqual(code, status, err)
                if message:
                    self.assertEqual(out, b"")
                    self.assertIn(message, err)
                    self.assertTrue(err.startswith("kro-host: %s " % crl), err)
                else:
                    self.assertEqual(err, "")
                    self.assertEqual(out.startswith(b"revoked  yes"), status == 3)

    def test_certificate_against_lists(self):
        pki = self.pki
        lists = pki.lists
        other_issuer = "is not from the certificate's issuer: its issuer name"
        cannot = "cannot answer for the certificate: "
        cases = [
            ("revoked by its issuer", pki.leaf1, pki.crl1, 3, ""),
            ("revoked, no reason", pki.plain1, pki.crl1, 3, ""),
            ("not revoked", pki.good1, pki.crl1, 0, ""),
            ("CA certificate below the issuer", pki.sub1, pki.crl1, 3, ""),
            # The same serial on another issuer's list is not this certificate.
            ("other issuer's list", pki.leaf1, pki.crl2, 1, other_issuer),
            ("other issuer's list, serial not on it", pki.good1, pki.crl2, 1, other_issuer),
            ("other issuer's certificate", pki.leaf2, pki.crl1, 1, other_issuer),
            ("revoked by the other issuer", pki.leaf2, pki.crl2, 3, ""),
            # The issuer's name with another key: the key identifiers differ.
            ("issuer's name, another key", pki.leaf1, pki.twin_crl, 1,
             "is not from the certificate's issuer: its authority key identifier"),
            ("issuer's name, another key, not revoked", pki.good1, pki.twin_crl, 1,
             "is not from the certificate's issuer: its authority key identifier"),
            ("list without key identifier", pki.leaf1, lists["no key identifier"], 3, ""),
            ("expired list", pki.leaf1, lists["expired"], 1,
             cannot + "its nextUpdate 200201000000Z has passed"),
            ("expired list, serial not on it", pki.good1, lists["expired"], 1,
             cannot + "its nextUpdate 200201000000Z has passed"),
            ("thisUpdate ahead", pki.good1, lists["thisUpdate ahead"], 1,
             cannot + "its thisUpdate 350101000000Z is in the future"),
            ("GeneralizedTime nextUpdate passed", pki.good1,
             lists["GeneralizedTime nextUpdate passed"], 1,
             cannot + "its nextUpdate 20200201000000Z has passed"),
            ("GeneralizedTime nextUpdate ahead", pki.leaf1,
             lists["GeneralizedTime nextUpdate ahead"], 3, ""),
            ("no nextUpdate", pki.leaf1, lists["no nextUpdate"], 3, ""),
            ("no nextUpdate, serial not on it", pki.good1, lists["no nextUpdate"], 0, ""),
            ("delta CRL", pki.good1, lists["delta"], 1, cannot + "it is a delta CRL"),
            ("user certificates only, CA certificate", pki.sub1, lists["only user"], 1,
             cannot + "it lists end-entity certificates only (onlyContainsUserCerts)"),
            ("user certificates only, end entity", pki.leaf1, lists["only user"], 3, ""),
            ("CA certificates only, end entity", pki.good1, lists["only CA"], 1,
             cannot + "it lists CA certificates only (onlyContainsCACerts)"),
            ("CA certificates only, CA certificate", pki.sub1, lists["only CA"], 3, ""),
            ("attribute certificates only", pki.good1, lists["only attribute"], 1,
             cannot + "it lists attribute certificates only (onlyContainsAttributeCerts)"),
            ("some reasons only", pki.good1, lists["some reasons"], 1,
             cannot + "it lists only some revocation reasons (onlySomeReasons)"),
            ("indirect CRL", pki.good1, lists["indirect"], 1,
             cannot + "it is an indirect CRL (indirectCRL)"),
            ("at the certificate's distribution point", pki.leaf1, lists["at its point"], 3, ""),
            ("at the certificate's distribution point, not revoked", pki.good1,
             lists["at its point"], 0, ""),
            ("at another distribution point", pki.good1, lists["at another point"], 1,
             cannot + "its distribution point (issuingDistributionPoint) is none of the "
                      "certificate's cRLDistributionPoints"),
            ("at a point, certificate without distribution points", pki.sub1,
             lists["at its point"], 1, "is none of the certificate's cRLDistributionPoints"),
            # The certificate's one distribution point covers keyCompromise
            # only: the list says only whether it was revoked for that.
            ("point of keyCompromise, listed", pki.kc_listed, pki.crl1, 3, ""),
            ("point of keyCompromise, not listed", pki.kc_unlisted, pki.crl1, 1,
             cannot + "it covers only the reasons keyCompromise for this certificate"),
            ("point of keyCompromise, listed, list at that point", pki.kc_listed,
             lists["at its point"], 3, ""),
            ("point of keyCompromise, not listed, list at that point", pki.kc_unlisted,
             lists["at its point"], 1,
             cannot + "it covers only the reasons keyCompromise for this certificate"),
            ("point of keyCompromise, list at another point", pki.kc_unlisted,
             lists["at another point"], 1, "is none of the certificate's cRLDistributionPoints"),
            # The issuer's name in PrintableString on the list, in UTF8String
            # in the certificate; then also in other case and spaces, where
            # the list's own issuer text is the one its entries are found by.
            ("issuer name in PrintableString, revoked", pki.leaf3, pki.ca3_printable, 3, ""),
            ("issuer name in PrintableString, not revoked", pki.good3, pki.ca3_printable, 0, ""),
            ("issuer name in other case and spaces, revoked", pki.leaf3, pki.ca3_case, 3, ""),
            ("issuer name in other case and spaces, not revoked", pki.good3, pki.ca3_case, 0,
             ""),
            ("the PrintableString name, another issuer's certificate", pki.leaf1,
             pki.ca3_printable, 1, other_issuer),
        ]
        self.assert_certificate_answers(cases)
        # --serial stays the plain question, also on a list --cert refuses.
        self.assertEqual(run(["crl", "--serial", "1234", lists["expired"]])[0], 3)
        # The text the match uses is the CRL's own issuer text.
        fields = run(["crl", "--fields", pki.crl1])[1].decode()
        issuer = [l.split(None, 1)[1] for l in fields.splitlines()
                  if l.startswith("issuerText")][0]
        self.assertEqual(issuer, "Test CA &quot;1&quot; &amp; Co &lt;Ü&gt;"
                                 "R&amp;D &lt;Prüfung&gt;Bäcker &amp; Söhne &quot;GmbH&quot;")
        self.assertEqual(run(["crl", "--serial", "1234", "--issuer", issuer, pki.crl1])[0], 3)
        self.assertEqual(run(["crl", "--serial", "9ABC", "--issuer", issuer, pki.crl1]),
                         (0, b"revoked  no\n", ""))
        # Any other text names both.
        for given in ["Test CA", "", issuer + " ", issuer.upper()]:
            with self.subTest(issuer=given):
                code, out, err = run(["crl", "--serial", "1234", "--issuer", given, pki.crl1])
                self.assertEqual((code, out), (1, b""))
                self.assertEqual(err, 'kro-host: %s cannot answer for the serial: it holds the '
                                 'certificates of "%s", not of "%s"\n' % (pki.crl1, issuer, given))
        help_text = run(["crl", "--help"])[1].decode()
        self.assertIn("another text exits 1", " ".join(help_text.split()))

    def test_critical_extensions_not_processed_stop_the_list(self):
        pki = self.pki
        lists = pki.critical
        on_list = "it carries the critical CRL extension %s, which kro-host does not process"
        on_entry = ("its entry 2 (serial 5678) carries the critical CRL entry extension %s, "
                    "which kro-host does not process")
        entry_unreadable = "the CRL entry extensions of its entry 2 (serial 5678) cannot be read"
        # (list, why it cannot answer; None: it answers). Each list revokes
        # 1234 and not 9ABC.
        cases = [
            ("unknown critical", on_list % UNKNOWN_EXT),
            ("unknown critical, DER", on_list % UNKNOWN_EXT),
            ("unknown critical on an entry", on_entry % UNKNOWN_EXT),
            ("unknown critical on an entry, PEM", on_entry % UNKNOWN_EXT),
            ("critical flag 01 on an entry", on_entry % UNKNOWN_EXT),
            # Indirect lists are not read: certificateIssuer is not processed.
            ("certificateIssuer critical on an entry", on_entry % "2.5.29.29"),
            # Critical or not, the entries from it on are another issuer's.
            ("certificateIssuer not critical on an entry",
             (on_entry % "2.5.29.29").replace("critical CRL entry", "CRL entry")),
            # An element the strict reading does not know is never "not critical".
            ("critical flag of two octets on an entry", entry_unreadable),
            ("entry extension without its value", entry_unreadable),
            ("list extension of two-octet critical flag", "its CRL extensions cannot be read"),
            ("unknown not critical", None),
            ("unknown not critical on an entry", None),
            ("unknown explicitly not critical on an entry", None),
            ("reasonCode and invalidityDate critical", None),
            ("authorityKeyIdentifier and issuingDistributionPoint critical", None),
        ]
        for name, why in cases:
            crl = lists[name]
            questions = [("--cert, not listed", ["--cert", pki.good1], 0, "the certificate"),
                         ("--cert, listed", ["--cert", pki.leaf1], 3, "the certificate"),
                         ("--serial, not listed", ["--serial", "9ABC"], 0, "the serial"),
                         ("--serial, listed", ["--serial", "1234"], 3, "the serial")]
            for question, args, status, subject in questions:
                with self.subTest(list=name, question=question):
                    code, out, err = run(["crl"] + args + [crl])
                    if why is None:
                        self.assertEqual((code, err), (status, ""))
                    else:
                        self.assertEqual((code, out), (1, b""))
                        self.assertEqual(err, "kro-host: %s cannot answer for %s: %s\n"
                                         % (crl, subject, why))
        # The processed delta indicator, critical: --serial answers; --cert
        # refuses a delta CRL for that reason.
        crl = lists["cRLNumber and deltaCRLIndicator critical"]
        self.assertEqual(run(["crl", "--serial", "1234", crl])[:1], (3,))
        self.assertEqual(run(["crl", "--serial", "9ABC", crl]), (0, b"revoked  no\n", ""))
        code, _, err = run(["crl", "--cert", pki.good1, crl])
        self.assertEqual(code, 1)
        self.assertIn("cannot answer for the certificate: it is a delta CRL", err)
        # Standard input names the list as such.
        with open(lists["unknown critical"], "rb") as f:
            code, _, err = run(["crl", "--serial", "9ABC", "-"], stdin=f.read())
        self.assertEqual((code, err), (1, "kro-host: the list cannot answer for the serial: %s\n"
                                       % (on_list % UNKNOWN_EXT)))
        # A DER list whose issuer holds "-----BEGIN" in its first line, with
        # the Base64 of the list with the critical extension in its
        # signature value, is the DER it is: the outer list answers, as
        # openssl crl -inform DER reads it. Followed by an octet other than
        # padding it is PEM to the module's loader, which decodes the inner
        # list; the outer list is then DER on the PEM's first line, which no
        # text holds, and no question is answered.
        with open(lists["unknown critical, DER"], "rb") as f:
            inner = f.read()
        # Unsigned (the module does not verify), with an algorithm whose
        # encoding holds no line feed. The module's PEM reading skips the
        # first line and decodes the lines after it, so the first line feed
        # of the file must be the one that opens the Base64: padding moves a
        # length octet that would be one.
        rsa_sha256 = seq(oid("1.2.840.113549.1.1.11"), tlv(0x05, b""))
        tbs = seq(tlv(0x02, b"\x01"), rsa_sha256,
                  seq(set_(seq(oid("2.5.4.3"), utf8("-----BEGIN X")))),
                  utctime("250101000000Z"),
                  seq(seq(integer(0x1234), utctime("230101000000Z"))))
        self.assertNotIn(b"\n", tbs)
        for padding in range(1, 8):
            payload = b"\n" + base64.b64encode(inner) + b"\n" * padding
            der = seq(tbs, rsa_sha256, bits(payload))
            if der.index(b"\n") == der.index(payload):
                break
        self.assertEqual(der.index(b"\n"), der.index(payload))
        self.assertIn(b"-----BEGIN", der.split(b"\n")[0])
        for name, tail in [("as it is", b""), ("sixteen 00 octets", b"\0" * 16),
                           ("a final line feed", b"\n")]:
            with self.subTest(polyglot=name):
                polyglot = pki.path("ca1_polyglot_%d.crl" % len(tail))
                with open(polyglot, "wb") as f:
                    f.write(der + tail)
                fields = run(["crl", "--fields", polyglot])[1]
                self.assertIn(b"issuerText         -----BEGIN X\n", fields)
                self.assertEqual(run(["crl", "--serial", "9ABC", polyglot]),
                                 (0, b"revoked  no\n", ""))
                self.assertEqual(run(["crl", "--serial", "1234", polyglot])[0], 3)
                peer = subprocess.run(["openssl", "crl", "-inform", "DER", "-in", polyglot,
                                       "-noout", "-text"], capture_output=True, text=True)
                self.assertIn("Serial Number: 1234", peer.stdout)
        polyglot = pki.path("ca1_polyglot.crl")
        with open(polyglot, "wb") as f:
            f.write(der + b"!")
        fields = run(["crl", "--fields", polyglot])[1]
        self.assertIn(b"issuerText         Test CA", fields)
        code, _, err = run(["crl", "--serial", "9ABC", polyglot])
        self.assertEqual((code, err), (1, "kro-host: %s is PEM but holds data that is no text\n"
                                       % polyglot))
        # openssl refuses to decide from the same lists.
        for name, refused in [("unknown critical", True), ("unknown critical on an entry, PEM", True),
                              ("unknown not critical", False)]:
            with self.subTest(openssl=name):
                peer = subprocess.run(["openssl", "verify", "-crl_check", "-CAfile", pki.ca1,
                                       "-CRLfile", lists[name], pki.good1],
                                      capture_output=True, text=True)
                self.assertEqual(peer.returncode != 0, refused, peer.stdout + peer.stderr)
                if refused:
                    self.assertIn("unhandled critical CRL extension", peer.stdout + peer.stderr)
        # The listing and the field answers still show such a list.
        for name in ["unknown critical", "unknown critical on an entry"]:
            with self.subTest(shown=name):
                code, out, err = run(["crl", lists[name]])
                self.assertEqual((code, err), (0, ""))
                self.assertIn(b"<CRL", out)
                code, out, err = run(["crl", "--fields", lists[name]])
                self.assertEqual((code, err), (0, ""))
                self.assertIn(b"issuerText", out)

    def test_certificate_against_strict_encodings(self):
        """The list's issuingDistributionPoint and authorityKeyIdentifier and
        the certificate's authorityKeyIdentifier and cRLDistributionPoints
        read as RFC 5280 defines them in DER: any other encoding, or an
        extension twice, leaves the list unable to answer."""
        pki = self.pki
        h = bytes.fromhex
        aki = pki.key_id("ca1")
        other_aki = pki.key_id("ca1", h("0102030405"))
        uri = ctx(6, b"http://crl.example/ca1.crl", constructed=False)
        point = ctx(0, ctx(0, uri))
        dp = ext(CRL_DP, seq(seq(point)))

        def lst(name, extensions):
            return pki.raw_crl(name, "ca1", utctime("250101000000Z"), None,
                               [(h("1234"), "230101000000Z")], extensions)

        def scope(name, value):
            return lst(name, [aki, ext(IDP, value, critical=True)])

        cannot = "cannot answer for the certificate: "
        scope_unread = cannot + "its issuingDistributionPoint cannot be read"
        points_unread = cannot + "the certificate's cRLDistributionPoints cannot be read"
        other_key = "is not from the certificate's issuer: its authority key identifier"
        cases = [
            ("onlySomeReasons as a constructed BIT STRING", pki.good1,
             scope("s_reasons", h("3006a30403020780")), 1, scope_unread),
            ("constructed indirectCRL", pki.good1, scope("s_indirect", h("3005a4030101ff")), 1,
             scope_unread),
            ("field [6]", pki.good1, scope("s_six", h("30038601ff")), 1, scope_unread),
            ("field [7]", pki.good1, scope("s_seven", h("3003870100")), 1, scope_unread),
            ("empty BOOLEAN", pki.good1, scope("s_empty_bool", h("30028100")), 1, scope_unread),
            ("explicitly tagged BOOLEAN", pki.good1, scope("s_explicit", h("3005a1030101ff")), 1,
             scope_unread),
            ("two issuingDistributionPoints, an empty one first", pki.good1,
             lst("s_two_idp", [aki, ext(IDP, h("3000"), True), ext(IDP, h("30038401ff"), True)]),
             1, scope_unread + " (the list carries the extension twice)"),
            ("two authorityKeyIdentifiers, the issuer's first", pki.leaf1,
             lst("s_two_aki", [aki, other_aki]), 1,
             cannot + "its authorityKeyIdentifier cannot be read (the list carries the "
                      "extension twice)"),
            ("two authorityKeyIdentifiers, the issuer's second", pki.good1,
             lst("s_two_aki_b", [other_aki, aki]), 1,
             cannot + "its authorityKeyIdentifier cannot be read"),
            ("keyIdentifier of zero octets on the list", pki.leaf1,
             lst("s_empty_key", [ext(AKI, h("30028000"))]), 1, other_key),
            # Ordinary lists still answer: an explicit FALSE reads.
            ("explicit FALSE, revoked", pki.leaf1,
             scope("s_false", h("3006810100840100")), 3, ""),
            ("explicit FALSE, not revoked", pki.good1,
             scope("s_false", h("3006810100840100")), 0, ""),
            # Certificates, against ca1's list without a scope.
            ("certificate with two authorityKeyIdentifiers",
             pki.raw_cert("c_two_aki", "ca1", 0x1234, [aki, aki]), pki.crl1, 1,
             cannot + "the certificate's authorityKeyIdentifier cannot be read (the certificate "
                      "carries the extension twice)"),
            ("certificate with two cRLDistributionPoints",
             pki.raw_cert("c_two_dp", "ca1", 0xABC1, [aki, dp, dp]), pki.crl1, 1,
             points_unread + " (the certificate carries the extension twice)"),
            ("certificate's reasons as a constructed BIT STRING",
             pki.raw_cert("c_reasons", "ca1", 0xABC2,
                          [aki, ext(CRL_DP, seq(seq(point, ctx(1, bits(b"\x40", 6)))))]),
             pki.crl1, 1, points_unread),
            ("certificate's point with a field [3]",
             pki.raw_cert("c_field3", "ca1", 0xABC3,
                          [aki, ext(CRL_DP, seq(seq(point, ctx(3, b"", constructed=False))))]),
             pki.lists["at its point"], 1, points_unread),
            ("certificate's directoryName holding text",
             pki.raw_cert("c_dirname", "ca1", 0xABC4,
                          [aki, ext(CRL_DP, seq(seq(ctx(0, ctx(0, ctx(4, octets(b"ca1")))))))]),
             pki.lists["at its point"], 1, points_unread),
            ("certificate's keyIdentifier of zero octets",
             pki.raw_cert("c_empty_key", "ca1", 0x1234, [ext(AKI, h("30028000"))]), pki.crl1, 1,
             other_key),
            ("certificate read from its DER, revoked",
             pki.raw_cert("c_plain", "ca1", 0x1234, [aki, dp]), pki.crl1, 3, ""),
            ("certificate read from its DER, not revoked, list at its point",
             pki.raw_cert("c_plain_good", "ca1", 0xABC5, [aki, dp]), pki.lists["at its point"],
             0, ""),
        ]
        self.assert_certificate_answers(cases)

    def test_certificate_against_lists_as_openssl_verify_answers(self):
        """Where openssl verify -crl_check answers, kro-host crl --cert answers
        the same; where it cannot get a list that covers the certificate,
        kro-host cannot answer either."""
        pki = self.pki
        cases = [
            (pki.good1, pki.ca1, pki.crl1, "OK", 0),
            (pki.leaf1, pki.ca1, pki.crl1, "certificate revoked", 3),
            (pki.kc_listed, pki.ca1, pki.crl1, "certificate revoked", 3),
            (pki.kc_unlisted, pki.ca1, pki.crl1, "unable to get certificate CRL", 1),
            # A point with cRLIssuer is that issuer's indirect list's, whatever
            # its name: the list at the same name answers for keyCompromise only.
            (pki.kc_other_issuer, pki.ca1, pki.lists["at its point"],
             "unable to get certificate CRL", 1),
            (pki.kc_other_issuer, pki.ca1, pki.crl1, "unable to get certificate CRL", 1),
            (pki.leaf3, pki.ca3, pki.ca3_printable, "certificate revoked", 3),
            (pki.good3, pki.ca3, pki.ca3_printable, "OK", 0),
            (pki.leaf3, pki.ca3, pki.ca3_case, "certificate revoked", 3),
            (pki.good3, pki.ca3, pki.ca3_case, "OK", 0),
        ]
        for cert, ca, crl, verdict, status in cases:
            with self.subTest(cert=os.path.basename(cert), crl=os.path.basename(crl)):
                p = subprocess.run(["openssl", "verify", "-crl_check", "-CAfile", ca,
                                    "-CRLfile", crl, cert], capture_output=True, text=True)
                self.assertIn(verdict, p.stdout + p.stderr)
                self.assertEqual(run(["crl", "--cert", cert, crl])[0], status)

    def test_an_issuer_that_is_no_name_answers_nothing(self):
        """The list's entries are keyed by a text of its issuer's attributes,
        which only a Name (RFC 5280 4.1.2.4) has for sure: a list or a
        certificate whose issuer is of another shape answers neither --serial
        nor --cert; a Name in the forms real lists carry answers under the
        text the module keys its entries by."""
        for name, (crl, cert, is_name) in self.pki.issuer_lists().items():
            with self.subTest(issuer=name):
                serial = run(["crl", "--serial", "05", crl])
                certificate = run(["crl", "--cert", cert, crl])
                if is_name:
                    self.assertEqual((serial[0], serial[2]), (3, ""))
                    self.assertEqual((certificate[0], certificate[2]), (3, ""))
                    self.assertEqual(run(["crl", "--serial", "06", crl])[:2],
                                     (0, b"revoked  no\n"))
                    continue
                for (code, out, err), question in [(serial, "serial"),
                                                   (certificate, "certificate")]:
                    self.assertEqual((code, out), (1, b""), err)
                    self.assertIn("kro-host: %s cannot answer for the %s: its issuer cannot be "
                                  "read\n" % (crl, question), err)
                # The listing and the fields still show it.
                code, out, _ = run(["crl", crl])
                self.assertEqual(code, 0)
                self.assertIn(b'<SerNumbHex val="05"/>', out)
                code, out, _ = run(["crl", "--fields", crl])
                self.assertEqual(code, 0)
                self.assertIn(b"issuerText         (its issuer is not a Name)\n", out)
                self.assertIn(b"issuerList         (its issuer is not a Name)\n", out)
        # A certificate whose issuer is no Name, against a list whose is.
        crl, cert, _ = self.pki.issuer_lists()["RDN without its SEQUENCE"]
        good_crl = self.pki.issuer_lists()["several CNs"][0]
        code, out, err = run(["crl", "--cert", cert, good_crl])
        self.assertEqual((code, out), (1, b""))
        self.assertIn("cannot answer for the certificate: the certificate's issuer cannot be "
                      "read", err)

    def test_serials_in_more_octets_than_der_writes(self):
        """X.690 8.3.2: a serial whose first nine bits are all 0 or all 1 is
        no DER INTEGER. A list with such an entry answers for no serial, and
        a certificate with such a serial is asked of no list; the listing
        still shows the list."""
        lists = self.pki.serial_lists()
        padded = lists["00 before five octets"]
        der_list = lists["DER"]
        der_cert = lists["certificate 7F01020304"]
        padded_cert = lists["certificate 007F01020304"]
        entry = "carries a serial that is not a DER INTEGER"
        cases = [
            ("the number", ["--serial", "7F01020304", padded], 1, "entry 1 (serial 007F01020304) "),
            ("the octets as the list holds them", ["--serial", "007F01020304", padded], 1, entry),
            ("another serial of the list", ["--serial", "1234", padded], 1, entry),
            ("a serial not on it", ["--serial", "9999", padded], 1, entry),
            ("its certificate", ["--cert", der_cert, padded], 1, entry),
            ("PEM", ["--serial", "7F01020304", lists["00 before five octets, PEM"]], 1, entry),
            ("short", ["--serial", "05", lists["00 before one octet"]], 1, entry),
            ("negative", ["--serial", "-05", lists["FF before FB"]], 1,
             "entry 2 (serial -0005) " + entry),
            ("a certificate in more octets", ["--cert", padded_cert, der_list], 1,
             "%s: its serial is not a DER INTEGER" % padded_cert),
            # The same number written as DER answers.
            ("DER list, its certificate", ["--cert", der_cert, der_list], 3, ""),
            ("DER list, the number", ["--serial", "7F01020304", der_list], 3, ""),
            ("DER list, with a sign octet typed", ["--serial", "007F01020304", der_list], 3, ""),
        ]
        for name, args, status, message in cases:
            with self.subTest(case=name):
                code, out, err = run(["crl"] + args)
                self.assertEqual(code, status, err)
                if status == 1:
                    self.assertEqual(out, b"")
                    self.assertIn(message, err)
                else:
                    self.assertEqual(err, "")
        for form in ([], ["--fields"]):
            code, out, _ = run(["crl"] + form + [padded])
            self.assertEqual(code, 0)
        self.assertIn(b'<SerNumbHex val="7F01020304"/>', run(["crl", padded])[1])

    def test_listing_follows_the_index_key_order(self):
        """The listing's order as the README states it, in Python: by the
        last four content octets as an unsigned number (up to four octets
        sign-extended, no octets as 0), then by the octets before them; one
        entry per key, the first in the list; each serial in its shortest
        form."""
        def key(content):
            if len(content) > 4:
                return int.from_bytes(content[-4:], "big"), content[:-4]
            return int.from_bytes(content, "big", signed=True) & 0xFFFFFFFF, b""

        def shortest(content):
            value = int.from_bytes(content, "big", signed=True)
            size = max(1, ((value if value >= 0 else ~value).bit_length() + 8) // 8)
            return value.to_bytes(size, "big", signed=True).hex().upper()

        def readme_order(serials):
            """(shortest form, list position) of each listed entry."""
            first = {}
            for position, content in enumerate(serials):
                first.setdefault(key(content), (shortest(content), position))
            return [first[k] for k in sorted(first)]

        draw = random.Random(7)
        cases = [
            # Shortened forms, negatives, equal last four octets, 1 to 20 octets.
            ("chosen", ["0009", "0100000000", "05", "FB", "FFFB", "", "09", "0000000009",
                        "7FFFFFFF", "80000000", "00FFFFFFFF", "FF", "010000000000",
                        "0200000000", "FF00000000", "AB12345678", "12345678",
                        "AB0012345678", "0012345678",
                        "7F0102030405060708090A0B0C0D0E0F00000009"]),
            ("README example", ["0009", "0100000000", "05"]),
            # No octets count as 0: listed once with 00, 0000 and 00000000, as 00.
            ("an INTEGER of no octets", ["05", "", "00", "0000", "00000000"]),
            ("random", [bytes(draw.randrange(256) for _ in range(draw.randint(1, 20))).hex()
                        for _ in range(12)]),
        ]
        for index, (name, serials) in enumerate(cases):
            with self.subTest(case=name):
                contents = [bytes.fromhex(s) for s in serials]
                # Each entry's revocation second is its list position.
                crl = self.pki.raw_crl("order_%d" % index, "ca1", utctime("250101000000Z"),
                                       None, [(c, "2301010000%02dZ" % position)
                                              for position, c in enumerate(contents)])
                code, out, err = run(["crl", crl])
                self.assertEqual(code, 0, err)
                listed = [(serial.decode(), int(second)) for serial, second in re.findall(
                    rb'<SerNumbHex val="([0-9A-F]+)"/>\s*<ExpTime val="2301010000(\d\d)Z"/>',
                    out)]
                expected = readme_order(contents)
                self.assertEqual(listed, expected)
                self.assertIn(b'<EntriesTotal val="%d"/>' % len(expected), out)
        self.assertEqual([serial for serial, _ in readme_order(
            [bytes.fromhex(s) for s in cases[1][1]])], ["0100000000", "05", "09"])

    def test_certificate_is_a_ca_by_the_rule_of_the_lists_flags(self):
        """A certificate's basicConstraints cA is read as the list's
        issuingDistributionPoint BOOLEANs are (one octet, TRUE unless 00): a
        list of user certificates only does not answer for a certificate
        openssl reads as CA:TRUE; one whose value does not read is no answer
        for a list of one kind."""
        pki = self.pki
        h = bytes.fromhex
        aki = pki.key_id("ca1")
        listed = [(h("1234"), "230101000000Z")]
        only_user = pki.raw_crl("bc_user", "ca1", utctime("250101000000Z"), None, listed,
                                [aki, ext(IDP, h("30038101ff"), True)])
        only_ca = pki.raw_crl("bc_ca", "ca1", utctime("250101000000Z"), None, listed,
                              [aki, ext(IDP, h("30038201ff"), True)])

        def cert(name, serial, value):
            return pki.raw_cert(name, "ca1", serial,
                                [aki, ext("2.5.29.19", h(value), critical=True)])
        ca01 = cert("bc_01", 0x9AB1, "3003010101")
        ca01_listed = cert("bc_01_listed", 0x1234, "3003010101")
        ca80 = cert("bc_80", 0x9AB2, "3003010180")
        cut = cert("bc_cut", 0x1234, "30030101")
        octet_string = cert("bc_octets", 0x9AB3, "0400")
        for path, text in [(ca01, "CA:TRUE"), (ca80, "CA:TRUE")]:
            p = subprocess.run(["openssl", "x509", "-inform", "DER", "-in", path, "-noout",
                                "-ext", "basicConstraints"], capture_output=True, text=True)
            self.assertIn(text, p.stdout)
        user_only = "it lists end-entity certificates only (onlyContainsUserCerts)"
        unread = "cannot answer for the certificate: the certificate's basicConstraints cannot " \
                 "be read"
        self.assert_certificate_answers([
            ("cA 01, not on a list of users", ca01, only_user, 1, user_only),
            ("cA 01, listed on a list of users", ca01_listed, only_user, 1, user_only),
            ("cA 80, not on a list of users", ca80, only_user, 1, user_only),
            ("cA 01, not on a list of CAs", ca01, only_ca, 0, ""),
            ("cA 01, listed on a list of CAs", ca01_listed, only_ca, 3, ""),
            ("cut short, list of users", cut, only_user, 1, unread),
            ("cut short, list of CAs", cut, only_ca, 1, unread),
            ("an OCTET STRING, list of users", octet_string, only_user, 1, unread),
            ("an OCTET STRING, list of CAs", octet_string, only_ca, 1, unread),
            # A list of every kind does not ask.
            ("cut short, list of all", cut, pki.crl1, 3, ""),
        ])

    def test_text_from_the_list_reaches_no_terminal_raw(self):
        """Times and names taken from a list are printed with their control
        bytes escaped: they cannot clear the screen or set the title."""
        pki = self.pki
        clear = b"\x1b[2J\x1b[31m"
        title = b"\x1b]0;pwn\x07"
        crl = pki.raw_crl("control_bytes", "ca1", tlv(0x17, clear), tlv(0x17, title),
                          [(bytes.fromhex("1234"), "\x1b[31m")])
        revoked_time = pki.raw_crl("control_entry", "ca1", utctime("250101000000Z"), None,
                                   [(bytes.fromhex("1234"), "\x1b[31m")])
        named = pki.raw_crl("control_name", "ca1", utctime("250101000000Z"), None,
                            [(bytes.fromhex("1234"), "230101000000Z")],
                            issuer=seq(set_(seq(oid("2.5.4.3"), utf8("CA\x1b[2J")))))
        runs = {
            "fields": run(["crl", "--fields", crl]),
            "cert": run(["crl", "--cert", pki.good1, crl]),
            "serial, revocation time": run(["crl", "--serial", "1234", revoked_time]),
            "fields, issuer text": run(["crl", "--fields", named]),
            "serial, another issuer text": run(["crl", "--serial", "1234", "--issuer", "x",
                                                named]),
        }
        for name, (_, out, err) in runs.items():
            with self.subTest(case=name):
                shown = out + err.encode()
                self.assertNotIn(b"\x1b", shown)
                self.assertNotIn(b"\x07", shown)
        self.assertIn(b"thisUpdate         \\x1B[2J\\x1B[31m\n", runs["fields"][1])
        self.assertIn(b"nextUpdate         \\x1B]0;pwn\\x07\n", runs["fields"][1])
        self.assertIn("its thisUpdate \\x1B[2J\\x1B[31m does not read as a time", runs["cert"][2])
        self.assertIn(b"time     \\x1B[31m\n", runs["serial, revocation time"][1])

    def test_an_escape_is_told_from_the_same_characters(self):
        """A backslash is printed doubled: the four characters \\x0D typed
        as --issuer are told from the CR of a list's issuer text."""
        pki = self.pki
        cases = [
            # (list's issuer CN, --issuer, the refusal's texts)
            ("A\rB", "A\\x0DB", 'of "A\\x0DB", not of "A\\\\x0DB"'),
            ("A\\x0DB", "A\rB", 'of "A\\\\x0DB", not of "A\\x0DB"'),
        ]
        for index, (cn, given, texts) in enumerate(cases):
            with self.subTest(issuer=cn):
                crl = pki.raw_crl("escape_%d" % index, "ca1", utctime("250101000000Z"), None,
                                  [(b"\x01", "230101000000Z")],
                                  issuer=seq(set_(seq(oid("2.5.4.3"), utf8(cn)))))
                code, out, err = run(["crl", "--serial", "01", "--issuer", given, crl])
                self.assertEqual((code, out), (1, b""), err)
                self.assertIn("cannot answer for the serial: it holds the certificates %s\n"
                              % texts, err)

    def test_fields_show_no_two_values_alike(self):
        """cert --fields: a value of printable ASCII that does not begin
        with 0x and holds no separator of its line shows as it is, a
        backslash doubled; any other value as 0x and the hex of its octets.
        Name values reach the host as the module hands them out: a value
        that is no text cut at its first 00, a text with 00 failing its line;
        of the subjectAltName, the first name only."""
        def hexed(text):
            return "0x" + text.encode().hex().upper()

        def names(*values, attribute="2.5.4.3"):
            """An issuer of one attribute per value."""
            return {"issuer": seq(*[set_(seq(oid(attribute), v)) for v in values])}

        def crl_points(*uris):
            points = [seq(ctx(0, ctx(0, ctx(6, u.encode(), constructed=False)))) for u in uris]
            return {"extensions": [ext(CRL_DP, seq(*points))]}

        def alt_names(*general_names):
            return {"extensions": [ext("2.5.29.17", seq(*general_names))]}

        def ip(*octets_):
            return ctx(7, bytes(octets_), constructed=False)

        def signature_line(algorithm):
            """The algorithm as shown, a blank, the signature BIT STRING's hex."""
            return re.compile(r"\A%s 00[0-9A-F]+\Z" % re.escape(algorithm))

        dns = ctx(2, b"x.example", constructed=False)
        cases = [
            # (case, field, raw_cert arguments, line; a pattern where it
            # ends with the signature)
            ("the text 0x4101, the octets 41 01", "CertGetIssuerAttrs",
             names(utf8("0x4101"), utf8("A\x01")),
             "2.5.4.3=%s; 2.5.4.3=0x4101" % hexed("0x4101")),
            ("the text 0x and a name 0x41", "CertGetIssuerAttrs",
             names(utf8("0x"), printable("0x41")), "2.5.4.3=0x3078; 2.5.4.3=%s" % hexed("0x41")),
            ("a backslash", "CertGetIssuerAttrs", names(utf8("C:\\x0D\\")),
             "2.5.4.3=C:\\\\x0D\\\\"),
            ("a value with the separator, two without", "CertGetIssuerAttrs",
             names(utf8("a; 2.5.4.3=b"), utf8("a"), utf8("b")),
             "2.5.4.3=%s; 2.5.4.3=a; 2.5.4.3=b" % hexed("a; 2.5.4.3=b")),
            ("a URL with the separator, two without", "CertGetCrlUrls",
             crl_points("http://x/a,http://y/", "http://x/a", "http://y/"),
             "%s, http://x/a, http://y/" % hexed("http://x/a,http://y/")),
            # The signature line's separator is its blank.
            ("a signature algorithm that is the text a b", "CertGetSignature",
             {"algorithm": seq(utf8("a b"))}, signature_line("0x612062")),
            ("a signature algorithm OID", "CertGetSignature", {}, signature_line(ECDSA_SHA256)),
            # What the module hands out as C strings.
            ("iPAddress 10.0.0.1 before a dNSName: its octets before the first 00",
             "CertGetSubjectAltName", alt_names(ip(10, 0, 0, 1), dns), "0x=0x0A"),
            ("iPAddress 0.0.0.0: no octets", "CertGetSubjectAltName", alt_names(ip(0, 0, 0, 0)),
             "0x=0x"),
            ("a dNSName before another: the first only", "CertGetSubjectAltName",
             alt_names(dns, ctx(2, b"y.example", constructed=False)), "0x=x.example"),
            ("a BIT STRING value, its unused-bits octet 00", "CertGetIssuerAttrs",
             names(bits(b"AB"), attribute="2.5.4.45"), "2.5.4.45=0x"),
            ("a text value with 00", "CertGetIssuerAttrs", names(utf8("a"), utf8("A\x00B")),
             "(KRO_E_DECODE)"),
        ]
        for index, (name, field, parts, line) in enumerate(cases):
            with self.subTest(case=name):
                parts = dict({"extensions": []}, **parts)
                cert = self.pki.raw_cert("fields_%d" % index, "ca1", 0x51 + index, **parts)
                code, out, err = run(["cert", "--fields", cert])
                self.assertEqual(code, 0, err)
                shown = re.search(r"^%s +(.*)$" % field, out.decode(), re.M)
                shown = shown.group(1) if shown else None
                if isinstance(line, str):
                    self.assertEqual(shown, line)
                else:
                    self.assertRegex(shown, line)

    def test_text_from_a_response_reaches_no_terminal_raw(self):
        """ocsp --fields: the times a response holds are printed with their
        control bytes escaped."""
        clear = b"\x1b[2J\x1b[31m"
        single = seq(seq(seq(oid("1.3.14.3.2.26"), b"\x05\x00"), octets(b"\x11" * 20),
                         octets(b"\x22" * 20), integer(5)),
                     tlv(0x80, b""), tlv(0x18, clear), ctx(0, tlv(0x18, b"\x1b]0;pwn\x07")))
        tbs = seq(ctx(2, octets(b"\x33" * 20)), tlv(0x18, clear), seq(single))
        basic = seq(tbs, seq(oid("1.2.840.113549.1.1.11"), b"\x05\x00"), bits(b"\x00\x01"))
        response = seq(tlv(0x0A, b"\x00"),
                       ctx(0, seq(oid("1.3.6.1.5.5.7.48.1.1"), octets(basic))))
        path = self.pki.path("control_bytes.ocsp")
        with open(path, "wb") as f:
            f.write(response)
        code, out, err = run(["ocsp", "--fields", path])
        self.assertEqual(code, 0, err)
        self.assertNotIn(b"\x1b", out)
        self.assertNotIn(b"\x07", out)
        self.assertIn(b"response 0 this_update: \\x1B[2J\\x1B[31m\n", out)

    def test_text_from_oid_cfg_reaches_no_terminal_raw(self):
        """oid name, oid and sig: the sections, Names and Providers of
        oid.cfg (which may hold ESC and Latin-1 octets) are printed with
        their control bytes escaped and backslashes doubled, and so is the
        argument echoed before them."""
        evil = b"Evil \x1b[2J\x1b]0;pwn\x1b\\ C:\\x0D"
        evil_shown = b"Evil \\x1B[2J\\x1B]0;pwn\\x1B\\\\ C:\\\\x0D"
        config = (b"[1.2.840.113549.1.1.11\x1b[2J]\nName=sha256WithRSAEncryption\n"
                  b"Provider=RSA\\Labs\n"
                  b"[1.2.3.4]\nName=" + evil + b"\nProvider=B\xe4cker \x1b]0;pwn\x1b\\\n")
        cases = [
            ("name, its Name and Provider", [b"name", b"1.2.3.4"],
             b"1.2.3.4\t" + evil_shown + b"\tB\\xE4cker \\x1B]0;pwn\\x1B\\\\\n"),
            ("name of a section with ESC", [b"name", b"1.2.840.113549.1.1.11\x1b[2J"],
             b"1.2.840.113549.1.1.11\\x1B[2J\tsha256WithRSAEncryption\tRSA\\\\Labs\n"),
            ("oid, the name echoed", [b"oid", evil], evil_shown + b"\t1.2.3.4\n"),
            ("oid, a section with ESC", [b"oid", b"sha256WithRSAEncryption"],
             b"sha256WithRSAEncryption\t1.2.840.113549.1.1.11\\x1B[2J\n"),
            ("sig, a section with ESC", [b"sig", b"rsaEncryption1", b"SHA-256"],
             b"rsaEncryption1 SHA-256\tsha256WithRSAEncryption\t1.2.840.113549.1.1.11\\x1B[2J\n"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "oid.cfg"), "wb") as f:
                f.write(config)
            for name, args, line in cases:
                with self.subTest(case=name):
                    p = subprocess.run([HOST, "oid"] + args, capture_output=True, cwd=tmp)
                    self.assertEqual((p.returncode, p.stdout), (0, line), p.stderr)
                    self.assertEqual(p.stderr, b"")

    def test_no_listed_serial_reads_not_revoked(self):
        """Over every list these tests make and the fixtures: for each entry
        the listing shows, neither --serial nor --cert with a certificate of
        the list's issuer and that serial answers "not revoked"."""
        pki = self.pki
        pki.issuer_lists()
        pki.serial_lists()
        fixtures = os.path.join(DATA, "crl")
        paths = sorted(os.path.join(pki.dir, n) for n in os.listdir(pki.dir)
                       if n.endswith(".crl"))
        paths += sorted(os.path.join(fixtures, n) for n in os.listdir(fixtures)
                        if n.endswith((".der", ".pem", ".b64")) and n != "large.der")
        checked = 0
        for number, crl in enumerate(paths):
            code, listing, _ = run(["crl", crl])
            if code != 0:
                continue
            serials = re.findall(rb'<SerNumbHex val="([0-9A-F]+)"/>', listing)
            if len(serials) > 12:
                serials = serials[:6] + serials[-6:]
            code, fields, _ = run(["crl", "--fields", crl])
            issuer = re.search(rb"^issuerDer +([0-9A-F]+)$", fields, re.M)
            for index, hex_serial in enumerate(serials):
                content = bytes.fromhex(hex_serial.decode())
                value = int.from_bytes(content, "big", signed=True)
                typed = "-%X" % -value if value < 0 else "%X" % value
                cert = pki.raw_cert("entry_%d_%d" % (number, index), "ca1", content, [],
                                    bytes.fromhex(issuer.group(1).decode()) if issuer else None)
                with self.subTest(crl=os.path.basename(crl), serial=typed):
                    self.assertNotEqual(run(["crl", "--serial", typed, crl])[:2],
                                        (0, b"revoked  no\n"))
                    self.assertNotEqual(run(["crl", "--cert", cert, crl])[:2],
                                        (0, b"revoked  no\n"))
                checked += 1
        self.assertGreater(checked, 50)

    def test_a_question_is_answered_from_one_list(self):
        """A file that holds more than one list answers no question: the
        answer would come from the first alone, while openssl verify decides
        from the newest list of the issuer. Padding after the list (00
        octets, blanks, line ends) is ignored, as openssl ignores it; the
        listing and --fields show the first list and say the file holds more."""
        pki = self.pki
        older, newer, cert, der = self.two_lists("one_of_two")

        pem = pem_block
        written = self.written

        both = der["older"] + der["newer"]
        two = "holds 2 CRLs: give each its own file"
        after = "holds data after its CRL"
        refused = [
            ("two lists, DER", both, after, after),
            ("two X509 CRL blocks", pem("X509 CRL", der["older"]) + pem("X509 CRL", der["newer"]),
             two, "holds 2 CRLs"),
            ("one block of both", pem("X509 CRL", both), after, after),
            ("bare Base64 of both", base64.encodebytes(both), after, after),
            ("a list and one other octet", der["older"] + b"\x01", after, after),
            ("a list, padding and one other octet", der["older"] + b"\n\0!", after, after),
            ("a block whose list has an octet after it", pem("X509 CRL", der["older"] + b"!"),
             after, after),
        ]
        for number, (name, data, why, note) in enumerate(refused):
            self.assert_no_question_answered(name, written("one_list_%d.crl" % number, data),
                                             data, cert, why,
                                             "%s: only the first CRL is shown" % note, older)
        # Padding after the one list, and blocks of other labels beside it.
        answered = [
            ("sixteen 00 octets", der["newer"] + b"\0" * 16),
            ("a final line feed", der["newer"] + b"\n"),
            ("blanks and line ends", der["newer"] + b" \t\r\n"),
            ("PEM with a final blank line", pem("X509 CRL", der["newer"]) + b"\n"),
            ("a certificate, then the list", pem("CERTIFICATE", der["cert"]) +
             pem("X509 CRL", der["newer"])),
            ("the list, then a certificate", pem("X509 CRL", der["newer"]) +
             pem("CERTIFICATE", der["cert"])),
        ]
        for number, (name, data) in enumerate(answered):
            path = written("one_list_padded_%d.crl" % number, data)
            for question in (["--serial", "05"], ["--cert", cert]):
                with self.subTest(file=name, question=question[0]):
                    code, out, err = run(["crl"] + question + [path])
                    self.assertEqual((code, err), (3, ""))
                    self.assertTrue(out.startswith(b"revoked  yes\nserial   05\n"), out)
            with self.subTest(file=name, shown="listing"):
                self.assertEqual(run(["crl", path]), run(["crl", newer]))
        # openssl verify reads both lists of the file and says revoked.
        with self.subTest(peer="openssl verify"):
            cert_pem = written("one_of_two_05.pem", pem("CERTIFICATE", der["cert"]))
            bundle = written("one_of_two.pem", pem("X509 CRL", der["older"]) +
                             pem("X509 CRL", der["newer"]))
            peer = subprocess.run(["openssl", "verify", "-crl_check", "-CAfile", pki.ca1,
                                   "-CRLfile", bundle, cert_pem], capture_output=True, text=True)
            self.assertIn("certificate revoked", peer.stdout + peer.stderr)

    def test_the_whole_file_decides(self):
        """What the one-list rule sees: the end of an indefinite-length list,
        and DER beside a PEM block, which no text holds. Text around the
        block is explanatory and stays ignored, as do CR LF lines and 00
        padding."""
        _, _, cert, der = self.two_lists("whole")
        # A list revoking 05 whose first line holds a PEM header, in its
        # issuer's CN: taken as PEM when more follows it. (Its signature
        # holds a line feed and Base64 characters, as one may.)
        der["named"] = begin_x_list(b"\x00\nABCDEFGH")
        head = der["named"][:der["named"].index(b"-----BEGIN")]
        self.assertNotIn(b"\n", head)
        after = "holds data after its CRL"
        outside = "is PEM but holds data that is no text"
        # Each of these answered from part of the file before.
        refused = [
            ("an indefinite-length list, then a list", indefinite(der["older"]) + der["newer"],
             after, "only the first CRL is shown"),
            ("an indefinite-length list, then one octet", indefinite(der["older"]) + b"X",
             after, "only the first CRL is shown"),
            ("a PEM block, then a DER list", pem_block("X509 CRL", der["older"]) + der["newer"],
             outside, "only the CRL of its block is shown"),
            ("a DER list, a line feed, a PEM block",
             der["named"] + b"\n" + pem_block("X509 CRL", der["older"]),
             outside, "only the CRL of its block is shown"),
        ]
        for number, (name, data, why, note) in enumerate(refused):
            self.assert_no_question_answered(name, self.written("whole_refused_%d.crl" % number,
                                                                data),
                                             data, cert, why, "%s: %s" % (why, note))
        # An indefinite-length list whose CN holds a PEM header is the DER it is.
        with self.subTest(file="an indefinite-length list whose first line holds -----BEGIN"):
            path = self.written("whole_named_indefinite.crl", indefinite(der["named"]) + b"\n")
            code, out, err = run(["crl", "--serial", "05", path])
            self.assertEqual((code, err), (3, ""))
            self.assertTrue(out.startswith(b"revoked  yes\n"), out)
        answered = [
            ("explanatory text around the block",
             b"Certificate Revocation List (CRL):\n  Version 2\n" +
             pem_block("X509 CRL", der["newer"]) + b"notes: \xc3\xa4 \t done\n"),
            ("CR LF lines", pem_block("X509 CRL", der["newer"], "\r\n")),
            ("00 padding after a block", pem_block("X509 CRL", der["newer"]) + b"\0" * 16),
            ("an indefinite-length list, then padding", indefinite(der["newer"]) + b"\0\0\r\n"),
            ("an indefinite-length list in a block", pem_block("X509 CRL", indefinite(der["newer"]))),
        ]
        for number, (name, data) in enumerate(answered):
            self.assert_answers_revoked(name, self.written("whole_answered_%d.crl" % number, data),
                                        cert)

    def held_list(self):
        """A list revoking 05, unsigned, with no 0A octet: it stays on the
        line it is written into. (Its algorithm carries a NULL, so that no
        length is 0A; its issuer has a CN alone, as the OID of an O ends in
        0A.)"""
        algorithm = seq(oid(ECDSA_SHA256), tlv(0x05, b""))
        held = seq(seq(integer(1), algorithm, seq(set_(seq(oid("2.5.4.3"), utf8("Held CA")))),
                       utctime("250601000000Z"),
                       seq(seq(integer(5), utctime("230101000000Z")))),
                   algorithm, bits(b"\x11" * 8))
        self.assertNotIn(b"\n", held)
        return held

    def test_no_list_hides_from_the_answer(self):
        """Every octet of a file that answers is read into the answer, is
        padding, or is explanatory text outside its block: a list on a
        marker line, in a line the body decoder skips, inside the first
        list or after a list of another outer tag is seen, and no question
        is answered. openssl reads no CRL from any of these PEM files, and of
        a DER file it skips the list of another outer tag and reads the one
        after it, which revokes 05."""
        older, _, cert, der = self.two_lists("hidden")
        held = self.held_list()
        empty = pem_block("X509 CRL", der["older"])
        begin, end = b"-----BEGIN X509 CRL-----", b"-----END X509 CRL-----"
        lines = empty.split(b"\n")
        body = b"\n".join(lines[1:-2]) + b"\n"
        held64 = base64.b64encode(held)
        no_text = "is PEM but holds data that is no text"
        more = "holds a line with more than a PEM marker on it"
        in_body = "holds a PEM marker line in the body of its X509 CRL block"
        block = "only the CRL of its block is shown"
        refused = [
            # (case, file, why, what the listing and --fields add)
            ("a list, then the BEGIN marker on its line", held + empty, no_text, block),
            ("text, a list and the marker on the first line", b"notes " + held + b" " + empty,
             no_text, block),
            ("a list after the label on the BEGIN line", begin + held + b"\n" + body + end + b"\n",
             no_text, block),
            ("a list inside the BEGIN marker",
             b"-----BEGIN X509 " + held + b"CRL-----\n" + body + end + b"\n", no_text, block),
            ("a list inside the END marker",
             begin + b"\n" + body + b"-----END X509 " + held + b"CRL-----\n", no_text, block),
            ("a list after the END marker, no line end between", empty[:-1] + held, no_text,
             block),
            ("blanks between the END marker and a list", empty[:-1] + b" \t" + held, no_text,
             block),
            ("a control octet before the BEGIN marker", b"\x01" + empty, no_text, block),
            ("text and DEL before the BEGIN marker", b"note\x7f" + empty, no_text, block),
            ("a control octet in a body line", begin + b"\n" + body[:10] + b"\x02" + body[10:] +
             end + b"\n", no_text, block),
            ("the Base64 of a list on a line with -----END",
             begin + b"\n" + body + held64 + b" -----END\n" + end + b"\n", more, block),
            ("text after the label on the BEGIN line",
             begin + b" (2025)\n" + body + end + b"\n", more, block),
            ("text after the label on the END line", begin + b"\n" + body + end + b" done\n",
             more, block),
            ("the Base64 of a list as a label in the body",
             begin + b"\n" + body + b"-----END " + held64 + b"-----\n" + end + b"\n", in_body,
             block),
            ("a marker line of another label in the body",
             begin + b"\n" + body + b"-----END CERTIFICATE-----\n" + end + b"\n", in_body, block),
            ("the Base64 of a list as the label of a block",
             b"-----BEGIN " + held64 + b"-----\n" + body + b"-----END " + held64 + b"-----\n",
             "holds no X509 CRL block", None),
        ]
        # A list whose outer tag is not SEQUENCE, then `held`: as DER, as one
        # PEM block and as Base64.
        for tag in (b"\x31", b"\xa0"):
            other = tag + der["older"][1:] + held
            for form, data in [("DER", other), ("PEM", pem_block("X509 CRL", other)),
                               ("Base64", base64.encodebytes(other))]:
                refused.append(("a list of outer tag %s, then a list, %s" % (tag.hex(), form),
                                data, "holds data after its CRL", "only the first CRL is shown"))
        for number, (name, data, why, shown) in enumerate(refused):
            path = self.written("hidden_%d.crl" % number, data)
            if shown:
                # The list shown is `older` but for its outer tag (and the
                # identity, which hashes it).
                like = None if name.startswith("a list of outer tag") else older
                self.assert_no_question_answered(name, path, data, cert, why,
                                                 "%s: %s" % (why, shown), like)
                continue
            for question in (["--serial", "05"], ["--cert", cert]):
                with self.subTest(file=name, question=question[0]):
                    self.assertEqual(run(["crl"] + question + [path]),
                                     (1, b"", "kro-host: %s %s\n" % (path, why)))
            with self.subTest(file=name, shown="listing"):
                self.assertEqual(run(["crl", path]), (0, run(["crl", older])[1], ""))
        # The list is no CertificateList of three elements: the module reads
        # the first three of a fourth, and of another outer tag.
        shape = ("cannot answer for the %s: it is not a SEQUENCE of tbsCertList, "
                 "signatureAlgorithm and signatureValue (RFC 5280 section 5.1)")
        fourth = seq(*(elements(content_of(der["older"])) + [held]))
        shapes = [("a list with a fourth element, DER", fourth),
                  ("a list with a fourth element, PEM", pem_block("X509 CRL", fourth)),
                  ("a list with a fourth element, indefinite", indefinite(fourth)),
                  ("a list of outer tag 31", b"\x31" + der["newer"][1:])]
        for number, (name, data) in enumerate(shapes):
            path = self.written("hidden_shape_%d.crl" % number, data)
            for question, subject in [(["--serial", "05"], "serial"),
                                      (["--cert", cert], "certificate")]:
                with self.subTest(file=name, question=question[0]):
                    self.assertEqual(run(["crl"] + question + [path]),
                                     (1, b"", "kro-host: %s %s\n" % (path, shape % subject)))
            with self.subTest(file=name, question="standard input"):
                self.assertEqual(run(["crl", "--serial", "05", "-"], stdin=data),
                                 (1, b"", "kro-host: the list %s\n" % (shape % "serial")))
        # openssl reads the list after one of another outer tag in DER.
        with self.subTest(peer="openssl crl"):
            path = self.written("hidden_peer.crl", b"\x31" + der["older"][1:] + held)
            peer = subprocess.run(["openssl", "crl", "-inform", "DER", "-in", path, "-noout",
                                   "-text"], capture_output=True, text=True)
            self.assertIn("Serial Number: 05", peer.stdout)
        # Still answered: text on lines of its own around the block, blanks
        # after the markers, CR LF lines, 00 octets after the END marker.
        answered = [
            ("text on lines of its own", b"A list of ca1\n  ---- notes ----\n" +
             pem_block("X509 CRL", der["newer"]) + b"checked \xc3\xa4\n"),
            ("blanks after the markers",
             pem_block("X509 CRL", der["newer"]).replace(b"-----\n", b"-----  \t\n")),
            ("CR LF lines and blanks", pem_block("X509 CRL", der["newer"], "\r\n")
             .replace(b"-----\r\n", b"----- \r\n")),
            ("00 octets after the END marker on its line",
             pem_block("X509 CRL", der["newer"])[:-1] + b"\0" * 8),
        ]
        for number, (name, data) in enumerate(answered):
            self.assert_answers_revoked(name, self.written("hidden_answered_%d.crl" % number,
                                                           data), cert, data)

    def test_every_octet_of_the_block_is_read(self):
        """Of the X509 CRL block's body, every octet is Base64, a blank, a
        line end or the padding that ends the Base64. Any other octet (00
        too, where openssl ends a line and the body decoder reads on), an
        empty line after the first (openssl's end of headers), "=" that pads
        nothing, a last character no octet is made of and a marker line of
        any label keep a question from being answered, whether or not the
        list decodes. A DER list holding a CRL block's BEGIN line is read as
        that block by a PEM reader, and is refused too."""
        older, _, cert, der = self.two_lists("octets")
        lines = pem_block("X509 CRL", der["older"]).split(b"\n")[1:-2]
        self.assertGreaterEqual(len(lines), 3)

        def block(*body):
            return b"\n".join([b"-----BEGIN X509 CRL-----", *body, b"-----END X509 CRL-----", b""])

        def padded(data, pads):
            """The body lines of `data` and 00 padding after it, whose Base64
            ends with `pads` "=" characters."""
            data += b"\0" * ((3 - pads - len(data)) % 3)
            body = pem_block("X509 CRL", data).split(b"\n")[1:-2]
            self.assertEqual(len(body[-1]) - len(body[-1].rstrip(b"=")), pads)
            return body

        body = " in the body of its X509 CRL block"
        octet = "holds an octet that is no Base64 (0x%02X, line %d)" + body
        padding = 'holds "=" that is no padding at the end of the Base64 (line %d)' + body
        in_body = "holds a PEM marker line in the body of its X509 CRL block"
        shown = "only the CRL of its block is shown"
        two = padded(der["older"], 2)
        whole = padded(der["older"], 0)
        with open(os.path.join(DATA, "crl", "two_readings.pem"), "rb") as f:
            two_readings = f.read()
        refused = [
            # (case, file, why, the list the listing shows when it is `older`)
            ("one block, two lists: M, 00, more Base64", two_readings, octet % (0, 2), None),
            ("00 at the end of a body line", block(lines[0] + b"\0", *lines[1:]), octet % (0, 2),
             older),
            ("! inside a body line", block(lines[0][:9] + b"!" + lines[0][9:], *lines[1:]),
             octet % (0x21, 2), older),
            ("- at the end of a body line", block(lines[0], lines[1] + b"-", *lines[2:]),
             octet % (0x2D, 3), older),
            ("an octet above 7F inside a body line",
             block(lines[0], lines[1][:5] + b"\xa0" + lines[1][5:], *lines[2:]),
             octet % (0xA0, 3), older),
            ("a no-break space at the end of a body line",
             block(lines[0] + b"\xc2\xa0", *lines[1:]), octet % (0xC2, 2), older),
            ("a byte order mark in the body", block(lines[0], b"\xef\xbb\xbf" + lines[1],
                                                    *lines[2:]), octet % (0xEF, 3), older),
            ("= inside a body line", block(lines[0], lines[1][:8] + b"=" + lines[1][8:],
                                           *lines[2:]), padding % 3, older),
            ("a line of = alone between two body lines", block(lines[0], b"=", *lines[1:]),
             padding % 3, older),
            ("a third = at the end", block(*two[:-1], two[-1] + b"="), padding % (len(two) + 1),
             older),
            ("= after a whole last group", block(*whole[:-1], whole[-1] + b"=="),
             padding % (len(whole) + 1), older),
            ("a last character that makes no octet", block(*whole, b"Q"),
             "holds a last Base64 character that makes no octet (line %d)" % (len(whole) + 2) +
             body, older),
            ("an empty line between two body lines", block(lines[0], b"", *lines[1:]),
             "holds an empty line (line 3)" + body, older),
            ("a line of blanks alone between two body lines",
             block(lines[0], b" \t\r", *lines[1:]), "holds a line of blanks alone (line 3)" + body,
             older),
            ("two empty lines after the BEGIN line", block(b"", b"", *lines),
             "holds an empty line (line 3)" + body, older),
            ("an empty line before the END line", block(*lines, b""),
             "holds an empty line (line %d)" % (len(lines) + 2) + body, older),
            ("a BEGIN line before the END line", block(*lines, b"-----BEGIN NOTE-----"), in_body,
             older),
            ("a BEGIN line of the CRL's label before the END line",
             block(*lines, b"-----BEGIN X509 CRL-----"), in_body, older),
            ("two byte order marks before the BEGIN line",
             b"\xef\xbb\xbf\xef\xbb\xbf" + block(*lines),
             "holds a line with more than a PEM marker on it", older),
            ("a byte order mark before a later BEGIN line",
             block(*lines) + b"\xef\xbb\xbf" + pem_block("NOTE", b"a note"),
             "holds a line with more than a PEM marker on it", older),
        ]
        for number, (name, data, why, like) in enumerate(refused):
            self.assert_no_question_answered(name, self.written("octets_%d.crl" % number, data),
                                             data, cert, why, "%s: %s" % (why, shown), like)
        # When the fault keeps the list from decoding, the fault is told.
        undecoded = [
            ("a BEGIN line as the first body line", block(b"-----BEGIN NOTE-----", *lines),
             in_body),
            ("a BEGIN line of the CRL's label between two body lines",
             block(lines[0], b"-----BEGIN X509 CRL-----", *lines[1:]), in_body),
            ("a block of no list, holding !", block(b"MIIB!AAAA"), octet % (0x21, 2)),
            # No PEM: its first BEGIN line starts with the mark.
            ("a byte order mark before the BEGIN line after text",
             b"notes\n\xef\xbb\xbf" + block(*lines),
             "does not decode as a CRL (KRO_E_INVALID_ARG)"),
        ]
        for number, (name, data, why) in enumerate(undecoded):
            path = self.written("octets_undecoded_%d.crl" % number, data)
            for form in (["--serial", "05"], ["--cert", cert], ["--fields"], []):
                with self.subTest(file=name, form=form):
                    self.assertEqual(run(["crl"] + form + [path]),
                                     (1, b"", "kro-host: %s %s\n" % (path, why)))
            with self.subTest(file=name, form="standard input"):
                self.assertEqual(run(["crl", "--serial", "05", "-"], stdin=data),
                                 (1, b"", "kro-host: standard input %s\n" % why))
        # A DER list whose signature value holds a PEM block of a list that
        # revokes 05: openssl reads that block unless told the file is DER.
        inner = b"\n" + pem_block("X509 CRL", der["newer"])
        carrier = seq(*elements(content_of(der["older"]))[:2], bits(inner))
        why = 'holds "-----BEGIN X509 CRL-----" in its DER'
        for form, data in [("DER", carrier), ("Base64", base64.encodebytes(carrier))]:
            self.assert_no_question_answered(
                "a %s list holding a CRL block" % form,
                self.written("octets_carrier.%s" % form, data), data, cert, why,
                why + ": only its DER list is shown")
        with self.subTest(peer="openssl crl, the two readings and the carrier"):
            for data in (two_readings, carrier):
                peer = subprocess.run(["openssl", "crl", "-in", self.written("octets_peer", data),
                                       "-noout", "-text"], capture_output=True, text=True)
                self.assertIn("Serial Number: 05", peer.stdout)
        # Still answered: blanks on body lines, a first empty line, 00 outside
        # the block, a byte order mark before PEM (openssl skips it).
        newer = pem_block("X509 CRL", der["newer"])
        newer_lines = newer.split(b"\n")
        note = pem_block("NOTE", b"a note")
        answered = [
            ("blanks at the end of body lines", b"\n".join(
                newer_lines[:1] + [line + b" \t\r" for line in newer_lines[1:-2]] +
                newer_lines[-2:])),
            ("blanks inside a body line", newer.replace(newer_lines[1], newer_lines[1][:7] + b" " +
                                                       newer_lines[1][7:])),
            ("an empty line after the BEGIN line",
             newer.replace(b"CRL-----\n", b"CRL-----\n\n", 1)),
            ("00 after the BEGIN marker on its line",
             newer.replace(b"CRL-----\n", b"CRL-----\0\0\n", 1)),
            ("00 after the END marker on its line", newer[:-1] + b"\0\n"),
            ("lines of 00 after the block", newer + b"\0\0\0\n\0\n\0"),
            ("00 between a block of another label and the CRL's block",
             note + b"\0\0\n\0\n" + newer),
            ("00 after the END marker, no final line end", newer[:-1] + b"\0\0"),
            ("a byte order mark before the BEGIN line", b"\xef\xbb\xbf" + newer),
            ("a byte order mark before the BEGIN line, CR LF lines",
             b"\xef\xbb\xbf" + pem_block("X509 CRL", der["newer"], "\r\n")),
            ("a byte order mark, then a line of text", b"\xef\xbb\xbfA list\n" + newer),
            ("a byte order mark inside a line of text", b"A list \xef\xbb\xbf\n" + newer),
        ]
        for number, (name, data) in enumerate(answered):
            self.assert_answers_revoked(name, self.written("octets_answered_%d.crl" % number,
                                                           data), cert, data)
        with self.subTest(peer="openssl crl, a byte order mark"):
            self.assertEqual(subprocess.run(
                ["openssl", "crl", "-in", self.written("octets_bom", b"\xef\xbb\xbf" + newer),
                 "-noout"], capture_output=True).returncode, 0)
        # A DER list whose issuer name holds "-----BEGIN X" holds no CRL
        # block: it answers.
        named = begin_x_list(b"\x00" * 8)
        path = self.written("octets_named.crl", named)
        for source, stdin in [(path, b""), ("-", named)]:
            with self.subTest(file="a DER list whose issuer holds -----BEGIN X", source=source):
                code, out, err = run(["crl", "--serial", "05", source], stdin=stdin)
                self.assertEqual((code, err), (3, ""))
                self.assertTrue(out.startswith(b"revoked  yes\n"), out)

    def test_a_pem_list_shows_what_its_der_shows(self):
        """Every field of a PEM list, its identity (a hash of what the module
        keeps) included, is its DER twin's: of a list of indefinite length
        the module keeps all that follows it, padding too."""
        der = self.two_lists("twin")[3]
        small = bytes.fromhex(
            "3080302b300b06092a864886f70d01010b300d310b300906035504030c0243411"
            "70d3235303130313030303030305a300b06092a864886f70d01010b030100000000")
        twins = [
            ("a 65-octet list of indefinite length, one 00 after it", small),
            ("a list of indefinite length, padding after it", indefinite(der["newer"]) + b"\0\r\n"),
            ("a list of indefinite length", indefinite(der["newer"])),
            ("a list", der["newer"]),
        ]
        for number, (name, data) in enumerate(twins):
            der_path = self.written("twin_%d.der" % number, data)
            pem_path = self.written("twin_%d.pem" % number, pem_block("X509 CRL", data))
            for form in (["--fields"], []):
                with self.subTest(list=name, shown=form):
                    self.assertEqual(run(["crl"] + form + [pem_path]),
                                     run(["crl"] + form + [der_path]))
        self.assertIn(b"identity           0x1724E2F1\n",
                      run(["crl", "--fields", self.written("twin_0.pem", pem_block("X509 CRL",
                                                                                    small))])[1])
        # A body that would read as PEM itself (an indefinite-length list
        # whose CN holds "-----BEGIN X", then "X") is cut to its list.
        named = indefinite(begin_x_list(b"\x00\x11"))
        path = self.written("twin_named.pem", pem_block("X509 CRL", named + b"X"))
        code, out, err = run(["crl", path])
        self.assertEqual((code, err), (0, "kro-host: %s holds data after its CRL: only the "
                                          "first CRL is shown\n" % path))
        self.assertIn(b"-----BEGIN X", out)

    def test_a_file_without_a_crl_is_told_so(self):
        """A bundle of certificates holds no CRL: the first certificate does
        not decode as one, and nothing is said of what follows it."""
        bundle = b""
        for cert in (self.pki.leaf1, self.pki.ca1):
            with open(cert, "rb") as f:
                bundle += f.read()
        self.assertEqual(bundle.count(b"-----BEGIN CERTIFICATE-----"), 2)
        path = self.written("two_certificates.pem", bundle)
        for form in ([], ["--fields"], ["--serial", "05"], ["--cert", self.pki.leaf1]):
            with self.subTest(form=form, source="file"):
                self.assertEqual(run(["crl"] + form + [path]),
                                 (1, b"", "kro-host: %s does not decode as a CRL (KRO_E_DECODE)\n"
                                  % path))
        with self.subTest(source="standard input"):
            self.assertEqual(run(["crl", "--serial", "05", "-"], stdin=bundle),
                             (1, b"", "kro-host: standard input does not decode as a CRL "
                                      "(KRO_E_DECODE)\n"))

    def test_file_names_reach_no_terminal_raw(self):
        missing = os.path.join(self.tmp, "no\x1b[31m such.crl")
        shown = missing.replace("\x1b", "\\x1B")
        with self.subTest(case="missing"):
            self.assertEqual(run(["crl", "--serial", "05", missing]),
                             (1, b"", "kro-host: %s: No such file or directory\n" % shown))
        with open(self.pki.leaf1, "rb") as f:
            present = self.written("a\x1b]0;title\x07.crl", f.read())
        with self.subTest(case="not a CRL"):
            self.assertEqual(run(["crl", present]),
                             (1, b"", "kro-host: %s does not decode as a CRL (KRO_E_DECODE)\n"
                              % present.replace("\x1b", "\\x1B").replace("\x07", "\\x07")))

    def odd_prefix_module(self):
        """A decoder module whose exports begin with the prefix P ESC [31m
        FF (the assembler takes any octets in a quoted name); each of its
        functions answers KRO_E_FAILED. None without a C compiler."""
        compiler = shutil.which("cc") or shutil.which("gcc")
        if compiler is None:
            return None
        source = os.path.join(self.tmp, "odd_prefix.c")
        module = os.path.join(self.tmp, "odd_prefix.so")
        with open(source, "w") as f:
            f.write(r'''#define EXPORT(suffix) __asm__("\"P\033[31m\377" suffix "\"")
unsigned Init(void *c) EXPORT("Init");
unsigned Provider(char **t, int *n) EXPORT("GetProvider");
unsigned Format(char **t, int *n) EXPORT("GetFormat");
unsigned InitFacet(void *t) EXPORT("InitFacet");
unsigned Init(void *c) { (void)c; return 0xE100FFFFu; }
unsigned Provider(char **t, int *n) { (void)t; (void)n; return 0xE100FFFFu; }
unsigned Format(char **t, int *n) { (void)t; (void)n; return 0xE100FFFFu; }
unsigned InitFacet(void *t) { (void)t; return 0xE100FFFFu; }
''')
        subprocess.run([compiler, "-shared", "-fPIC", "-o", module, source], check=True,
                       capture_output=True)
        return module

    def test_command_line_text_is_echoed_escaped(self):
        """Each message and output line that repeats text of the command line
        shows its ESC and its octet that is not UTF-8 as \\xHH, never raw."""
        odd, shown = b"\x1b[31m\xff", "\\x1B[31m\\xFF"
        p12 = os.fsencode(os.path.join(DATA, "pkcs12", "keysig.p12"))
        crl, leaf1 = os.fsencode(self.pki.crl1), os.fsencode(self.pki.leaf1)
        option, unknown = b"-" + odd, "kro-host: unknown option -{0}"
        module = self.odd_prefix_module()
        # (case, arguments, exit code, the stream and the line it holds, with
        # {0} for the text shown)
        cases = [
            ("command", [b"x" + odd], 2, "err", "kro-host: unknown command x{0}"),
            ("option before the command", [option], 2, "err", unknown),
            ("load option", [b"load", option], 2, "err", unknown),
            ("decoder option", [b"decoder", option], 2, "err", unknown),
            ("cert option", [b"cert", option, leaf1], 2, "err", unknown),
            ("ocsp option", [b"ocsp", crl, option], 2, "err", unknown),
            ("crl option", [b"crl", option, crl], 2, "err", unknown),
            ("p12 option", [b"p12", option, p12, b"x"], 2, "err", unknown),
            ("sniff option", [b"sniff", option], 2, "err", unknown),
            ("tsp-request option", [b"tsp-request", option], 2, "err", unknown),
            ("ocsp-request option", [b"ocsp-request", leaf1, option], 2, "err", unknown),
            ("oid option", [b"oid", option, b"name", b"1.2"], 2, "err", unknown),
            ("readers option", [b"readers", option], 2, "err", unknown),
            ("apdu option", [b"apdu", option, b"00"], 2, "err", unknown),
            ("oid command", [b"oid", b"x" + odd, b"1.2"], 2, "err",
             "kro-host: unknown oid command x{0}"),
            ("decoder prefix", [b"decoder", b"kroRevListReader.so", b"P" + odd], 2, "err",
             "kro-host: P{0} is not a known prefix: give WORD and SLOTS"),
            # The module loads under the prefix, and its Init fails.
            ("decoder prefix line",
             module and [b"decoder", os.fsencode(module), b"P" + odd, b"0", b"4"], 1, "out",
             "prefix   P{0}"),
            ("load export line", [b"load", b"kroRevListReader.so", b"Dec" + odd], 1, "out",
             "export " + ("Dec" + shown).ljust(32) + " missing"),
            ("p12 environment variable", [b"p12", p12, b"env:KRO" + odd], 1, "err",
             "kro-host: the environment variable KRO{0} is not set"),
        ]
        for name, args, status, stream, line in cases:
            with self.subTest(case=name):
                if args is None:
                    self.skipTest("no C compiler for the module")
                p = subprocess.run([HOST] + args, capture_output=True)
                self.assertEqual(p.returncode, status, p.stderr)
                self.assertNotIn(b"\x1b", p.stdout + p.stderr)
                self.assertNotIn(b"\xff", p.stdout + p.stderr)
                lines = (p.stdout if stream == "out" else p.stderr).decode().splitlines()
                self.assertIn(line.format(shown), lines)
        with self.subTest(case="p12 env: without a name"):
            # A usage error, before the file is read.
            code, out, err = run(["p12", self.missing, "env:"])
            self.assertEqual((code, out), (2, b""))
            self.assertEqual(err.splitlines()[0],
                             "kro-host: env: needs the name of an environment variable")

    def test_every_message_names_its_file_operand_shown(self):
        """Each message that names a file operand shows the name with its
        control characters as \\xHH, and "-" as standard input; the
        refusals of a question about a list read from standard input call it
        "the list"."""
        pki = self.pki

        def odd(path, tag):
            """A copy of `path` under a name that holds ESC."""
            copy = os.path.join(self.tmp, "odd \x1b[31m%s%s" % (tag, os.path.splitext(path)[1]))
            shutil.copy(path, copy)
            return copy

        def shown(path):
            return path.replace("\\", "\\\\").replace("\x1b", "\\x1B")

        leaf1, ca2 = odd(pki.leaf1, "leaf1"), odd(pki.ca2, "ca2")
        no_name_crl, no_name_cert, _ = pki.issuer_lists()["RDN without its SEQUENCE"]
        critical = pki.critical["unknown critical, DER"]
        serials = pki.serial_lists()
        # By name the issuer of leaf2 (ca2's subject, no subject key
        # identifier), over a public key whose BIT STRING holds no octets.
        keyless = pki.raw_cert("keyless_ca2", "ca1", 0x42, [], subject=pki.subject_der("ca2"),
                               spki=seq(seq(oid("1.2.840.10045.2.1"), oid("1.2.840.10045.3.1.7")),
                                        bits(b"")))
        no_key = self.written("no_key.pem", b"not a key\n")
        unsuccessful = self.written("unsuccessful.der", seq(tlv(0x0A, b"\x01")))
        key1, key2 = pki.path("ca1.key"), pki.path("ca2.key")
        cannot_cert = "{0} cannot answer for the certificate: "
        cannot_serial = "{0} cannot answer for the serial: "
        on_list = ("it carries the critical CRL extension %s, which kro-host does not process"
                   % UNKNOWN_EXT)
        the_list, stdin = "the list", "standard input"
        # (message, its command line around FILE, the file, the message with
        # {0} for the file's name and "status" for a module's status, the
        # name of standard input there)
        cases = [
            ("a list of another issuer", lambda f: ["crl", "--cert", pki.leaf1, f], pki.crl2,
             "{0} is not from the certificate's issuer: its issuer name is not the "
             "certificate's", the_list),
            ("a list past its nextUpdate", lambda f: ["crl", "--cert", pki.good1, f],
             pki.lists["expired"], cannot_cert + "its nextUpdate 200201000000Z has passed",
             the_list),
            ("a list of some reasons without the serial",
             lambda f: ["crl", "--cert", pki.kc_unlisted, f], pki.crl1,
             cannot_cert + "it covers only the reasons keyCompromise for this certificate (the "
             "reasons of the certificate's cRLDistributionPoints), and the serial is not on it",
             the_list),
            ("--cert, a list whose issuer is no Name",
             lambda f: ["crl", "--cert", no_name_cert, f], no_name_crl,
             cannot_cert + "its issuer cannot be read", the_list),
            ("--cert, an unprocessed critical extension",
             lambda f: ["crl", "--cert", pki.good1, f], critical, cannot_cert + on_list,
             the_list),
            ("--serial, another --issuer",
             lambda f: ["crl", "--serial", "05", "--issuer", "Other CA", f], pki.crl2,
             cannot_serial + 'it holds the certificates of "Other CAOther Org", not of '
             '"Other CA"', the_list),
            ("--serial, an --issuer with a quote and a right-to-left override",
             lambda f: ["crl", "--serial", "05", "--issuer", 'Other "CA"\u202e', f], pki.crl2,
             cannot_serial + 'it holds the certificates of "Other CAOther Org", not of '
             r'"Other \"CA\"\xE2\x80\xAE"', the_list),
            ("--serial, an unprocessed critical extension",
             lambda f: ["crl", "--serial", "05", f], critical, cannot_serial + on_list,
             the_list),
            ("--serial, an entry serial that is no DER INTEGER",
             lambda f: ["crl", "--serial", "05", f], serials["00 before one octet"],
             cannot_serial + "its entry 1 (serial 0005) carries a serial that is not a DER "
             "INTEGER", the_list),
            ("--serial, a list whose issuer is no Name",
             lambda f: ["crl", "--serial", "05", f], no_name_crl,
             cannot_serial + "its issuer cannot be read", the_list),
            ("a list that does not decode", lambda f: ["crl", "--serial", "05", f], pki.leaf1,
             "{0} does not decode as a CRL (status)", stdin),
            ("crl CERT that is no certificate", lambda f: ["crl", "--cert", f, pki.crl1],
             pki.crl1, "{0} is not a certificate (status)", stdin),
            ("crl CERT whose serial is no DER INTEGER",
             lambda f: ["crl", "--cert", f, pki.crl1], serials["certificate 007F01020304"],
             "{0}: its serial is not a DER INTEGER", stdin),
            ("cert FILE that is no certificate", lambda f: ["cert", f], pki.crl1,
             "{0} does not decode as a certificate (status)", stdin),
            ("ocsp FILE that is no response", lambda f: ["ocsp", f], pki.crl1,
             "{0} does not decode as an OCSP response (status)", stdin),
            ("ocsp FILE of an unsuccessful response", lambda f: ["ocsp", f], unsuccessful,
             "{0}: response status malformedRequest (1)", stdin),
            ("ocsp-request CERT not issued by ISSUER", lambda f: ["ocsp-request", f, ca2],
             pki.leaf1, "{0} was not issued by %s: its issuer name is not the subject name of %s"
             % (shown(ca2), shown(ca2)), stdin),
            ("ocsp-request ISSUER that did not issue CERT",
             lambda f: ["ocsp-request", leaf1, f], pki.ca2,
             "%s was not issued by {0}: its issuer name is not the subject name of {0}"
             % shown(leaf1), stdin),
            ("ocsp-request ISSUER of another key", lambda f: ["ocsp-request", leaf1, f],
             pki.twin1, "%s was not issued by {0}: its authority key identifier is not the "
             "subject key identifier of {0}" % shown(leaf1), stdin),
            ("ocsp-request ISSUER without a readable public key",
             lambda f: ["ocsp-request", pki.leaf2, f], keyless,
             "{0} has no readable public key", stdin),
            ("ocsp-request SIGNER that is no certificate",
             lambda f: ["ocsp-request", pki.leaf1, pki.ca1, f, key1], key1,
             "{0} is not a certificate (status)", stdin),
            ("ocsp-request KEY that is no key",
             lambda f: ["ocsp-request", pki.leaf1, pki.ca1, pki.ca1, f], no_key,
             "{0} is not an RSA or EC private key (PKCS#8, or SEC1 for EC)", stdin),
            ("ocsp-request KEY of another certificate",
             lambda f: ["ocsp-request", pki.leaf1, pki.ca1, pki.ca1, f], key2,
             "{0} is not the private key of the signer certificate", stdin),
        ]
        for number, (name, args, path, message, stdin_name) in enumerate(cases):
            with open(path, "rb") as f:
                data = f.read()
            copy = odd(path, "case%d" % number)
            for source, operand, named, given in [("file", copy, shown(copy), b""),
                                                  ("standard input", "-", stdin_name, data)]:
                with self.subTest(message=name, source=source):
                    code, _, err = run(args(operand), stdin=given)
                    err = re.sub(r"\(KRO_E_\w+\)$", "(status)", err, flags=re.M)
                    self.assertEqual((code, err),
                                     (1, "kro-host: %s\n" % message.format(named)))

    def test_ocsp_request_refuses_mismatched_parts(self):
        pki = self.pki
        sec1 = os.path.join(self.tmp, "ca1.sec1.pem")
        openssl("ec", "-in", pki.path("ca1.key"), "-out", sec1)
        cases = [
            ("signed, PKCS#8 key", [pki.leaf1, pki.ca1, pki.ca1, pki.path("ca1.key")], 0, ""),
            ("signed, SEC1 key", [pki.leaf1, pki.ca1, pki.ca1, sec1], 0, ""),
            ("key of another certificate", [pki.leaf1, pki.ca1, pki.ca1, pki.path("ca2.key")],
             1, "is not the private key of the signer certificate"),
            ("issuer that did not issue", [pki.leaf1, pki.ca2], 1, "was not issued by"),
            ("leaf as its own issuer", [pki.leaf1, pki.leaf1], 1, "was not issued by"),
            ("issuer's name, another key", [pki.leaf1, pki.twin1], 1,
             "its authority key identifier is not the subject key identifier of"),
        ]
        for name, args, status, message in cases:
            with self.subTest(case=name):
                code, out, err = run(["ocsp-request"] + args)
                self.assertEqual(code, status, err)
                self.assertIn(message, err)
                if status == 0:
                    text = ocsp_request_text(self.tmp, out)
                    self.assertIn(b"Serial Number: 1234", text)
                    self.assertIn(b"ecdsa-with-SHA256", text)

    def test_p12_password_sources_and_schemes(self):
        p12 = os.path.join(DATA, "pkcs12", "keysig.p12")
        good = run(["p12", p12, "kro-Test1"])
        self.assertEqual(good[0], 0)
        env = dict(os.environ, KRO_P12_PASSWORD="kro-Test1")
        self.assertEqual(run(["p12", p12, "env:KRO_P12_PASSWORD"], env=env), good)
        self.assertEqual(run(["p12", p12, "-"], stdin=b"kro-Test1\n"), good)
        code, _, err = run(["p12", p12, "env:KRO_NO_SUCH_VARIABLE"])
        self.assertEqual(code, 1)
        self.assertIn("KRO_NO_SUCH_VARIABLE is not set", err)
        # A wrong password with schemes the module reads; a file in the
        # current PBES2/AES form, whose scheme it does not read.
        # The explanation goes to standard error, prefixed, never into the
        # key file on standard output.
        code, out, err = run(["p12", p12, "wrong"])
        self.assertEqual((code, out), (1, b""))
        self.assertIn("kro-host: P12Decode: KRO_E_DECRYPT\n", err)
        self.assertIn("kro-host: the module reads these schemes: the password is wrong", err)
        modern = os.path.join(self.tmp, "modern.p12")
        openssl("pkcs12", "-export", "-in", self.pki.leaf1, "-inkey", self.pki.path("leaf1.key"),
                "-passout", "pass:secret", "-out", modern)
        code, out, err = run(["p12", modern, "secret"])
        self.assertEqual((code, out), (1, b""))
        self.assertIn("1.2.840.113549.1.5.13 (PBES2) with 1.2.840.113549.1.5.12 (PBKDF2), "
                      "2.16.840.1.101.3.4.1.42 (aes-256-cbc), 2048 iterations: not read by the "
                      "module", err)
        self.assertIn("kro-host: the module does not read a scheme of this file", err)

    def test_p12_refusals_name_their_cause(self):
        pki = self.pki
        key, cert = pki.path("leaf1.key"), pki.leaf1

        def generated(name, *options):
            path = os.path.join(self.tmp, name)
            subprocess.run([sys.executable, os.path.join(HERE, "gen_p12.py"), key, cert, path]
                           + list(options), check=True)
            return path

        def exported(name, *options, legacy=True):
            path = os.path.join(self.tmp, name)
            openssl("pkcs12", "-export", *(["-legacy"] if legacy else []), "-in", cert,
                    "-inkey", key, "-out", path, *options)
            return path

        wrong_password = "the module reads these schemes: the password is wrong"
        cases = [
            # An empty password in both of its forms.
            ("empty password as 00 00", generated("empty_bmp.p12"), "", 0, None),
            ("empty password as no octets",
             generated("empty_octets.p12", "--empty-as-no-octets"), "", 0, None),
            ("empty password from openssl", exported("empty_openssl.p12", "-passout", "pass:"),
             "", 0, None),
            ("iterations above the cap",
             exported("iterations.p12", "-passout", "pass:x", "-iter", "1000001"), "x", 1,
             "an iteration count is above the module's limit of 1,000,000"),
            # Five key bags of 1,000,000 and the certificates' 2048: each
            # within the cap, their sum above the file's.
            ("iterations summed above the file's cap",
             generated("iterations_sum.p12", "--password", "x", "--key-bags", "5",
                       "--key-bag-iterations", "1000000"), "x", 1,
             "the iteration counts add up to 10004096 derivation rounds"),
            ("key bag without a local key identifier",
             generated("no_key_id.p12", "--password", "x", "--no-bag-attributes"), "x", 1,
             "no shrouded key bag in the file's unencrypted part carries a local key "
             "identifier"),
            ("wrong password", generated("wrong.p12", "--password", "right"), "wrong", 1,
             wrong_password),
            # openssl's default PBES2: the scheme is the cause, and its
            # PBKDF2 iteration count is listed.
            ("PBES2 with PBKDF2",
             exported("pbkdf2.p12", "-passout", "pass:x", "-iter", "4321", legacy=False), "x", 1,
             "shrouded key bag 1.2.840.113549.1.5.13 (PBES2) with 1.2.840.113549.1.5.12 "
             "(PBKDF2), 2.16.840.1.101.3.4.1.42 (aes-256-cbc), 4321 iterations: not read by "
             "the module"),
        ]
        for name, path, password, status, cause in cases:
            with self.subTest(case=name):
                code, out, err = run(["p12", path, password])
                self.assertEqual(code, status, err)
                if status == 0:
                    self.assertTrue(out.startswith(b"keys: 1 (KRO_OK)\n"), out)
                    self.assertIn(b"-----BEGIN PRIVATE KEY-----", out)
                    continue
                self.assertEqual(out, b"")
                self.assertIn("kro-host: " + cause, err)
                if cause != wrong_password:
                    self.assertNotIn("password is wrong", err)

    def test_p12_lists_iteration_counts_as_the_file_holds_them(self):
        # The key bag's iteration count INTEGER holds each row's content
        # octets (its key is encrypted with 2048 iterations, the password
        # given is wrong): the listing shows the INTEGER's value, sign and
        # all, and the verdict judges that value. The certificates' part
        # keeps its 2048.
        pki = self.pki
        outside = "iteration count outside the module's 1 to 1,000,000"
        read = "read by the module"
        cases = [
            ("negative", "fb", "-5 iterations", outside),
            ("negative in four octets", "fffffffb", "-5 iterations", outside),
            ("eight octets, top bit set", "80" + "00" * 7, "-9223372036854775808 iterations",
             outside),
            ("2^63 in nine octets", "0080" + "00" * 7, "9223372036854775808 iterations",
             outside),
            ("twenty octets", "01" + "00" * 19, "%d iterations" % (1 << 152), outside),
            ("negative, twenty octets", "80" + "00" * 19, "%d iterations" % -(1 << 159),
             outside),
            ("256 octets, the longest listed by value", "7f" + "ff" * 255,
             "%d iterations" % ((1 << 2047) - 1), outside),
            ("257 octets, listed by length", "01" + "00" * 256,
             "an iteration count of 257 octets", outside),
            ("negative, 257 octets", "80" + "00" * 256,
             "a negative iteration count of 257 octets", outside),
            # The length counts the value's octets, redundant sign octets left out.
            ("2^2048 in 267 octets", "00" * 10 + "01" + "00" * 256,
             "an iteration count of 257 octets", outside),
            ("2048 in 300 octets", "00" * 298 + "0800", "2048 iterations", read),
            ("zero", "00", "0 iterations", outside),
            ("one", "01", "1 iteration", read),
            ("2048", "0800", "2048 iterations", read),
        ]
        prefix = ("kro-host: shrouded key bag 1.2.840.113549.1.12.1.3 "
                  "(pbeWithSHAAnd3-KeyTripleDES-CBC)")
        certificates = ("kro-host: encrypted data   1.2.840.113549.1.12.1.3 "
                        "(pbeWithSHAAnd3-KeyTripleDES-CBC), 2048 iterations: read by the module\n")
        for number, (name, content, listed, verdict) in enumerate(cases + [
                # An INTEGER of no octets has no value: no count is listed.
                ("no octets", "", None, "iteration count not readable")]):
            with self.subTest(case=name):
                path = os.path.join(self.tmp, "count%d.p12" % number)
                subprocess.run([sys.executable, os.path.join(HERE, "gen_p12.py"),
                                pki.path("leaf1.key"), pki.leaf1, path, "--password", "x",
                                "--key-bag-count-octets", content], check=True)
                code, out, err = run(["p12", path, "wrong"])
                self.assertEqual((code, out), (1, b""))
                line = prefix + (", " + listed if listed else "") + ": " + verdict + "\n"
                self.assertIn(line, err)
                self.assertIn(certificates, err)
                above = ("kro-host: an iteration count is above the module's limit of "
                         "1,000,000 (or below 1)\n")
                self.assertEqual(above in err, verdict == outside, err)

    def test_p12_password_typed_on_the_terminal(self):
        import pty
        import select
        p12 = os.path.join(DATA, "pkcs12", "keysig.p12")
        # The prompt names a file whose name holds ESC with it escaped.
        odd = os.path.join(self.tmp, "terminal \x1b[31m.p12")
        shutil.copy(p12, odd)
        for path, shown in [(p12, p12), (odd, odd.replace("\x1b", "\\x1B"))]:
            with self.subTest(file=shown):
                saved = os.path.join(self.tmp, "terminal_keys.txt")
                pid, terminal = pty.fork()
                if pid == 0:
                    # The child's standard streams are the terminal; keys go to a file.
                    os.execv("/bin/sh", ["sh", "-c", 'exec "$0" p12 "$1" - > "$2"', HOST, path,
                                         saved])
                seen = b""
                prompted = False

                def read_terminal(until):
                    # A guard against a child that never prompts, not a timing check.
                    nonlocal seen
                    while until not in seen:
                        ready, _, _ = select.select([terminal], [], [], 60)
                        if not ready:
                            return False
                        try:
                            chunk = os.read(terminal, 4096)
                        except OSError:
                            return until in seen
                        if not chunk:
                            return until in seen
                        seen += chunk
                    return True

                try:
                    # Both names end so: a prompt that names the file otherwise fails
                    # here, not at the guard's time limit.
                    prompted = (read_terminal(b".p12: ") and
                                b"Password for " + shown.encode() + b": " in seen)
                    self.assertTrue(prompted, seen)
                    os.write(terminal, b"kro-Test1\n")
                    read_terminal(b"\0never")
                finally:
                    if not prompted:
                        os.kill(pid, 9)
                    _, status = os.waitpid(pid, 0)
                    os.close(terminal)
                self.assertEqual(os.waitstatus_to_exitcode(status), 0, seen)
                self.assertNotIn(b"kro-Test1", seen)
                self.assertNotIn(b"\x1b", seen)
                with open(saved, "rb") as f:
                    self.assertEqual(f.read(), run(["p12", p12, "kro-Test1"])[1])

    def test_decoder_finds_a_bare_module_name(self):
        code, out, _ = run(["decoder", "kroRevListReader.so"])
        self.assertEqual(code, 0)
        self.assertIn(b"init     0x", out)
        code, out, _ = run(["load", "kroRevListReader.so", "DecCrl_Init"])
        self.assertIn(b"thread registry", out)

    @unittest.skipIf(os.environ.get("KRO_SANITIZED"),
                     "a sanitizer's quarantine and shadow memory decide the peak")
    def test_crl_listing_memory_stays_near_the_decode(self):
        # 200,000 entries of distinct serials: about 6 MB of DER and 28 MB
        # of XML. Writing the XML may add at most 16 MiB to the peak of the
        # decode alone (a serial check: decode, index, one lookup); the whole
        # text built at once added about 54 MiB.
        crl = os.path.join(self.tmp, "large.crl")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_large_crl.py"), crl, "200000"],
                       check=True)

        def peak(args):
            code, err, kib = peak_kib(args)
            self.assertEqual(code, 0, err)
            return kib

        decode = peak(["crl", "--serial", "00", crl])
        listing = peak(["crl", crl])
        self.assertLessEqual(listing, decode + 16 * 1024,
                             "peak %d KiB against %d KiB for the decode" % (listing, decode))

    def test_option_without_its_value_is_named(self):
        cases = [
            ("cert", ["cert", "--module"], "--module"),
            ("cert, after FILE", ["cert", self.pki.leaf1, "--module"], "--module"),
            ("cert --fields", ["cert", "--fields", "--module"], "--module"),
            ("ocsp", ["ocsp", "--module"], "--module"),
            ("ocsp --cert-module", ["ocsp", "x.der", "--cert-module"], "--cert-module"),
            ("crl", ["crl", "--module"], "--module"),
            ("p12", ["p12", "--module"], "--module"),
            ("tsp-request", ["tsp-request", "--module"], "--module"),
            ("sniff", ["sniff", "--module"], "--module"),
            ("oid", ["oid", "--module"], "--module"),
            ("readers", ["readers", "--module"], "--module"),
            ("watch", ["watch", "--module"], "--module"),
            ("apdu", ["apdu", "--module"], "--module"),
        ]
        for name, args, option in cases:
            with self.subTest(case=name):
                code, out, err = run(args)
                self.assertEqual(code, 2, err)
                self.assertEqual(err.splitlines()[0], "kro-host: %s needs a value" % option)
                self.assertEqual(out, b"")

    def test_apdu_hex_is_checked_before_connecting(self):
        # Refused as a usage error before the terminal module is loaded, so
        # without a pcscd, a reader or a card.
        for name, hex_text in [("not hex", "zz"), ("odd digit count", "00A4040"),
                               ("empty", ""), ("blank inside", "00 A4"), ("0x prefix", "0x00A4")]:
            with self.subTest(case=name):
                code, out, err = run(["apdu", "No Such Reader 00 00", hex_text])
                self.assertEqual(code, 2, err)
                self.assertEqual(err.splitlines()[0],
                                 'kro-host: HEX is not an APDU in hex digits: "%s"' % hex_text)
                self.assertEqual(out, b"")
        # Good hex goes on to the reader, which is not there.
        code, _, err = run(["apdu", "No Such Reader 00 00", "00A4040C"])
        self.assertEqual(code, 1, err)
        self.assertNotIn("HEX", err)

    def test_help_names_the_default_modules_by_their_plain_paths(self):
        modules = os.path.join(os.path.dirname(os.path.dirname(HOST)), "modules")
        cases = [
            ("cert", ["kroX509Reader.so"]),
            ("ocsp", ["kroStatusRespReader.so", "kroX509Reader.so"]),
            ("crl", ["kroRevListReader.so"]),
            ("p12", ["kroKeyBagReader.so"]),
            ("tsp-request", ["kroStampReqReader.so"]),
            ("sniff", ["kroFormatSniffer.so"]),
            ("oid", ["kroObjIdRegistry.ols"]),
            ("readers", ["kroSmartcardPort.so"]),
            ("watch", ["kroSmartcardPort.so"]),
            ("apdu", ["kroSmartcardPort.so"]),
        ]
        for command, names in cases:
            with self.subTest(command=command):
                code, out, _ = run([command, "--help"])
                self.assertEqual(code, 0)
                # Module paths only (crl's --issuer default is a text).
                defaults = [d for d in re.findall(r"default: ([^)]*)\)", out.decode())
                            if d.startswith("/")]
                self.assertEqual(defaults, [os.path.join(modules, n) for n in names])
                for path in defaults:
                    self.assertTrue(os.path.isfile(path), path)

    def test_files_larger_than_a_module_takes_are_refused_unread(self):
        # Sparse files: no disk space, and reading them would show in the
        # peak memory. A run that reads them meets the address space cap.
        # Every command that hands a whole file to a module, each file it
        # reads (tsp-request hashes a file of any size as it reads).
        limit = 2**31 - 1
        big = os.path.join(self.tmp, "big.bin")
        over = os.path.join(self.tmp, "one_over.bin")
        for path, size in [(big, 3 * 2**30), (over, limit + 1)]:
            with open(path, "wb") as f:
                f.truncate(size)
        cap = None if os.environ.get("KRO_SANITIZED") else 2**30
        pki = self.pki
        commands = [(name, args) for name, args, _ in self.commands() if name != "tsp-request"]
        commands += [
            ("crl --fields", lambda f: ["crl", "--fields", f]),
            ("crl --cert, the list", lambda f: ["crl", "--cert", pki.leaf1, f]),
            ("ocsp --fields", lambda f: ["ocsp", "--fields", f]),
            ("ocsp-request SIGNER",
             lambda f: ["ocsp-request", pki.leaf1, pki.ca1, f, pki.path("ca1.key")]),
            ("ocsp-request KEY", lambda f: ["ocsp-request", pki.leaf1, pki.ca1, pki.ca1, f]),
        ]
        baseline = peak_kib(["sniff", self.pki.leaf1])[2]
        for name, make_args in commands:
            for case, path, stdin_path, shown in [
                    ("3 GiB", big, None, big),
                    ("one byte over", over, None, over),
                    ("standard input from 3 GiB", "-", big, "standard input")]:
                with self.subTest(command=name, case=case):
                    code, err, peak = peak_kib(make_args(path), stdin_path, cap)
                    self.assertEqual(code, 1, err)
                    self.assertEqual(err, "kro-host: %s: larger than %d bytes, the most a "
                                          "module takes\n" % (shown, limit))
                    self.assertLess(peak, baseline + 16 * 1024)

    def test_what_is_handed_over_above_a_modules_cap_names_the_cap(self):
        # The certificate module takes 1 MiB as given, the OCSP response
        # module 4 MiB: what the host would hand over is checked, the picked
        # PEM block, not the file.
        pki = self.pki
        with open(pki.leaf1, "rb") as f:
            leaf = f.read()

        def pem_block(label, size):
            line = b"A" * 64 + b"\n"
            return (b"-----BEGIN %s-----\n" % label + line * (size // len(line) + 1) +
                    b"-----END %s-----\n" % label)

        def written(name, content):
            path = os.path.join(self.tmp, name)
            with open(path, "wb") as f:
                f.write(content)
            return path

        big_cert = written("cap_cert.pem", pem_block(b"CERTIFICATE", 2**20))
        big_der = written("cap_cert.der", b"\x30\x84\x00\x10\x00\x04" + b"\x00" * 2**20)
        # A bundle far above the cap whose certificate block is small.
        beside = written("cap_beside.pem", pem_block(b"JUNK", 3 * 2**20) + leaf)
        big_ocsp = written("cap_ocsp.pem", pem_block(b"OCSP RESPONSE", 4 * 2**20))
        cert_cap = ("does not load as a certificate (larger than 1048576 bytes, the most the "
                    "certificate module takes)")
        cases = [
            ("cert, PEM block", ["cert", big_cert], big_cert, cert_cap),
            ("cert, DER", ["cert", big_der], big_der, cert_cap),
            ("cert --fields", ["cert", "--fields", big_cert], big_cert, cert_cap),
            ("crl --cert", ["crl", "--cert", big_cert, pki.crl1], big_cert, cert_cap),
            ("ocsp-request CERT", ["ocsp-request", big_cert, pki.ca1], big_cert, cert_cap),
            ("ocsp", ["ocsp", big_ocsp], big_ocsp,
             "does not load as an OCSP response (larger than 4194304 bytes, the most the "
             "OCSP response module takes)"),
        ]
        for name, args, path, message in cases:
            with self.subTest(case=name):
                code, out, err = run(args)
                self.assertEqual((code, out), (1, b""), err)
                self.assertEqual(err, "kro-host: %s %s\n" % (path, message))
        # The certificate picked from beside the large block answers.
        self.assertEqual(run(["cert", beside]), run(["cert", pki.leaf1]))
        self.assertEqual(run(["crl", "--cert", beside, pki.crl1])[0], 3)

    def test_certificate_after_many_blocks_answers_near_the_files_size(self):
        # 100,000 other blocks (70 MB) before the certificate: the host hands
        # the module the one block it picked, read into one buffer of the
        # file's size and cut there.
        pki = self.pki
        with open(pki.leaf1, "rb") as f:
            leaf = f.read()
        with open(pki.path("leaf1.key"), "rb") as f:
            key = f.read()
        other = key.replace(b"PRIVATE KEY", b"OTHER THING")
        other += b"x" * (700 - len(other) % 700 - 1) + b"\n"
        bundle = os.path.join(self.tmp, "bundle.pem")
        with open(bundle, "wb") as f:
            for _ in range(100000):
                f.write(other)
            f.write(leaf)
        size = os.path.getsize(bundle)
        self.assertGreater(size, 60 * 2**20)
        self.assertEqual(run(["cert", bundle]), run(["cert", pki.leaf1]))
        with open(bundle, "rb") as f:
            self.assertEqual(run(["cert", "-"], stdin=f.read()), run(["cert", pki.leaf1]))
        if not os.environ.get("KRO_SANITIZED"):
            baseline = peak_kib(["cert", pki.leaf1])[2]
            code, err, peak = peak_kib(["cert", bundle])
            self.assertEqual(code, 0, err)
            self.assertLess(peak, baseline + size // 1024 + 16 * 1024)

    def test_a_list_that_does_not_load_or_decode_says_so(self):
        pki = self.pki
        zeros = os.path.join(self.tmp, "zeros_100.bin")
        with open(zeros, "wb") as f:
            f.write(bytes(100))
        forms = [
            ("listing", lambda f: ["crl", f]),
            ("--fields", lambda f: ["crl", "--fields", f]),
            ("--serial", lambda f: ["crl", "--serial", "1234", f]),
            ("--cert", lambda f: ["crl", "--cert", pki.leaf1, f]),
        ]
        # Zeros are no DER at all; a certificate is DER but no CertificateList.
        cases = [("zeros", zeros, "does not load as a CRL (KRO_E_INVALID_ARG)"),
                 ("a certificate", pki.leaf1, "does not decode as a CRL (KRO_E_DECODE)")]
        for form, make_args in forms:
            for name, path, message in cases:
                with self.subTest(form=form, case=name):
                    code, out, err = run(make_args(path))
                    self.assertEqual((code, out), (1, b""), err)
                    self.assertEqual(err, "kro-host: %s %s\n" % (path, message))

    def test_tsp_request_hashes_the_file_as_it_reads(self):
        big = os.path.join(self.tmp, "zeros_200m.bin")
        with open(big, "wb") as f:
            f.truncate(200 * 2**20)
        empty = os.path.join(self.tmp, "empty.bin")
        open(empty, "wb").close()
        cases = [("empty", empty), ("certificate", self.pki.leaf1), ("200 MB of zeros", big)]
        baseline = peak_kib(["tsp-request", empty])[2]
        for name, path in cases:
            with self.subTest(case=name):
                code, out, err = run(["tsp-request", path])
                self.assertEqual((code, err), (0, ""))
                peer = subprocess.run(["openssl", "ts", "-query", "-data", path, "-sha256",
                                       "-no_nonce"], capture_output=True, check=True).stdout
                self.assertEqual(out, peer)
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        digest.update(block)
                self.assertIn(digest.digest(), out)
                # The file is never held whole.
                code, err, peak = peak_kib(["tsp-request", path])
                self.assertEqual(code, 0, err)
                self.assertLess(peak, baseline + 16 * 1024)

    @unittest.skipIf(os.environ.get("KRO_SANITIZED"),
                     "a sanitizer's shadow memory adds to the peak")
    def test_a_file_is_held_once_beside_the_module_copy(self):
        # The module takes a copy of the bytes; the host reads them into one
        # buffer and hands them over without a copy of its own (200 MB of
        # zeros: no CRL, which the CRL module says on loading them).
        size = 200 * 2**20
        big = os.path.join(self.tmp, "zeros_200m.bin")
        with open(big, "wb") as f:
            f.truncate(size)
        baseline = max(peak_kib(["sniff", self.pki.leaf1])[2], peak_kib(["crl", self.pki.crl1])[2])
        no_crl = "kro-host: %s does not load as a CRL (KRO_E_INVALID_ARG)\n"
        for name, args, stdin_path, code_and_err in [
                ("sniff FILE", ["sniff", big], None, (0, "")),
                ("sniff - from the file", ["sniff", "-"], big, (0, "")),
                ("crl FILE", ["crl", big], None, (1, no_crl % big)),
                ("crl - from the file", ["crl", "-"], big, (1, no_crl % "standard input"))]:
            with self.subTest(case=name):
                code, err, peak = peak_kib(args, stdin_path)
                self.assertEqual(code, code_and_err[0], err)
                self.assertLess(peak, baseline + 2 * size // 1024 + 16 * 1024)
                self.assertEqual(err, code_and_err[1])


if __name__ == "__main__":
    HOST = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.join(os.path.abspath(sys.argv.pop(1)), "tests", "data")
    unittest.main()
