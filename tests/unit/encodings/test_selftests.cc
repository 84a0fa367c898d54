// The formula self-tests: the verdict of the incremental GTE on a formula
// given in the dump form of the random self-tests, and a verdict without a
// crash on formulas that are not in that form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EncodingSelfTests.h"

namespace {

using Corvalt::Lit;
using Corvalt::mkLit;
using Corvalt::vec;

// vars variables; soft clauses (weight, literals); hard clauses.
struct Formula {
    int vars;
    std::vector<std::pair<uint64_t, std::vector<int>>> soft;
    std::vector<std::vector<int>> hard;
};

void fill(sarnek::MaxSATFormula& F, const Formula& f) {
    for (int i = 0; i < f.vars; i++) F.newVar();
    for (const auto& s : f.soft) {
        vec<Lit> c;
        for (int d : s.second) c.push(mkLit(std::abs(d) - 1, d < 0));
        F.addSoftClause(s.first, c);
    }
    for (const auto& h : f.hard) {
        vec<Lit> c;
        for (int d : h) c.push(mkLit(std::abs(d) - 1, d < 0));
        F.addHardClause(c);
    }
}

std::string lastLine(const std::string& out) {
    size_t end = out.size();
    if (end > 0 && out[end - 1] == '\n') end--;
    const size_t start = out.rfind('\n', end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1));
}

// Weights 3, 3, 4, 6, 1 on variables 1..5; variables 1 and 2 forced: the
// forced weight is 6.
const Formula dump = {5, {{3, {1}}, {3, {2}}, {4, {3}}, {6, {4}}, {1, {5}}}, {{1}, {2}}};
const Formula noSoft = {2, {}, {{1}, {-2}}};
// Literals on variables beyond the soft-clause count, an empty soft clause,
// a hard clause of several literals (its first one is forced). The forced
// weight is 5.
const Formula notDump = {8, {{5, {7, 2}}, {2, {}}, {4, {-8}}}, {{7, 1}, {3}}};
const Formula emptyHard = {2, {{1, {1}}, {1, {2}}}, {{}}};

TEST(FormulaSelfTest, Verdicts) {
    struct Case {
        const char* name;
        const Formula* f;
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
        fill(F, *c.f);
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
    fill(F, dump);
    testing::internal::CaptureStdout();
    test_encoding(&F, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adding assumptions\nEncoded\nSAT\n");
}

}  // namespace
