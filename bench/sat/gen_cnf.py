#!/usr/bin/env python3
"""Writes the structured CNF set of the SAT benchmark into a directory.

    bench/sat/gen_cnf.py OUTDIR

The random 3- and 5-SAT files of the shared set have no structure. These
families have the structure the MaxSAT layer's encodings give a formula:
chains of adders (factoring through a multiplier), an unrolled transition
relation (bounded model checking of a feedback shift register stepped with a
counter) and a counting argument that resolution cannot shortcut
(pigeonhole). Their conflicts have deep implication graphs below the
conflict level, which is where conflict-clause minimisation works hardest.

The output depends on nothing but this file: no random numbers, one fixed
variable numbering per family. The comment line of each file says whether
it is satisfiable; each takes about 1 to 20 s at the default options.
"""

import os
import sys


class Cnf:
    def __init__(self):
        self.nvars = 0
        self.clauses = []

    def var(self):
        self.nvars += 1
        return self.nvars

    def add(self, *lits):
        self.clauses.append(lits)

    # Tseitin gates: each returns a fresh variable equal to the gate output.
    def and2(self, a, b):
        o = self.var()
        self.add(-o, a)
        self.add(-o, b)
        self.add(o, -a, -b)
        return o

    def or2(self, a, b):
        o = self.var()
        self.add(o, -a)
        self.add(o, -b)
        self.add(-o, a, b)
        return o

    def xor2(self, a, b):
        o = self.var()
        self.add(-o, a, b)
        self.add(-o, -a, -b)
        self.add(o, -a, b)
        self.add(o, a, -b)
        return o

    def full_adder(self, a, b, c):
        t = self.xor2(a, b)
        s = self.xor2(t, c)
        carry = self.or2(self.and2(a, b), self.and2(t, c))
        return s, carry

    def const(self, value):
        v = self.var()
        self.add(v if value else -v)
        return v

    def write(self, path, comment):
        with open(path, "w") as f:
            f.write("c %s\n" % comment)
            f.write("p cnf %d %d\n" % (self.nvars, len(self.clauses)))
            for c in self.clauses:
                f.write(" ".join(str(x) for x in c) + " 0\n")


def pigeonhole(holes):
    """holes + 1 pigeons, each in some hole, no two in one: unsatisfiable."""
    cnf = Cnf()
    pigeons = holes + 1
    x = [[cnf.var() for _ in range(holes)] for _ in range(pigeons)]
    for p in range(pigeons):
        cnf.add(*x[p])
    for h in range(holes):
        for p in range(pigeons):
            for q in range(p + 1, pigeons):
                cnf.add(-x[p][h], -x[q][h])
    return cnf


def factoring(bits, n):
    """a * b = n with two bits-wide factors through an array multiplier, both
    factors at least 2. Satisfiable exactly when n has such a factorisation."""
    cnf = Cnf()
    a = [cnf.var() for _ in range(bits)]
    b = [cnf.var() for _ in range(bits)]
    width = 2 * bits
    zero = cnf.const(False)
    # Partial products added row by row with ripple-carry adders.
    acc = [zero] * width
    for i in range(bits):
        row = [zero] * width
        for j in range(bits):
            row[i + j] = cnf.and2(a[j], b[i])
        carry = zero
        out = []
        for k in range(width):
            if k < i:
                out.append(acc[k])
                continue
            s, carry = cnf.full_adder(acc[k], row[k], carry)
            out.append(s)
        acc = out
    for k in range(width):
        cnf.add(acc[k] if (n >> k) & 1 else -acc[k])
    cnf.add(*a[1:])  # a >= 2
    cnf.add(*b[1:])  # b >= 2
    return cnf


