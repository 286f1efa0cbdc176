#!/usr/bin/env python3
"""The layer order and the include cycles of the product's C/C++ sources.

Each top-level source folder is a layer; LAYER_ORDER lists them from the
bottom up, one step per entry (the folders of one step sit side by side). An
include must go down the order: an include into a folder of a higher step
("up") or into another folder of the same step ("sideways") is refused, and so
is every top-level source folder that LAYER_ORDER does not name. Includes are
written from the repository root in double quotes, so the check reads all of
them: an include with a ".." component (it bypasses the include views) and a
project header included in angle brackets are refused too.

Folders at every depth must form a graph without cycles: the top-level
folders, the folders two deep (kernel/asn1, modules/crl; a file directly
inside a top-level folder counts for that folder), three deep
(modules/tsp_request/facet) and so on. A cycle means neither folder can be
built or understood without the other.

Scanned: the C/C++ files git lists (or, outside a checkout, those found)
except under NOT_LAYERS: tests, benchmarks, build helpers and scripts are no
layers; tests and benchmarks reach into every layer.

Prints each finding; exits 1 when there is one.
Usage: check_layers.py [--step FOLDER[,FOLDER...]]... [repository root]
Each --step replaces LAYER_ORDER with an order of its own, bottom step first.
"""
import argparse
import os
import re
import subprocess
import sys

# The layers from the bottom up; the folders of one step may not include each
# other. README.md names this list.
LAYER_ORDER = (
    ('kernel',),
    ('platform',),
    ('java',),
    ('configstore', 'services', 'modules'),
    ('launcher', 'host'),
)
NOT_LAYERS = ('tests', 'bench', 'cmake', 'scripts', 'build')

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc', '.ipp')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
DEPTH_NAMES = ('top level', 'two deep', 'three deep', 'four deep', 'five deep', 'six deep')


def repository_files(root):
    try:
        listed = subprocess.run(['git', '-C', root, 'ls-files'], capture_output=True,
                                text=True, check=True).stdout.split('\n')
        return [f for f in listed if f]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith('.') and d != 'build']
            found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        return found


def folder_at(path, depth):
    """The folder of a file cut to `depth` components; None for a file at the root."""
    parts = path.split('/')[:-1]
    return '/'.join(parts[:depth]) if parts else None


def depth_name(depth):
    return DEPTH_NAMES[depth - 1] if depth <= len(DEPTH_NAMES) else f'{depth} deep'


def scanned_sources(files):
    return [f for f in files if f.endswith(SOURCE_SUFFIXES) and '/' in f
            and f.split('/')[0] not in NOT_LAYERS and not f.startswith('.')]


def read_includes(root, files, sources):
    """(source, target) pairs of project includes, and the findings of their form."""
    known = set(files)
    pairs, findings = [], []
    for source in sources:
        with open(os.path.join(root, source), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for bracket, name in INCLUDE.findall(text):
            if bracket == '<':
                if name in known:
                    findings.append(f'project include in angle brackets: {source}: <{name}>')
                continue
            if '..' in name.split('/'):
                findings.append(f'relative include: {source}: "{name}"')
            target = name
            if target not in known:
                target = os.path.normpath(os.path.join(os.path.dirname(source), name))
                if target not in known:
                    continue  # a system or generated header
            pairs.append((source, target))
    return pairs, findings


def order_findings(sources, pairs, order):
    step_of = {folder: step for step, folders in enumerate(order) for folder in folders}
    findings = []
    for folder in sorted({folder_at(s, 1) for s in sources} - set(step_of)):
        findings.append(f'folder not in the layer order: {folder}/')
    for source, target in pairs:
        a, b = folder_at(source, 1), folder_at(target, 1)
        if a == b or a not in step_of:
            continue
        if b not in step_of:
            findings.append(f'include outside the layers: {source} -> {target}')
        elif step_of[b] > step_of[a]:
            findings.append(f'include up the layer order: {source} -> {target} '
                            f'({a}/ is below {b}/)')
        elif step_of[b] == step_of[a]:
            findings.append(f'include sideways: {source} -> {target} '
                            f'({a}/ and {b}/ are one step)')
    return findings


def cycles(edges):
    """Strongly connected sets of more than one folder (Tarjan, iterative)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def cycle_findings(sources, pairs):
    """Cycles at each depth, with a summary line per depth."""
    findings, summary = [], []
    deepest = max((len(s.split('/')) - 1 for s in sources), default=0)
    for depth in range(1, deepest + 1):
        edges, example = {}, {}
        for source, target in pairs:
            a, b = folder_at(source, depth), folder_at(target, depth)
            if a and b and a != b:
                edges.setdefault(a, set()).add(b)
                example.setdefault((a, b), f'{source} -> {target}')
        label = depth_name(depth)
        found = cycles(edges)
        for component in found:
            ties = [example[(a, b)] for a in component for b in component if (a, b) in example]
            findings.append(f'{label} cycle: {" <-> ".join(component)}  e.g. {"; ".join(ties[:3])}')
        folders = set(edges) | {b for targets in edges.values() for b in targets}
        summary.append(f'{label}: {len(folders)} folders, '
                       f'{sum(len(t) for t in edges.values())} folder-level includes, '
                       f'{len(found)} cycles')
    return findings, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--step', action='append', default=[],
                        help='one step of an order of its own, bottom first: FOLDER[,FOLDER...]')
    parser.add_argument('root', nargs='?',
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    args = parser.parse_args()
    order = [tuple(step.split(',')) for step in args.step] or LAYER_ORDER
    root = os.path.abspath(args.root)
    files = repository_files(root)
    sources = scanned_sources(files)
    pairs, findings = read_includes(root, files, sources)
    findings += order_findings(sources, pairs, order)
    found_cycles, summary = cycle_findings(sources, pairs)
    findings += found_cycles
    for line in findings:
        print(line)
    for line in summary:
        print(line)
    print(f'order: {" < ".join("+".join(step) for step in order)}; '
          f'{len(sources)} files, {len(findings)} findings')
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main())
