#!/usr/bin/env python3
"""Content hashes of the repository module against `openssl dgst -sha1`.

Adds certificates of the system store and generated files around the SHA-1
block boundaries through the module's table and checks every hash and key.
Usage: hash_check.py HASH_FILES_PROGRAM MODULE
"""
import glob
import os
import subprocess
import sys
import tempfile

KRO_OK = 0x21000001
KRO_E_DUPLICATE = 0xE100FF11


def openssl_sha1(path):
    out = subprocess.run(["openssl", "dgst", "-sha1", "-r", path], check=True,
                         capture_output=True, text=True).stdout
    return out.split()[0].lower()


def main():
    program, module = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        files = sorted(glob.glob("/etc/ssl/certs/*.pem"))[:5]
        for size in (1, 55, 56, 63, 64, 65, 1 << 20):
            path = os.path.join(tmp, "blob%d.bin" % size)
            # Random, but led by a non-zero octet: no blob repeats zero.bin,
            # whose content would then be a duplicate.
            content = bytearray(os.urandom(size))
            content[0] = 1 + content[0] % 255
            with open(path, "wb") as f:
                f.write(content)
            files.append(path)
        zero = os.path.join(tmp, "zero.bin")
        with open(zero, "wb") as f:
            f.write(b"\0")
        files.append(zero)
        if len(files) < 9:
            print("too few input files")
            return 1
        # The last file again: same content, same card type.
        files.append(files[-1])

        out = subprocess.run([program, module] + files, check=True, capture_output=True,
                             text=True).stdout.splitlines()
        if len(out) != len(files):
            print("expected %d lines, got %d" % (len(files), len(out)))
            return 1
        failures = 0
        for n, (path, line) in enumerate(zip(files, out), start=1):
            status, digest, key = line.split()
            status = int(status, 16)
            if n == len(files):
                if status != KRO_E_DUPLICATE or digest != "-":
                    print("repeated file: %s" % line)
                    failures += 1
                continue
            expected = openssl_sha1(path)
            prefix = ("00" if n < 10 else "0") + str(n) + "_"
            if status != KRO_OK or digest != expected or key != prefix + expected:
                print("%s: got %s, openssl %s" % (path, line, expected))
                failures += 1
        print("%d files, %d failures" % (len(files), failures))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
