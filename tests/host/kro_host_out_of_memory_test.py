#!/usr/bin/env python3
"""kro-host when memory runs out: every failed allocation ends the command
with exit 1 and "kro-host: out of memory", or changes nothing; never
std::terminate, an abort or a double free, and never part of an answer
presented as one, a status name in place of the message or another cause.

kro_host_out_of_memory_test.py KRO_HOST NTH_ALLOC_PRELOAD SOURCE_DIR [unittest options]

NTH_ALLOC_PRELOAD is tests/fakes/alloc/nth_alloc.cpp built as a library: the
Nth allocation from main on (operator new, malloc and its family, one count
over all) fails, and with ONWARD every one after it, in the host and in the
modules it loads alike.

OutOfMemoryTest fails call numbers spread over each command's run, one call
and every call from it on, and runs the CRL commands under address space
limits. SweepTest (a test of its own: it takes longer) fails every call
number of each command's run, one at a time; where it runs in the same build
(KRO_OOM_SWEPT), OutOfMemoryTest leaves the calls it fails alone to it.
Under a sanitizer (KRO_SANITIZED) OutOfMemoryTest fails its spread of calls
alone only, where the run goes on past the failure; the optimised build
fails those calls from them on, beside its own spread. Both tests fork their
runs from kro-host stopped at main (the preload's fork server)."""
import collections
import concurrent.futures
import os
import queue
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

HOST = None
PRELOAD = None
SOURCE = None
DATA = None
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kro_host_cli_test  # noqa: E402
from kro_host_cli_test import Pki, openssl  # noqa: E402
from der_encoder import content_of, elements  # noqa: E402

SANITIZED = bool(os.environ.get("KRO_SANITIZED"))
# kro-host runs at once; CMake declares as many processors for the test
# (PROCESSORS) and passes the count.
WORKERS = int(os.environ.get("KRO_OOM_WORKERS", "4"))
SWEEP_RUNS = int(os.environ.get("KRO_OOM_SWEEP_RUNS", "10000"))
# Whether SweepTest runs in this build (CMake says so): OutOfMemoryTest then
# leaves the calls it fails alone to it.
SWEPT = bool(os.environ.get("KRO_OOM_SWEPT"))

OUT_OF_MEMORY = "kro-host: out of memory\n"
# The dynamic loader's own refusal to load a module (or a library it needs)
# for want of memory, as kro-host hands its message on; where the loader's
# search for the file fails so, it says the file is not there.
LOADER_REFUSAL = re.compile(r"kro-host: [^:\n]*\.(so|ols)[.0-9]*: cannot (open shared object file"
                            r"|create shared object descriptor|allocate )[^\n]*\n")


def run(args, env_extra=None, preexec_fn=None):
    """kro-host in the source folder, whose oid.cfg `oid name` reads."""
    env = dict(os.environ)
    env.update(env_extra or {})
    p = subprocess.run([HOST] + args, capture_output=True, env=env, preexec_fn=preexec_fn,
                       cwd=SOURCE)
    return p.returncode, p.stdout, p.stderr.decode(errors="replace")


def failing(at, onward=False, count_file=None):
    env = {"LD_PRELOAD": PRELOAD, "KRO_FAIL_ALLOC_AT": str(at),
           "KRO_FAIL_ALLOC_ONWARD": "1" if onward else "0"}
    if count_file:
        env["KRO_ALLOC_COUNT_FILE"] = count_file
    if SANITIZED:
        # The preload comes before the sanitizer's run time, whose allocator
        # it wraps. A leak LeakSanitizer finds fails the run; the list of the
        # suppressions it used is no message of kro-host's.
        env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        env["LSAN_OPTIONS"] = os.environ.get("LSAN_OPTIONS", "") + ":print_suppressions=0"
    return env


