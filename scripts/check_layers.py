#!/usr/bin/env python3
"""Include cycles between folders of the product's C/C++ sources.

Two levels are checked: the top-level folders (kernel, platform, java,
configstore, launcher, services, modules, host) and the folders two deep
(kernel/asn1, modules/crl, launcher/app, ...; a file directly inside a
top-level folder counts for that folder). Each level must form a graph without
cycles: a cycle means neither folder can be built or understood without the
other. Tests and benchmarks are left out; they reach into every layer.

Prints each cycle with an include that ties it; exits 1 when there is one.
Usage: check_layers.py [repository root]
"""
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc', '.ipp')
LEFT_OUT = ('tests/', 'bench/', 'build/')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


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


def top_folder(path):
    parts = path.split('/')
    return parts[0] if len(parts) > 1 else None


def inner_folder(path):
    parts = path.split('/')
    if len(parts) > 2:
        return parts[0] + '/' + parts[1]
    return parts[0] if len(parts) > 1 else None


def include_edges(root, files, fold):
    known = set(files)
    sources = [f for f in files if f.endswith(SOURCE_SUFFIXES) and not f.startswith(LEFT_OUT)]
    edges, example = {}, {}
    for source in sources:
        with open(os.path.join(root, source), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            if target not in known:
                target = os.path.normpath(os.path.join(os.path.dirname(source), target))
                if target not in known:
                    continue  # a system or generated header
            a, b = fold(source), fold(target)
            if a and b and a != b:
                edges.setdefault(a, set()).add(b)
                example.setdefault((a, b), f'{source} -> {target}')
    return edges, example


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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    files = repository_files(root)
    failed = False
    for label, fold in (('top level', top_folder), ('two deep', inner_folder)):
        edges, example = include_edges(root, files, fold)
        found = cycles(edges)
        for component in found:
            ties = [example[(a, b)] for a in component for b in component if (a, b) in example]
            print(f'{label} cycle: {" <-> ".join(component)}  e.g. {"; ".join(ties[:3])}')
        folders = set(edges) | {b for targets in edges.values() for b in targets}
        print(f'{label}: {len(folders)} folders, '
              f'{sum(len(t) for t in edges.values())} folder-level includes, {len(found)} cycles')
        failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
