#!/usr/bin/env python3
"""Packs compiled classes as an archive of encrypted entries.

Each "NAME.class" becomes "NAME.class.aes": a random 16-byte IV followed by
the AES-CBC cipher text with PKCS#7 padding, the form the application's class
loader decrypts. Usage: make_encrypted_archive.py CLASS_DIR OUT_JAR KEY_HEX
"""
import os
import sys
import zipfile

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def encrypt(key, data):
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    plain = padder.update(data) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return iv + encryptor.update(plain) + encryptor.finalize()


def main():
    class_dir, out_jar, key_hex = sys.argv[1:4]
    key = bytes.fromhex(key_hex)
    with zipfile.ZipFile(out_jar, "w") as jar:
        for root, _, files in os.walk(class_dir):
            for name in sorted(files):
                path = os.path.join(root, name)
                entry = os.path.relpath(path, class_dir).replace(os.sep, "/")
                with open(path, "rb") as f:
                    jar.writestr(entry + ".aes", encrypt(key, f.read()))


if __name__ == "__main__":
    main()
