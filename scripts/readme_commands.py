#!/usr/bin/env python3
"""Runs the commands of README.md in the order they appear there.

Every command of the README's command blocks is run with bash from the
repository folder, as a reader would type it: placeholders (FILE, CERT, ...)
become files of tests/data, output redirections go to a temporary folder,
and a bracketed optional part is run both left out and given. Commands that
need a card reader, or that are the test command running this check, are
skipped with a message. A command or placeholder the table below does not
know fails the check, so a command added to the README is either run here
or skipped here on purpose.

Usage: scripts/readme_commands.py
Build trees are looked for under $KRO_BUILD_ROOT (default build/), as
scripts/run.sh does.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(ROOT, "README.md")

# Placeholder values per command (the kro-host command after scripts/run.sh,
# or the program's name); "*" holds those of every command.
VALUES = {
    "cert": {"FILE": "tests/data/x509/full_v3.der"},
    # A current list of the OCSP fixtures' CA, so `crl --cert` can answer for its leaf;
    # TEXT is the list's own issuer text (another one exits 1).
    "crl": {"FILE": "tests/data/crl/ocsp_ca.pem", "HEX": "7E57",
            "TEXT": "'Korvalis OCSP Test CAKorvalis'",
            "CERT": "tests/data/ocsp/leaf1.pem"},
    "decoder": {"MODULE": "{run}/modules/kroX509Reader.so"},
    "p12": {"FILE": "tests/data/pkcs12/legacy.p12", "PASSWORD": "kro-Test1"},
    "tsp-request": {"FILE": "README.md"},
    "sniff": {"FILE": "tests/data/type_matcher/signed_detached.p7"},
    "ocsp": {"FILE": "tests/data/ocsp/openssl_good_by_name.der"},
    "ocsp-request": {
        "CERT": "tests/data/ocsp/leaf1.pem",
        "ISSUER": "tests/data/ocsp/ca.pem",
        "SIGNER": "tests/data/ocsp/requestor.pem",
        "KEY": "tests/data/ocsp/requestor.key",
    },
    "load": {"X": "kroX509Reader", "NAME...": "DecCert_GetProvider DecCert_Init"},
    "cardinfo_hash_files": {"FILE...": "tests/data/x509/full_v3.der tests/data/asn1/ec_cert.der"},
    "install": {"DIR": "{tmp}/program"},  # {tmp}: a folder of its own per command
}

# Commands skipped on purpose: (pattern, reason).
SKIPPED = [
    (r"^scripts/test\.sh\b", "the test command, which runs this check"),
    (r"^(cmake -S \. -B build/bench|ninja -C build/bench)",
     "the benchmarks: a Release build of their own, outside the test command"),
    (r"^scripts/run\.sh (readers|watch|apdu)\b", "needs a card reader and the system's pcscd"),
]

PLACEHOLDER = re.compile(r"(?<![\w.=$-])([A-Z][A-Z0-9_]*(?:\.\.\.)?)(?![\w-])")


def commands(text):
    """The README's commands in order: indented or fenced code lines, with
    backslash continuations joined and trailing comments removed."""
    out = []
    fenced = False
    pending = ""
    for line in text.splitlines():
        if line.startswith("```"):
            fenced = not fenced
            continue
        if not (fenced or line.startswith("    ")):
            continue
        code = line.strip()
        if pending:
            code = pending + " " + code
            pending = ""
        if code.endswith("\\"):
            pending = code[:-1].strip()
            continue
        code = re.sub(r"(^|\s)#.*$", "", code).strip()
        if code:
            out.append(code)
    return out


def command_key(cmd):
    words = cmd.split()
    if words[0] in ("scripts/run.sh", "build/run/host/kro-host"):
        return words[1] if len(words) > 1 else "run.sh"
    if words[0] == "cmake" and "--install" in words:
        return "install"
    return os.path.basename(words[0])


def variants(cmd):
    """Without and with each bracketed optional part."""
    if "[" not in cmd:
        return [cmd]
    without = re.sub(r"\s*\[[^\]]*\]", "", cmd)
    given = re.sub(r"\[([^\]]*)\]", r"\1", cmd)
    return [without, given]


def section_modules(text):
    """The module file names the README's introduction lists."""
    intro = text.split("\n## ", 1)[0]
    return sorted(set(re.findall(r"`(kro\w+\.(?:so|ols))`", intro)))


