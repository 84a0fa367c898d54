// The correction-set search end to end on formulas built in code, each run
// in a child process because the search ends the process itself; and the
// model it keeps, as the answer and the interruption path print it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Alg_BLS.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

// Gives the tests access to the search's steps.
struct Probe : BLS {
    Probe(int iterations, int conflicts, bool local, int cardinality)
        : BLS([=] {
              AlgorithmSettings s;
              s.iterations = iterations;
              s.conflicts = conflicts;
              s.local = local;
              s.cardinality = cardinality;
              return s;
          }()) {}
    using BLS::init;
};

ChildResult search(const FormulaTable& table, int iterations = 2147483647, int conflicts = 1000,
                   int64_t offset = 0) {
    return runSearchInChild([&] {
        Probe alg(iterations, conflicts, true, 1);
        alg.problem = build(table);
        alg.upperBound = alg.problem->getSumWeights();
        alg.costOffset = offset;
        alg.search();
    });
}

// Pigeonhole: seven pigeons, six holes. Refuting it takes the solver far
// more conflicts than a restart interval.
FormulaTable pigeonhole() {
    FormulaTable table{42, {}, {}};
    auto x = [](int p, int h) { return p * 6 + h + 1; };
    for (int p = 0; p < 7; p++) {
        std::vector<int> some;
        for (int h = 0; h < 6; h++) some.push_back(x(p, h));
        table.hard.push_back(some);
    }
    for (int h = 0; h < 6; h++)
        for (int p = 0; p < 7; p++)
            for (int q = p + 1; q < 7; q++) table.hard.push_back({-x(p, h), -x(q, h)});
    for (int v = 1; v <= 42; v++) table.soft.push_back({1, {-v}});
    return table;
}

struct Case {
    const char* name;
    FormulaTable table;
    int iterations;
    int conflicts;
    int64_t offset;
    int status;
    uint64_t cost;                      // of the final model
    std::vector<std::string> oLines;    // every "o" line, in order
    std::vector<std::string> mustHave;  // lines that must appear
};

}  // namespace

