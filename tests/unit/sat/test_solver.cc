// The solver through its public interface, plus the pinned values of its
// generator, restart sequence, budgets and adaptation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_solver_util.h"
#include "Zuzi.h"

using namespace soltest;

namespace {

TEST(Solver, FreshSolverAndFirstVariable) {
    TestSolver S;
    EXPECT_EQ(S.clauseArena.capacity(), 1114192u);
    EXPECT_EQ(S.newVar(true, true), 0);
    EXPECT_EQ(S.nVars(), 1);
    EXPECT_TRUE(S.value(0) == l_Undef);
    EXPECT_EQ(S.activity[0], 0.0);
    EXPECT_EQ(S.savedPolarity[0], 1);  // negative phase first
}

// addClause_ at level 0: what is stored, what is dropped, and what makes the
// solver inconsistent.
TEST(Solver, AddClauseCases) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> before;  // added first, all accepted
        std::vector<int> clause;
        bool result;
        int storedSize;  // size of the stored clause, 0 when nothing is stored
    } cases[] = {
        {"empty clause", {}, {}, false, 0},
        {"all literals false at level 0", {{-1}, {-2}}, {1, 2}, false, 0},
        {"tautology", {}, {1, -1, 2}, true, 0},
        {"literal true at level 0", {{3}}, {1, 2, 3}, true, 0},
        {"repeated literals stored once", {}, {1, 2, 1, 3, 2}, true, 3},
        {"false literals dropped", {{-4}}, {1, 4, 2}, true, 2},
        {"reduces to a unit", {{-2}}, {1, 2}, true, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TestSolver S;
        for (int v = 0; v < 4; v++) S.newVar();
        for (const auto& c : tc.before) ASSERT_TRUE(add(S, c));
        int before = S.problemClauses.size();
        EXPECT_EQ(add(S, tc.clause), tc.result);
        EXPECT_EQ(S.consistent, tc.result);
        int stored = S.problemClauses.size() - before;
        if (tc.storedSize == 0) {
            EXPECT_EQ(stored, 0);
        } else {
            ASSERT_EQ(stored, 1);
            EXPECT_EQ(S.clauseArena[S.problemClauses.last()].size(), tc.storedSize);
        }
        if (!tc.result) {
            EXPECT_FALSE(add(S, {1, 2, 3}));  // nothing is added any more
            EXPECT_EQ(S.problemClauses.size(), before);
            EXPECT_TRUE(S.solve_(true, false) == l_False);
            EXPECT_EQ(S.conflict.size(), 0);
        }
    }
}

TEST(Solver, UnitClausePropagatesAtLevelZero) {
    TestSolver S;
    add(S, {-1, 2});
    add(S, {-2, 3});
    EXPECT_TRUE(add(S, {1}));
    EXPECT_TRUE(S.value(2) == l_True);
    EXPECT_EQ(S.level(2), 0);
    EXPECT_EQ(S.nAssigns(), 3);
}

TEST(Solver, AnswersUnderAssumptions) {
    TestSolver S;
    add(S, {1, 2});
    add(S, {-1, 3});
    add(S, {-3, -2});
    add(S, {-4});
    S.newVar();  // variable 5, in no clause

    // No assumptions: a model with one value per variable.
    ASSERT_TRUE(S.solve_(true, false) == l_True);
    EXPECT_EQ(S.model.size(), 5);
    for (int v = 0; v < 5; v++) EXPECT_FALSE(S.model[v] == l_Undef);

    // An assumption false at level 0: the conflict is its negation alone.
    S.assumptions.push(L(4));
    ASSERT_TRUE(S.solve_(true, false) == l_False);
    ASSERT_EQ(S.conflict.size(), 1);
    EXPECT_EQ(S.conflict[0], L(-4));
    EXPECT_TRUE(S.consistent);
    EXPECT_EQ(S.model.size(), 0);

    // Assumptions contradicting through clauses (1 -> 3 -> not 2): the
    // conflict holds negated assumptions only, the false one first.
    S.assumptions.clear();
    S.assumptions.push(L(5));
    S.assumptions.push(L(1));
    S.assumptions.push(L(2));
    ASSERT_TRUE(S.solve_(true, false) == l_False);
    EXPECT_EQ(S.conflict[0], L(-2));
    for (int i = 0; i < S.conflict.size(); i++) EXPECT_TRUE(S.conflict[i] == L(-1) || S.conflict[i] == L(-2));
    EXPECT_EQ(S.decisionLevel(), 0);

    // The same solver still answers without assumptions.
    S.assumptions.clear();
    EXPECT_TRUE(S.solve_(true, false) == l_True);
    EXPECT_EQ(S.conflict.size(), 0);
}

