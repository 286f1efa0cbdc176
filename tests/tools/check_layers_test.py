#!/usr/bin/env python3
"""scripts/check_layers.py on small trees, one rule a row.

Each row writes a tree into a temporary folder and runs the check with the
order `base < mid+side < top` (mid and side are one step). A tree that keeps
every rule passes; each other tree breaks one rule and must fail with that
rule's finding, naming the include or folder at fault.
Usage: check_layers_test.py <check_layers.py>
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None
ORDER = ['--step', 'base', '--step', 'mid,side', '--step', 'top']

# Includes down the order, within a folder, of system headers and from the
# folders that are no layers: all allowed.
CLEAN = {
    'base/b.h': '#pragma once\n#include <vector>\n#include <PCSC/winscard.h>\n',
    'base/inner/deep.h': '#include "base/b.h"\n',
    'mid/m.h': '#include "base/b.h"\n#include "mid/m2.h"\n',
    'mid/m2.h': '#include "base/inner/deep.h"\n',
    'side/s.h': '#include "base/b.h"\n',
    'top/t.cpp': '#include "mid/m.h"\n#include "side/s.h"\n#include "top/t.h"\n',
    'top/t.h': '#include "base/b.h"\n',
    'tests/top/t_test.cpp': '#include "top/t.h"\n#include <base/b.h>\n#include "../x.h"\n',
    'bench/b.cpp': '#include "top/t.h"\n',
    'cmake/probe.c': '#include "top/t.h"\n',
    'scripts/gen.c': '#include "top/t.h"\n',
}

ROWS = [
    ('include up the order', {'base/b.h': '#include "mid/m.h"\n'},
     'include up the layer order: base/b.h -> mid/m.h'),
    ('include sideways, within one step', {'mid/m2.h': '#include "side/s.h"\n'},
     'include sideways: mid/m2.h -> side/s.h'),
    ('relative include, even down the order', {'top/t.h': '#include "../base/b.h"\n'},
     'relative include: top/t.h: "../base/b.h"'),
    ('relative include inside a folder', {'mid/m2.h': '#include "../mid/m.h"\n'},
     'relative include: mid/m2.h: "../mid/m.h"'),
    ('project include in angle brackets', {'top/t.h': '#include <base/b.h>\n'},
     'project include in angle brackets: top/t.h: <base/b.h>'),
    ('source folder missing from the order', {'extra/e.cpp': '#include "base/b.h"\n'},
     'folder not in the layer order: extra/'),
    ('include into a folder that is no layer',
     {'tests/top/helper.h': '#pragma once\n', 'top/t.cpp': '#include "tests/top/helper.h"\n'},
     'include outside the layers: top/t.cpp -> tests/top/helper.h'),
    ('cycle between top-level folders', {'base/b.h': '#include "side/s.h"\n'},
     'top level cycle: base <-> side'),
    ('cycle two deep', {'base/one/a.h': '#include "base/two/b.h"\n',
                        'base/two/b.h': '#include "base/one/a.h"\n'},
     'two deep cycle: base/one <-> base/two'),
    ('cycle three deep: a folder and its subfolder',
     {'mid/tool/builder.h': '#include "mid/tool/facet/slots.h"\n',
      'mid/tool/facet/slots.h': '#pragma once\n',
      'mid/tool/facet/module.cpp': '#include "mid/tool/builder.h"\n'},
     'three deep cycle: mid/tool <-> mid/tool/facet'),
    ('cycle four deep', {'side/a/b/c/one.h': '#include "side/a/b/d/two.h"\n',
                         'side/a/b/d/two.h': '#include "side/a/b/c/one.h"\n'},
     'four deep cycle: side/a/b/c <-> side/a/b/d'),
]


def run_check(tree, order=ORDER):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, *order, root],
                              capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, output = run_check(CLEAN)
        self.assertEqual(code, 0, output)
        self.assertIn('0 findings', output)

    def test_each_rule_fails(self):
        for name, change, finding in ROWS:
            with self.subTest(name):
                code, output = run_check({**CLEAN, **change})
                self.assertEqual(code, 1, output)
                self.assertIn(finding, output)

    def test_order_is_the_checks_own_without_steps(self):
        # The fixture's folders are in no step of the product's order.
        code, output = run_check(CLEAN, order=[])
        self.assertEqual(code, 1, output)
        self.assertIn('folder not in the layer order: base/', output)


if __name__ == '__main__':
    CHECK = os.path.abspath(sys.argv.pop(1))
    unittest.main()