TEST(BLS, Runs) {
    const FormulaTable xNotX{1, {}, {{1, {1}}, {1, {-1}}}};
    // The fallback search's first model is costlier than the optimum; with
    // these weights a count of relaxed clauses would not bound the cost.
    const FormulaTable weighted{3, {{1, 2, 3}}, {{5, {-1}}, {2, {-2}}, {2, {-3}}, {1, {1}}, {1, {2, 3}}}};
    const std::vector<Case> cases = {
        {"two MCSs of weight 1", xNotX, 2147483647, 1000, 0, 30, 1, {"o 1"},
         {"c MCS #1 Weight: 1", "c MCS #2 Weight: 1"}},
        {"no soft clauses", {2, {{1, 2}, {-1}}, {}}, 2147483647, 1000, 0, 30, 0, {"o 0"},
         {"c Max. Weight: 0", "c MCS #1 Weight: 0"}},
        // The empty correction set was blocked and the fallback starts with
        // best cost 0: the answer comes at once.
        {"fallback from cost 0", {2, {{1, 2}}, {{1, {1}}, {1, {2}}}}, 1, 1000, 0, 30, 0, {},
         {"c MCS #1 Weight: 0", "c All requested MCSs found", "c Warn: changing to LSU algorithm."}},
        {"fallback from cost 0, weighted", {2, {{1, 2}}, {{3, {1}}, {2, {2}}}}, 1, 1000, 0, 30, 0, {},
         {"c MCS #1 Weight: 0", "c All requested MCSs found", "c Warn: changing to LSU algorithm."}},
        {"unsatisfiable hard clauses", {1, {{1}, {-1}}, {{1, {1}}}}, 2147483647, 1000, 0, 20, 0, {},
         {"s UNSATISFIABLE"}},
        {"fallback only, unweighted", xNotX, 0, 1000, 0, 30, 1, {"o 1"},
         {"c All requested MCSs found", "c Warn: changing to LSU algorithm."}},
        {"fallback only, weighted", weighted, 0, 1000, 0, 30, 3, {},
         {"c Warn: changing to LSU algorithm.", "s OPTIMUM FOUND"}},
        {"enumeration, weighted", weighted, 2147483647, 1000, 0, 30, 3, {}, {"s OPTIMUM FOUND"}},
        {"fallback after one MCS, weighted", weighted, 1, 1000, 0, 30, 3, {}, {"s OPTIMUM FOUND"}},
        // Objective values: cost plus the objective's constant, in both phases.
        {"offset in enumeration", xNotX, 2147483647, 1000, -7, 30, 1, {"o -6"}, {}},
        {"offset in fallback", xNotX, 0, 1000, -7, 30, 1, {"o -6"}, {}},
        // The budget stops the very first call; the fallback then refutes
        // the hard clauses.
        {"budget, then unsatisfiable", pigeonhole(), 2147483647, 0, 0, 20, 0, {},
         {"c Warn: SAT Solver exit due to conflict budget.", "c Warn: changing to LSU algorithm.",
          "s UNSATISFIABLE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = search(c.table, c.iterations, c.conflicts, c.offset);
        EXPECT_EQ(r.status, c.status) << r.out;
        for (const std::string& line : c.mustHave) {
            EXPECT_FALSE(linesStartingWith(r.out, line).empty())
                << "missing \"" << line << "\" in\n" << r.out;
        }
        std::vector<std::string> o = linesStartingWith(r.out, "o ");
        if (!c.oLines.empty()) {
            EXPECT_EQ(o, c.oLines) << r.out;
        }
        std::vector<std::string> v = linesStartingWith(r.out, "v ");
        if (c.status == 20) {
            EXPECT_TRUE(v.empty()) << r.out;
            EXPECT_TRUE(o.empty()) << r.out;
            continue;
        }
        ASSERT_EQ(v.size(), 1u) << r.out;
        EXPECT_EQ(vLineCost(c.table, v[0]), c.cost) << r.out;
        // Each "o" line is lower than the one before, and the last one is
        // the final model's value.
        for (size_t i = 1; i < o.size(); i++) EXPECT_LT(atoll(o[i].c_str() + 2), atoll(o[i - 1].c_str() + 2));
        if (!o.empty()) {
            EXPECT_EQ(atoll(o.back().c_str() + 2), (long long)c.cost + c.offset) << r.out;
        }
    }
}

// The model line lists every variable of the formula, relaxation variables
// included, as signed 1-based numbers, without an "o" line since the search
// keeps no cost; the interruption answer and the final answer print the
// same line, with or without print-model.
TEST(BLS, SavedModelLines) {
    Zuzi::Instance()->print_every_model = 0;
    for (bool printModel : {true, false}) {
        Probe alg(0, 1000, true, 1);
        alg.problem = build({2, {}, {{1, {1, 2}}}});
        alg.printModelAtEnd = printModel;
        testing::internal::CaptureStdout();
        alg.init();
        vec<lbool> m;
        m.push(l_True);
        m.push(l_False);
        m.push(l_True);
        m.push(l_False);  // beyond the formula's variables: not kept
        alg.reportModel(m, 1, CostLine::Plain, false);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "c Max. Weight: 1\no 1\n");
        EXPECT_EQ(alg.model.size(), 3);
        EXPECT_EQ(alg.savedModelCost, UINT64_MAX);

        ChildResult r = runSearchInChild([&] { alg.printAnswerFromSignal(); });
        EXPECT_EQ(r.out, "s SATISFIABLE\nv 1 -2 3 \n");
        r = runSearchInChild([&] { alg.endRun(ANSWER_OPTIMUM); });
        EXPECT_EQ(r.out, "s OPTIMUM FOUND\nv 1 -2 3 \n");
        EXPECT_EQ(r.status, 30);
    }
}