class NlfsrCounter:
    """A shift register with non-linear feedback, stepped together with a
    counter whose top bit enters the feedback. Feedback: s[0] XOR s[t0] XOR
    (s[t1] AND s[t2]) XOR the counter's top bit; output: s[t0] XOR s[t1] XOR
    (s[t2] AND s[t3]) XOR (s[t4] AND s[t0 + 1]). Each output bit mixes
    several state bits, so no single bit is read off directly."""

    def __init__(self, bits, cbits):
        self.bits, self.cbits = bits, cbits
        self.t = [bits // 5, bits // 2, (2 * bits) // 3, bits // 4, (3 * bits) // 4]

    def simulate(self, state, counter, steps):
        n, t = self.bits, self.t
        s = [(state >> k) & 1 for k in range(n)]
        c = counter
        out = []
        for _ in range(steps):
            out.append(s[t[0]] ^ s[t[1]] ^ (s[t[2]] & s[t[3]]) ^ (s[t[4]] & s[t[0] + 1]))
            fb = s[0] ^ s[t[0]] ^ (s[t[1]] & s[t[2]]) ^ ((c >> (self.cbits - 1)) & 1)
            s = s[1:] + [fb]
            c = (c + 1) & ((1 << self.cbits) - 1)
        return out

    def cnf(self, outputs):
        """Bounded model check: some initial register and counter state
        produces exactly these output bits."""
        cnf = Cnf()
        t = self.t
        s = [cnf.var() for _ in range(self.bits)]
        c = [cnf.var() for _ in range(self.cbits)]
        for o in outputs:
            out = cnf.xor2(cnf.xor2(s[t[0]], s[t[1]]),
                           cnf.xor2(cnf.and2(s[t[2]], s[t[3]]), cnf.and2(s[t[4]], s[t[0] + 1])))
            cnf.add(out if o else -out)
            fb = cnf.xor2(cnf.xor2(s[0], s[t[0]]), cnf.xor2(cnf.and2(s[t[1]], s[t[2]]), c[-1]))
            s = s[1:] + [fb]
            carry = None
            nc = []
            for k in range(self.cbits):
                if carry is None:
                    nc.append(-c[k])
                    carry = c[k]
                else:
                    nc.append(cnf.xor2(c[k], carry))
                    carry = cnf.and2(c[k], carry)
            c = nc
        return cnf


def bmc_nlfsr(bits, cbits, extra, flip_last):
    """Recovering the initial state from bits + cbits + extra output bits of
    a fixed run. With flip_last the last observed bit is wrong, which no
    initial state explains once the run is long enough to fix the state."""
    circuit = NlfsrCounter(bits, cbits)
    state = 0x9E3779B97F4A7C15F39CC0605CEDC834 & ((1 << bits) - 1)
    outputs = circuit.simulate(state, 5 % (1 << cbits), bits + cbits + extra)
    if flip_last:
        outputs[-1] ^= 1
    return circuit.cnf(outputs)


FILES = [
    ("php-9", lambda: pigeonhole(9), "pigeonhole 10 into 9, UNSAT"),
    ("php-10", lambda: pigeonhole(10), "pigeonhole 11 into 10, UNSAT"),
    ("factor-18-sat", lambda: factoring(18, 186149 * 217579), "factoring 18x18 bits, SAT"),
    ("factor-20-sat", lambda: factoring(20, 744493 * 870323), "factoring 20x20 bits, SAT"),
    ("factor-16-unsat", lambda: factoring(16, 2534030731), "factoring a 32-bit prime, UNSAT"),
    ("factor-18-unsat", lambda: factoring(18, 40544491277), "factoring a 36-bit prime, UNSAT"),
    ("bmc-nlfsr-42-sat", lambda: bmc_nlfsr(42, 6, 12, False), "NLFSR and counter, 42+6 state bits, SAT"),
    ("bmc-nlfsr-42-unsat", lambda: bmc_nlfsr(42, 6, 12, True), "NLFSR and counter, 42+6 state bits, UNSAT"),
    ("bmc-nlfsr-46-unsat", lambda: bmc_nlfsr(46, 6, 12, True), "NLFSR and counter, 46+6 state bits, UNSAT"),
]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: %s OUTDIR\n" % sys.argv[0])
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, build, comment in FILES:
        build().write(os.path.join(out, name + ".cnf"), comment)
    return 0


if __name__ == "__main__":
    sys.exit(main())
