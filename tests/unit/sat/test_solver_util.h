// Helpers for the solver tests: a solver with its internals visible, option
// settings that are undone after each test, and small formula builders.
#ifndef TAVIK_TESTS_SOLVERTESTUTIL_H
#define TAVIK_TESTS_SOLVERTESTUTIL_H

#include <vector>

#include "SatDiff.h"
#include "Solver.h"
#include "SolverOptions.h"

namespace soltest {

using namespace Corvalt;

class TestSolver : public Solver {
  public:
    using Solver::adaptAt;
    using Solver::chanseokMode;
    using Solver::clauseArena;
    using Solver::decisionLevel;
    using Solver::learntClauses;
    using Solver::levelStamp;
    using Solver::lubyRestarts;
    using Solver::nextRandom;
    using Solver::permanentClauses;
    using Solver::problemClauses;
    using Solver::randomSeed;
    using Solver::reduceBonus;
    using Solver::reduceIncrement;
    using Solver::reduceInterval;
    using Solver::restartBase;
    using Solver::savedPolarity;
};

// Restores every solver option when the test ends.
using OptionGuard = satdiff::OptionDefaults;

inline Lit L(int dimacs) { return mkLit(dimacs > 0 ? dimacs - 1 : -dimacs - 1, dimacs < 0); }

inline bool add(Solver& S, std::vector<int> c) {
    for (int x : c)
        while (std::abs(x) > S.nVars()) S.newVar();
    S.scratchClause.clear();
    for (int x : c) S.scratchClause.push(L(x));
    return S.addClause_(S.scratchClause);
}

// Pigeons into holes, one fewer hole than pigeons: unsatisfiable and hard
// enough for thousands of conflicts at 8 pigeons.
inline void pigeonhole(Solver& S, int pigeons) {
    int holes = pigeons - 1;
    auto x = [&](int p, int h) { return p * holes + h + 1; };
    for (int p = 0; p < pigeons; p++) {
        std::vector<int> c;
        for (int h = 0; h < holes; h++) c.push_back(x(p, h));
        add(S, c);
    }
    for (int h = 0; h < holes; h++)
        for (int p = 0; p < pigeons; p++)
            for (int q = p + 1; q < pigeons; q++) add(S, {-x(p, h), -x(q, h)});
}

// Random 3-CNF with the given seed.
inline std::vector<std::vector<int>> random3Sat(int vars, int clauses, uint64_t seed) {
    satdiff::Rng r(seed);
    std::vector<std::vector<int>> f;
    for (int i = 0; i < clauses; i++) {
        std::vector<int> c;
        for (int k = 0; k < 3; k++) c.push_back((r.below(vars) + 1) * (r.chance(50) ? 1 : -1));
        f.push_back(c);
    }
    return f;
}

inline bool modelSatisfies(const Solver& S, const std::vector<std::vector<int>>& f) {
    for (const auto& c : f) {
        bool ok = false;
        for (int x : c) ok = ok || (S.model[std::abs(x) - 1] == l_True) == (x > 0);
        if (!ok) return false;
    }
    return true;
}

}  // namespace soltest

#endif
