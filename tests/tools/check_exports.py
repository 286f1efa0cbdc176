#!/usr/bin/env python3
"""Fails when a module or program exports a name it does not declare.

Reads exports.manifest (one line per file: path, a tab, the declared names)
and compares each file's defined dynamic symbols with its declared names.
Every declared name must be exported too.
"""
import functools
import subprocess
import sys

# Defined by the C runtime start files and the linker in every executable.
LINKER_NAMES = {"_IO_stdin_used", "_edata", "_end", "__bss_start", "_init", "_fini",
                "__data_start", "data_start", "__dso_handle"}


def copy_relocated(path):
    """Data of shared libraries that the executable holds by copy relocation."""
    out = subprocess.run(["readelf", "-rW", path], check=True, capture_output=True,
                         text=True).stdout
    names = set()
    for line in out.splitlines():
        if "_COPY" in line:
            parts = line.split()
            if len(parts) >= 5:
                names.add(parts[4].split("@")[0])
    return names


@functools.lru_cache(maxsize=None)
def defined_symbols(path):
    """Name -> nm type letter of each defined dynamic symbol; read once per
    file, since the same libraries (the C++ runtime, Crypto++, the JVM) are
    needed by most of the files checked."""
    out = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", path],
                         check=True, capture_output=True, text=True).stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            symbols[parts[0].split("@")[0]] = parts[1]
    return symbols


def needed_libraries(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    libs = []
    for line in out.splitlines():
        if "=>" in line:
            target = line.split("=>", 1)[1].split("(")[0].strip()
            if target.startswith("/"):
                libs.append(target)
    return libs


def exported(path):
    """Defined dynamic symbols, less weak template instances that the linker
    exports only because a needed library defines them too (interposition)."""
    symbols = defined_symbols(path)
    weak = {name for name, kind in symbols.items() if kind in ("W", "V", "u")}
    names = set(symbols)
    if weak:
        provided = set()
        for lib in needed_libraries(path):
            provided |= set(defined_symbols(lib)) & weak
        names -= provided
    return names


def main(manifest):
    failures = []
    checked = 0
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            path, _, declared = line.partition("\t")
            declared = set(declared.split())
            actual = exported(path)
            extra = sorted(actual - declared - LINKER_NAMES - copy_relocated(path))
            missing = sorted(declared - actual)
            checked += 1
            if extra:
                failures.append(f"{path}: undeclared exports: {' '.join(extra[:20])}"
                                + (f" (+{len(extra) - 20} more)" if len(extra) > 20 else ""))
            if missing:
                failures.append(f"{path}: declared but not exported: {' '.join(missing)}")
    for failure in failures:
        print(failure)
    print(f"checked {checked} files, {len(failures)} problems")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
