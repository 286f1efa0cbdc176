#!/usr/bin/env python3
"""kro-host reads a file alike through every door: DER, PEM, and Base64 text
of either. A question is answered, and a request built, only from a file
that every reader reads as the same list or certificate; the listing and
`cert` show what they read and say what else the file holds.

kro_host_doors_test.py KRO_HOST SOURCE_DIR [unittest options]"""
import base64
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "data", "crl"))
import kro_host_cli_test as cli  # noqa: E402
from kro_host_cli_test import (Pki, WholeFileChecks, ext, integer, ocsp_request_text,  # noqa: E402
                               pem_block, run, seq, set_, oid, tlv, utctime, utf8)
from gen_two_readings import two_readings_certificate  # noqa: E402

BODY = " in the body of its X509 CRL block"
CERT_BODY = " in the body of its CERTIFICATE block"


def block(*body, label=b"X509 CRL"):
    return b"\n".join([b"-----BEGIN " + label + b"-----", *body, b"-----END " + label + b"-----",
                       b""])


def body_lines(data, label="X509 CRL"):
    return pem_block(label, data).split(b"\n")[1:-2]


def padded(data, pads):
    """`data` and 00 padding after it, whose Base64 ends with `pads` "="."""
    data += b"\0" * ((3 - pads - len(data)) % 3)
    assert len(base64.b64encode(data)) - len(base64.b64encode(data).rstrip(b"=")) == pads
    return data


def of_base64(why):
    """The reason a PEM text is refused for, said of the PEM that a file's
    Base64 decodes to: its lines are the PEM's."""
    if why.startswith("is PEM but "):
        return "is Base64 of PEM that " + why[len("is PEM but "):]
    return "is Base64 of PEM that " + re.sub(r"line (\d+)\)", r"line \1 of the PEM)", why)


# Of a file's octets, whether they read as Base64 text.
BASE64_TEXT = re.compile(rb"[A-Za-z0-9+/=\s]*[A-Za-z0-9+/][A-Za-z0-9+/=\s]*")


def one_alone(path, base64_text):
    """What a refusal of a file of more than one certificate adds: a command
    that writes one of them to a file of its own."""
    reader = "openssl x509" if path == "-" else "openssl x509 -in " + path
    if base64_text:
        reader = ("base64 -di" if path == "-" else "base64 -di " + path) + " | openssl x509"
    return ": give one alone (%s -out one.pem writes one%s)" % (
        reader, " of standard input" if path == "-" else "")


def read_der(pem):
    """The DER of the first block of the PEM text `pem`."""
    return base64.b64decode(b"".join(pem.split(b"-----")[2].split()))


def read_first_pem(pem):
    """The first block of the PEM text `pem`."""
    return pem[:pem.index(b"-----END")] + pem[pem.index(b"-----END"):].split(b"\n", 1)[0] + b"\n"


def snapshot(folder):
    """Every name under `folder`: its kind, and its octets or target."""
    names = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                names[os.path.relpath(path, folder)] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                names[os.path.relpath(path, folder)] = ("folder", None)
            else:
                with open(path, "rb") as f:
                    names[os.path.relpath(path, folder)] = ("file", f.read())
    return names


def openssl_reads(path, *args):
    return subprocess.run(["openssl", "crl", "-in", path, "-noout"] + list(args),
                          capture_output=True, text=True)


