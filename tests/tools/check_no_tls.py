#!/usr/bin/env python3
"""Fails when a shared library of the build keeps thread-local storage.

Reads exports.manifest (one line per file: path, a tab, the declared names)
and looks at the program headers of every shared library in it (a file
without an interpreter). A library that a host loads at run time gets its
thread-local storage from the C library on each thread's first use, and the
C library ends the process when that allocation fails: a library of the
system keeps none (a TLS program header is refused).
"""
import subprocess
import sys


def segment_types(path):
    out = subprocess.run(["readelf", "-lW", path], check=True, capture_output=True,
                         text=True).stdout
    types = set()
    in_headers = False
    for line in out.splitlines():
        if line.strip().startswith("Type"):
            in_headers = True
            continue
        if in_headers:
            if not line.strip():
                break
            types.add(line.split()[0])
    return types


def main(manifest):
    failures = []
    checked = 0
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            path = line.rstrip("\n").partition("\t")[0]
            if not path:
                continue
            types = segment_types(path)
            if "INTERP" in types:
                continue  # a program: its own storage is made with each thread
            checked += 1
            if "TLS" in types:
                failures.append(f"{path}: thread-local storage")
    for failure in failures:
        print(failure)
    print(f"checked {checked} libraries, {len(failures)} problems")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
