// The formula self-tests: the verdict of the incremental GTE on a formula
// given in the dump form of the random self-tests, and a verdict without a
// crash on formulas that are not in that form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EncodingSelfTests.h"
#include "test_harness.h"

namespace {

using harness::addToFormula;
using harness::FormulaTable;

std::string lastLine(const std::string& out) {
    size_t end = out.size();
    if (end > 0 && out[end - 1] == '\n') end--;
    const size_t start = out.rfind('\n', end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1));
}

// Weights 3, 3, 4, 6, 1 on variables 1..5; variables 1 and 2 forced: the
// forced weight is 6.
const FormulaTable dump = {5, {{1}, {2}}, {{3, {1}}, {3, {2}}, {4, {3}}, {6, {4}}, {1, {5}}}};
const FormulaTable noSoft = {2, {{1}, {-2}}, {}};
// Literals on variables beyond the soft-clause count, an empty soft clause,
// a hard clause of several literals (its first one is forced). The forced
// weight is 5.
const FormulaTable notDump = {8, {{7, 1}, {3}}, {{5, {7, 2}}, {2, {}}, {4, {-8}}}};
const FormulaTable emptyHard = {2, {{}}, {{1, {1}}, {1, {2}}}};

TEST(FormulaSelfTest, Verdicts) {
    struct Case {
        const char* name;
        const FormulaTable* f;
        uint64_t rhs, rhs2, nsoft;  // rhs2 0: the one-tree test
        const char* verdict;
    } cases[] = {
        {"dump at forced weight", &dump, 6, 0, 0, "SAT"},
        {"dump above", &dump, 16, 0, 0, "SAT"},
        {"dump below", &dump, 5, 0, 0, "UNSAT"},
        {"join at forced weight", &dump, 2, 6, 2, "SAT"},
        {"join below", &dump, 9, 5, 2, "UNSAT"},
        {"join, first set empty", &dump, 1, 6, 0, "SAT"},
        {"join, second set empty", &dump, 9, 5, 5, "UNSAT"},
        {"join, second set empty, raised", &dump, 3, 7, 5, "SAT"},
        {"no soft clauses", &noSoft, 3, 0, 0, "SAT"},
        {"no soft clauses, join", &noSoft, 3, 4, 0, "SAT"},
        {"not in dump form", &notDump, 5, 0, 0, "SAT"},
        {"not in dump form, below", &notDump, 4, 0, 0, "UNSAT"},
        {"not in dump form, join", &notDump, 1, 5, 1, "SAT"},
        {"empty hard clause", &emptyHard, 5, 0, 0, "UNSAT"},
        {"empty hard clause, join", &emptyHard, 5, 5, 1, "UNSAT"},
    };
    for (const Case& c : cases) {
        sarnek::MaxSATFormula F;
        addToFormula(F, *c.f);
        testing::internal::CaptureStdout();
        if (c.rhs2 == 0)
            test_encoding(&F, c.rhs);
        else
            test_encoding(&F, c.rhs, c.rhs2, c.nsoft);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lastLine(out), c.verdict) << c.name << "\n" << out;
    }
}

TEST(FormulaSelfTest, OneTreeOutput) {
    sarnek::MaxSATFormula F;
    addToFormula(F, dump);
    testing::internal::CaptureStdout();
    test_encoding(&F, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adding assumptions\nEncoded\nSAT\n");
}

}  // namespace
