#!/usr/bin/env python3
"""Writes a 0-1 knapsack as OPB whose capacity constraint has large
coefficients: maximise the profit of the chosen items (a "min:" objective of
negated profits) under one ">=" constraint, the capacity bound stated over
the negated weights.

    capacity.py ITEMS MAX_COEFFICIENT SEED

Profits and weights are drawn from [1, MAX_COEFFICIENT] and the capacity is
half the weights' sum, so choosing nothing is feasible. With many distinct
weights the constraint's own GTE has too many partial sums to build. The
same arguments give the same file everywhere (Python's Mersenne Twister with
a fixed seed).
"""
import random
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    n, top, seed = int(sys.argv[1]), int(float(sys.argv[2])), int(sys.argv[3])
    r = random.Random(seed)
    profits = [r.randint(1, top) for _ in range(n)]
    weights = [r.randint(1, top) for _ in range(n)]
    print("* #variable= %d #constraint= 1" % n)
    print("min: " + " ".join("-%d x%d" % (p, i + 1) for i, p in enumerate(profits)) + " ;")
    print(" ".join("-%d x%d" % (w, i + 1) for i, w in enumerate(weights)) + " >= -%d ;" % (sum(weights) // 2))


main()
