#!/usr/bin/env python3
"""Writes a multi-dimensional 0-1 knapsack as OPB: maximise the profit of the
chosen items (a "min:" objective of negated profits) under CONSTRAINTS
capacity constraints, each over PER of the ITEMS items, stated as ">=" over
the negated weights.

    multiknapsack.py CONSTRAINTS ITEMS PER LOW HIGH SEED

Each constraint takes its own PER items and their weights from [LOW, HIGH];
its capacity is half its weights' sum, so choosing nothing is feasible.
Profits are drawn from [1, HIGH]. Every constraint is encoded on its own, so
the sizes of their encodings add up. The same arguments give the same file
everywhere (Python's Mersenne Twister with a fixed seed).
"""
import random
import sys


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    m, n, per = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    low, high, seed = int(float(sys.argv[4])), int(float(sys.argv[5])), int(sys.argv[6])
    if not 0 < per <= n or not 0 < low <= high:
        sys.exit(__doc__)
    r = random.Random(seed)
    profits = [r.randint(1, high) for _ in range(n)]
    print("* #variable= %d #constraint= %d" % (n, m))
    print("min: " + " ".join("-%d x%d" % (p, i + 1) for i, p in enumerate(profits)) + " ;")
    for _ in range(m):
        items = sorted(r.sample(range(n), per))
        weights = [r.randint(low, high) for _ in items]
        print(" ".join("-%d x%d" % (w, i + 1) for w, i in zip(weights, items)) +
              " >= -%d ;" % (sum(weights) // 2))


main()
