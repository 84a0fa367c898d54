// Settings at the edges of the option ranges and long-run counters: each
// must leave the answers right and the arithmetic defined (the sanitizer
// build turns any overflow or out-of-range access here into a failure).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "test_solver_util.h"

using namespace soltest;

namespace {

// Solves a few random formulas and pigeonhole 6 under the current options
// and checks every answer.
void solveMix(const char* what) {
    SCOPED_TRACE(what);
    for (uint64_t seed = 1; seed <= 4; seed++) {
        TestSolver S;
        auto f = random3Sat(60, 270, seed);
        for (const auto& c : f) add(S, c);
        lbool res = S.solve_(true, false);
        if (res == l_True) {
            EXPECT_TRUE(modelSatisfies(S, f));
        }
        EXPECT_FALSE(res == l_Undef);
    }
    TestSolver P;
    pigeonhole(P, 6);
    EXPECT_TRUE(P.solve_(true, false) == l_False);
}

TEST(SolverLimits, ExtremeOptionValues) {
    struct Case {
        const char* name;
        void (*set)();
    } cases[] = {
        {"firstReduceDB 0", [] { opt_firstReduceDB = 0; }},
        {"firstReduceDB 0 with chanseok", [] {
             opt_firstReduceDB = 0;
             opt_chanseok = true;
         }},
        {"huge reduce increments", [] {
             opt_firstReduceDB = 10;
             opt_incReduceDB = INT_MAX;
             opt_specialIncReduceDB = INT_MAX;
         }},
        {"huge Luby base and factor", [] {
             opt_luby = true;
             opt_rinc = 1e12;
             opt_luby_factor = INT_MAX;
         }},
        {"Luby factor at its limit", [] {
             opt_luby = true;
             opt_luby_factor = INT_MAX;
         }},
        {"huge random seed", [] {
             opt_rnd_seed = 1e300;
             opt_rnd_freq = 0.5;
         }},
        {"seed beyond the integer range", [] {
             opt_rnd_seed = 5e12;
             opt_rnd_freq = 1.0;
             opt_rnd_init = true;
         }},
        {"adaptation early", [] { opt_adapt_confs = 1; }},
        {"chrono always", [] {
             opt_chrono = 0;
             opt_confl_to_chrono = -1;
         }},
    };
    for (const auto& tc : cases) {
        OptionGuard guard;
        tc.set();
        solveMix(tc.name);
    }
}

TEST(SolverLimits, GeneratorStaysInUnitInterval) {
    for (double seed : {1e300, 5e12, 3.3e12, 1.0, 2147483646.0}) {
        OptionGuard guard;
        opt_rnd_seed = seed;
        TestSolver S;
        for (int i = 0; i < 1000; i++) {
            double r = S.nextRandom();
            ASSERT_GE(r, 0.0) << seed;
            ASSERT_LT(r, 1.0) << seed;
        }
    }
    OptionGuard guard;
    opt_rinc = 1e12;
    TestSolver S;
    EXPECT_EQ(S.restartBase, INT_MAX);
}

TEST(SolverLimits, LbdFieldSaturates) {
    ClauseAllocator ca(64);
    vec<Lit> ps;
    for (int i = 0; i < 3; i++) ps.push(mkLit(i));
    ClauseRef cr = ca.alloc(ps, true);
    ca[cr].setLbd(5);
    EXPECT_EQ(ca[cr].lbd(), 5u);
    ca[cr].setLbd(1u << 20);
    EXPECT_EQ(ca[cr].lbd(), (1u << 20) - 1);
    EXPECT_TRUE(ca[cr].learnt());
    EXPECT_EQ(ca[cr].size(), 3);
}

// The LBD stamp wraps around after 2^32 counts; the run goes on correctly.
TEST(SolverLimits, LevelStampWraps) {
    TestSolver S;
    pigeonhole(S, 7);
    S.levelStamp = UINT32_MAX - 3;
    EXPECT_TRUE(S.solve_(true, false) == l_False);
    EXPECT_LT(S.levelStamp, 1000000u);
}

// Repeated assumptions open one (empty) level each, so there can be more
// levels than variables.
TEST(SolverLimits, ManyRepeatedAssumptions) {
    TestSolver S;
    add(S, {1, 2, 3});
    add(S, {-1, -2});
    add(S, {-3, 2});
    for (int k = 0; k < 200; k++) S.assumptions.push(L(k % 2 ? 3 : -1));
    ASSERT_TRUE(S.solve_(true, false) == l_True);
    EXPECT_TRUE(S.model[2] == l_True);
    S.assumptions.push(L(1));
    ASSERT_TRUE(S.solve_(true, false) == l_False);
    for (int i = 0; i < S.conflict.size(); i++)
        EXPECT_TRUE(S.conflict[i] == L(-1) || S.conflict[i] == L(1) || S.conflict[i] == L(-3));
}

// Under chronological backtracking a learnt unit can sit above level 1 on
// the trail; a later assumption it falsifies must be blamed alone, never
// together with its own negation.
TEST(SolverLimits, ConflictNeverHoldsALiteralAndItsNegation) {
    OptionGuard guard;
    opt_chrono = 0;
    opt_confl_to_chrono = -1;
    int calls = 0;
    for (uint64_t seed = 1; seed <= 30; seed++) {
        TestSolver S;
        auto f = random3Sat(40, 170, seed);
        for (const auto& c : f) add(S, c);
        satdiff::Rng r(seed);
        for (int call = 0; call < 20; call++) {
            S.assumptions.clear();
            for (int k = 0; k < 12; k++) {
                int v = (call * 7 + k * 3) % 40 + 1;  // distinct variables
                S.assumptions.push(L(r.chance(50) ? v : -v));
            }
            if (S.solve_(true, false) != l_False) continue;
            calls++;
            for (int i = 0; i < S.conflict.size(); i++) {
                bool negatesAssumption = false;
                for (int k = 0; k < S.assumptions.size(); k++)
                    negatesAssumption = negatesAssumption || S.assumptions[k] == ~S.conflict[i];
                EXPECT_TRUE(negatesAssumption);
                for (int j = 0; j < S.conflict.size(); j++) EXPECT_FALSE(S.conflict[i] == ~S.conflict[j]);
            }
        }
    }
    EXPECT_GT(calls, 50);
}

// The adaptation can move learnt clauses to the permanent list while they
// keep their learnt flag; a later LBD improvement must not move them again.
// Every clause must end up in exactly one list, and every clause of the
// learnt list must know its position there whenever the list is reduced (an
// improvement moves a clause out of the list through that position, and a
// stale one would move another clause).
class ListCheckingSolver : public TestSolver {
  public:
    int stalePositions = 0;

