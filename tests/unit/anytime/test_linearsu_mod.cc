// The clustered linear search end to end on small formulas: whatever the
// clustering did to the weights, the run ends on the optimum in the weights
// as read, and every "o" line is a cost in those weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Alg_LinearSU_Mod.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

ChildResult searchClustered(const FormulaTable& table, uint64_t clusters, int statistic, int64_t offset = 0) {
    return runSearchInChild([&] {
        AlgorithmSettings s;
        s.roundingStrategy = statistic;
        s.clusters = clusters;
        LinearSUMod alg(s);
        alg.problem = build(table);
        alg.upperBound = alg.problem->getSumWeights();
        alg.costOffset = offset;
        alg.printModelAtEnd = true;
        alg.initializeCluster();
        alg.search();
    });
}

struct Case {
    const char* name;
    FormulaTable table;
    uint64_t clusters;
    int statistic;
    int64_t offset;
    int status;
    uint64_t optimum;
    bool switches;  // the run goes on in the weights as read
};

}  // namespace

TEST(LinearSUMod, Runs) {
    // Clustered in two by the mean, the weights 1, 2, 100, 101 become
    // 1, 1, 100, 100: both ways of meeting each hard clause cost the same
    // there, but not in the weights as read.
    const FormulaTable pairs{4, {{-1, -2}, {-3, -4}}, {{1, {1}}, {2, {2}}, {100, {3}}, {101, {4}}}};
    // One cluster over everything: every soft clause weighs the mean, 26.
    const FormulaTable spread{4, {{-1, -2, -3}, {-3, -4}}, {{1, {1}}, {2, {2}}, {100, {3}}, {1, {4}}}};
    const FormulaTable unweighted{3, {{-1, -2}, {-2, -3}}, {{1, {1}}, {1, {2}}, {1, {3}}}};
    const std::vector<Case> cases = {
        {"two clusters, mean", pairs, 2, 0, 0, 30, 101, true},
        {"two clusters, median", pairs, 2, 1, 0, 30, 101, true},
        {"two clusters, min", pairs, 2, 2, 0, 30, 101, true},
        {"one cluster", spread, 1, 0, 0, 30, 2, true},
        {"more clusters than weights", pairs, 100000, 0, 0, 30, 101, true},
        {"objective constant", pairs, 2, 0, -50, 30, 101, true},
        {"unweighted", unweighted, 2, 0, 0, 30, 1, true},
        {"all soft clauses satisfiable", {2, {{1, 2}}, {{5, {1}}, {7, {2}}}}, 1, 0, 0, 30, 0, false},
        {"unsatisfiable hard clauses", {1, {{1}, {-1}}, {{3, {1}}, {4, {-1}}}}, 2, 0, 0, 20, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = searchClustered(c.table, c.clusters, c.statistic, c.offset);
        EXPECT_EQ(r.status, c.status) << r.out;
        const bool switched = !linesStartingWith(r.out, "c Warn: changing to LSU algorithm.").empty();
        EXPECT_EQ(switched, c.switches) << r.out;
        std::vector<std::string> o = linesStartingWith(r.out, "o ");
        std::vector<std::string> v = linesStartingWith(r.out, "v ");
        if (c.status == 20) {
            EXPECT_TRUE(o.empty()) << r.out;
            EXPECT_TRUE(v.empty()) << r.out;
            continue;
        }
        ASSERT_EQ(v.size(), 1u) << r.out;
        EXPECT_EQ(vLineCost(c.table, v[0]), c.optimum) << r.out;
        ASSERT_FALSE(o.empty()) << r.out;
        for (size_t i = 1; i < o.size(); i++) EXPECT_LE(atoll(o[i].c_str() + 2), atoll(o[i - 1].c_str() + 2));
        EXPECT_EQ(atoll(o.back().c_str() + 2), (long long)c.optimum + c.offset) << r.out;
    }
}