class Server:
    """kro-host under the preload, stopped at main as its fork server
    (KRO_ALLOC_SERVER): each run is forked from there, as a new process
    would reach main but without loading and relocating the program and its
    libraries again. Its results are those of run()."""

    def __init__(self, args, folder, name):
        requests_in, self.requests = os.pipe()
        answers, answers_out = os.pipe()
        env = dict(os.environ)
        env.update(failing(0))
        env["KRO_ALLOC_SERVER"] = "%d,%d" % (requests_in, answers_out)
        self.process = subprocess.Popen([HOST] + args, env=env, cwd=SOURCE,
                                        pass_fds=(requests_in, answers_out))
        os.close(requests_in)
        os.close(answers_out)
        self.answers = os.fdopen(answers)
        self.out = os.path.join(folder, "%s.out" % name)
        self.err = os.path.join(folder, "%s.err" % name)
        assert " " not in self.out + self.err

    def run(self, at, onward):
        os.write(self.requests, b"%d %d %s %s\n" % (at, onward, self.out.encode(),
                                                     self.err.encode()))
        status = self.answers.readline()
        if not status:
            raise AssertionError("the fork server ended: exit %d" % self.process.wait())
        with open(self.out, "rb") as out, open(self.err, "rb") as err:
            return (os.waitstatus_to_exitcode(int(status)), out.read(),
                    err.read().decode(errors="replace"))

    def close(self):
        os.close(self.requests)
        self.answers.close()
        self.process.wait()


def ecdsa_signed_request(key_path):
    """An OCSP request signed with ECDSA differs from run to run in its
    signature alone: the request without it, or the output as it is when
    the signature does not verify with the key of `key_path`."""
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    with open(key_path, "rb") as f:
        public_key = serialization.load_pem_private_key(f.read(), None).public_key()

    def canonical(out):
        try:
            tbs, signed = elements(content_of(out))
            algorithm, bits, certs = elements(content_of(content_of(signed)))
            public_key.verify(content_of(bits)[1:], tbs, ec.ECDSA(hashes.SHA256()))
        except (ValueError, IndexError, InvalidSignature):
            return out
        return tbs + algorithm + certs
    return canonical


def without_thread_ids(out):
    """The load command's registry listing without the threads' ids, which
    differ from run to run."""
    return re.sub(rb"(?m)^( +seq \d+ thread )\d+", rb"\1", out)


def without_addresses(out):
    """The decoder command's table with the slots' addresses, which differ
    from run to run, left out."""
    return re.sub(rb"(?m)^(slot +\d+  )0x[0-9a-f]+", rb"\1", out)


# Under a sanitizer a run costs some 30 times as much (most of it
# LeakSanitizer's look at the memory at exit): fewer call numbers there,
# except for the revocation questions and the readers under them.
REVOCATION_FORMS = frozenset([
    "crl --serial, revoked", "crl --serial, not revoked", "crl", "crl --fields",
    "crl --cert, revoked", "crl --cert, not revoked", "crl --cert, list of another point",
    "cert", "ocsp"])


