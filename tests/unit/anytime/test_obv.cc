// The Verered phase on formulas built in code, and the bit-vector search end
// to end (in a child process, since the search ends the process itself).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Alg_OBV.h"
#include "MaxSAT.h"
#include "Verered.h"
#include "Zuzi.h"
#include "test_harness.h"
#ifdef SARNEK_OBV_LOCAL_SEARCH
#include "LocalSearchRun.h"
#endif

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

// The option defaults of the anytime search, without the throttle (its
// wall-clock test would make runs differ) and without the local search.
void defaultZuzi() {
    // The options live in one object shared by the whole process, and the phase itself can change
    // them, as when a low model rate sets ms_max_epochs to 0. Each test that runs the phase
    // therefore starts by calling this and then changes only what it needs.
    Zuzi* z = Zuzi::Instance();
    z->conservative = true;
    z->conservative_use_all_vars = true;
    z->optimistic = true;
    z->target_vars_bump_val = 113;
    z->ms_max_epochs = 10000000;
    z->ms_conflicts_per_sat_call = 1000;
    z->ms_obv_strat = 3;
    z->ms_mutation_classes = 1;
    z->ms_mut_comb_best_model = false;
    z->ms_conflicts_look_near_mutation = 1000;
    z->ms_model_per_sec_thr = 0;
    z->ps_turn_off_high_lvl_confthr_for_iters = 0;
    z->block_best_model = 0;
    z->ms_verbosity = 0;
    z->print_every_model = 0;
    z->mrs_dozovu_fail_win_size_to_skip_outputs = 0;
    z->mrs_dozovu_fail_skip_percent = 10;
    z->mrs_dozovu_size_switch_to_complete = 1000000;
    z->mrs_dozovu_each_iter_start_best_model = 0;
    z->mrs_dozovu_verered_regulate_strat = 3;
    z->mrs_dozovu_apply_size_thr_during_initial_verered = 1;
    z->ms_confl_to_chrono = 0;
    z->ms_chrono = -1;
    z->targetVarMarks.clear();
    z->skipPolaritySeeding = false;
#ifdef SARNEK_OBV_LOCAL_SEARCH
    // True means the local search has already been used up, so the phase skips it.
    using_tavik = true;
#endif
}

// A search host for the phase: the base class with a relaxed solver.
struct Host : MaxSAT {
    Solver* S = nullptr;
    vec<Lit> relax;
    vec<uint64_t> weights;

    explicit Host(const FormulaTable& table) {
        problem = build(table);
        upperBound = problem->getSumWeights();
        // The soft clauses are relaxed before the solver is built, so that the solver also knows
        // the relaxation variables.
        relaxSoftClauses(relax, weights);
        S = buildRelaxedSolver(1, true);
    }
    ~Host() override { delete S; }
};