TEST(Solver, UnsatisfiableClausesStayUnsatisfiable) {
    TestSolver S;
    pigeonhole(S, 5);
    EXPECT_TRUE(S.solve_(true, false) == l_False);
    EXPECT_EQ(S.conflict.size(), 0);
    EXPECT_FALSE(S.consistent);
    uint64_t conflicts = S.conflicts;
    S.assumptions.push(L(1));
    EXPECT_TRUE(S.solve_(true, false) == l_False);
    EXPECT_EQ(S.conflicts, conflicts);  // answered at once
    EXPECT_FALSE(add(S, {1, 2}));
}

TEST(Solver, GeneratorSequenceAndDrawPerDecision) {
    TestSolver S;
    EXPECT_DOUBLE_EQ(S.nextRandom(), 0.38433611597136413);
    EXPECT_DOUBLE_EQ(S.nextRandom(), 0.79663253798924039);
    EXPECT_DOUBLE_EQ(S.nextRandom(), 0.71476729433739894);

    // rnd-freq 0: no random decision, but one draw per decision.
    TestSolver A, B;
    for (int v = 0; v < 3; v++) A.newVar();
    ASSERT_TRUE(A.solve_(true, false) == l_True);
    EXPECT_EQ(A.decisions, 4u);  // three decisions and the final empty pick
    for (int k = 0; k < 4; k++) B.nextRandom();
    EXPECT_EQ(A.randomSeed, B.randomSeed);
}

