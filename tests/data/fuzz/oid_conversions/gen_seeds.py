#!/usr/bin/env python3
"""Seeds of the oid_conversions fuzz target: OIDs in each DER input form
(elements made by openssl) and dotted texts, valid and refused.

    python3 gen_seeds.py     (writes beside itself)
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def openssl_oid(dotted):
    with tempfile.NamedTemporaryFile() as f:
        subprocess.run(["openssl", "asn1parse", "-genstr", "OID:" + dotted, "-noout",
                        "-out", f.name], check=True, capture_output=True)
        return open(f.name, "rb").read()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


element = openssl_oid("1.2.840.113549.1.1.11")
write("der_element", element)
write("der_content", element[2:])
write("der_algorithm_identifier", bytes([0x30, len(element) + 2]) + element + b"\x05\x00")
write("der_inner_long_length", bytes([0x30, len(element) + 1, 0x06, 0x81]) + element[1:])
uuid = openssl_oid("2.25.329800735698586629295641978511506172918")
write("der_uuid_content", uuid[2:])
write("der_unfinished", b"\x2a\x86")
write("der_text_in_sequence", b"\x30\x09\x0c\x07" + b"1.3.6.1")
write("text_sha256_rsa", b"1.2.840.113549.1.1.11")
write("text_uuid", b"2.25.329800735698586629295641978511506172918")
write("text_trailing_nul", b"2.999\x00")
write("text_leading_zeros", b"01.002.0840")
write("text_empty_arc", b"1..2")
write("text_second_arc_40", b"1.40")
