// Differential driver: the SAT solver against brute force on 20,000 small
// incremental problems, plus the stress variant with constant reductions and
// garbage collections. Usage: diff_sat [problems] [seed]; a failing problem
// is reported with its seed and can be rerun alone with "diff_sat 1 <seed>"
// after dividing out the base (see runProblems).
#include <cstdio>
#include <cstdlib>

#include "SatDiff.h"

int main(int argc, char** argv) {
    long count = argc > 1 ? atol(argv[1]) : 20000;
    uint64_t base = argc > 2 ? strtoull(argv[2], nullptr, 10) : 1;
    satdiff::Settings plain;
    satdiff::Settings stress;
    stress.stress = true;
    stress.minVars = 8;
    stress.maxVars = 16;
    satdiff::Stats a, b;
    if (!satdiff::runProblems(base, count, plain, a)) return 1;
    printf("plain: %ld problems, %ld calls (%ld true, %ld false, %ld undefined), %ld conflicts\n", count, a.calls,
           a.sat, a.unsat, a.undef, a.conflicts);
    if (!satdiff::runProblems(base + 7, count / 2, stress, b)) return 1;
    printf("stress: %ld problems, %ld calls (%ld true, %ld false, %ld undefined), %ld conflicts\n", count / 2,
           b.calls, b.sat, b.unsat, b.undef, b.conflicts);
    return 0;
}