// The search itself, pinned: conflicts, decisions and propagations of whole
// runs under the main strategy switches. Speed work on propagation, analysis
// or minimisation must leave every figure as it is; a change here means the
// solver now searches differently (for instance, the literal order that the
// minimisation leaves in binary reasons decides the bump order of a later
// binary conflict).
TEST(Solver, SearchCountsArePinned) {
    struct Case {
        const char* name;
        std::function<void()> set;
        uint64_t pigeons[3];  // pigeonhole 8 into 7: conflicts, decisions, propagations
        uint64_t random[3];   // random3Sat(150, 640, 7), satisfiable
    } cases[] = {
        {"default", [] {}, {7373, 8666, 65724}, {1842, 2184, 56877}},
        {"chanseok, early adaptation",
         [] {
             opt_chanseok = true;
             opt_co = 6;
             opt_adapt_confs = 1500;
         },
         {4626, 5615, 43082},
         {2509, 2996, 77247}},
        {"chrono always",
         [] {
             opt_chrono = 0;
             opt_confl_to_chrono = -1;
         },
         {6424, 7055, 55784},
         {1592, 1686, 46941}},
        {"basic minimisation", [] { opt_ccmin_mode = 1; }, {8710, 10382, 80361}, {1641, 1989, 48988}},
        {"luby, random decisions",
         [] {
             opt_luby = true;
             opt_rnd_freq = 0.2;
             opt_rnd_init = true;
         },
         {11262, 13547, 104562},
         {2132, 2827, 64435}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (int instance = 0; instance < 2; instance++) {
            OptionGuard guard;
            tc.set();
            TestSolver S;
            auto f = random3Sat(150, 640, 7);
            if (instance == 0)
                pigeonhole(S, 8);
            else
                for (const auto& c : f) add(S, c);
            lbool res = S.solve_(true, false);
            const uint64_t* want = instance == 0 ? tc.pigeons : tc.random;
            EXPECT_TRUE(res == (instance == 0 ? l_False : l_True));
            if (instance == 1) {
                EXPECT_TRUE(modelSatisfies(S, f));
            }
            EXPECT_EQ(S.conflicts, want[0]);
            EXPECT_EQ(S.decisions, want[1]);
            EXPECT_EQ(S.propagations, want[2]);
        }
    }
}

TEST(Solver, LubySequence) {
    const double expect[] = {1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8};
    for (int x = 0; x < 15; x++) EXPECT_EQ(Solver::luby(2, x), expect[x]) << "x = " << x;
    EXPECT_EQ(Solver::luby(3, 14), 27);
}

// Budgets are looked at only when the search returns at a restart: a budget
// of "no more conflicts" still runs one restart interval.
TEST(Solver, BudgetsStopAtTheNextRestart) {
    {
        OptionGuard guard;
        opt_luby = true;  // first interval: exactly luby-factor conflicts
        TestSolver S;
        pigeonhole(S, 9);
        S.conflictBudget = int64_t(S.conflicts);
        EXPECT_TRUE(S.solve_(true, false) == l_Undef);
        // The restart test follows the next conflict-free propagation, so a
        // chain of conflicts may end an interval a little late.
        EXPECT_GE(S.conflicts, 100u);
        EXPECT_LT(S.conflicts, 110u);
        EXPECT_EQ(S.decisionLevel(), 0);
        uint64_t first = S.conflicts;
        S.conflictBudget = int64_t(first) + 150;
        EXPECT_TRUE(S.solve_(true, false) == l_Undef);
        // Each call starts the sequence again: two intervals of 100.
        EXPECT_GE(S.conflicts, first + 200);
        EXPECT_LT(S.conflicts, first + 220);
    }
    {
        TestSolver S;  // recent-LBD restarts need a full window of 50
        pigeonhole(S, 9);
        S.higherLevelConflictBudget = 0;
        EXPECT_TRUE(S.solve_(true, false) == l_Undef);
        EXPECT_GE(S.conflicts, 50u);
        S.higherLevelConflictBudget = -1;
        S.propagationBudget = int64_t(S.propagations) + 1;
        uint64_t before = S.conflicts;
        EXPECT_TRUE(S.solve_(true, false) == l_Undef);
        EXPECT_GT(S.conflicts, before);
    }
}

// The adaptation runs at exactly conflict number adapt-confs, and the search
// returns there; with adapt-confs 0 it never runs.
TEST(Solver, AdaptationTrigger) {
    for (int at : {37, 0}) {
        SCOPED_TRACE(at);
        OptionGuard guard;
        opt_adapt_confs = at;
        TestSolver S;
        pigeonhole(S, 9);
        S.conflictBudget = 37;
        EXPECT_TRUE(S.solve_(true, false) == l_Undef);
        EXPECT_EQ(S.adaptAt, 0);
        if (at) {
            EXPECT_EQ(S.conflicts, 37u);
            EXPECT_TRUE(S.lubyRestarts);  // few conflicts without decisions
        } else {
            EXPECT_GE(S.conflicts, 50u);
            EXPECT_FALSE(S.lubyRestarts);
        }
    }
}

// The decision phase: optimistic target marks first, then the preferred
// polarity under the conservative switch, then the saved phase. A formula
// without clauses makes the model show the phase of every decision.
TEST(Solver, DecisionPolarityRules) {
    Zuzi* z = Zuzi::Instance();
    const bool optimistic = z->optimistic, conservative = z->conservative;
    struct Case {
        bool optimistic, conservative;
        std::vector<bool> marks;
        std::vector<int> preferred;  // 0 true, 1 false, 2 undefined
        std::string model;           // T / F per variable
    } cases[] = {
        {false, false, {}, {}, "FFFF"},                            // saved phase: negative
        {false, true, {}, {0, 1, 2}, "TFFF"},                     // undefined prefers false; var 4 falls through
        {true, true, {true, false}, {0, 0, 0, 0}, "FTTT"},        // a marked target wins
        {true, false, {false, true, true}, {0, 0, 0, 0}, "FFFF"},  // preferred ignored when not conservative
    };
    for (const auto& tc : cases) {
        z->optimistic = tc.optimistic;
        z->conservative = tc.conservative;
        z->targetVarMarks.clear();
        for (bool b : tc.marks) z->targetVarMarks.push(b);
        TestSolver S;
        for (int v = 0; v < 4; v++) S.newVar();
        for (int p : tc.preferred) S.preferredPolarity.push(toLbool(p));
        ASSERT_TRUE(S.solve_(true, false) == l_True);
        std::string m;
        for (int v = 0; v < 4; v++) m += S.model[v] == l_True ? 'T' : 'F';
        EXPECT_EQ(m, tc.model);
    }
    z->targetVarMarks.clear();
    z->optimistic = optimistic;
    z->conservative = conservative;
}

// Reductions keep glue clauses, binary clauses and reasons, and remove at
// most half of the list plus one per protected clause.
class CheckedReduceSolver : public TestSolver {
  public:
    int reductions = 0;
    std::string failure;

    void reduceDB() override {
        std::vector<ClauseRef> before;
        int protectedCount = 0;
        for (int i = 0; i < learntClauses.size(); i++) {
            before.push_back(learntClauses[i]);
            if (!clauseArena[learntClauses[i]].canBeDeleted()) protectedCount++;
        }
        std::vector<ClauseRef> keep;
        for (ClauseRef cr : before) {
            const Clause& c = clauseArena[cr];
            bool locked = false;
            for (int k = 0; k < (c.size() == 2 ? 2 : 1); k++)
                locked = locked || (value(c[k]) == l_True && reason(var(c[k])) == cr);
            if (c.lbd() <= 2 || c.size() == 2 || locked) keep.push_back(cr);
        }
        uint32_t gcBefore = clauseArena.size();
        Solver::reduceDB();
        reductions++;
        int removed = int(before.size()) - learntClauses.size();
        if (removed > int(before.size()) / 2 + protectedCount) failure = "removed too many";
        // Only checkable when no garbage collection moved the clauses.
        if (clauseArena.size() == gcBefore) {
            for (ClauseRef cr : keep) {
                bool found = false;
                for (int i = 0; i < learntClauses.size(); i++) found = found || learntClauses[i] == cr;
                if (!found) failure = "removed a clause that must stay";
            }
        }
    }
};

TEST(Solver, ReductionSparesGlueBinaryAndReasons) {
    OptionGuard guard;
    opt_firstReduceDB = 30;
    opt_incReduceDB = 0;
    opt_specialIncReduceDB = 0;
    opt_gc_frac = 100.0;  // no garbage collection, so references stay comparable
    CheckedReduceSolver S;
    pigeonhole(S, 8);
    EXPECT_TRUE(S.solve_(true, false) == l_False);
    EXPECT_GT(S.reductions, 5);
    EXPECT_EQ(S.failure, "");
}

TEST(Solver, ChanseokModeIgnoresReduceIncrements) {
    OptionGuard guard;
    opt_chanseok = true;
    opt_incReduceDB = 12345;
    opt_specialIncReduceDB = 999;
    TestSolver S;
    EXPECT_EQ(S.reduceIncrement, 0);
    EXPECT_EQ(S.reduceBonus, 0);
    EXPECT_TRUE(S.chanseokMode);
}

// Many solve_ calls on one solver, with clauses added in between, under
// reductions and garbage collections: every model is checked.
TEST(Solver, IncrementalRandomFormulas) {
    OptionGuard guard;
    opt_firstReduceDB = 20;
    opt_gc_frac = 0.01;
    for (uint64_t seed = 1; seed <= 3; seed++) {
        TestSolver S;
        auto f = random3Sat(80, 400, seed);
        std::vector<std::vector<int>> added;
        for (size_t i = 0; i < f.size(); i++) {
            add(S, f[i]);
            added.push_back(f[i]);
            if (i % 40 == 39) {
                S.assumptions.clear();
                for (int k = 1; k <= 5; k++) S.assumptions.push(L(int(k * seed % 80) + 1));
                lbool res = S.solve_(true, false);
                if (res == l_True) {
                    EXPECT_TRUE(modelSatisfies(S, added));
                    for (int k = 0; k < S.assumptions.size(); k++)
                        EXPECT_TRUE(S.model[var(S.assumptions[k])] == l_True);
                }
                EXPECT_EQ(S.decisionLevel(), 0);
            }
        }
    }
}

}  // namespace
