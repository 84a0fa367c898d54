// golden_sat_counts: the SAT solver's answers and work counters on a fixed
// set of generated problems, one line per solve_ call.
//
// Work on the solver that should not change its search (faster propagation,
// conflict analysis or clause storage) must leave every line as it was: the
// conflicts, decisions and propagations after each call, the answer, a
// fingerprint of the model and the assumption core. The problems are built
// from a private generator so that they do not depend on the standard
// library; run_golden.sh compares the output with expected/sat_counts.txt.
//
// The set: pigeonhole formulas (unsatisfiable, long proofs through
// reductions and restarts; one with the strategy adaptation moved early, one
// interrupted twice by conflict budgets), random 3-SAT near the threshold
// (both answers), and one incremental session on one solver object
// (assumptions, clauses added between calls, chronological backtracking,
// polarity seeded from the last model), which is how the MaxSAT searches use
// the solver.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SatDiff.h"
#include "Solver.h"
#include "SolverOptions.h"

namespace {

using Corvalt::lbool;
using Corvalt::Lit;
using Corvalt::mkLit;
using Corvalt::Solver;

// The differential tests' generator, its seed spread first.
struct Rng : satdiff::Rng {
    explicit Rng(uint64_t seed) : satdiff::Rng(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
};

typedef std::vector<Lit> Clause;

void addClause(Solver& S, const Clause& c) {
    S.scratchClause.clear();
    for (Lit p : c) S.scratchClause.push(p);
    S.addClause_(S.scratchClause);
}

void addVars(Solver& S, int n) {
    while (S.nVars() < n) S.newVar();
}

std::string dimacs(Lit p) { return std::to_string(sign(p) ? -(var(p) + 1) : var(p) + 1); }

// FNV-1a over the model's values: one number that changes with any value.
uint64_t modelHash(const Solver& S) {
    uint64_t h = 1469598103934665603ull;
    for (int v = 0; v < S.model.size(); v++) {
        h ^= uint64_t(Corvalt::toInt(S.model[v]));
        h *= 1099511628211ull;
    }
    return h;
}

// Solves under the given assumptions and prints one line.
void solveAndPrint(Solver& S, const std::string& name, const Clause& assumptions) {
    S.assumptions.clear();
    for (Lit p : assumptions) S.assumptions.push(p);
    lbool res = S.solve_();
    const char* answer = res == Corvalt::l_True ? "SAT" : res == Corvalt::l_False ? "UNSAT" : "UNKNOWN";
    printf("%s: %s conflicts=%llu decisions=%llu propagations=%llu", name.c_str(), answer,
           (unsigned long long)S.conflicts, (unsigned long long)S.decisions,
           (unsigned long long)S.propagations);
    if (res == Corvalt::l_True) printf(" model=%016llx", (unsigned long long)modelHash(S));
    if (res == Corvalt::l_False && !assumptions.empty()) {
        printf(" core=[");
        for (int i = 0; i < S.conflict.size(); i++) printf(i ? " %s" : "%s", dimacs(S.conflict[i]).c_str());
        printf("]");
    }
    printf("\n");
}

// P pigeons into P-1 holes; variable p*(P-1)+h puts pigeon p in hole h.
// adaptAt > 0 moves the strategy adaptation to that many conflicts, so that
// a short proof goes through it too. With budgets, one call per budget comes
// first (each stops at a restart past its limit with no answer), then the
// proof is finished on what they learnt.
void pigeonhole(int P, int adaptAt = 0, const std::vector<int64_t>& conflictBudgets = {}) {
    const int H = P - 1;
    const int savedAdaptAt = Corvalt::opt_adapt_confs;
    if (adaptAt > 0) Corvalt::opt_adapt_confs = adaptAt;
    Solver S;
    Corvalt::opt_adapt_confs = savedAdaptAt;
    addVars(S, P * H);
    for (int p = 0; p < P; p++) {
        Clause c;
        for (int h = 0; h < H; h++) c.push_back(mkLit(p * H + h));
        addClause(S, c);
    }
    for (int h = 0; h < H; h++)
        for (int p = 0; p < P; p++)
            for (int q = p + 1; q < P; q++) addClause(S, {~mkLit(p * H + h), ~mkLit(q * H + h)});
    std::string name = "php" + std::to_string(P) + (adaptAt > 0 ? "-adapt" + std::to_string(adaptAt) : "");
    for (int64_t budget : conflictBudgets) {
        S.conflictBudget = int64_t(S.conflicts) + budget;
        solveAndPrint(S, name + "-budget" + std::to_string(budget), {});
    }
    S.conflictBudget = -1;
    solveAndPrint(S, name + (conflictBudgets.empty() ? "" : "-resumed"), {});
}

Clause randomClause(Rng& r, int n, int width) {
    Clause c;
    for (int k = 0; k < width; k++) c.push_back(mkLit(r.below(n), r.below(2) == 1));
    return c;
}

// Uniform random 3-SAT with m clauses over n variables.
void random3Sat(uint64_t seed, int n, int m) {
    Rng r(seed);
    Solver S;
    addVars(S, n);
    for (int i = 0; i < m; i++) addClause(S, randomClause(r, n, 3));
    solveAndPrint(S, "rnd3-" + std::to_string(n) + "-" + std::to_string(m) + "-s" + std::to_string(seed), {});
}

// One solver through a sequence of calls: random assumption sets (with
// answers of both kinds and cores of various sizes), new variables and
// clauses between calls, then chronological backtracking and, later, the
// phase taken from the last model, as the anytime searches set them.
void incremental() {
    Rng r(77);
    Solver S;
    int n = 150;
    addVars(S, n);
    for (int i = 0; i < 600; i++) addClause(S, randomClause(r, n, 3));
    for (int call = 0; call < 24; call++) {
        if (call % 6 == 5) {
            // Grow: new variables tied into the formula, as relaxation and
            // encoding variables are.
            addVars(S, n + 10);
            for (int v = n; v < n + 10; v++)
                addClause(S, {mkLit(v, true), mkLit(r.below(n), r.below(2) == 1),
                              mkLit(r.below(n), r.below(2) == 1)});
            n += 10;
            for (int i = 0; i < 12; i++) addClause(S, randomClause(r, n, 3));
        }
        if (call == 12) {
            S.chronoLevelThreshold = 2;
            S.chronoConflictThreshold = 0;
        }
        Clause assumptions;
        const int k = 2 + r.below(10);
        for (int i = 0; i < k; i++) assumptions.push_back(mkLit(r.below(n), r.below(2) == 1));
        solveAndPrint(S, "inc" + std::to_string(call), assumptions);
        if (call >= 18 && S.model.size() > 0) S.model.copyTo(S.preferredPolarity);
    }
}

}  // namespace

int main() {
    for (int P : {7, 8}) pigeonhole(P);
    pigeonhole(8, 3000);
    pigeonhole(8, 0, {500, 1500});
    for (uint64_t seed = 1; seed <= 6; seed++) random3Sat(seed, 150, 639);
    random3Sat(11, 200, 852);
    incremental();
    return 0;
}
