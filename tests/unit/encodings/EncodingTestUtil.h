// Shared helpers of the encoding tests: a solver that records every clause
// it is handed, and the exhaustive check of a bound against arithmetic.
#ifndef TAVIK_TESTS_ENCODING_TEST_UTIL_H
#define TAVIK_TESTS_ENCODING_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Encoder.h"
#include "Solver.h"

namespace enctest {

using Corvalt::Lit;
using Corvalt::mkLit;
using Corvalt::vec;

// Clauses in DIMACS form (variable index + 1, negative when negated), as
// the encoding handed them over, before the solver cleans them.
typedef std::vector<int> DClause;

inline int dimacs(Lit p) { return Corvalt::sign(p) ? -(Corvalt::var(p) + 1) : Corvalt::var(p) + 1; }

class RecordingSolver : public Corvalt::Solver {
  public:
    std::vector<DClause> clauses;

    bool addClause_(vec<Lit>& ps) override {
        DClause c;
        for (int i = 0; i < ps.size(); i++) c.push_back(dimacs(ps[i]));
        clauses.push_back(c);
        return Corvalt::Solver::addClause_(ps);
    }

    // Clauses recorded from position `from` on.
    std::vector<DClause> since(size_t from) const {
        return std::vector<DClause>(clauses.begin() + from, clauses.end());
    }
};

// Positive and negative DIMACS literal of variable v (0-based).
inline int P(int v) { return v + 1; }
inline int N(int v) { return -(v + 1); }

inline vec<Lit> makeInputs(Corvalt::Solver& S, int n) {
    vec<Lit> lits;
    for (int i = 0; i < n; i++) lits.push(mkLit(S.newVar(true, true)));
    return lits;
}

inline vec<Lit> toVec(const std::vector<Lit>& v) {
    vec<Lit> out;
    for (Lit p : v) out.push(p);
    return out;
}

// Checks that for every assignment of the inputs (fixed by assumptions,
// together with the extra assumptions) the solver answers satisfiable exactly
// when the weighted sum is at most bound. A negative bound is never met.
// Returns the number of wrong verdicts (each one reported once).
inline int checkBound(Corvalt::Solver& S, const vec<Lit>& inputs, const std::vector<uint64_t>& weights,
                      __int128 bound, const vec<Lit>& extra, const std::string& what) {
    const int n = inputs.size();
    int wrong = 0;
    for (uint32_t mask = 0; mask < (1u << n); mask++) {
        unsigned __int128 sum = 0;
        S.assumptions.clear();
        for (int i = 0; i < n; i++) {
            const bool on = (mask >> i) & 1;
            if (on) sum += weights[i];
            S.assumptions.push(on ? inputs[i] : ~inputs[i]);
        }
        for (int i = 0; i < extra.size(); i++) S.assumptions.push(extra[i]);
        const bool expected = bound >= 0 && (__int128)sum <= bound;
        S.conflictBudget = -1;
        S.propagationBudget = -1;
        const Corvalt::lbool r = S.solve_(true, false);
        const bool got = r == Corvalt::l_True;
        if (got != expected) {
            if (wrong == 0)
                ADD_FAILURE() << what << ": mask " << mask << " sum " << (uint64_t)sum << " bound "
                              << (int64_t)bound << " expected " << (expected ? "SAT" : "UNSAT");
            wrong++;
        }
    }
    S.assumptions.clear();
    return wrong;
}

// The same check on `samples` random assignments instead of all of them,
// for inputs too many to enumerate. Counts near the bound are drawn most.
inline int checkCountSampled(Corvalt::Solver& S, const vec<Lit>& inputs, int64_t bound, int samples,
                             std::mt19937& rng, const std::string& what) {
    const int n = inputs.size();
    int wrong = 0;
    for (int s = 0; s < samples; s++) {
        // Pick the number of true inputs first, around the bound.
        int64_t lo = std::max<int64_t>(0, bound - 2), hi = std::min<int64_t>(n, bound + 2);
        if (lo > hi) lo = 0;
        const int64_t count = s % 4 == 0 ? std::uniform_int_distribution<int64_t>(0, n)(rng)
                                         : std::uniform_int_distribution<int64_t>(lo, hi)(rng);
        std::vector<int> order(n);
        for (int i = 0; i < n; i++) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<bool> on(n, false);
        for (int i = 0; i < count; i++) on[order[i]] = true;
        S.assumptions.clear();
        for (int i = 0; i < n; i++) S.assumptions.push(on[i] ? inputs[i] : ~inputs[i]);
        const bool expected = bound >= 0 && count <= bound;
        const bool got = S.solve_(true, false) == Corvalt::l_True;
        if (got != expected) {
            if (wrong == 0)
                ADD_FAILURE() << what << ": " << count << " true, bound " << bound << " expected "
                              << (expected ? "SAT" : "UNSAT");
            wrong++;
        }
    }
    S.assumptions.clear();
    return wrong;
}

inline int checkCount(Corvalt::Solver& S, const vec<Lit>& inputs, int64_t bound, const vec<Lit>& extra,
                      const std::string& what) {
    return checkBound(S, inputs, std::vector<uint64_t>(inputs.size(), 1), bound, extra, what);
}

inline vec<uint64_t> toCoeffs(const std::vector<uint64_t>& w) {
    vec<uint64_t> c;
    for (uint64_t x : w) c.push(x);
    return c;
}

}  // namespace enctest

#endif