    void checkPositions() {
        for (int i = 0; i < learntClauses.size(); i++)
            if (clauseArena[learntClauses[i]].listPosition() != uint32_t(i)) stalePositions++;
        for (int i = 0; i < permanentClauses.size(); i++) {
            const Clause& c = clauseArena[permanentClauses[i]];
            if (c.learnt() && c.listPosition() != Clause::kNotListed) stalePositions++;
        }
    }
    void reduceDB() override {
        checkPositions();
        TestSolver::reduceDB();
    }
};

TEST(SolverLimits, AdaptationWithPermanentClauses) {
    for (int at : {300, 1500}) {
        OptionGuard guard;
        opt_chanseok = true;
        opt_co = 6;
        opt_adapt_confs = at;
        // Three small random formulas, then pigeonhole 8 into 7, whose
        // thousands of conflicts move many clauses out of the learnt list.
        for (uint64_t seed = 1; seed <= 4; seed++) {
            ListCheckingSolver S;
            auto f = random3Sat(90, 400, seed);
            if (seed <= 3)
                for (const auto& c : f) add(S, c);
            else
                pigeonhole(S, 8);
            lbool res = S.solve_(true, false);
            if (res == l_True) {
                EXPECT_TRUE(seed <= 3 && modelSatisfies(S, f));
            }
            std::vector<ClauseRef> all;
            for (int i = 0; i < S.learntClauses.size(); i++) all.push_back(S.learntClauses[i]);
            for (int i = 0; i < S.permanentClauses.size(); i++) all.push_back(S.permanentClauses[i]);
            std::sort(all.begin(), all.end());
            EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
            for (int i = 0; i < S.learntClauses.size(); i++)
                EXPECT_TRUE(S.clauseArena[S.learntClauses[i]].learnt());
            S.checkPositions();
            EXPECT_EQ(S.stalePositions, 0);
        }
    }
}

}  // namespace
