// Clustered OLL: what a whole run reports when clustering changes weights
// and when it does not. The search works on the clustered weights, but the
// "o" lines carry the cost in the weights as read, and an optimum is
// claimed only when no weight changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Alg_OLL_Mod.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

// Soft clause i is the unit (x_{i+1}) with weight weights[i]; the hard
// units fix every variable, so the only model falsifies exactly the soft
// clauses whose variable is fixed false.
MaxSATFormula* fixedFormula(const std::vector<uint64_t>& weights, const std::vector<bool>& value) {
    harness::FormulaTable table;
    for (size_t i = 0; i < weights.size(); i++) {
        table.vars++;
        table.hard.push_back({value[i] ? table.vars : -table.vars});
        table.soft.push_back({weights[i], {table.vars}});
    }
    return harness::buildExtended(table);
}

struct Case {
    const char* what;
    std::vector<uint64_t> weights;
    std::vector<bool> value;
    uint64_t clusters;
    int statistic;
    int cardinality;
    int exitCode;
    const char* output;  // regular expression over the whole output
};

// The search ends the process, so each run is a death test with standard
// output sent to the checked stream, in the way the driver sets it up.
void run(const Case& c) {
    Zuzi* z = Zuzi::Instance();
    z->print_every_model = 0;
    z->conservative = false;
    z->conservative_use_all_vars = false;
    AlgorithmSettings s;
    s.cardinality = c.cardinality;
    s.roundingStrategy = c.statistic;
    s.clusters = c.clusters;
    OLLMod* alg = new OLLMod(s);
    alg->problem = fixedFormula(c.weights, c.value);
    alg->upperBound = alg->problem->getSumWeights();
    alg->initializeCluster();
    alg->printModelAtEnd = true;
    harness::searchInDeathTest(alg);
}

}  // namespace

TEST(OLLModRun, StatusAndReportedCost) {
    const std::vector<Case> cases = {
        // Weights 1, 2, 10, 11 in two clusters become 1, 1, 10, 10: the
        // model's clustered cost is 1, but the "o" line shows 2, and the
        // clustered proof is no proof for the weights as read.
        {"two clusters change the weights", {1, 2, 10, 11}, {true, false, true, true}, 2, 0, 1, 10,
         "\\|\no 2\ns SATISFIABLE\nv 1011\n$"},
        // The soft clauses are sorted by weight first; the model and its
        // cost still follow the input order.
        {"unsorted input, two clusters", {11, 10, 2, 1}, {false, true, false, true}, 2, 0, 1, 10,
         "\\|\no 13\ns SATISFIABLE\nv 0101\n$"},
        {"median of two clusters", {1, 2, 10, 11}, {true, true, false, true}, 2, 1, 1, 10,
         "\\|\no 10\ns SATISFIABLE\nv 1101\n$"},
        // Fewer soft clauses than clusters: nothing changes, OLL's optimum.
        {"default number of clusters", {1, 2, 10, 11}, {true, false, true, true}, 100000, 0, 1, 30,
         "^c Limiting number of clusters to number of weights\n.*\\|\no 2\ns OPTIMUM FOUND\nv 1011\n$"},
        // One cluster per distinct weight: clustering ran, yet every weight
        // kept its value.
        {"one cluster per weight", {1, 2, 10, 11}, {true, false, true, true}, 4, 0, 1, 30,
         "\\|\no 2\ns OPTIMUM FOUND\nv 1011\n$"},
        {"equal weights cannot be split", {5, 5, 5}, {false, true, true}, 2, 0, 1, 30,
         "^c Redundant split found\n.*\\|\no 5\ns OPTIMUM FOUND\nv 011\n$"},
        // The clustering comes before the refusal of other encodings.
        {"other cardinality encoding", {1, 2, 10, 11}, {true, true, true, true}, 100000, 0, 2, 50,
         "^c Limiting number of clusters to number of weights\nError: Currently algorithm MSU3 with iterative "
         "encoding only supports the totalizer encoding.\ns UNKNOWN\n$"},
    };
    for (const Case& c : cases) EXPECT_EXIT(run(c), testing::ExitedWithCode(c.exitCode), c.output) << c.what;
}
