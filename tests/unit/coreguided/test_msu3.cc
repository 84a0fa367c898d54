// MSU3: when the totalizer is built, joined and raised, the bound that
// reaches the number of relaxed literals, the refusal of weighted input and
// the runs whose output the random differential runs do not pin.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Alg_MSU3.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

using Formula = FormulaTable;

struct Probe : MSU3 {
    explicit Probe(const Formula& in) : MSU3(AlgorithmSettings()) {
        Zuzi* z = Zuzi::Instance();
        z->print_every_model = 0;
        z->conservative = false;
        z->conservative_use_all_vars = false;
        problem = build(in);
        upperBound = problem->getSumWeights();
        printModelAtEnd = true;
    }
    using MSU3::assumptions;
    using MSU3::boundAssumptions;
    using MSU3::encoder;
    using MSU3::relaxCore;
    using MSU3::setupSearch;

    Lit r(int soft) { return problem->getSoftClause(soft).assumptionLit; }
    // One core step as the loop makes it: the bound rises by one first.
    void core(std::initializer_list<Lit> ls) {
        lowerBound++;
        vec<Lit> c;
        for (Lit l : ls) c.push(l);
        relaxCore(c);
    }
    bool assumes(Lit l) const {
        for (int i = 0; i < assumptions.size(); i++)
            if (assumptions[i] == l) return true;
        return false;
    }
};

Formula units(int n) {
    Formula f;
    for (int i = 1; i <= n; i++) {
        f.vars++;
        f.soft.push_back({1, {i}});
    }
    return f;
}

}  // namespace

// A first core of one soft clause: the bound holds by itself, so nothing is
// encoded and the clause is simply no longer assumed.
TEST(MSU3Core, FirstUnitCoreBuildsNoTotalizer) {
    Probe p(units(3));
    p.setupSearch();
    p.core({p.r(0)});
    EXPECT_FALSE(p.encoder.hasCardEncoding());
    EXPECT_EQ(p.boundAssumptions.size(), 0);
    EXPECT_EQ(p.assumptions.size(), 2);
    EXPECT_FALSE(p.assumes(~p.r(0)));
    EXPECT_TRUE(p.assumes(~p.r(1)) && p.assumes(~p.r(2)));
}

// Two relaxed clauses under bound 1 need the totalizer; a core made only of
// its bound assumption raises the bound to 2, the number of relaxed
// literals, where no assumption is needed and no output exists to read.
TEST(MSU3Core, BoundOnlyCoreRaisesTheBoundToTheRelaxedCount) {
    Probe p(units(3));
    p.setupSearch();
    p.core({p.r(0), p.r(1)});
    ASSERT_TRUE(p.encoder.hasCardEncoding());
    ASSERT_EQ(p.boundAssumptions.size(), 1);
    EXPECT_TRUE(p.boundAssumptions[0] == ~p.encoder.outputs()[1]);
    EXPECT_TRUE(p.assumes(~p.r(2)));

    Lit bound = ~p.boundAssumptions[0];
    p.core({bound});
    EXPECT_EQ(p.encoder.lits().size(), 2);  // nothing joined
    EXPECT_EQ(p.boundAssumptions.size(), 0);
    EXPECT_EQ(p.assumptions.size(), 1);
    EXPECT_TRUE(p.assumes(~p.r(2)));

    // A later core relaxes the last clause: joined, and bounded at 3 of 3.
    p.core({p.r(2)});
    EXPECT_EQ(p.encoder.lits().size(), 3);
    EXPECT_EQ(p.boundAssumptions.size(), 0);
    EXPECT_EQ(p.assumptions.size(), 0);
}

TEST(MSU3Core, NewlyRelaxedClausesAreJoined) {
    Probe p(units(4));
    p.setupSearch();
    p.core({p.r(0), p.r(1), p.r(2)});
    ASSERT_TRUE(p.encoder.hasCardEncoding());
    p.core({p.r(3), ~p.boundAssumptions[0]});
    EXPECT_EQ(p.encoder.lits().size(), 4);
    ASSERT_EQ(p.boundAssumptions.size(), 1);
    EXPECT_TRUE(p.boundAssumptions[0] == ~p.encoder.outputs()[2]);
    EXPECT_EQ(p.assumptions.size(), 1);
}

TEST(MSU3Run, WeightedInputIsRefusedBeforeTheSettings) {
    Formula weighted = units(2);
    weighted.soft[1].weight = 3;
    Formula noSoft;
    noSoft.vars = 1;
    noSoft.hard.push_back({1});
    for (const Formula* f : {&weighted, &noSoft}) {
        Probe alg(*f);
        EXPECT_EXIT(
            searchInDeathTest(&alg), testing::ExitedWithCode(50),
            "^Error: Currently algorithm MSU3 does not support weighted MaxSAT instances.\ns UNKNOWN\n$");
    }
}

TEST(MSU3Run, Endings) {
    struct Case {
        Formula f;
        int code;
        const char* tail;
    };
    Formula zero = units(2);  // cost 0 at once: "o 0" for both models
    zero.hard = {{1}, {2}};
    Formula unsat = units(1);
    unsat.hard = {{1}, {-1}};
    Formula tight = units(2);  // exactly one of two: optimum 1
    tight.hard = {{1, 2}, {-1, -2}};
    Case cases[] = {
        {zero, 30, "\\|\no 0\no 0\ns OPTIMUM FOUND\nv 11\n$"},
        {unsat, 20, "\\|\ns UNSATISFIABLE\n$"},
        {tight, 30, "\no 1\ns OPTIMUM FOUND\nv (01|10)\n$"},
    };
    for (const Case& c : cases) {
        Probe alg(c.f);
        EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(c.code), c.tail);
    }
}
