#!/usr/bin/env python3
"""Prints the circles of more than two units in the include graph read from stdin ("unit|other", one edge a line).

A circle is a strongly connected component: units each of which reaches every other through includes. Each one
is printed on a line of its own, its units sorted and joined by "|", the lines sorted.
"""
import sys


def components(graph):
    """Tarjan's algorithm, without recursion: the graph has thousands of units."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in graph:
        if root in index:
            continue
        work = [(root, iter(graph.get(root, ())))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(graph.get(child, ()))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(component)
    return found


def main():
    graph = {}
    for line in sys.stdin:
        unit, _, other = line.strip().partition("|")
        if unit and other:
            graph.setdefault(unit, []).append(other)
    circles = ["|".join(sorted(c)) for c in components(graph) if len(c) > 2]
    for circle in sorted(circles):
        print(circle)


if __name__ == "__main__":
    main()
