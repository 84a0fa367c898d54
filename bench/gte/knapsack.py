#!/usr/bin/env python3
"""Writes a 0-1 knapsack as OPB: maximise the value of the chosen items
(a "min:" objective of negated values) under one capacity constraint.

    knapsack.py ITEMS SEED [VALUE_STEP_BITS]

Weights are 1..50 and the capacity is half their sum, so the constraint's own
encoding stays small; values are drawn from [2^30, 2^40], rounded down to a
multiple of 2^VALUE_STEP_BITS (default 0). With more than about 22 items the
objective has too many partial sums for GTE, and the linear search's size
prediction has to give up and pick the adder. The same arguments give the
same file everywhere (Python's Mersenne Twister with a fixed seed).
"""
import random
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    n, seed = int(sys.argv[1]), int(sys.argv[2])
    step = int(sys.argv[3]) if len(sys.argv) == 4 else 0
    r = random.Random(seed)
    weights = [r.randint(1, 50) for _ in range(n)]
    values = [r.randint(2**30, 2**40) >> step << step for _ in range(n)]
    print("* #variable= %d #constraint= 1" % n)
    print("min: " + " ".join("-%d x%d" % (v, i + 1) for i, v in enumerate(values)) + " ;")
    print(" ".join("+%d x%d" % (w, i + 1) for i, w in enumerate(weights)) + " <= %d ;" % (sum(weights) // 2))


main()
