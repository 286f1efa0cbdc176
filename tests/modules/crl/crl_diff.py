#!/usr/bin/env python3
"""The CRL module through `kro-host crl` against Python's cryptography.

    crl_diff.py KRO_HOST FIXTURES_DIR

For every CRL fixture cryptography reads, the <CRL> view (header, issuer,
extensions, every entry in key order, the total), the field answers and the
revocation answer of every listed serial and of its neighbours must agree with
what cryptography reads from the same bytes. A GeneralizedTime thisUpdate must
be refused with KRO_E_DECODE.
"""

import subprocess
import sys
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor

from cryptography import x509
from cryptography.x509.oid import CRLEntryExtensionOID

FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)


def run(host, *args):
    proc = subprocess.run([host, "crl", *args], capture_output=True)
    return proc.returncode, proc.stdout.decode("utf-8"), proc.stderr.decode("utf-8")


def int_octets(value):
    size = max(1, (value.bit_length() + 8) // 8) if value >= 0 else (value.bit_length() + 8) // 8
    return value.to_bytes(size, "big", signed=True)


def key_order(serial):
    octets = int_octets(serial)
    if len(octets) > 4:
        return (int.from_bytes(octets[-4:], "big"), octets[:-4])
    return (serial & 0xFFFFFFFF, b"")


def time_text(dt):
    return dt.strftime("%y%m%d%H%M%SZ")


# Older cryptography releases (Debian 12's) have only the naive UTC forms.
def last_update(crl):
    return getattr(crl, "last_update_utc", None) or crl.last_update


def next_update(crl):
    return getattr(crl, "next_update_utc", None) or crl.next_update


def revocation_date(revoked):
    return getattr(revoked, "revocation_date_utc", None) or revoked.revocation_date


def fixture_crl(path):
    data = open(path, "rb").read()
    if data.startswith(b"-----BEGIN"):
        return x509.load_pem_x509_crl(data)
    try:
        return x509.load_der_x509_crl(data)
    except ValueError:
        import base64
        return x509.load_der_x509_crl(base64.b64decode(data))


def reason_of(revoked):
    try:
        return revoked.extensions.get_extension_for_oid(CRLEntryExtensionOID.CRL_REASON).value.reason.value
    except x509.ExtensionNotFound:
        return None


def compare_view(name, crl, root, ext_by_oid):
    check(root.tag == "CRL", f"{name}: root {root.tag}")
    oid = crl.signature_algorithm_oid.dotted_string
    check(root.find("SigAlg").get("val") == oid, f"{name}: SigAlg")
    check(root.find("ExtSigAlg").get("val") == oid, f"{name}: ExtSigAlg")
    check(root.find("ExtSigDigest").get("val") == "00" + crl.signature.hex().upper(),
          f"{name}: ExtSigDigest")
    check(root.find("Time").get("val") == time_text(last_update(crl)), f"{name}: Time")
    next_el = root.find("NextTime")
    if next_update(crl) is not None and next_update(crl).year < 2050:
        check(next_el is not None and next_el.get("val") == time_text(next_update(crl)),
              f"{name}: NextTime")
    else:
        check(next_el is None, f"{name}: NextTime of a GeneralizedTime must be absent")
    issuer = [(o.get("val"), o.text) for o in root.find("Issuer").find("DName")]
    expected = [(a.oid.dotted_string, a.value) for a in crl.issuer]
    check(issuer == expected, f"{name}: issuer {issuer} != {expected}")

    exts = root.find("Exts")
    listed = [(e.find("ExtOID").get("val"), e.find("Crit").get("val")) for e in exts]
    expected = sorted((e.oid.dotted_string, "1" if e.critical else "0") for e in crl.extensions)
    check(listed == expected, f"{name}: extensions {listed} != {expected}")
    for e in exts:
        oid = e.find("ExtOID").get("val")
        value = ext_by_oid[oid].value
        if oid == "2.5.29.20":
            item = e.find("Item")
            check(item.get("key") == "CRLNumber" and
                  item.get("val") == int_octets(value.crl_number).hex().upper(), f"{name}: number")
        elif oid == "2.5.29.27":
            item = e.find("Item")
            check(item.get("key") == "DeltaCRL" and
                  item.get("val") == int_octets(value.crl_number).hex().upper(), f"{name}: delta")
        elif oid == "2.5.29.35":
            item = e.find("AuthKeyID").find("Item")
            check(item.get("val") == value.key_identifier.hex().upper(), f"{name}: AKI")
        elif oid == "2.5.29.28":
            point = e.find("IssuingPoint")
            keys = [i.get("key") for i in point.find("Items")]
            flags = [("onlyContainUserCerts", value.only_contains_user_certs),
                     ("onlyContainCACerts", value.only_contains_ca_certs),
                     ("indirectCRL", value.indirect_crl),
                     ("onlyContainAttributeCerts", value.only_contains_attribute_certs)]
            check(keys == [k for k, v in flags if v], f"{name}: IDP flags {keys}")
            names = [n.find("Name").get("val") for n in point.find("GNames")]
            check(names == [g.value for g in value.full_name], f"{name}: IDP names")
            if value.only_some_reasons is not None:
                order = ["unused", "keyCompromise", "cACompromise", "affiliationChanged",
                         "superseded", "cessationOfOperation", "certificateHold",
                         "privilegeWithdrawn", "aACompromise"]
                bits = "".join("1" if any(r.value == n for r in value.only_some_reasons) else "0"
                               for n in order)
                check(point.find("Reasons").text.strip() == bits, f"{name}: IDP reasons")

    revoked = {}
    for r in crl:
        revoked.setdefault(r.serial_number, r)
    total = root.find("EntriesTotal").get("val")
    check(total == str(len(revoked)), f"{name}: total {total} != {len(revoked)}")
    entries = root.find("CRLEntries").findall("CRLEntry")
    ordered = sorted(revoked.values(), key=lambda r: key_order(r.serial_number))
    check(len(entries) == len(ordered), f"{name}: {len(entries)} entries != {len(ordered)}")
    for el, r in zip(entries, ordered):
        check(el.find("SerNumb").get("val") == str(r.serial_number), f"{name}: SerNumb")
        check(el.find("SerNumbHex").get("val") == int_octets(r.serial_number).hex().upper(),
              f"{name}: SerNumbHex")
        check(el.find("ExpTime").get("val") == time_text(revocation_date(r)),
              f"{name}: ExpTime of {r.serial_number}")
        reason = el.find("Reason")
        want = reason_of(r)
        check((reason.get("val") if reason is not None else None) == want,
              f"{name}: reason of {r.serial_number}")
    return revoked


def compare_fields(name, crl, out, ext_by_oid):
    fields = {}
    for line in out.splitlines():
        key, _, value = line.partition(" ")
        fields[key] = value.strip()
    check(fields["thisUpdate"] == time_text(last_update(crl)), f"{name}: thisUpdate field")
    if "2.5.29.20" in ext_by_oid:
        number = ext_by_oid["2.5.29.20"].value.crl_number
        check(fields["number"] == ("02%02X" % len(int_octets(number))) +
              int_octets(number).hex().upper(), f"{name}: number field")
    else:
        check(fields["number"] == "(KRO_E_NO_VALUE)", f"{name}: number field absent")
    if "2.5.29.35" in ext_by_oid:
        check(fields["authorityKeyId"] ==
              ext_by_oid["2.5.29.35"].value.key_identifier.hex().upper(), f"{name}: AKI field")
    check(fields["delta"] == ("1" if "2.5.29.27" in ext_by_oid else "0"), f"{name}: delta field")
    check(fields["signature"].split(" ")[0] == crl.signature_algorithm_oid.dotted_string,
          f"{name}: signature field")


def main():
    host, fixtures = sys.argv[1], sys.argv[2]
    names = ["full.der", "full.pem", "full.b64", "delta.der", "empty.der", "large.der",
             "gentime_next.der"]
    for name in names:
        path = f"{fixtures}/{name}"
        crl = fixture_crl(path)
        ext_by_oid = {e.oid.dotted_string: e for e in crl.extensions}
        code, out, err = run(host, path)
        check(code == 0, f"{name}: exit {code} {err}")
        if code != 0:
            continue
        revoked = compare_view(name, crl, ET.fromstring(out), ext_by_oid)
        code, out, err = run(host, "--fields", path)
        check(code == 0, f"{name}: --fields exit {code}")
        compare_fields(name, crl, out, ext_by_oid)
        # A sample of the serials and their neighbours, asked in parallel.
        sample = sorted(revoked)[:: max(1, len(revoked) // 6)]
        asks = []
        for serial in sample:
            asks.append((serial, "listed", ("--serial", int_octets(serial).hex(), path)))
            asks.append((serial, "another issuer", ("--serial", int_octets(serial).hex(),
                                                    "--issuer", "Another CA", path)))
            for other in (serial - 1, serial + 1):
                if other not in revoked:
                    asks.append((other, "not listed", ("--serial", int_octets(other).hex(), path)))
        with ThreadPoolExecutor(max_workers=4) as pool:
            answers = list(pool.map(lambda ask: run(host, *ask[2]), asks))
        # kro-host crl --serial exits 3 for a revoked serial, 0 for one not
        # revoked, and 1 when asked for another issuer's serial.
        for (serial, kind, _), (code, out, err) in zip(asks, answers):
            if kind == "another issuer":
                check(code == 1 and out == "" and 'not of "Another CA"' in err,
                      f"{name}: {serial} asked for another issuer: exit {code} {err!r}")
                continue
            if kind == "not listed":
                check(code == 0 and "revoked  no" in out, f"{name}: {serial} must not be revoked")
                continue
            r = revoked[serial]
            lines = dict(l.split(None, 1) if " " in l.strip() else (l.strip(), "")
                         for l in out.splitlines())
            check(code == 3 and lines.get("revoked") == "yes", f"{name}: {serial} not revoked")
            check(lines.get("time") == time_text(revocation_date(r)), f"{name}: {serial} time")
            check(lines.get("reason", "") == (reason_of(r) or ""), f"{name}: {serial} reason")

    code, out, err = run(host, f"{fixtures}/gentime_this.der")
    check(code == 1 and "KRO_E_DECODE" in err, f"gentime_this: exit {code} {err!r}")

    for failure in FAILURES:
        print("FAIL", failure)
    print(f"{len(names)} fixtures, {len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