// Random 3-literal formulas over 8 variables with unit soft clauses and an
// at-most constraint over the first five variables.
FormulaTable randomTable(unsigned seed) {
    srand(seed);
    // The last entry allows at most two of x1 to x5 to be true. Together with the random clauses
    // this can make the formula infeasible, which callers have to check.
    FormulaTable table{8, {}, {}, {{{1, 2, 3, 4, 5}, 2}}};
    for (int i = 0; i < 6; i++) {
        std::vector<int> c;
        // Variables are drawn independently, so a clause may repeat a literal or hold both signs
        // of one variable.
        for (int j = 0; j < 3; j++) c.push_back((rand() % 8 + 1) * (rand() % 2 ? 1 : -1));
        table.hard.push_back(c);
    }
    // About one soft clause in three asks for the negative literal, so setting everything to true
    // is rarely the best answer.
    for (int v = 1; v <= 8; v++) table.soft.push_back({1, {rand() % 3 == 0 ? -v : v}});
    return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Verered.

TEST(Verered, OffIsOnePlainCall) {
    defaultZuzi();
    // Zero epochs turn the phase off. What remains is a single solver call that returns its result
    // and saves no model, so modelCounter stays 0.
    Zuzi::Instance()->ms_max_epochs = 0;
    Host h({2, {{1, 2}}, {{1, {-1}}, {1, {-2}}}, {}});
    vec<Lit> assumptions;
    lbool r = l_Undef;
    std::string out = captureStdout([&] { r = verered(h, h.S, assumptions, h.relax); });
    EXPECT_EQ(r, l_True);
    EXPECT_EQ(out, "");
    EXPECT_EQ(h.modelCounter, 0u);
}

TEST(Verered, UnsatisfiableFirstCallDoesNothing) {
    defaultZuzi();
#ifdef SARNEK_OBV_LOCAL_SEARCH
    // The local search is made available here so that the check below can show that an
    // unsatisfiable first call does not use it up.
    using_tavik = false;
#endif
    Host h({2, {{1, 2}}, {{1, {-1}}, {1, {-2}}}, {}});
    vec<Lit> assumptions;
    // Both assumptions together contradict the hard clause (x1 x2), so the very first solver call
    // fails.
    assumptions.push(lit(-1));
    assumptions.push(lit(-2));
    lbool r = l_Undef;
    std::string out = captureStdout([&] { r = verered(h, h.S, assumptions, h.relax); });
    EXPECT_EQ(r, l_False);
    EXPECT_EQ(out, "");
    EXPECT_EQ(h.model.size(), 0);
    EXPECT_EQ(assumptions.size(), 2);
#ifdef SARNEK_OBV_LOCAL_SEARCH
    EXPECT_FALSE(using_tavik);
    // The flag is global and would otherwise let the local search run in a later test.
    using_tavik = true;
#endif
}

// Every strategy, with and without the relaxation variables in the saved
// model, on formulas with a cardinality constraint: the phase gives the
// caller's assumptions back unchanged, keeps only models of the whole
// formula (also the combined ones that never went through the solver), and
// leaves the switches and budgets as it found them.
TEST(Verered, KeepsOnlyModelsAndRestoresState) {
    struct Case {
        int strat;
        bool allVars;
        int lookNear;
    };
    const std::vector<Case> cases = {{0, true, 0},  {1, true, 0},  {2, true, 1000}, {3, true, 0},
                                     {0, false, 0}, {1, false, 1000}, {2, false, 0}, {3, false, 0}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 30; seed++) {
            SCOPED_TRACE("strategy " + std::to_string(c.strat) + " allVars " + std::to_string(c.allVars) +
                         " seed " + std::to_string(seed));
            defaultZuzi();
            Zuzi* z = Zuzi::Instance();
            z->ms_obv_strat = c.strat;
            z->conservative_use_all_vars = c.allVars;
            z->ms_conflicts_look_near_mutation = c.lookNear;
            z->ms_mutation_classes = 3;
            // Set to the opposite of the default, so the check after the call would notice a phase
            // that switches it on and leaves it on.
            z->conservative = false;
            FormulaTable table = randomTable(seed);
            if (bruteForceOptimum(table) == kInfeasible) continue;
            Host h(table);
            vec<Lit> assumptions;
            // The sign alternates with the seed. Variable 8 is outside the cardinality constraint,
            // but the hard clauses may still force it the other way.
            assumptions.push(lit(seed % 2 ? 8 : -8));
            const Lit first = assumptions[0];
            lbool r = l_Undef;
            captureStdout([&] { r = verered(h, h.S, assumptions, h.relax); });
            if (r != l_True) continue;  // the assumption made it unsatisfiable
            ASSERT_EQ(assumptions.size(), 1);
            EXPECT_EQ(assumptions[0], first);
            EXPECT_TRUE(h.isFeasibleModel(h.model));
            // The cost is recomputed from the saved values, which catches a model stored together
            // with the cost of another one.
            EXPECT_EQ(h.savedModelCost, h.computeCostModel(h.model));
            EXPECT_FALSE(z->conservative);
            // Preferred polarities and a conflict limit left behind would steer or cut short the
            // next solver call of the search.
            EXPECT_EQ(h.S->preferredPolarity.size(), 0);
            EXPECT_EQ(h.S->conflictBudget, -1);
            // With all variables the saved model also covers the relaxation variables; otherwise
            // it holds just the eight input variables.
            EXPECT_EQ(h.model.size(), c.allVars ? h.S->nVars() : table.vars);
            // Only a lower bound can be checked: the phase does not prove optimality, and the
            // assumption may exclude every optimal model.
            EXPECT_GE(h.savedModelCost, bruteForceOptimum(table));
        }
    }
}

