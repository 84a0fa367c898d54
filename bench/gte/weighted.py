#!/usr/bin/env python3
"""Writes a weighted WCNF over 16 variables: 7 fixed hard clauses and SOFT
soft clauses of one or two literals whose weights are multiples of 2^STEP:
one close below 2^62, one above 2^61, one above 2^60 and the others in
[2^40, 2^56), so that the weights stay below 2^63 in total.

    weighted.py SEED STEP SOFT

The partial sums of such weights are all distinct multiples of 2^STEP.
Past about 22 soft clauses GTE may have too many of them (depending on the
bound, the first model's cost) and the linear search's size prediction
gives up; with 34 it does. tests/data/cli/gte-prediction.wcnf
is "weighted.py 7 30 34" under a comment of its own. The same arguments
give the same file everywhere (Python's Mersenne Twister with a fixed seed).
"""
import random
import sys

HARD = [[1, 2, 3], [-1, -4], [5, -6, 7], [-2, 8, -9], [10, 11], [-12, -13, 14], [-15, 16, -3]]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    seed, step, soft = (int(a) for a in sys.argv[1:])
    r = random.Random(seed)

    def rounded(w):
        return w >> step << step

    weights = [rounded(2**62 - r.randrange(2**50)), rounded(2**61 + r.randrange(2**50)),
               rounded(2**60 + r.randrange(2**50))]
    while len(weights) < soft:
        e = r.randrange(40, 56)
        weights.append(rounded(2**e + r.randrange(2**e)))
    r.shuffle(weights)
    lines = ["h " + " ".join(map(str, c)) + " 0" for c in HARD]
    for w in weights:
        variables = r.sample(range(1, 17), r.choice([1, 1, 2]))
        lits = [v if r.random() < 0.5 else -v for v in variables]
        lines.append(str(w) + " " + " ".join(map(str, lits)) + " 0")
    print("\n".join(lines))


main()
