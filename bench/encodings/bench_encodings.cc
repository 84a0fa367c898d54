// Size and build time of the cardinality encodings for large inputs.
//
//   bench_encodings [max_n]
//
// For n = 10^3 .. max_n (default 10^6) inputs and bounds k = 1, 10, 100, each
// encoding ("at most k of n fresh literals") is built into a fresh solver;
// the table shows the auxiliary variables, the clauses the solver stores and
// the build time. Cases whose size grows as n x k past 2 x 10^7 are skipped.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Encoder.h"
#include "Solver.h"

using namespace Corvalt;
using namespace sarnek;

int main(int argc, char** argv) {
    long maxN = argc > 1 ? atol(argv[1]) : 1000000;
    struct Enc {
        const char* name;
        int setting;
    } encs[] = {{"totalizer", CARD_TOTALIZER}, {"modulo totalizer", CARD_MTOTALIZER}, {"cardinality networks", CARD_CNETWORKS}};
    printf("| encoding | n | k | auxiliary variables | stored clauses | build s |\n|---|---|---|---|---|---|\n");
    for (const Enc& e : encs) {
        for (long n = 1000; n <= maxN; n *= 10) {
            for (long k : {1L, 10L, 100L}) {
                if (n * k > 20000000L) continue;
                Solver S;
                vec<Lit> lits;
                for (long i = 0; i < n; i++) lits.push(mkLit(S.newVar(true, true)));
                const int before = S.nVars();
                auto start = std::chrono::steady_clock::now();
                Encoder enc(INCREMENTAL_NONE, e.setting, AMO_LADDER, PB_GTE);
                enc.encodeCardinality(&S, lits, k);
                double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                printf("| %s | %ld | %ld | %d | %d | %.2f |\n", e.name, n, k, S.nVars() - before, S.nClauses(), secs);
                fflush(stdout);
            }
        }
    }
    return 0;
}