def points(total, name=None, sanitized=None):
    """Every call number up to `total`, or some of them spread evenly: 300,
    under a sanitizer 120 for the revocation forms and 40 for the others
    (KRO_OOM_POINTS: how many; a large number tries every call)."""
    if sanitized is None:
        sanitized = SANITIZED
    default = "300" if not sanitized else "120" if name in REVOCATION_FORMS else "40"
    most = int(os.environ.get("KRO_OOM_POINTS", default))
    if total <= most:
        return list(range(1, total + 1))
    return sorted({1 + (total - 1) * i // (most - 1) for i in range(most)})


def swept_calls(total):
    """The call numbers SweepTest fails alone: every one up to
    KRO_OOM_SWEEP_RUNS (10,000), then a stride that keeps it near that many
    runs (the signed requests make some 1,600 and 5,300 allocations)."""
    stride = max(1, -(-total // SWEEP_RUNS))
    return range(1, total + 1, stride)


# A command form: its arguments, its normal exit code and, for output that
# differs from run to run, what of it must be the same.
Command = collections.namedtuple("Command", "name args status canonical", defaults=[None])


class Files:
    """What the commands read: the CLI test's PKI, PKCS#12 files of an RSA
    and an EC key, a P-384 certificate, the OCSP fixtures."""

    def __init__(self, folder):
        self.pki = Pki(folder)
        path = lambda name: os.path.join(folder, name)  # noqa: E731
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=RSA Bag",
                "-days", "30", "-keyout", path("rsa.key"), "-out", path("rsa.pem"))
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-384",
                "-nodes", "-subj", "/CN=P-384", "-days", "30", "-keyout", path("p384.key"),
                "-out", path("p384.pem"))
        self.p12 = {}
        for name, key, cert in [("RSA", path("rsa.key"), path("rsa.pem")),
                                ("EC", self.pki.path("leaf1.key"), self.pki.leaf1)]:
            self.p12[name] = path(name + ".p12")
            subprocess.run([sys.executable, os.path.join(HERE, "gen_p12.py"), key, cert,
                            self.p12[name], "--password", "secret"], check=True)
        self.p384 = path("p384.pem")

    def commands(self):
        """Each command form (Command)."""
        pki = self.pki
        lists = pki.lists
        ocsp = os.path.join(DATA, "ocsp")
        response = os.path.join(ocsp, "openssl_good_by_key.der")
        rsa_issuer = os.path.join(ocsp, "ca.pem")
        forms = [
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
            ("cert --fields", ["cert", "--fields", pki.leaf1], 0),
            ("cert, P-384", ["cert", self.p384], 0),
            ("ocsp", ["ocsp", response], 0),
            ("ocsp --fields", ["ocsp", "--fields", response], 0),
            ("p12, RSA", ["p12", self.p12["RSA"], "secret"], 0),
            ("p12, EC", ["p12", self.p12["EC"], "secret"], 0),
            # Refused: the explanation on standard error is the whole of it
            # or none of it.
            ("p12, wrong password", ["p12", self.p12["RSA"], "wrong"], 1),
            ("oid encode", ["oid", "encode", "1.2.840.113549.1.1.11"], 0),
            ("oid decode", ["oid", "decode", "06092A864886F70D01010B"], 0),
            ("oid name", ["oid", "name", "1.2.840.113549.1.1.11"], 0),
            ("ocsp-request", ["ocsp-request", pki.leaf1, pki.ca1], 0),
            # Signed with Crypto++'s RSA signer, and with its ECDSA signer.
            ("ocsp-request, RSA signed",
             ["ocsp-request", os.path.join(ocsp, "leaf1.pem"), rsa_issuer, rsa_issuer,
              os.path.join(ocsp, "ca.key")], 0),
            ("ocsp-request, EC signed",
             ["ocsp-request", pki.leaf1, pki.ca1, pki.ca1, pki.path("ca1.key")], 0,
             ecdsa_signed_request(pki.path("ca1.key"))),
            ("sniff", ["sniff", self.p12["RSA"]], 0),
            ("tsp-request", ["tsp-request", self.p12["RSA"]], 0),
            ("decoder", ["decoder", "kroX509Reader.so"], 0, without_addresses),
            # The first calls of main make the host's thread the registry's
            # main node: no command but this one shows the registry.
            ("load", ["load", "kroObjIdRegistry.ols", "kroOIDMgr_Init"], 0, without_thread_ids),
        ]
        return [Command(*form) for form in forms]


class Judged(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kro_host_oom_")
        os.chmod(cls.tmp, 0o755)
        cls.files = Files(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    @staticmethod
    def same(command, normal, got):
        canonical = command.canonical or (lambda out: out)
        return (got[0], canonical(got[1]), got[2]) == (normal[0], canonical(normal[1]), normal[2])

    def judge(self, where, command, normal, got):
        """A run short of memory: the normal run's result, or exit 1 with
        "kro-host: out of memory" alone (or the dynamic loader's refusal to
        load a module) and nothing on standard output."""
        code, out, err = got
        self.assertGreaterEqual(code, 0, "%s: signal %d\n%s" % (where, -code, err))
        if self.same(command, normal, got):
            return
        self.assertEqual(code, 1, "%s: exit %d, not the normal %d\n%s\n%r"
                         % (where, code, normal[0], err, out[:300]))
        self.assertTrue(err == OUT_OF_MEMORY or LOADER_REFUSAL.fullmatch(err),
                        "%s: %r" % (where, err))
        self.assertEqual(out, b"", "%s: %s" % (where, err))

    def normal_run(self, command):
        """The run with the preload failing nothing, which must be the run
        without it, and the number of allocations it makes."""
        count_file = os.path.join(self.tmp, "count")
        normal = run(command.args, failing(0, count_file=count_file))
        self.assertEqual(normal[0], command.status, normal[2])
        self.assertTrue(self.same(command, normal, run(command.args)), normal)
        with open(count_file) as f:
            return normal, int(f.read())

    def sweep(self, command, normal, runs, pool):
        """Runs each (call number, onward) of `runs` and judges it; how many
        ended with kro-host's own out-of-memory message. The runs are forked
        by WORKERS fork servers, one for each of the pool's threads."""
        servers = queue.Queue()
        for i in range(WORKERS):
            servers.put(Server(command.args, self.tmp, "server%d" % i))

        def served(at_onward):
            server = servers.get()
            try:
                return server.run(*at_onward)
            finally:
                servers.put(server)
        try:
            # A forked run that fails nothing is the normal run.
            self.assertTrue(self.same(command, normal, served((0, False))), command.name)
            results = list(pool.map(served, runs))
        finally:
            for _ in range(WORKERS):
                servers.get().close()
        caught = 0
        for (at, onward), got in zip(runs, results):
            where = "%s, call %d%s" % (command.name, at, " on" if onward else "")
            self.judge(where, command, normal, got)
            caught += got[2] == OUT_OF_MEMORY
        return caught


class OutOfMemoryTest(Judged):
    def test_every_failed_allocation_ends_with_a_message_or_changes_nothing(self):
        host_caught = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            for command in self.files.commands():
                with self.subTest(case=command.name):
                    normal, total = self.normal_run(command)
                    spread = points(total, command.name)
                    # Where the sweep runs in the same build it fails these
                    # calls alone.
                    swept = swept_calls(total) if SWEPT else range(0)
                    runs = [(at, False) for at in spread if at not in swept]
                    if not SANITIZED:
                        # The sanitizer build's spread, failed from each call
                        # on here, where a run costs far less.
                        onward = set(spread) | set(points(total, command.name, sanitized=True))
                        runs += [(at, True) for at in sorted(onward)]
                    host_caught[command.name] = self.sweep(command, normal, runs, pool)
        # Each command met failures in the host's own code, not only in the
        # modules, which answer KRO_E_NO_MEMORY themselves.
        for name, caught in host_caught.items():
            self.assertGreater(caught, 0, name)

    @unittest.skipUnless(shutil.which("nm"), "no nm")
    def test_nothing_is_built_before_main(self):
        # What a static object allocates before main cannot fail with a
        # message: its std::bad_alloc ends in std::terminate. kro-host's
        # constants need no code at start-up.
        symbols = subprocess.run(["nm", HOST], capture_output=True, text=True,
                                 check=True).stdout
        initialisers = [line.split()[-1] for line in symbols.splitlines()
                        if "_GLOBAL__sub_I_" in line]
        self.assertEqual(initialisers, [])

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
            ("crl --cert", ["crl", "--cert", self.files.pki.leaf1, crl]),
        ]
        for name, args in commands:
            normal = run(args)
            for megabytes in range(14, 31, 2):
                limit = megabytes * 2**20
                with self.subTest(command=name, megabytes=megabytes):
                    got = run(args, preexec_fn=lambda: resource.setrlimit(
                        resource.RLIMIT_AS, (limit, limit)))
                    self.judge("%s, %d MB" % (name, megabytes), Command(name, args, 0),
                               normal, got)


class SweepTest(Judged):
    def test_each_call_failed_alone(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            for command in self.files.commands():
                with self.subTest(case=command.name):
                    normal, total = self.normal_run(command)
                    runs = [(at, False) for at in swept_calls(total)]
                    self.sweep(command, normal, runs, pool)


if __name__ == "__main__":
    HOST = os.path.abspath(sys.argv.pop(1))
    PRELOAD = os.path.abspath(sys.argv.pop(1))
    SOURCE = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.join(SOURCE, "tests", "data")
    kro_host_cli_test.HOST = HOST
    kro_host_cli_test.DATA = DATA
    unittest.main()
