#!/usr/bin/env python3
"""kro-host when memory runs out: every failed allocation ends the command
with exit 1 and a message, or changes nothing; never std::terminate, and
never part of an answer presented as one.

kro_host_out_of_memory_test.py KRO_HOST NTH_NEW_PRELOAD SOURCE_DIR [unittest options]

NTH_NEW_PRELOAD is tests/fakes/alloc/nth_new.cpp built as a library: the Nth
operator new from main on throws std::bad_alloc (and, with ONWARD, every one
after it), in the host and in the modules it loads alike."""
import concurrent.futures
import os
import resource
import subprocess
import sys
import tempfile
import shutil
import unittest

HOST = None
PRELOAD = None
DATA = None
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kro_host_cli_test  # noqa: E402
from kro_host_cli_test import Pki  # noqa: E402

SANITIZED = bool(os.environ.get("KRO_SANITIZED"))


def run(args, env_extra=None, preexec_fn=None):
    env = dict(os.environ)
    env.update(env_extra or {})
    p = subprocess.run([HOST] + args, capture_output=True, env=env, preexec_fn=preexec_fn)
    return p.returncode, p.stdout, p.stderr.decode(errors="replace")


def failing(at, onward, count_file=None):
    env = {"LD_PRELOAD": PRELOAD, "KRO_FAIL_NEW_AT": str(at),
           "KRO_FAIL_NEW_ONWARD": "1" if onward else "0"}
    if count_file:
        env["KRO_NEW_COUNT_FILE"] = count_file
    if SANITIZED:
        # The preload comes before the sanitizer's run time, whose operator
        # new it replaces.
        env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def points(total, most=int(os.environ.get("KRO_OOM_POINTS", "120" if SANITIZED else "300"))):
    """Every call number up to `total`, or `most` of them spread evenly
    (KRO_OOM_POINTS: how many; a large number tries every call)."""
    if total <= most:
        return list(range(1, total + 1))
    return sorted({1 + (total - 1) * i // (most - 1) for i in range(most)})


class OutOfMemoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kro_host_oom_")
        os.chmod(cls.tmp, 0o755)
        cls.pki = Pki(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def judge(self, where, normal, got):
        """A run short of memory: the normal run's result, or exit 1 with
        kro-host's messages alone and nothing on standard output."""
        code, out, err = got
        self.assertGreaterEqual(code, 0, "%s: signal %d\n%s" % (where, -code, err))
        if (code, out, err) == normal:
            return
        self.assertEqual(code, 1, "%s: exit %d, not the normal %d\n%s\n%r"
                         % (where, code, normal[0], err, out[:300]))
        self.assertTrue(err.endswith("\n") and all(
            line.startswith("kro-host: ") for line in err.splitlines()),
            "%s: %r" % (where, err))
        self.assertEqual(out, b"", "%s: %s" % (where, err))

    def test_every_failed_allocation_ends_with_a_message_or_changes_nothing(self):
        pki = self.pki
        lists = pki.lists
        ocsp = os.path.join(DATA, "ocsp", "openssl_good_by_key.der")
        cases = [
            ("crl --serial, revoked", ["crl", "--serial", "1234", pki.crl1], 3),
            ("crl --serial, not revoked", ["crl", "--serial", "9ABC", pki.crl1], 0),
            ("crl", ["crl", pki.crl1], 0),
            ("crl --fields", ["crl", "--fields", pki.crl1], 0),
            ("crl --cert, revoked", ["crl", "--cert", pki.leaf1, pki.crl1], 3),
            ("crl --cert, not revoked", ["crl", "--cert", pki.good1, lists["at its point"]], 0),
            # The list's scope must be read to refuse it: a failure there is
            # never a "not revoked".
            ("crl --cert, list of another point",
             ["crl", "--cert", pki.good1, lists["at another point"]], 1),
            ("cert", ["cert", pki.leaf1], 0),
            ("ocsp", ["ocsp", ocsp], 0),
        ]
        host_caught = {}
        count_file = os.path.join(self.tmp, "count")
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for name, args, status in cases:
                with self.subTest(case=name):
                    normal = run(args, failing(0, False, count_file))
                    self.assertEqual(normal[0], status, normal[2])
                    self.assertEqual(normal, run(args))
                    with open(count_file) as f:
                        total = int(f.read())
                    runs = [(at, onward) for at in points(total) for onward in (False, True)]
                    results = pool.map(lambda r: run(args, failing(*r)), runs)
                    caught = 0
                    for (at, onward), got in zip(runs, results):
                        self.judge("%s, call %d%s" % (name, at, " on" if onward else ""),
                                   normal, got)
                        caught += got[2] == "kro-host: out of memory\n"
                    host_caught[name] = caught
        # Each command met failures in the host's own code, not only in the
        # modules, which answer KRO_E_NO_MEMORY themselves.
        for name, caught in host_caught.items():
            self.assertGreater(caught, 0, name)

    @unittest.skipIf(SANITIZED, "a sanitizer's shadow memory decides what fits")
    def test_address_space_limits_end_with_a_message(self):
        # 200,000 entries (6 MB): under these limits the host used to throw
        # std::bad_alloc past main (exit 134) where the module did not
        # answer KRO_E_NO_MEMORY first.
        crl = os.path.join(self.tmp, "large.crl")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_large_crl.py"), crl, "200000"],
                       check=True)
        commands = [
            ("crl --serial", ["crl", "--serial", "01", crl]),
            ("crl", ["crl", crl]),
            ("crl --fields", ["crl", "--fields", crl]),
            ("crl --cert", ["crl", "--cert", self.pki.leaf1, crl]),
        ]
        for name, args in commands:
            normal = run(args)
            for megabytes in range(14, 31, 2):
                limit = megabytes * 2**20
                with self.subTest(command=name, megabytes=megabytes):
                    got = run(args, preexec_fn=lambda: resource.setrlimit(
                        resource.RLIMIT_AS, (limit, limit)))
                    self.judge("%s, %d MB" % (name, megabytes), normal, got)


if __name__ == "__main__":
    HOST = os.path.abspath(sys.argv.pop(1))
    PRELOAD = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.join(os.path.abspath(sys.argv.pop(1)), "tests", "data")
    kro_host_cli_test.HOST = HOST
    kro_host_cli_test.DATA = DATA
    unittest.main()