TEST(Verered, LowModelRateSwitchesItselfOffForGood) {
    defaultZuzi();
    Zuzi* z = Zuzi::Instance();
    // No run can find models at this rate, so the throttle is bound to strike. It does so by
    // setting ms_max_epochs to 0 in the shared options, which turns the second call into a plain
    // one.
    z->ms_model_per_sec_thr = 1e15;
    Host h({3, {{1, 2, 3}}, {{1, {-1}}, {1, {-2}}, {1, {-3}}}, {}});
    vec<Lit> none;
    lbool r = l_Undef;
    captureStdout([&] { r = verered(h, h.S, none, h.relax); });
    EXPECT_EQ(r, l_True);
    EXPECT_EQ(z->ms_max_epochs, 0);
    const uint64_t saves = h.modelCounter;
    captureStdout([&] { r = verered(h, h.S, none, h.relax); });
    EXPECT_EQ(r, l_True);
    EXPECT_EQ(h.modelCounter, saves);  // a plain call saves nothing
}

#ifdef SARNEK_OBV_LOCAL_SEARCH
TEST(Verered, LocalSearchRunsOncePerProcess) {
    defaultZuzi();
    // Allows the local search once. The first call sets the flag back to true, which is why the
    // second prints nothing about it.
    using_tavik = false;
    // Every soft clause can be satisfied: the local search ends at cost 0.
    Host h({3, {{1, 2}}, {{1, {1}}, {1, {2}}, {1, {3}}}, {}});
    vec<Lit> none;
    std::string first = captureStdout([&] { verered(h, h.S, none, h.relax); });
    std::string second = captureStdout([&] { verered(h, h.S, none, h.relax); });
    EXPECT_NE(first.find("c tavik-fps search done!"), std::string::npos) << first;
    EXPECT_EQ(second.find("tavik"), std::string::npos) << second;
    EXPECT_TRUE(using_tavik);
    EXPECT_EQ(h.savedModelCost, 0u);
}
#endif

TEST(Verered, FullBestModelDerivesRelaxationValues) {
    defaultZuzi();
    Zuzi::Instance()->conservative_use_all_vars = false;
    Host h({2, {}, {{1, {1}}, {1, {-1, 2}}, {1, {-2}}}, {}});
    // The values x1 = false and x2 = true falsify (x1) and (-x2), which is the cost of 2 passed to
    // saveModel.
    vec<lbool> m;
    m.push(l_False);  // x1
    m.push(l_True);   // x2
    // The relaxation values are left undefined on purpose: they are cut off when the model is
    // saved, so fullBestModel has to work them out from the clauses.
    for (int i = 0; i < h.relax.size(); i++) m.push(l_Undef);
    h.saveModel(m, 2);
    ASSERT_EQ(h.model.size(), 2);
    vec<lbool> full;
    h.fullBestModel(full);
    ASSERT_EQ(full.size(), h.problem->nVars());
    EXPECT_EQ(full[0], l_False);
    EXPECT_EQ(full[1], l_True);
    EXPECT_EQ(full[var(h.relax[0])], l_True);   // (x1) falsified
    EXPECT_EQ(full[var(h.relax[1])], l_False);  // (-x1 x2) satisfied
    EXPECT_EQ(full[var(h.relax[2])], l_True);   // (-x2) falsified
}

// ---------------------------------------------------------------------------
// OBV.

namespace {

// The modulo totalizer, 1000 conflicts per call and the given iterations.
AlgorithmSettings settings(int iterations) {
    AlgorithmSettings s;
    s.cardinality = 2;
    s.conflicts = 1000;
    s.iterations = iterations;
    s.local = true;
    return s;
}

// No search is run on this object. The test sets the failure count by hand and asks for the
// resulting skip share.
struct Probe : OBV {
    Probe() : OBV(settings(2147483647)) {}
    using OBV::failedIterations;
};

}  // namespace

TEST(OBV, SkipPercent) {
    struct Case {
        int window, percent;
        uint32_t failed;
        bool skip;
        uint32_t expected;
    };
    // Nothing is skipped while the window is 0 or negative or the failures are below it. From
    // there the share starts at the percent, limited to 0 to 100, grows by one per further failure
    // and returns to its start after 100. With window 2 and percent 10, 2 failures give 10, 3 give
    // 11, 92 give 100 and 93 give 10 again. A percent of 101 counts as 100 and stays there, while
    // -5 counts as 0, so 3 failures with window 1 give 2.
    const std::vector<Case> cases = {
        {0, 10, 5, false, 0},    {2, 10, 1, false, 0},   {2, 10, 2, true, 10},  {2, 10, 3, true, 11},
        {2, 10, 92, true, 100},  {2, 10, 93, true, 10},  {1, 100, 7, true, 100}, {1, 0, 102, true, 0},
        {1, 101, 1, true, 100},  {1, 101, 9, true, 100}, {1, -5, 3, true, 2},    {-1, 10, 4000, false, 0},
    };
    defaultZuzi();
    Probe p;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window) + "/" + std::to_string(c.percent) + "/" + std::to_string(c.failed));
        Zuzi::Instance()->mrs_dozovu_fail_win_size_to_skip_outputs = c.window;
        Zuzi::Instance()->mrs_dozovu_fail_skip_percent = c.percent;
        p.failedIterations = c.failed;
        EXPECT_EQ(p.IfSkipOutputs(), c.skip);
        EXPECT_EQ(p.SkipPercent(), c.expected);
    }
}

