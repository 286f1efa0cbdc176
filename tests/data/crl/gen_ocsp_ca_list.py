#!/usr/bin/env python3
"""Writes ocsp_ca.pem: a current CRL of the OCSP fixtures' CA
(tests/data/ocsp/ca.pem and ca.key), made by `openssl ca`, revoking
Korvalis Leaf 2 (serial 1002, keyCompromise). Its leaves, such as
tests/data/ocsp/leaf1.pem, can be asked about it with `crl --cert`: it is
from their issuer, and its nextUpdate lies in 2049.

    python3 tests/data/crl/gen_ocsp_ca_list.py [OUTPUT_DIR]

Run it again after tests/data/ocsp/gen_fixtures.py, which makes a new CA key.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OCSP = os.path.join(HERE, "..", "ocsp")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "ca.cnf")
        with open(config, "w") as f:
            f.write("[ca]\ndefault_ca = d\n[d]\ndatabase = %s\ncrlnumber = %s\n"
                    "default_md = sha256\n" % (os.path.join(tmp, "index"),
                                               os.path.join(tmp, "crlnumber")))
        open(os.path.join(tmp, "index"), "w").close()
        with open(os.path.join(tmp, "crlnumber"), "w") as f:
            f.write("01\n")
        args = ["openssl", "ca", "-config", config, "-cert", os.path.join(OCSP, "ca.pem"),
                "-keyfile", os.path.join(OCSP, "ca.key")]
        subprocess.run(args + ["-revoke", os.path.join(OCSP, "leaf2.pem"),
                               "-crl_reason", "keyCompromise"], check=True, capture_output=True)
        # Revoked before the list's thisUpdate, not at the time of the run.
        index = os.path.join(tmp, "index")
        with open(index) as f:
            fields = f.read().rstrip("\n").split("\t")
        fields[2] = "260110100000Z," + fields[2].split(",", 1)[1]
        with open(index, "w") as f:
            f.write("\t".join(fields) + "\n")
        subprocess.run(args + ["-gencrl", "-crl_lastupdate", "20260115100000Z",
                               "-crl_nextupdate", "20491231235959Z",
                               "-out", os.path.join(out_dir, "ocsp_ca.pem")],
                       check=True, capture_output=True)


if __name__ == "__main__":
    main()