class DoorsTest(WholeFileChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kro_host_doors_")
        cls.pki = Pki(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def assert_refused_everywhere(self, name, data, cert, why, shown, like=None):
        self.assert_no_question_answered(name, self.written(name.replace(" ", "_"), data), data,
                                         cert, why, "%s: %s" % (why, shown), like)

    def test_base64_of_pem_is_read_as_that_pem(self):
        """Base64 text that decodes to PEM answers only where that PEM, as
        a file of its own, answers; it is refused for the same reason, said
        of the PEM it decodes to. Before, no PEM rule reached it: Base64 of
        the two-readings list answered "revoked  no" for 05, which openssl
        reads as revoked from the decoded text."""
        older, newer, cert, der = self.two_lists("b64pem")
        lines = body_lines(der["older"])
        with open(os.path.join(cli.DATA, "crl", "two_readings.pem"), "rb") as f:
            two_readings = f.read()
        block_shown = "only the CRL of its block is shown"
        refused = [
            # (case, PEM, why the PEM itself is refused, the list shown when it is `older`)
            ("two readings", two_readings, "holds an octet that is no Base64 (0x00, line 2)" + BODY,
             None),
            ("an END line in the body", block(*lines[:2], b"-----END NOTE-----", *lines[2:]),
             "holds a PEM marker line" + BODY, older),
            ("a marker line with more on it",
             block(*lines).replace(b"CRL-----\n", b"CRL----- (2025)\n", 1),
             "holds a line with more than a PEM marker on it", older),
            ("two byte order marks", b"\xef\xbb\xbf\xef\xbb\xbf" + block(*lines),
             "holds a line with more than a PEM marker on it", older),
            ("a byte order mark in the body", block(lines[0], b"\xef\xbb\xbf" + lines[1],
                                                    *lines[2:]),
             "holds an octet that is no Base64 (0xEF, line 3)" + BODY, older),
            ("= inside a body line", block(lines[0], lines[1][:8] + b"=" + lines[1][8:],
                                           *lines[2:]),
             'holds "=" that is no padding at the end of the Base64 (line 3)' + BODY, older),
            ("an octet no text holds", b"\x01" + block(*lines),
             "is PEM but holds data that is no text", older),
        ]
        with self.subTest(peer="openssl crl, the decoded two readings"):
            self.assertIn("Serial Number: 05", openssl_reads(
                self.written("b64pem_peer.pem",
                             base64.b64decode(base64.encodebytes(two_readings))), "-text").stdout)
        for name, pem, why, like in refused:
            self.assert_refused_everywhere("PEM, " + name, pem, cert, why, block_shown, like)
            for form, text in [("wrapped at 76", base64.encodebytes(pem)),
                               ("on one line", base64.b64encode(pem))]:
                self.assert_refused_everywhere("Base64 %s of PEM, %s" % (form, name), text, cert,
                                               of_base64(why), block_shown, like)
        # What is looked at once the list decodes, said of the PEM too.
        for name, pem, why, question in [
                ("two X509 CRL blocks", pem_block("X509 CRL", der["older"]) +
                 pem_block("X509 CRL", der["newer"]), "holds 2 CRLs", ": give each its own file"),
                ("data after the list in its block", pem_block("X509 CRL", der["older"] + b"!"),
                 "holds data after its CRL", "")]:
            text = base64.encodebytes(pem)
            path = self.written("b64pem_%s" % name.replace(" ", "_"), text)
            shown = "only the first CRL is shown"
            self.assertEqual(run(["crl", "--serial", "05", path]),
                             (1, b"", "kro-host: %s %s%s\n" % (path, of_base64(why), question)))
            self.assertEqual(run(["crl", path])[0::2],
                             (0, "kro-host: %s %s: %s\n" % (path, of_base64(why), shown)))
        no_block = base64.encodebytes(pem_block("NOTE", der["newer"]))
        path = self.written("b64pem_no_block", no_block)
        self.assertEqual(run(["crl", "--serial", "05", path]),
                         (1, b"", "kro-host: %s %s\n" % (path, of_base64("holds no X509 CRL block"))))
        self.assertEqual(run(["crl", path])[0::2], (0, ""))
        # Answered as the PEM answers: some of these were refused before
        # ("does not load", "data after its CRL").
        newer_pem = pem_block("X509 CRL", der["newer"])
        answered = [
            ("Base64 of a PEM list, wrapped at 76", base64.encodebytes(newer_pem)),
            ("Base64 of a PEM list, on one line", base64.b64encode(newer_pem)),
            ("Base64 of a byte order mark and a PEM list of CR LF lines",
             base64.encodebytes(b"\xef\xbb\xbf" + pem_block("X509 CRL", der["newer"], "\r\n"))),
            ("Base64 of text, then a PEM list", base64.encodebytes(b"A list of ca1\n" + newer_pem)),
            ("Base64 of a certificate's block, then the list's",
             base64.encodebytes(pem_block("CERTIFICATE", der["cert"]) + newer_pem)),
        ]
        for name, data in answered:
            path = self.written(name.replace(" ", "_"), data)
            self.assert_answers_revoked(name, path, cert, data)
            with self.subTest(file=name, shown="listing"):
                self.assertEqual(run(["crl", path]), run(["crl", newer]))
        # Base64 of Base64 is read once: the list does not load.
        twice = base64.encodebytes(base64.encodebytes(der["newer"]))
        path = self.written("b64pem_twice", twice)
        self.assertEqual(run(["crl", "--serial", "05", path]),
                         (1, b"", "kro-host: %s does not load as a CRL (KRO_E_INVALID_ARG)\n" % path))

    def test_base64_text_holds_padding_at_its_end_only(self):
        """A file of Base64 text is held to a body's grammar: "=" only as
        the padding that completes its last group, and no blank line between
        two of its lines (before the first and after the last they are
        common). Groups padded inside the text are two texts to base64 -d,
        which reads them as two lists of one issuer."""
        _, newer, cert, der = self.two_lists("b64text")
        with open(os.path.join(cli.DATA, "crl", "padded_groups.b64"), "rb") as f:
            groups = f.read()
        first_pad_line = groups[:groups.index(b"=")].count(b"\n") + 1
        one = base64.b64encode(padded(der["newer"], 1))
        two = base64.b64encode(padded(der["newer"], 2))
        wrapped = base64.encodebytes(der["newer"]).split(b"\n")
        padding = 'holds "=" that is no padding at the end of the Base64 (line %d)'
        shown = "only the CRL its Base64 decodes to is shown"
        refused = [
            ("padded groups inside, two lists", groups, padding % first_pad_line, None),
            ("five =", one + b"====\n", padding % 1, newer),
            ("nine =", one + b"====\n====\n", padding % 1, newer),
            ("a line of ==== after ==", two + b"\n====\n", padding % 1, newer),
            ("one = where two are due", two[:-1] + b"\n", padding % 1, newer),
            ("a padded group after padded text", one + b"\nAA==\n", padding % 1, newer),
            ("an empty line between two lines", b"\n".join(wrapped[:2] + [b""] + wrapped[2:]),
             "holds an empty line (line 3) between lines of Base64", newer),
            ("blanks alone between two lines", b"\n".join(wrapped[:1] + [b" \t\r"] + wrapped[1:]),
             "holds a line of blanks alone (line 2) between lines of Base64", newer),
            ("a last character that makes no octet", base64.b64encode(padded(der["newer"], 0)) +
             b"\nQ\n", "holds a last Base64 character that makes no octet (line 2)", newer),
        ]
        for name, data, why, like in refused:
            self.assert_refused_everywhere(name, data, cert, why, shown, like)
        with self.subTest(peer="base64 -d and openssl, the padded groups"):
            decoded = subprocess.run(["base64", "-d"], input=groups, capture_output=True).stdout
            self.assertIn("Serial Number: 05", openssl_reads(
                self.written("b64text_peer.der", decoded), "-inform", "DER", "-text").stdout)
        answered = [
            ("one = where due", one),
            ("two = where due", two),
            ("no padding", one.rstrip(b"=")),
            ("no padding of two", two.rstrip(b"=")),
            ("one = on a line of its own", one[:-1] + b"\n=\n"),
            ("two = on a line of their own", two[:-2] + b"\n==\n"),
            ("= after a blank", two[:-2] + b" =\n= \n"),
            ("blank lines before and after", b"\n \r\n" + base64.encodebytes(der["newer"]) +
             b"\n\n \n"),
        ]
        for name, data in answered:
            self.assert_answers_revoked(name, self.written(name.replace(" ", "_"), data), cert,
                                        data)

    def test_padding_and_leading_blanks_of_a_block_body(self):
        """In the body of a block, "=" is the one or two characters that
        complete the last group, wherever blanks and line ends put them. A
        body line after the first that opens with 254 blanks is to openssl,
        which reads lines in pieces of 254 octets, an empty line that ends
        headers, and the rest a line of its own."""
        older, newer, cert, der = self.two_lists("pads")
        one = body_lines(padded(der["newer"], 1))
        two = body_lines(padded(der["newer"], 2))
        text = base64.b64encode(der["newer"])
        lines = body_lines(der["newer"])
        padding = 'holds "=" that is no padding at the end of the Base64 (line %d)' + BODY
        blanks = "holds a line that opens with 254 or more blanks (line 3)" + BODY
        refused = [
            ("five =", block(*one[:-1], one[-1] + b"===="), padding % (len(one) + 1)),
            ("nine =", block(*one[:-1], one[-1] + b"====", b"===="), padding % (len(one) + 1)),
            ("a line of ==== after ==", block(*two, b"===="), padding % (len(two) + 1)),
            ("254 spaces opening the second line",
             block(text[:8], b" " * 254 + text[8:72],
                   *[text[i:i + 64] for i in range(72, len(text), 64)]), blanks),
            ("254 tabs, CRs and spaces opening the second line",
             block(lines[0], b"\t\r " * 84 + b"  " + lines[1], *lines[2:]), blanks),
        ]
        for name, data, why in refused:
            self.assert_refused_everywhere(name, data, cert, why,
                                           "only the CRL of its block is shown", newer)
        with self.subTest(peer="openssl crl, a second line of 254 spaces"):
            self.assertNotEqual(openssl_reads(self.written("pads_peer", refused[3][1])).returncode,
                                0)
        answered = [
            ("= on a line of its own", block(*one[:-1], one[-1][:-1], b"=")),
            ("== on a line of its own", block(*two[:-1], two[-1][:-2], b"==")),
            ("== after a blank", block(*two[:-1], two[-1][:-2] + b" ==")),
            ("253 blanks opening the second line", block(lines[0], b" " * 253 + lines[1],
                                                         *lines[2:])),
            ("254 blanks after a first character",
             block(lines[0], lines[1][:1] + b" " * 254 + lines[1][1:], *lines[2:])),
            ("254 blanks opening the first line", block(b" " * 254 + lines[0], *lines[1:])),
        ]
        for name, data in answered:
            path = self.written(name.replace(" ", "_"), data)
            self.assert_answers_revoked(name, path, cert, data)
            with self.subTest(peer="openssl crl", file=name):
                self.assertIn("Serial Number: 05", openssl_reads(path, "-text").stdout)

    def certificate_refusal(self, path, why, data):
        """The message that refuses the certificate file at `path` ("-":
        `data` on standard input) for `why`: of more than one certificate,
        with the command that writes one alone."""
        shown = "standard input" if path == "-" else path
        tail = ""
        if re.search(r"holds \d+ certificates$", why):
            tail = one_alone(path, BASE64_TEXT.fullmatch(data) is not None)
        return "kro-host: %s %s%s\n" % (shown, why, tail)

    def assert_certificate_refused(self, name, data, why, newer, shown, first=None):
        """A question (`crl --cert` against `newer`) and a request
        (`ocsp-request` for ca1) on the certificate file `data`, from a file
        and from standard input, exit 1 for `why`; `cert` shows the
        certificate (the one at `first`, when given) and adds `why: shown`."""
        path = self.written("certs_" + re.sub(r"\W", "_", name), data)
        for source in (path, "-"):
            stdin = data if source == "-" else b""
            for question in (["crl", "--cert", source, newer],
                             ["ocsp-request", source, self.pki.ca1]):
                with self.subTest(cert=name, question=question[0], source=source):
                    self.assertEqual(run(question, stdin=stdin),
                                     (1, b"", self.certificate_refusal(source, why, data)))
        with self.subTest(cert=name, shown="cert"):
            code, out, err = run(["cert", path])
            self.assertEqual((code, err), (0, "kro-host: %s %s: %s\n" % (path, why, shown)))
            if first:
                self.assertEqual(out, run(["cert", first])[1])
            else:
                self.assertIn(b"<Certificate>", out)
        return path

    def assert_certificate_answers(self, name, data, newer):
        """The file `data` of certificate 05, from a file and from standard
        input, answers revoked by `newer`, and a request carries 05."""
        path = self.written("certs_answered_" + re.sub(r"\W", "_", name), data)
        for source in (path, "-"):
            stdin = data if source == "-" else b""
            with self.subTest(cert=name, question="crl --cert", source=source):
                code, out, err = run(["crl", "--cert", source, newer], stdin=stdin)
                self.assertEqual((code, err), (3, ""))
                self.assertTrue(out.startswith(b"revoked  yes\nserial   05\n"), out)
            with self.subTest(cert=name, question="ocsp-request", source=source):
                code, out, err = run(["ocsp-request", source, self.pki.ca1], stdin=stdin)
                self.assertEqual((code, err), (0, ""))
                self.assertIn(b"Serial Number: 05", ocsp_request_text(self.tmp, out))
        return path

    def test_a_certificate_is_read_from_the_whole_of_its_file(self):
        """The CERT of `crl --cert` and the certificates of `ocsp-request`
        are read by the list's rules, over the whole file: a CERT that
        openssl reads as serial 05 and the host as 07 would be answered "not
        revoked" by a list revoking 05, and would put 07 into a request.
        `cert` shows what it reads and says what else the file holds."""
        pki = self.pki
        _, newer, cert, der = self.two_lists("certs")
        cert_pem = pem_block("CERTIFICATE", der["cert"])
        lines = body_lines(der["cert"], "CERTIFICATE")
        one = body_lines(padded(der["cert"], 1), "CERTIFICATE")
        issuer = pki.subject_der("ca1")
        key_id = pki.ca_parts("ca1")[2]
        two_readings = two_readings_certificate(issuer, key_id)
        def named(label):
            """Certificate 05 of ca1 whose subject's CN is the BEGIN line of `label`."""
            path = pki.raw_cert("certs_" + label.replace(" ", "_"), "ca1", 5, [pki.key_id("ca1")],
                                subject=seq(set_(seq(oid("2.5.4.3"),
                                                     utf8("-----BEGIN %s-----" % label)))))
            with open(path, "rb") as f:
                return f.read()
        begin_der = named("CERTIFICATE")
        old_begin_der = named("X509 CERTIFICATE")
        block_shown = "only the certificate of its block is shown"
        refused = [
            # (case, CERT, why, what `cert` adds)
            ("two readings: M, 00, more Base64", two_readings,
             "holds an octet that is no Base64 (0x00, line 2)" + CERT_BODY, block_shown),
            ("a no-break space ending a body line",
             block(lines[0] + b"\xc2\xa0", *lines[1:], label=b"CERTIFICATE"),
             "holds an octet that is no Base64 (0xC2, line 2)" + CERT_BODY, block_shown),
            ("an END line in the body",
             block(lines[0], b"-----END NOTE-----", *lines[1:], label=b"CERTIFICATE"),
             "holds a PEM marker line" + CERT_BODY, block_shown),
            ("a marker line with more on it", b"-----BEGIN NOTE----- x\n" + cert_pem,
             "holds a line with more than a PEM marker on it", block_shown),
            ("DEL in a line of text before the block", b"notes\x7f\n" + cert_pem,
             "is PEM but holds data that is no text", block_shown),
            ("five = in the body", block(*one[:-1], one[-1] + b"====", label=b"CERTIFICATE"),
             'holds "=" that is no padding at the end of the Base64 (line %d)' % (len(one) + 1) +
             CERT_BODY, block_shown),
            ("DER and data after it", der["cert"] + b"!", "holds data after its certificate",
             "only the first certificate is shown"),
            ("DER holding a CERTIFICATE block's BEGIN line", begin_der,
             'holds "-----BEGIN CERTIFICATE-----" in its DER', "only its DER certificate is shown"),
            ("DER holding an X509 CERTIFICATE block's BEGIN line", old_begin_der,
             'holds "-----BEGIN X509 CERTIFICATE-----" in its DER',
             "only its DER certificate is shown"),
            ("Base64 of PEM with an END line in the body",
             base64.encodebytes(block(lines[0], b"-----END NOTE-----", *lines[1:],
                                      label=b"CERTIFICATE")),
             of_base64("holds a PEM marker line" + CERT_BODY), block_shown),
            ("Base64 with a padded group inside",
             base64.b64encode(padded(der["cert"], 2)) + b"\nAA==\n",
             'holds "=" that is no padding at the end of the Base64 (line 1)',
             "only the certificate its Base64 decodes to is shown"),
        ]
        for name, data, why, shown in refused:
            self.assert_certificate_refused(name, data, why, newer, shown)
        # PEM without a block that openssl reads a certificate from: the
        # certificate is read from a block whose marker lines the body
        # decoder skips, label and all.
        path = self.written("certs_no_block", pem_block("NOTE", der["cert"]))
        for question in (["crl", "--cert", path, newer], ["ocsp-request", path, pki.ca1]):
            with self.subTest(cert="no CERTIFICATE block", question=question[0]):
                self.assertEqual(run(question),
                                 (1, b"", "kro-host: %s holds no CERTIFICATE block\n" % path))
        with self.subTest(cert="no CERTIFICATE block", shown="cert"):
            self.assertEqual(run(["cert", path]), run(["cert", cert]))
        # The two readings, as openssl and as the host reads them.
        with self.subTest(peer="openssl x509, the two readings"):
            path = self.written("certs_two_readings_peer.pem", two_readings)
            peer = subprocess.run(["openssl", "x509", "-in", path, "-noout", "-serial"],
                                  capture_output=True, text=True)
            self.assertEqual(peer.stdout, "serial=05\n")
            self.assertIn(b"CertGetSerial              07\n", run(["cert", "--fields", path])[1])
        # openssl reads the first block of any of its certificate labels, as
        # `cert` does: here 05, before ca1's certificate.
        with open(pki.ca1, "rb") as f:
            ca_pem = f.read()
        for label in ("X509 CERTIFICATE", "TRUSTED CERTIFICATE"):
            with self.subTest(peer="openssl x509", first=label):
                path = self.written("certs_first_peer.pem", pem_block(label, der["cert"]) + ca_pem)
                peer = subprocess.run(["openssl", "x509", "-in", path, "-noout", "-serial"],
                                      capture_output=True, text=True)
                self.assertEqual(peer.stdout, "serial=05\n")
                self.assertIn(b"CertGetSerial              05\n",
                              run(["cert", "--fields", path])[1])
        # A byte order mark, Base64, blocks of other labels: the certificate
        # is 05 and the list revokes it; the request carries it.
        key_pem = pem_block("PRIVATE KEY", b"\x30\x03\x02\x01\x00")
        answered = [
            ("PEM", cert_pem),
            ("a byte order mark before PEM", b"\xef\xbb\xbf" + cert_pem),
            ("Base64 of PEM", base64.encodebytes(cert_pem)),
            ("Base64 of a key's block, then the certificate's",
             base64.encodebytes(key_pem + cert_pem)),
            ("Base64 of DER", base64.encodebytes(der["cert"])),
            ("a certificate, then a private key block", cert_pem + key_pem),
            ("a private key block, then a certificate", key_pem + cert_pem),
            ("an X509 CERTIFICATE block", pem_block("X509 CERTIFICATE", der["cert"])),
        ]
        for name, data in answered:
            path = self.assert_certificate_answers(name, data, newer)
            with self.subTest(cert=name, shown="cert"):
                self.assertEqual(run(["cert", path]), run(["cert", cert]))

    def test_a_question_takes_a_file_of_one_certificate(self):
        """openssl reads the first certificate of a file that it can decode,
        and the next where it cannot: of a file of certificate 07, then 05,
        it reads 05 where the host reads 07, and a list revoking 05 would
        answer "not revoked" for it. Which certificates openssl cannot
        decode has no end, so CERT, ISSUER and SIGNER hold one certificate
        each: counted as BEGIN lines of a certificate's labels, whether or
        not their blocks decode, or as SEQUENCEs of DER. `cert` shows the
        first and says how many the file holds."""
        pki = self.pki
        _, newer, cert, der = self.two_lists("chains")
        def read(path):
            with open(path, "rb") as f:
                return f.read()
        # Certificate 07 of ca1, of a length whose Base64 ends in padding.
        for attempt in range(20):
            c07 = read(pki.raw_cert("chains_07_%d" % attempt, "ca1", b"\x07",
                                    [pki.key_id("ca1")]))
            if len(c07) % 3:
                break
        unpadded_07 = pem_block("CERTIFICATE", c07).replace(b"=", b"")
        version_07 = read(pki.raw_cert("chains_version_07", "ca1", b"\x07", [pki.key_id("ca1")],
                                       version=tlv(0x02, b"\x00\x02")))
        cert_pem = pem_block("CERTIFICATE", der["cert"])
        ca_pem = read(pki.ca1)
        ca_der = read_der(ca_pem)
        sub_leaf = pki.make_leaf("chains_sub_leaf", "sub1", "0x51", "/CN=Leaf Of Sub")
        with open(pki.path("ca1.key"), "rb") as f:
            ca_key = f.read()
        two = "holds 2 certificates"
        first = "only the first certificate is shown"
        refused = [
            # (case, CERT, why, the first certificate, openssl reads 05 of it)
            ("07 unpadded, then 05", unpadded_07 + cert_pem, two, None, True),
            ("a key's BEGIN line alone, 07, then 05",
             b"-----BEGIN PRIVATE KEY-----\n" + pem_block("CERTIFICATE", c07) + cert_pem, two,
             None, True),
            ("07 of version 02 02 00 02, then 05",
             pem_block("CERTIFICATE", version_07) + cert_pem, two, None, True),
            ("07 unpadded, then a block the host does not decode",
             unpadded_07 + pem_block("CERTIFICATE", b"\x30\x03\x02\x01\x05"), two, None, False),
            ("leaf, intermediate, root", read(sub_leaf) + read(pki.sub1) + ca_pem,
             "holds 3 certificates", sub_leaf, False),
            ("X509 CERTIFICATE, then CERTIFICATE",
             pem_block("X509 CERTIFICATE", der["cert"]) + ca_pem, two, cert, False),
            ("TRUSTED CERTIFICATE, then CERTIFICATE",
             pem_block("TRUSTED CERTIFICATE", der["cert"] + seq(seq(oid("1.3.6.1.5.5.7.3.1")))) +
             ca_pem, two, cert, False),
            ("Base64 of a PEM chain", base64.encodebytes(cert_pem + ca_pem),
             "is Base64 of PEM that " + two, cert, False),
            ("a DER chain", der["cert"] + ca_der, two, cert, False),
            ("Base64 of a DER chain", base64.encodebytes(der["cert"] + ca_der), two, cert, False),
            ("a DER certificate, then a SEQUENCE", der["cert"] + seq(integer(5)), two, cert,
             False),
        ]
        for name, data, why, first_cert, peer_reads_05 in refused:
            path = self.assert_certificate_refused(name, data, why, newer, first, first_cert)
            if peer_reads_05:
                with self.subTest(peer="openssl x509", cert=name):
                    peer = subprocess.run(["openssl", "x509", "-in", path, "-noout", "-serial"],
                                          capture_output=True, text=True)
                    self.assertEqual(peer.stdout, "serial=05\n")
        # Where readers read a file's text apart, that is told first.
        x_line = b"x" * 254 + cert_pem
        self.assert_certificate_refused("07 unpadded, then 254 x and 05's BEGIN line",
                                        unpadded_07 + x_line,
                                        "holds a line with more than a PEM marker on it", newer,
                                        "only the certificate of its block is shown")
        with self.subTest(peer="openssl x509", cert="254 x before 05's BEGIN line"):
            path = self.written("chains_x_line", unpadded_07 + x_line)
            peer = subprocess.run(["openssl", "x509", "-in", path, "-noout", "-serial"],
                                  capture_output=True, text=True)
            self.assertEqual(peer.stdout, "serial=05\n")
        for name, data in [
                ("a key block holding what no text holds, after the certificate",
                 cert_pem + ca_key.replace(b"\n", b"\n\x01", 2)),
                ("a chain whose second block holds what no text holds",
                 cert_pem + ca_pem.replace(b"\n", b"\n\x01", 2))]:
            self.assert_certificate_refused(name, data, "is PEM but holds data that is no text",
                                            newer, "only the certificate of its block is shown")
        # ISSUER and SIGNER, each one certificate.
        twins = ca_pem + read(pki.twin1)
        roles = [
            ("ISSUER: two CAs of one name", ["ocsp-request", pki.leaf1, "{}"], twins),
            ("ISSUER: an intermediate, then its root", ["ocsp-request", sub_leaf, "{}"],
             read(pki.sub1) + ca_pem),
            ("SIGNER: a certificate, then its CA",
             ["ocsp-request", pki.leaf1, pki.ca1, "{}", pki.path("leaf1.key")],
             read(pki.leaf1) + ca_pem),
        ]
        for name, args, data in roles:
            path = self.written("chains_" + re.sub(r"\W", "_", name), data)
            for source in (path, "-"):
                with self.subTest(role=name, source=source):
                    stdin = data if source == "-" else b""
                    self.assertEqual(
                        run([source if a == "{}" else a for a in args], stdin=stdin),
                        (1, b"", self.certificate_refusal(source, two, data)))
            with self.subTest(role=name, alone="the first alone answers"):
                alone = self.written("chains_alone", read_first_pem(data))
                self.assertEqual(run([alone if a == "{}" else a for a in args])[0::2], (0, ""))

    def follow(self, folder, args, feed="", stdin=b""):
        """Runs kro-host ARGS in `folder` through bash, fed by `feed` ("cat F
        |", "< F" or "") or `stdin`, then the command its refusal gives, fed
        alike; every name there before is as it was, and the one new file is
        the command's. That file's name and octets."""
        head, tail = (feed, "") if feed.endswith("|") else ("", feed)
        line = "%s %s %s" % (head, shlex.join([cli.HOST] + args), tail)
        before = snapshot(folder)
        done = subprocess.run(["bash", "-c", line], input=stdin, capture_output=True, cwd=folder)
        err = done.stderr.decode(errors="replace")
        self.assertEqual(done.returncode, 1, err)
        found = re.search(r": give one alone \((.* -out (\S+).*) writes one"
                          r"( of standard input)?\)\n$", err)
        self.assertTrue(found, err)
        self.assertEqual(snapshot(folder), before)
        command = "%s { %s; } %s" % (head, found.group(1), tail)
        # openssl would wait on a URL it fetches.
        ran = subprocess.run(["bash", "-c", command], input=stdin, capture_output=True,
                             cwd=folder, timeout=60)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        after = snapshot(folder)
        made = found.group(2)
        self.assertEqual(set(after) - set(before), {made})
        self.assertEqual({k: v for k, v in after.items() if k != made}, before)
        self.assertEqual(after[made][0], "file")
        return made, after[made][1]

    def write_one_alone(self, folder, source, newer, stdin):
        """Runs `crl --cert SOURCE NEWER` in `folder`, then the command its
        refusal gives, each fed `stdin` (octets, or the path of a file to
        redirect from), as `follow` does; the file the command writes
        answers revoked. Its name, the file removed."""
        feed, octets = ("< " + shlex.quote(stdin), b"") if isinstance(stdin, str) else ("", stdin)
        made, _ = self.follow(folder, ["crl", "--cert", source, newer], feed, octets)
        written = os.path.join(folder, made)
        code, out, err = run(["crl", "--cert", written, newer])
        self.assertEqual((code, err), (3, ""))
        self.assertTrue(out.startswith(b"revoked  yes\nserial   05\n"), out)
        os.remove(written)
        return made

    def test_the_command_of_a_refusal_writes_one_certificate(self):
        """A file of more than one certificate is refused with a command
        that a user can type; it writes one certificate to a file of its
        own, which then answers. File names are quoted for the shell."""
        _, newer, _, der = self.two_lists("alone")
        with open(self.pki.ca1, "rb") as f:
            ca_pem = f.read()
        chain = pem_block("CERTIFICATE", der["cert"]) + ca_pem
        der_chain = der["cert"] + read_der(ca_pem)
        cases = [
            # (case, file name, data)
            ("PEM", "chain.pem", chain),
            ("DER", "chain.der", der_chain),
            ("Base64 of DER", "chain.b64", base64.encodebytes(der_chain)),
            ("Base64 of DER, CR LF lines", "crlf.b64",
             base64.encodebytes(der_chain).replace(b"\n", b"\r\n")),
            ("Base64 of PEM", "chain.pem.b64", base64.encodebytes(chain)),
            ("a name with a blank and quotes", "my 'own' \"chain\".pem", chain),
            ("a name with a control character", "a\x01b.pem", chain),
            ("a name with a backslash, a quote and a control character", "a\\'\x02.pem",
             chain),
            ("a name that begins with -", "-chain.pem", chain),
            ("a file named one.pem", "one.pem", chain),
        ]
        for name, file_name, data in cases:
            folder = tempfile.mkdtemp(dir=self.tmp)
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(data)
            for source in (file_name if not file_name.startswith("-") else "./" + file_name,
                           "-"):
                with self.subTest(case=name, source=source):
                    written = self.write_one_alone(folder, source, newer,
                                                   data if source == "-" else b"")
                    if source != "-":
                        self.assertNotEqual(written, file_name)

    def test_the_command_of_a_refusal_never_writes_over_the_file_read(self):
        """Where one.pem in the current folder is the file read, by a link
        or as the file standard input comes from, the command writes one
        certificate to another name, and the file read stays as it was."""
        _, newer, _, der = self.two_lists("links")
        with open(self.pki.ca1, "rb") as f:
            chain = pem_block("CERTIFICATE", der["cert"]) + f.read()
        cases = [
            # (case, the file, its links, the name written)
            ("one.pem a symbolic link to the file", "chain.pem", [("one.pem", os.symlink)],
             "single.pem"),
            ("one.pem a hard link, single.pem a symbolic link", "chain.pem",
             [("one.pem", os.link), ("single.pem", os.symlink)], "one-2.pem"),
            ("the file one.pem read through a symbolic link", "one.pem",
             [("chain.pem", os.symlink)], "single.pem"),
        ]
        for name, file_name, links, expected in cases:
            folder = tempfile.mkdtemp(dir=self.tmp)
            path = os.path.join(folder, file_name)
            with open(path, "wb") as f:
                f.write(chain)
            for link, make in links:
                make(file_name if make is os.symlink else path, os.path.join(folder, link))
            for source in ("chain.pem", "-"):
                with self.subTest(case=name, source=source):
                    self.assertEqual(self.write_one_alone(folder, source, newer,
                                                          path if source == "-" else b""),
                                     expected)
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), chain)

    def test_no_command_of_a_refusal_changes_a_file_there_was(self):
        """The command a refusal gives writes to a name that names nothing in
        the current folder: not the file piped in, another file of the
        command line, one an earlier command wrote, a folder or a dangling
        link. A file whose name openssl reads as a URL is redirected to it.
        Run as kro-host was fed, the command changes no name of the folder
        and makes the one file it names, of the first certificate."""
        pki = self.pki
        _, newer, _, der = self.two_lists("untouched")
        with open(newer, "rb") as f:
            newer_der = f.read()
        with open(pki.ca1, "rb") as f:
            ca_pem = f.read()
        with open(pki.twin1, "rb") as f:
            twin_pem = f.read()
        with open(pki.leaf1, "rb") as f:
            leaf_pem = f.read()
        with open(pki.path("leaf1.key"), "rb") as f:
            leaf_key = f.read()
        cert_pem = pem_block("CERTIFICATE", der["cert"])
        chain = cert_pem + ca_pem
        issuers = ca_pem + twin_pem

        rows = [
            # (case, the folder's names: octets (its folders made), ("link",
            #  target) or None for a folder; how kro-host is fed; its arguments)
            ("a chain piped in from one.pem", {"one.pem": chain, "list.der": newer_der},
             "cat one.pem |", ["crl", "--cert", "-", "list.der"]),
            ("Base64 of a chain piped in from one.pem",
             {"one.pem": base64.encodebytes(der["cert"] + read_der(ca_pem)),
              "list.der": newer_der},
             "cat one.pem |", ["crl", "--cert", "-", "list.der"]),
            ("one.pem the list", {"chain.pem": chain, "one.pem": newer_der}, "",
             ["crl", "--cert", "chain.pem", "one.pem"]),
            ("one.pem the signer's key",
             {"leaf.pem": cert_pem, "ca.pem": ca_pem, "signer-chain.pem": leaf_pem + ca_pem,
              "one.pem": leaf_key},
             "", ["ocsp-request", "leaf.pem", "ca.pem", "signer-chain.pem", "one.pem"]),
            ("one.pem the CERT", {"one.pem": cert_pem, "issuer-chain.pem": issuers}, "",
             ["ocsp-request", "one.pem", "issuer-chain.pem"]),
            ("one.pem the file standard input comes from",
             {"one.pem": cert_pem, "issuer-chain.pem": issuers}, "< one.pem",
             ["ocsp-request", "-", "issuer-chain.pem"]),
            ("one.pem and single.pem folders", {"one.pem": None, "one.pem/a.pem": cert_pem,
                                                "single.pem": None, "chain.pem": chain,
                                                "list.der": newer_der},
             "", ["crl", "--cert", "chain.pem", "list.der"]),
            ("one.pem a dangling link", {"one.pem": ("link", "t.pem"), "chain.pem": chain,
                                         "list.der": newer_der},
             "", ["crl", "--cert", "chain.pem", "list.der"]),
        ]
        # openssl reads a name with a colon as a URL, after its first folder too.
        rows += [("a chain at " + url, {url: chain, "list.der": newer_der}, "",
                  ["crl", "--cert", url, "list.der"])
                 for url in ("http://host/chain.pem", "https://host/chain.pem",
                             "certs/x://chain.pem")]
        for name, names, feed, args in rows:
            folder = tempfile.mkdtemp(dir=self.tmp)
            for entry, content in names.items():
                path = os.path.join(folder, entry)
                if content is None:
                    os.mkdir(path)
                elif isinstance(content, tuple):
                    os.symlink(content[1], path)
                else:
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "wb") as f:
                        f.write(content)
            with self.subTest(case=name):
                made, octets = self.follow(folder, args, feed)
                written = os.path.join(folder, made)
                if "crl" in args:
                    code, out, err = run(["crl", "--cert", written, newer])
                    self.assertEqual((code, err), (3, ""))
                    self.assertTrue(out.startswith(b"revoked  yes\nserial   05\n"), out)
                else:
                    # The first certificate alone: of ca1 for the issuers,
                    # of leaf1 for the signer's chain.
                    first = ca_pem if "issuer-chain.pem" in args else leaf_pem
                    self.assertEqual(read_der(octets), read_der(first))
                    self.assertEqual(run(["cert", written])[0::2], (0, ""))
        # Two refusals followed in turn: the second command writes beside the
        # first file, and the two answer.
        folder = tempfile.mkdtemp(dir=self.tmp)
        for entry, content in [("leaf-chain.pem", chain), ("issuer-chain.pem", issuers)]:
            with open(os.path.join(folder, entry), "wb") as f:
                f.write(content)
        first, octets = self.follow(folder, ["ocsp-request", "leaf-chain.pem", "issuer-chain.pem"])
        self.assertEqual(read_der(octets), der["cert"])
        second, octets = self.follow(folder, ["ocsp-request", first, "issuer-chain.pem"])
        self.assertNotEqual(second, first)
        self.assertEqual(read_der(octets), read_der(ca_pem))
        code, request, err = run(["ocsp-request", os.path.join(folder, first),
                                  os.path.join(folder, second)])
        self.assertEqual((code, err), (0, ""))
        self.assertIn(b"Serial Number: 05", ocsp_request_text(self.tmp, request))

    def test_trust_settings_after_a_certificate_answer(self):
        """openssl's -trustout writes a TRUSTED CERTIFICATE block of the
        certificate and its trust settings, one SEQUENCE after it, and reads
        the certificate from it: such a file holds one certificate. Any
        other data after the certificate is refused as before."""
        pki = self.pki
        older, newer, cert, der = self.two_lists("trust")
        trusted = os.path.join(self.tmp, "trust_05.pem")
        subprocess.run(["openssl", "x509", "-inform", "DER", "-in", cert, "-addtrust",
                        "serverAuth", "-trustout", "-out", trusted], check=True,
                       capture_output=True)
        with open(trusted, "rb") as f:
            trust_pem = f.read()
        self.assertTrue(trust_pem.startswith(b"-----BEGIN TRUSTED CERTIFICATE-----\n"))
        with self.subTest(peer="openssl x509"):
            peer = subprocess.run(["openssl", "x509", "-in", trusted, "-noout", "-serial"],
                                  capture_output=True, text=True)
            self.assertEqual(peer.stdout, "serial=05\n")
        note = "holds trust settings after its certificate: they are not shown"
        for name, data in [("PEM", trust_pem), ("Base64 of PEM", base64.encodebytes(trust_pem))]:
            path = self.assert_certificate_answers("-trustout, " + name, data, newer)
            with self.subTest(cert=name, question="crl --cert, a list without 05"):
                self.assertEqual(run(["crl", "--cert", path, older]), (0, b"revoked  no\n", ""))
            with self.subTest(cert=name, shown="cert"):
                code, out, err = run(["cert", path])
                self.assertEqual((code, out, err),
                                 (0, run(["cert", cert])[1], "kro-host: %s %s\n" % (path, note)))
        settings = seq(seq(oid("1.3.6.1.5.5.7.3.1")))
        for name, body, why in [
                ("settings, then an octet", der["cert"] + settings + b"!",
                 "holds data after its certificate"),
                ("settings twice", der["cert"] + settings + settings,
                 "holds data after its certificate"),
                ("an INTEGER in place of settings", der["cert"] + integer(5),
                 "holds data after its certificate")]:
            self.assert_certificate_refused("TRUSTED CERTIFICATE, " + name,
                                            pem_block("TRUSTED CERTIFICATE", body), why, newer,
                                            "only the first certificate is shown", cert)
        # Settings after the certificate of any other block are a second element.
        self.assert_certificate_refused("CERTIFICATE, then settings",
                                        pem_block("CERTIFICATE", der["cert"] + settings),
                                        "holds 2 certificates", newer,
                                        "only the first certificate is shown", cert)

    def test_der_holding_a_begin_line_as_openssl_reads_it(self):
        """openssl, reading DER through a pipe, reads the block of any line
        (or 254-octet piece of one) that starts with "-----BEGIN ", ends in
        "-----" once octets 00-20 and 80-FF are stripped from its end, and
        whose name up to its first 00 is a label of the item: a list or a
        certificate hidden in an extension is what it reads. Such DER is
        refused at every door; plain text in its place answers."""
        pki = self.pki
        when = "230101000000Z"
        _, newer, cert05, der = self.two_lists("hidden")
        with open(pki.twin1, "rb") as f:
            twin_der = read_der(f.read())
        ca_cert = pki.ca_parts("ca1")[0]
        from cryptography import x509
        from cryptography.hazmat.primitives import serialization
        ca_name = ca_cert.subject.public_bytes()
        ca_spki = ca_cert.public_key().public_bytes(
            serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
        with open(pki.leaf1, "rb") as f:
            leaf = x509.load_pem_x509_certificate(f.read())
        leaf_name = leaf.subject.public_bytes()
        leaf_spki = leaf.public_key().public_bytes(
            serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)

        def hiding(begin, inner, label):
            """An extension's text: `begin`, then a block body of `inner`
            and the END line of `label`."""
            return (b"\n" + begin + b"\n" + b"\n".join(body_lines(inner, label)) +
                    b"\n-----END " + label.encode() + b"-----\n")

        def carrier(kind, name, text):
            """A list revoking 1234 (not 05), certificate 07, a certificate of
            ca1's name and key (an issuer) or of leaf1's (a signer), each
            carrying `text` in an extension."""
            carried = ext("1.2.3.4", text)
            if kind == "list":
                path = pki.raw_crl(name, "ca1", utctime("250101000000Z"), None,
                                   [(b"\x12\x34", when)], extensions=[pki.key_id("ca1"), carried])
            elif kind == "cert":
                path = pki.raw_cert(name, "ca1", b"\x07", [pki.key_id("ca1"), carried])
            elif kind == "issuer":
                path = pki.raw_cert(name, "ca1", b"\x09", [carried], subject=ca_name, spki=ca_spki)
            else:
                path = pki.raw_cert(name, "ca1", b"\x0b", [carried], subject=leaf_name,
                                    spki=leaf_spki)
            with open(path, "rb") as f:
                return f.read()

        doors = [
            # (door, the file's octets of DER `d`, openssl's reader of them through a pipe)
            ("DER", lambda d: d, "cat"),
            ("DER and a line feed", lambda d: d + b"\n", "cat"),
            ("Base64, 76 columns", base64.encodebytes, "base64 -d"),
            ("Base64, one line", lambda d: base64.b64encode(d) + b"\n", "base64 -d"),
        ]

        def peer_reads(data, reader, kind):
            command = {"list": "openssl crl -noout -text",
                       "cert": "openssl x509 -noout -serial"}.get(
                           kind, "openssl x509 -noout -fingerprint")
            return subprocess.run(["bash", "-c", reader + " | " + command], input=data,
                                  capture_output=True).stdout

        seen = {"list": b"Serial Number: 05", "cert": b"serial=05",
                "issuer": subprocess.run(
                    ["openssl", "x509", "-in", pki.twin1, "-noout", "-fingerprint"],
                    capture_output=True, check=True).stdout.strip()}
        seen["signer"] = seen["issuer"]
        crl = b"-----BEGIN X509 CRL"
        rows = [
            # (item, its label, BEGIN line, as the message shows it)
            ("list", "X509 CRL", crl + b"\0-----", r"-----BEGIN X509 CRL\x00-----"),
            ("list", "X509 CRL", crl + b"\0x-----", r"-----BEGIN X509 CRL\x00x-----"),
            ("list", "X509 CRL", crl + b"\0 hidden -----", r"-----BEGIN X509 CRL\x00 hidden -----"),
            # A piece of 254 octets is a line of its own.
            ("list", "X509 CRL", b"a" * 254 + crl + b"\0-----", r"-----BEGIN X509 CRL\x00-----"),
            # Octets 00-20 and 80-FF at the end are stripped.
            ("list", "X509 CRL", crl + b"\0x-----\x80\xff\x01\r", r"-----BEGIN X509 CRL\x00x-----"),
            ("list", "X509 CRL", crl + b"-----\x80\r", "-----BEGIN X509 CRL-----"),
        ]
        for label in ("CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"):
            for tail, shown in [(b"\0", r"\x00"), (b"\0x", r"\x00x"),
                                (b"\0 hidden ", r"\x00 hidden ")]:
                begin = b"-----BEGIN " + label.encode() + tail + b"-----"
                for kind in ("cert", "issuer"):
                    rows.append((kind, label, begin, "-----BEGIN %s%s-----" % (label, shown)))
        rows.append(("signer", "CERTIFICATE", b"-----BEGIN CERTIFICATE\0-----",
                     r"-----BEGIN CERTIFICATE\x00-----"))
        # The line is shown in printable ASCII: its quotes, backslash and
        # characters that reorder a terminal (U+202E, U+2028) escaped.
        tricky = b'\0" in its DER; it answers "\\ \xe2\x80\xae\xe2\x80\xa8-----'
        tricky_shown = r'\x00\" in its DER; it answers \"\\ \xE2\x80\xAE\xE2\x80\xA8-----'
        rows.append(("list", "X509 CRL", crl + tricky, r"-----BEGIN X509 CRL" + tricky_shown))
        rows.append(("cert", "CERTIFICATE", b"-----BEGIN CERTIFICATE" + tricky,
                     r"-----BEGIN CERTIFICATE" + tricky_shown))
        for number, (kind, label, begin, shown) in enumerate(rows):
            inner = {"list": der["newer"], "cert": der["cert"]}.get(kind, twin_der)
            carried = carrier(kind, "hidden_%d" % number, hiding(begin, inner, label))
            why = 'holds "%s" in its DER' % shown
            for door, octets_of, reader in doors:
                data = octets_of(carried)
                name = "%s %r, %s" % (kind, begin[-40:], door)
                with self.subTest(peer=name):
                    self.assertIn(seen[kind], peer_reads(data, reader, kind))
                path = self.written("hidden_%d_%s" % (number, re.sub(r"\W", "_", door)), data)
                if kind == "list":
                    self.assert_no_question_answered(name, path, data, cert05, why,
                                                     why + ": only its DER list is shown")
                    continue
                questions = {
                    "cert": lambda f: [["crl", "--cert", f, newer],
                                       ["ocsp-request", f, pki.ca1]],
                    "issuer": lambda f: [["ocsp-request", pki.leaf1, f]],
                    "signer": lambda f: [["ocsp-request", pki.leaf1, pki.ca1, f,
                                          pki.path("leaf1.key")]]}[kind]
                for source in (path, "-"):
                    for question in questions(source):
                        with self.subTest(cert=name, question=question[:2], source=source):
                            self.assertEqual(
                                run(question, stdin=data if source == "-" else b""),
                                (1, b"", self.certificate_refusal(source, why, data)))
                with self.subTest(cert=name, shown="cert"):
                    code, out, err = run(["cert", path])
                    self.assertEqual((code, err), (0, "kro-host: %s %s: %s\n" % (
                        path, why, "only its DER certificate is shown")))
                    self.assertIn(b"<Certificate>", out)
        # What a refusal quotes stays within its quotes, in printable ASCII.
        path = self.written("hidden_tricky", carrier("list", "hidden_tricky",
                                                     hiding(crl + tricky, der["newer"],
                                                            "X509 CRL")))
        err = run(["crl", "--serial", "05", path])[2]
        self.assertRegex(err, r'^kro-host: \S+ holds "([^"\\]|\\.)*" in its DER\n$')
        self.assertTrue(all(" " <= c <= "~" for c in err[:-1]), err)
        # A line openssl does not open, no dashes after its 00, is refused
        # too, and shown short: its label, 00 and 8 octets.
        short = 'holds "-----BEGIN X509 CRL\\x00 it goes"... in its DER'
        data = carrier("list", "hidden_short", b"\n" + crl + b"\0 it goes on, no dashes\n")
        for door, octets_of, _ in doors:
            self.assert_no_question_answered(
                "no dashes, " + door, self.written("hidden_short_" + re.sub(r"\W", "_", door),
                                                   octets_of(data)),
                octets_of(data), cert05, short, short + ": only its DER list is shown")
        # Of PEM, a marker line with 00 in it is a line with more than a
        # marker, which openssl reads through a pipe as the block's BEGIN line.
        more = "holds a line with more than a PEM marker on it"
        crl_pem = pem_block("X509 CRL", der["newer"]).replace(b"CRL-----", b"CRL\0-----", 1)
        self.assert_refused_everywhere("PEM of a list, 00 after the label", crl_pem, cert05,
                                       more, "only the CRL of its block is shown")
        cert_pem = pem_block("CERTIFICATE", der["cert"]).replace(b"ATE-----", b"ATE\0-----", 1)
        self.assert_certificate_refused("PEM of 05, 00 after the label", cert_pem, more, newer,
                                        "only the certificate of its block is shown")
        for kind, data in [("list", crl_pem), ("cert", cert_pem)]:
            with self.subTest(peer="PEM of a %s, 00 after the label" % kind):
                self.assertIn(seen[kind], peer_reads(data, "cat", kind))
        # Plain text in the extension: the label followed by another octet,
        # 00 inside the label, a blank between the label and 00. openssl
        # reads the carrier, and so does the host.
        controls = [
            ("list", b"-----BEGIN X509 CRLx-----", "X509 CRL"),
            ("list", b"-----BEGIN X509 CR\0L-----", "X509 CRL"),
            ("cert", b"-----BEGIN CERTIFICATEx-----", "CERTIFICATE"),
            ("issuer", b"-----BEGIN TRUSTED CERTIFICATE \0-----", "TRUSTED CERTIFICATE"),
        ]
        for number, (kind, begin, label) in enumerate(controls):
            inner = {"list": der["newer"], "cert": der["cert"]}.get(kind, twin_der)
            carried = carrier(kind, "plain_%d" % number, hiding(begin, inner, label))
            for door, octets_of, reader in doors:
                data = octets_of(carried)
                name = "plain %s %r, %s" % (kind, begin, door)
                path = self.written("plain_%d_%s" % (number, re.sub(r"\W", "_", door)), data)
                with self.subTest(peer=name):
                    self.assertNotIn(seen[kind], peer_reads(data, reader, kind))
                    self.assertTrue(peer_reads(data, reader, kind))
                for source in (path, "-"):
                    stdin = data if source == "-" else b""
                    with self.subTest(plain=name, source=source):
                        if kind == "list":
                            self.assertEqual(run(["crl", "--serial", "05", source], stdin=stdin),
                                             (0, b"revoked  no\n", ""))
                        elif kind == "cert":
                            self.assertEqual(run(["crl", "--cert", source, newer], stdin=stdin),
                                             (0, b"revoked  no\n", ""))
                        else:
                            code, out, err = run(["ocsp-request", pki.leaf1, source], stdin=stdin)
                            self.assertEqual((code, err), (0, ""))

    def test_an_ocsp_response_in_base64_of_pem_is_read_from_its_block(self):
        """`ocsp` shows what it reads: of Base64 of PEM, the block the PEM is
        read from, text lines before it left out as of the PEM itself."""
        der_path = os.path.join(cli.DATA, "ocsp", "openssl_good_by_key.der")
        with open(der_path, "rb") as f:
            pem = b"An OCSP response\n" + pem_block("OCSP RESPONSE", f.read())
        expected = run(["ocsp", der_path])
        self.assertEqual(expected[0::2], (0, ""))
        for name, data in [("PEM", pem), ("Base64 of PEM", base64.encodebytes(pem))]:
            with self.subTest(file=name):
                self.assertEqual(run(["ocsp", self.written("ocsp_" + name.replace(" ", "_"),
                                                           data)]), expected)


if __name__ == "__main__":
    cli.HOST = os.path.abspath(sys.argv.pop(1))
    cli.DATA = os.path.join(os.path.abspath(sys.argv.pop(1)), "tests", "data")
    unittest.main()