def has_debug_info(path):
    sections = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True,
                              check=True).stdout
    return ".debug_info" in sections


def check_install(prefix, stripped, readme_text):
    """The program directory the README describes, with or without debug
    information. Empty when it is as described, else what is wrong."""
    expected = ["kroLaunchAdmin", "Data/hxsystem.db"] + section_modules(readme_text)
    missing = [f for f in expected if not os.path.isfile(os.path.join(prefix, f))]
    if missing:
        return "missing in the installed tree: " + ", ".join(missing)
    binaries = [os.path.join(prefix, f) for f in expected if not f.endswith(".db")]
    with_debug = [os.path.basename(b) for b in binaries if has_debug_info(b)]
    if stripped and with_debug:
        return "--strip left debug information in: " + ", ".join(with_debug)
    if not stripped and len(with_debug) != len(binaries):
        return "an install without --strip lost the debug information"
    return ""


def concrete(variant, values, run_tree, folder, tmp):
    """The command as it is run, and the placeholders without a value."""
    unknown = []

    def substitute(m):
        name = m.group(1)
        if name not in values:
            unknown.append(name)
            return name
        return values[name].format(run=run_tree, tmp=folder)

    words, _, target = variant.partition(">")
    run = PLACEHOLDER.sub(substitute, words).strip()
    # Output files go to the temporary folder.
    if target.strip():
        run += " > " + shlex.quote(os.path.join(tmp, os.path.basename(target.strip())))
    if run_tree != os.path.join(ROOT, "build", "run"):
        run = re.sub(r"(?<![\w/])build/run\b", run_tree, run)
    return run, unknown


def run_in_root(run):
    """Runs one command from the repository folder with what a fresh clone
    holds there. None as the status when it did not end in time."""
    try:
        return subprocess.run(["bash", "-c", "set -o pipefail; " + run], cwd=ROOT,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, errors="replace", timeout=900)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(run, None, "", "")


def main():
    run_tree = os.path.join(os.environ.get("KRO_BUILD_ROOT", os.path.join(ROOT, "build")), "run")
    with open(README, encoding="utf-8") as f:
        text = f.read()
    failures = 0
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="kro-readme-") as tmp:
        for number, cmd in enumerate(commands(text), 1):
            reason = next((why for pattern, why in SKIPPED if re.search(pattern, cmd)), None)
            if reason:
                print(f"-- skipped: {cmd}\n   ({reason})")
                continue
            key = command_key(cmd)
            folder = os.path.join(tmp, str(number))
            for variant in variants(cmd):
                run, unknown = concrete(variant, VALUES.get(key, {}), run_tree, folder, tmp)
                if unknown:
                    print(f"FAIL: {variant}\n   placeholder(s) {', '.join(unknown)} have no value "
                          f"for '{key}' in scripts/readme_commands.py")
                    failures += 1
                    continue
                begin = time.monotonic()
                result = run_in_root(run)
                seconds = time.monotonic() - begin
                problem = ""
                if result.returncode is None:
                    problem = "no end after 900 s"
                elif result.returncode != 0:
                    problem = f"exit status {result.returncode}"
                elif key == "install":
                    problem = check_install(os.path.join(folder, "program"),
                                            "--strip" in run.split(), text)
                if problem:
                    print(f"FAIL: {run}\n   {problem}\n{result.stdout[-2000:]}{result.stderr[-4000:]}")
                    failures += 1
                else:
                    print(f"ok ({seconds:.1f} s): {run}")
    print(f"README commands: {failures} failed, {time.monotonic() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
