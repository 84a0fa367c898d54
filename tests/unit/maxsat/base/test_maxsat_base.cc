/*
 * Unit tests of the MaxSAT base object: saving models, computing costs, printing answers and
 * settings, and preparing the SAT solver for a search. A test builds a small formula through
 * Fixture, feeds it hand-made models or weights, then checks either the object's fields or the
 * text captured from stdout. Switches live in the Zuzi singleton, which outlives a test. Fixture
 * therefore resets the four it knows, and tests that change others put them back by hand, so an
 * early exit from a test can leak such a switch into the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "EncodingTable.h"
#include "MaxSAT.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

using harness::captureStdout;
using harness::clause;

// The integers follow lbool's encoding: 0 is true, 1 is false and 2 is undefined. So values({1,
// 0}) sets the first variable false and the second true, the reverse of the usual reading of 0 and
// 1.
vec<lbool> values(std::initializer_list<int> v) {
    vec<lbool> m;
    for (int x : v) m.push(toLbool(x));
    return m;
}

// A base object over a fresh formula with n input variables.
struct Fixture {
    MaxSAT alg;
    explicit Fixture(int n, int format = 0) {
        alg.problem = new MaxSATFormula();
        for (int i = 0; i < n; i++) alg.problem->newVar();
        alg.problem->setInitialVars(n);
        alg.problem->setInputFormat(format);
        // These writes hit the shared singleton, so a test must change a switch after building its
        // Fixture; a value set earlier would be overwritten here.
        Zuzi* z = Zuzi::Instance();
        z->print_every_model = 0;
        z->conservative = true;
        z->conservative_use_all_vars = true;
        z->skipPolaritySeeding = false;
    }
};

}  // namespace

TEST(MaxSATBase, PolarityIsSeededOncePerSavedModel) {
    Fixture fx(2);
    Solver S;
    S.newVar();
    S.newVar();
    fx.alg.saveModel(values({0, 1}), 3);
    fx.alg.saveModel(values({1, 0}), 2);
    // Two models were saved before this search, and only the later one, {1, 0}, is copied:
    // variable 0 prefers false and variable 1 true.
    ASSERT_EQ(fx.alg.searchSATSolver(&S), l_True);
    ASSERT_EQ(S.preferredPolarity.size(), 2);
    EXPECT_TRUE(S.preferredPolarity[0] == l_False);
    EXPECT_TRUE(S.preferredPolarity[1] == l_True);
    // Emptying the vector makes a second copy visible: it stays empty only if the search skips
    // seeding for a model it has already used.
    S.preferredPolarity.clear();
    fx.alg.searchSATSolver(&S);
    EXPECT_EQ(S.preferredPolarity.size(), 0);  // nothing new saved: no copy

    // With the switch off nothing is copied, yet the stamp still catches up with modelCounter, so
    // this model counts as handled.
    Zuzi::Instance()->conservative = false;
    fx.alg.saveModel(values({0, 0}), 1);
    fx.alg.searchSATSolver(&S);
    EXPECT_EQ(S.preferredPolarity.size(), 0);
    EXPECT_EQ(fx.alg.polaritySeedStamp, fx.alg.modelCounter);
    Zuzi::Instance()->conservative = true;
}

TEST(MaxSATBase, CostsAndHardClauseChecks) {
    Fixture fx(2);
    MaxSATFormula* f = fx.alg.problem;
    // clause() numbers variables from 1 while the model is indexed from 0, so literal 1 reads
    // m[0].
    f->addSoftClause(5, clause({1}));
    f->addSoftClause(3, clause({2}));
    f->addSoftClause(3, clause({}));
    f->addHardClause(clause({-1}));
    vec<lbool> m = values({1, 1});
    // Both variables are false and the empty clause can never hold, so all three soft clauses are
    // violated: 5 + 3 + 3 = 11. A second argument restricts the sum to clauses of exactly that
    // weight, giving 5 for weight 5 and 3 + 3 = 6 for weight 3.
    EXPECT_EQ(fx.alg.computeCostModel(m), 11u);
    EXPECT_EQ(fx.alg.computeCostModel(m, 5), 5u);
    EXPECT_EQ(fx.alg.computeCostModel(m, 3), 6u);
    EXPECT_TRUE(fx.alg.isRealModel(m));
    EXPECT_FALSE(fx.alg.isRealModel(values({2, 1})));  // undefined satisfies nothing
    EXPECT_FALSE(fx.alg.isRealModel(values({})));      // a short model neither
    f->addHardClause(clause({}));
    EXPECT_FALSE(fx.alg.isRealModel(m));
}

TEST(MaxSATBase, AnswerLines) {
    // Code 40 depends on whether a model was saved: SATISFIABLE with one, UNKNOWN without. Turning
    // printModel off drops the cost line as well as the model line.
    struct Row {
        int code;
        bool printModel;
        bool save;
        const char* expected;
    } rows[] = {
        {40, true, false, "s UNKNOWN\n"},
        {40, true, true, "s SATISFIABLE\no 4 \nv 100\n"},
        {30, true, true, "s OPTIMUM FOUND\no 4 \nv 100\n"},
        {30, false, true, "s OPTIMUM FOUND\n"},
        {10, true, true, "s SATISFIABLE\no 4 \nv 100\n"},
        {20, true, false, "s UNSATISFIABLE\n"},
        {7, true, false, "c Error: Invalid answer type.\n"},
    };
    for (const Row& r : rows) {
        // A new object per row keeps a model saved for one row from changing the answer of the
        // next.
        Fixture fx(3);
        fx.alg.printModelAtEnd = r.printModel;
        // The third variable is undefined and is printed as 0, hence "v 100".
        if (r.save) fx.alg.saveModel(values({0, 1, 2}), 4);
        EXPECT_EQ(captureStdout([&] { fx.alg.printAnswer(r.code); }), r.expected) << r.code;
    }
}

TEST(MaxSATBase, StatisticsComeFirstWithVerbosity) {
    Fixture fx(1);
    fx.alg.verbosityLevel = 1;
    std::string out = captureStdout([&] { fx.alg.printAnswer(40); });
    // Position 0 proves that nothing precedes the statistics; the dash stands in for the cost
    // because no model was saved.
    EXPECT_EQ(out.find("c\nc  Best solution:                     -\n"), 0u) << out;
    EXPECT_NE(out.find("c  Nb UNSAT calls:                    0\n"), std::string::npos);
    // 12 is the length of the expected tail, so the answer line must be the very last output.
    EXPECT_EQ(out.substr(out.size() - 12), "c\ns UNKNOWN\n");
}

TEST(MaxSATBase, EveryModelPrintedAsSaved) {
    Fixture fx(2);
    Zuzi::Instance()->print_every_model = 1;
    fx.alg.printModelAtEnd = true;
    // The first saved model also prints the status line; later ones print only cost and values.
    // The final answer then prints nothing, since repeating it would duplicate output.
    EXPECT_EQ(captureStdout([&] { fx.alg.saveModel(values({0, 0}), 9); }), "s SATISFIABLE\no 9 \nv 11\n");
    EXPECT_EQ(captureStdout([&] { fx.alg.saveModel(values({1, 0}), 5); }), "o 5 \nv 01\n");
    EXPECT_EQ(captureStdout([&] { fx.alg.printAnswer(30); }), "");
    Zuzi::Instance()->print_every_model = 0;
}

TEST(MaxSATBase, OpbModelLineAndObjectiveValue) {
    Fixture fx(3, 1);
    fx.alg.problem->varToName[0] = "x1";
    fx.alg.problem->varToName[1] = "x2";  // variable 2 has no name: not printed
    // The offset is added when the cost is printed: 5 - 3 = 2.
    fx.alg.costOffset = -3;
    fx.alg.printModelAtEnd = true;
    fx.alg.saveModel(values({1, 0, 0}), 5);
    EXPECT_EQ(captureStdout([&] { fx.alg.printAnswer(30); }), "s OPTIMUM FOUND\no 2 \nv -x1 x2 \n");
}

TEST(MaxSATBase, FullModelKeptWhenAsked) {
    Fixture fx(1);
    // The formula has one input variable but the model has three values. The switch decides
    // whether the extra two are kept or cut off.
    fx.alg.saveModel(values({0, 1, 1}), 0);
    EXPECT_EQ(fx.alg.model.size(), 3);
    Zuzi::Instance()->conservative_use_all_vars = false;
    fx.alg.saveModel(values({0, 1, 1}), 0);
    EXPECT_EQ(fx.alg.model.size(), 1);
    Zuzi::Instance()->conservative_use_all_vars = true;
}

TEST(MaxSATBase, BlockingClauseNeedsAnotherRelaxedSoft) {
    Fixture fx(2);
    Solver S;
    for (int i = 0; i < 4; i++) S.newVar();
    vec<Lit> r0, r1;
    r0.push(mkLit(2));
    r1.push(mkLit(3));
    fx.alg.problem->addSoftClause(1, clause({1}), r0);
    fx.alg.problem->addSoftClause(1, clause({2}), r1);
    // Variable 2 is false here and variable 3 true, so only the second soft clause is relaxed. The
    // added clause holds the relaxation literal of the unrelaxed one, which forces variable 2 to
    // true in the next model.
    fx.alg.saveModel(values({0, 0, 1, 0}), 1, &S);  // adds the clause (r0)
    ASSERT_EQ(fx.alg.searchSATSolver(&S), l_True);
    EXPECT_TRUE(S.model[2] == l_True);
}

TEST(MaxSATBase, LexicographicWeights) {
    // The weights pass when each distinct weight is at least the sum of all smaller ones, counting
    // repeats: 4 >= 2 + 1 + 1 and 2 >= 1 + 1, but 3 < 2 + 2. The last row checks the equality case
    // with sums near the top of the 64-bit range.
    struct Row {
        std::vector<uint64_t> weights;
        bool bmo;
        std::vector<uint64_t> levels;
    } rows[] = {
        {{4, 2, 1, 1}, true, {4, 2, 1}},
        {{3, 2, 2}, false, {3, 2}},
        {{5}, true, {5}},
        {{}, true, {}},
        {{1ull << 62, 1ull << 61, 1ull << 61}, true, {1ull << 62, 1ull << 61}},
    };
    for (const Row& r : rows) {
        Fixture fx(1);
        for (uint64_t w : r.weights) fx.alg.problem->addSoftClause(w, clause({1}));
        EXPECT_EQ(fx.alg.isBMO(true), r.bmo);
        std::vector<uint64_t> levels(fx.alg.weightLevels.begin(), fx.alg.weightLevels.end());
        EXPECT_EQ(levels, r.levels);
        // Called with false, the check must leave no levels behind from the call before.
        fx.alg.isBMO(false);
        EXPECT_EQ(fx.alg.weightLevels.size(), 0);
    }
}

TEST(MaxSATBase, TargetBumpRelativeToWeights) {
    Fixture fx(2);
    Solver S;
    S.newVar();
    S.newVar();
    Zuzi* z = Zuzi::Instance();
    z->target_vars_bump_val = 100;
    // No random part, so the activities can be compared exactly.
    z->target_vars_bump_max_rand_val = 0;
    z->target_vars_bump_rel_weights = true;
    vec<Lit> targets;
    targets.push(mkLit(0));
    targets.push(mkLit(1));
    vec<uint64_t> weights;
    weights.push(1);
    weights.push(3);
    double a0 = S.activity[0], a1 = S.activity[1];
    fx.alg.BumpTargets(targets, weights, &S);
    // The smallest weight gets no bump and the largest gets the full 100.
    EXPECT_DOUBLE_EQ(S.activity[0], a0);
    EXPECT_DOUBLE_EQ(S.activity[1], a1 + 100);
    weights[0] = 3;
    fx.alg.BumpTargets(targets, weights, &S);  // equal weights: the full bump for all
    // The first call added nothing to variable 0, so its total is this call's 100 alone.
    EXPECT_DOUBLE_EQ(S.activity[0], a0 + 100);
    z->target_vars_bump_rel_weights = false;
}

// The cost lines of each report form, with and without per-model printing
// and a kept cost; the model is stored either way and the prepared answer
// repeats a kept cost only. Seconds in "c timeo" lines are shown as T.
TEST(MaxSATBase, ReportModelCostLines) {
    // When saving has already printed the cost, Timed does not print it again, while Plain does.
    // Without a kept cost, saving prints the model with no cost line, so Timed supplies it.
    const struct {
        CostLine line;
        int everyModel, msVerbosity;
        bool keepCost;
        const char* expected;
    } cases[] = {
        {CostLine::None, 0, 0, false, ""},
        {CostLine::Plain, 0, 0, false, "o 7\n"},
        {CostLine::Plain, 0, 0, true, "o 7\n"},
        {CostLine::Plain, 1, 0, true, "s SATISFIABLE\no 7 \nv 01\no 7\n"},
        {CostLine::Timed, 0, 0, true, "o 7\nc timeo T 7 \n"},
        {CostLine::Timed, 1, 0, true, "s SATISFIABLE\no 7 \nv 01\nc timeo T 7 \n"},
        {CostLine::Timed, 1, 0, false, "s SATISFIABLE\nv 01\no 7\nc timeo T 7 \n"},
        {CostLine::Anytime, 0, 0, true, "o 7\n"},
        {CostLine::Anytime, 0, 1, true, "o 7 \nc timeo T 7 \no 7\n"},
        {CostLine::Anytime, 1, 1, true, "s SATISFIABLE\no 7 \nv 01\nc timeo T 7 \no 7\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Fixture fx(2);
        Zuzi* z = Zuzi::Instance();
        z->print_every_model = c.everyModel;
        z->ms_verbosity = c.msVerbosity;
        std::string out = captureStdout([&] { fx.alg.reportModel(values({1, 0}), 7, c.line, c.keepCost); });
        // The marker is 8 characters long, so the seconds run from at + 8 to the next space: "c
        // timeo 0.5 7 " becomes "c timeo T 7 ". Searching on from at + 1 avoids finding the same
        // marker forever.
        for (size_t at = out.find("c timeo "); at != std::string::npos; at = out.find("c timeo ", at + 1)) {
            size_t end = out.find(' ', at + 8);
            out.replace(at + 8, end - at - 8, "T");
        }
        EXPECT_EQ(out, c.expected) << "case " << n;
        EXPECT_TRUE(fx.alg.hasModel());
        // UINT64_MAX means no cost was kept, even though hasModel() is true.
        EXPECT_EQ(fx.alg.savedModelCost, c.keepCost ? 7u : UINT64_MAX) << "case " << n;
        n++;
    }
    Zuzi::Instance()->print_every_model = 0;
    Zuzi::Instance()->ms_verbosity = 0;
}

// The settings box names each encoding in the field it has always had, and
// a code the options never offer gets the error lines instead.
TEST(MaxSATBase, EncodingLinesOfTheSettingsBox) {
    // clang-format off
    struct Row {
        bool pb;
        int code;
        const char* expected;
    } rows[] = {
        {false, 0, "c |  Cardinality Encoding:    CNetworks                                                                   |\n"},
        {false, 1, "c |  Cardinality Encoding:    Totalizer                                                                   |\n"},
        {false, 2, "c |  Cardinality Encoding:       Modulo Totalizer                                                         |\n"},
        {false, 3, "c Error: Invalid cardinality encoding.\ns UNKNOWN\n"},
        {false, -1, "c Error: Invalid cardinality encoding.\ns UNKNOWN\n"},
        {true, 0, "c |  PB Encoding:                   SWC                                                                   |\n"},
        {true, 1, "c |  PB Encoding:                   GTE                                                                   |\n"},
        {true, 2, "c |  PB Encoding:            GTECLUSTER                                                                   |\n"},
        {true, 3, "c Error: Invalid PB encoding.\ns UNKNOWN\n"},
        {true, 4, "c Error: Invalid PB encoding.\ns UNKNOWN\n"},
        {true, 5, "c Error: Invalid PB encoding.\ns UNKNOWN\n"},
    };
    // clang-format on
    Fixture fx(1);
    for (const Row& r : rows) {
        std::string out = captureStdout([&] {
            if (r.pb)
                fx.alg.print_PB_configuration(r.code);
            else
                fx.alg.print_Card_configuration(r.code);
        });
        EXPECT_EQ(out, r.expected) << (r.pb ? "pb " : "cardinality ") << r.code;
    }

    // Every code an option offers closes its line at the frame's edge.
    const size_t width = std::string("c |").size() + 103 + std::string("|\n").size();
    // The upper bounds come from the option table, so an encoding added there is checked here
    // without editing the rows above.
    for (int code = 0; code <= cardinalityOptionMax(); code++)
        EXPECT_EQ(captureStdout([&] { fx.alg.print_Card_configuration(code); }).size(), width) << code;
    for (int code = 0; code <= pbOptionMax(); code++)
        EXPECT_EQ(captureStdout([&] { fx.alg.print_PB_configuration(code); }).size(), width) << code;
}