TEST(OBV, Runs) {
    struct Case {
        const char* name;
        FormulaTable table;
        std::function<void(Zuzi*)> options;
        int iterations;
        int status;
    };
    const FormulaTable allSatisfiable{3, {{1, 2}}, {{1, {1}}, {1, {2}}, {1, {3}}}, {}};
    // Setting only x2 falsifies just (-x2), so the optimum is 1.
    const FormulaTable triangle{
        3, {{1, 2, 3}}, {{1, {-1}}, {1, {-2}}, {1, {-3}}, {1, {1, 2}}, {1, {-1, -3}}}, {}};
    // The cheapest model falsifies three light soft clauses; a bound on the
    // number of falsified clauses would cut it off.
    const FormulaTable weighted{3, {{1, 2, 3}}, {{5, {-1}}, {2, {-2}}, {2, {-3}}, {1, {1}}, {1, {2, 3}}}, {}};
    // At most two of the five variables may be true, so at least three soft clauses are falsified
    // and the optimum is 3.
    const FormulaTable capped{
        5, {{1, 2, 3, 4, 5}}, {{1, {1}}, {1, {2}}, {1, {3}}, {1, {4}}, {1, {5}}}, {{{1, 2, 3, 4, 5}, 2}}};
    // With these options the size switch does not end the incomplete stage. A case that uses them
    // needs a model of cost 0 or a small iteration count, here 8, to finish.
    auto passes = [](Zuzi* z) {
        z->mrs_dozovu_size_switch_to_complete = 0;
        z->mrs_dozovu_verered_regulate_strat = 0;
    };
    const std::vector<Case> cases = {
        // A model of cost 0 ends the incomplete stage, also when no size
        // switch would ever end it.
        {"cost 0, plain calls", allSatisfiable, [&](Zuzi* z) { passes(z); z->ms_max_epochs = 0; }, INT_MAX, 30},
        {"cost 0, through Verered", allSatisfiable, passes, INT_MAX, 30},
        {"unsatisfiable", {1, {{1}, {-1}}, {{1, {1}}}, {}}, [](Zuzi*) {}, INT_MAX, 20},
        {"default road", triangle, [](Zuzi*) {}, INT_MAX, 30},
        {"passes through Verered, input variables only", triangle,
         [&](Zuzi* z) { passes(z); z->conservative_use_all_vars = false; }, 8, 30},
        {"passes, skipping every output", triangle,
         [&](Zuzi* z) {
             // Window 1 with a percent of 101 gives a skip share of 100 from the first failed
             // iteration on. The final answer still has to be optimal.
             passes(z);
             z->ms_max_epochs = 0;
             z->mrs_dozovu_fail_win_size_to_skip_outputs = 1;
             z->mrs_dozovu_fail_skip_percent = 101;
         },
         8, 30},
        {"weighted", weighted, [](Zuzi*) {}, INT_MAX, 30},
        {"weighted, plain calls", weighted, [](Zuzi* z) { z->ms_max_epochs = 0; }, INT_MAX, 30},
        {"cardinality constraint", capped, [&](Zuzi* z) { passes(z); z->ms_conflicts_look_near_mutation = 0; }, 8,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options are set inside the child, so they do not reach the parent process or the
        // next case.
        ChildResult r = runSearchInChild([&] {
            defaultZuzi();
            c.options(Zuzi::Instance());
            OBV alg(settings(c.iterations));
            alg.problem = build(c.table);
            alg.upperBound = alg.problem->getSumWeights();
            // answerCost reads the model from the output, so the run has to print it.
            alg.printModelAtEnd = true;
            alg.search();
        });
        // Exit status 30 stands for a proven optimum and 20 for unsatisfiable hard clauses. In the
        // second case there is no model to check.
        ASSERT_EQ(r.status, c.status) << r.out;
        if (c.status == 30) {
            EXPECT_EQ(answerCost(c.table, r.out), bruteForceOptimum(c.table)) << r.out;
        }
    }
}
