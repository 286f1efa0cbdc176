#!/usr/bin/env python3
"""kro-host's readers, watch and apdu against the stand-in libpcsclite.so.1
(first on LD_LIBRARY_PATH), whose readers come from FAKE_PCSC_READERS: a
reader's name is its device's text and reaches the terminal with its control
bytes escaped and its backslashes doubled.

kro_host_reader_names_test.py KRO_HOST TERMINAL_MODULE [unittest options]"""
import os
import select
import signal
import subprocess
import sys
import time
import unittest

HOST = None
MODULE = None

# Clears the screen, sets the window title, and holds a backslash.
HOSTILE = b"Evil \x1b[2J\x1b]0;pwn\x07 C:\\x0D 00 00"
HOSTILE_SHOWN = b"Evil \\x1B[2J\\x1B]0;pwn\\x07 C:\\\\x0D 00 00"
PLAIN = b"Plain Reader 01 00"


def environment(names):
    env = dict(os.environ)
    env["FAKE_PCSC_READERS"] = ",".join(name.hex() for name in names)
    return env


def run(args, names):
    p = subprocess.run([HOST] + args[:1] + ["--module", MODULE] + args[1:],
                       capture_output=True, env=environment(names), timeout=60)
    return p.returncode, p.stdout, p.stderr


class ReaderNamesTest(unittest.TestCase):
    def test_names_are_escaped(self):
        absent = b"Gone \x1b[2J C:\\ 00 00"
        cases = [
            # (name, arguments, exit code, stdout, a line of stderr)
            ("readers", ["readers"], 0, HOSTILE_SHOWN + b"\n" + PLAIN + b"\n", None),
            ("apdu to a reader not there", ["apdu", absent, "00A4040C"], 1, b"",
             b'kro-host: no reader "Gone \\x1B[2J C:\\\\ 00 00"'),
            ("apdu to a reader whose name holds quotes and U+202E",
             ["apdu", b'Gone "x" \xe2\x80\xae', "00A4040C"], 1, b"",
             b'kro-host: no reader "Gone \\"x\\" \\xE2\\x80\\xAE"'),
            ("apdu with no hex", ["apdu", PLAIN, "\x1b[2J"], 2, b"",
             b'kro-host: HEX is not an APDU in hex digits: "\\x1B[2J"'),
        ]
        for name, args, code, out, line in cases:
            with self.subTest(case=name):
                got_code, got_out, err = run(args, [HOSTILE, PLAIN])
                self.assertEqual((got_code, got_out), (code, out), err)
                self.assertNotIn(b"\x1b", got_out + err)
                self.assertNotIn(b"\x07", got_out + err)
                if line is not None:
                    self.assertIn(line, err.splitlines())

    def test_watch_escapes_the_names_of_its_events(self):
        child = subprocess.Popen([HOST, "watch", "--module", MODULE],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 env=environment([HOSTILE]))
        out = b""
        wanted = [b"reader added: " + HOSTILE_SHOWN + b"\n",
                  b"card removed: " + HOSTILE_SHOWN + b"\n"]
        try:
            deadline = time.monotonic() + 10
            while not all(w in out for w in wanted) and time.monotonic() < deadline:
                ready, _, _ = select.select([child.stdout], [], [], 0.2)
                if ready:
                    chunk = os.read(child.stdout.fileno(), 4096)
                    if not chunk:
                        break
                    out += chunk
        finally:
            child.send_signal(signal.SIGINT)
            out += child.communicate(timeout=10)[0]
        self.assertEqual(child.returncode, 0)
        for w in wanted:
            self.assertIn(w, out)
        self.assertNotIn(b"\x1b", out)
        self.assertNotIn(b"\x07", out)


if __name__ == "__main__":
    HOST, MODULE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
