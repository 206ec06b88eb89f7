#!/usr/bin/env python3
"""Prints how the folders of src/ include each other.

For every pair of folders the number of #include lines from one into the other, then the groups
of folders that include each other in a circle (each such group is a layering fault), or without
any the layers (a folder includes only folders of lower layers), then the largest files. Run from the checkout: tools/arch/folder_graph.py [src-dir]
ARCHITECTURE.md draws the same layers; tst_app_layers reads the "layers, top first:" block below and
fails while the two differ.
"""
import collections
import os
import re
import sys

src = sys.argv[1] if len(sys.argv) > 1 else "src"
folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
include = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/')
edges = collections.Counter()
examples = {}
lines_of = {}
for folder in folders:
    for root, _, files in os.walk(os.path.join(src, folder)):
        for name in files:
            path = os.path.join(root, name)
            if not name.endswith((".h", ".cpp", ".qml")):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read().splitlines()
            lines_of[path] = len(text)
            for line in text:
                m = include.match(line)
                if m and m.group(1) != folder and m.group(1) in folders:
                    edges[(folder, m.group(1))] += 1
                    examples.setdefault((folder, m.group(1)), (path, line.strip()))

graph = collections.defaultdict(set)
for (a, b) in edges:
    graph[a].add(b)

# Tarjan's strongly connected components: a component of more than one folder is a cycle.
index, low, stack, on_stack, comps = {}, {}, [], set(), []
def visit(v, counter=[0]):
    index[v] = low[v] = counter[0]; counter[0] += 1
    stack.append(v); on_stack.add(v)
    for w in sorted(graph[v]):
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on_stack.discard(w); comp.append(w)
            if w == v:
                break
        comps.append(sorted(comp))
sys.setrecursionlimit(10000)
for f in folders:
    if f not in index:
        visit(f)

print("includes between folders (from -> to: lines):")
for (a, b), n in sorted(edges.items()):
    print(f"  {a} -> {b}: {n}")
cycles = [c for c in comps if len(c) > 1]
print(f"\nfolders: {len(folders)}, arrows: {len(edges)}, groups in a circle: {len(cycles)}")
for c in cycles:
    print("  circle:", " ".join(c))
    for a in c:
        for b in c:
            if (a, b) in edges:
                path, line = examples[(a, b)]
                print(f"    {a} -> {b} ({edges[(a, b)]}), e.g. {path}: {line}")
if not cycles:
    # Each folder's layer: 0 for a folder that includes no other, else one above the highest
    # folder it includes.
    layer = {}
    def height(f):
        if f not in layer:
            layer[f] = 1 + max((height(g) for g in graph[f]), default=-1)
        return layer[f]
    print("\nlayers, top first:")
    for level in range(max(height(f) for f in folders), -1, -1):
        print(f"  {level}: " + " ".join(f for f in folders if height(f) == level))
print("\nlargest files (lines):")
for path, n in sorted(lines_of.items(), key=lambda kv: -kv[1])[:12]:
    print(f"  {n:5d} {path}")
