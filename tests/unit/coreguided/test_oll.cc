// OLL: the core step (unit cores, new totalizers, raising, the last output,
// splitting and cloning), the stratification rule, the refusal of other
// cardinality encodings, and whole runs on weight patterns that random
// instances rarely produce (all weights equal, lexicographic weights).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Alg_OLL.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

using Instance = FormulaTable;

void resetZuzi() {
    Zuzi* z = Zuzi::Instance();
    z->print_every_model = 0;
    z->conservative = false;
    z->conservative_use_all_vars = false;
}

// Exposes the steps of the search.
struct Probe : OLL {
    explicit Probe(const Instance& in, int enc = 1) : OLL([enc] {
              AlgorithmSettings s;
              s.cardinality = enc;
              return s;
          }()) {
        resetZuzi();
        problem = build(in);
        upperBound = problem->getSumWeights();
        printModelAtEnd = true;
    }
    using OLL::assumptions;
    using OLL::buildAssumptions;
    using OLL::coreEncoders;
    using OLL::findNextWeightDiversity;
    using OLL::outputInfo;
    using OLL::outputSlot;
    using OLL::pendingOutputs;
    using OLL::relaxCore;
    using OLL::relaxedSoft;
    using OLL::setupSearch;
    using OLL::solver;
    using OLL::stratumWeight;

    Lit r(int soft) { return problem->getSoftClause(soft).assumptionLit; }
    const OutputInfo& info(Lit o) { return outputInfo[toInt(o)]; }
    void core(std::initializer_list<Lit> lits, uint64_t weight) {
        vec<Lit> c;
        for (Lit l : lits) c.push(l);
        relaxCore(c, weight);
    }
    lbool solveUnder(std::initializer_list<Lit> lits) {
        vec<Lit> a;
        for (Lit l : lits) a.push(l);
        return searchSATSolver(solver, a);
    }
    bool assumed(Lit l) {
        buildAssumptions(assumptions);
        for (int i = 0; i < assumptions.size(); i++)
            if (assumptions[i] == l) return true;
        return false;
    }
};

Instance units(std::initializer_list<uint64_t> weights) {
    Instance in;
    for (uint64_t w : weights) {
        in.vars++;
        in.soft.push_back({w, {in.vars}});
    }
    return in;
}

}  // namespace

TEST(OLLCore, SingleSoftClauseBecomesUnitClause) {
    Probe p(units({1, 1}));
    p.setupSearch();
    Lit r0 = p.r(0);
    p.core({r0}, 1);
    EXPECT_EQ(p.coreEncoders.size(), 0);
    EXPECT_TRUE(p.pendingOutputs.empty());
    EXPECT_TRUE(p.relaxedSoft[0]);
    EXPECT_FALSE(p.assumed(~r0));
    EXPECT_TRUE(p.assumed(~p.r(1)));
    EXPECT_EQ(p.solveUnder({~r0}), l_False);  // r0 holds for good
}

// A core of three soft clauses: at most one of them may be relaxed; raising
// allows two; the last output cannot be raised and leaves nothing pending.
TEST(OLLCore, TotalizerIsRaisedUntilItsLastOutput) {
    Probe p(units({1, 1, 1, 1}));
    p.setupSearch();
    Lit r0 = p.r(0), r1 = p.r(1), r2 = p.r(2);
    p.core({r0, r1, r2}, 1);
    ASSERT_EQ(p.coreEncoders.size(), 1);
    ASSERT_EQ(p.pendingOutputs.size(), 1u);
    Lit o1 = *p.pendingOutputs.begin();
    EXPECT_TRUE(o1 == p.coreEncoders[0]->outputs()[1]);
    EXPECT_EQ(p.info(o1).bound, 1);
    EXPECT_EQ(p.solveUnder({~o1, r0, r1}), l_False);
    EXPECT_EQ(p.solveUnder({~o1, r2}), l_True);

    p.core({o1}, 1);  // a core of one pending output
    EXPECT_EQ(p.coreEncoders.size(), 1);
    ASSERT_EQ(p.pendingOutputs.size(), 1u);
    Lit o2 = *p.pendingOutputs.begin();
    EXPECT_TRUE(o2 == p.coreEncoders[0]->outputs()[2]);
    EXPECT_EQ(p.info(o2).bound, 2);
    EXPECT_EQ(p.solveUnder({~o2, r0, r1}), l_True);
    EXPECT_EQ(p.solveUnder({~o2, r0, r1, r2}), l_False);
    EXPECT_FALSE(p.assumed(~o1));
    EXPECT_TRUE(p.assumed(~o2));

    p.core({o2}, 1);  // outputs[2] of three inputs is the last one
    EXPECT_EQ(p.coreEncoders.size(), 1);
    EXPECT_TRUE(p.pendingOutputs.empty());
    EXPECT_EQ(p.solveUnder({r0, r1, r2}), l_True);
}

// Weights 3 and 5: the 5 keeps its assumption with weight 2; a copy of
// weight 3 with a fresh relaxation literal joins the core's totalizer.
TEST(OLLCore, HeavierSoftClauseIsSplit) {
    Probe p(units({3, 5}));
    p.setupSearch();
    Lit r0 = p.r(0), r1 = p.r(1);
    p.core({r0, r1}, 3);
    MaxSATFormula* f = p.problem;
    ASSERT_EQ(f->nSoft(), 3);
    EXPECT_EQ(f->getSoftClause(1).weight, 2u);
    EXPECT_FALSE(p.relaxedSoft[1]);
    EXPECT_TRUE(p.relaxedSoft[0]);
    const Soft& copy = f->getSoftClause(2);
    EXPECT_EQ(copy.weight, 3u);
    ASSERT_EQ(copy.clause.size(), 1);
    EXPECT_TRUE(copy.clause[0] == f->getSoftClause(1).clause[0]);
    ASSERT_EQ(copy.relaxationLits.size(), 1);
    Lit rc = copy.relaxationLits[0];
    EXPECT_TRUE(copy.assumptionLit == rc);
    EXPECT_TRUE(p.relaxedSoft[2]);
    // The new literal names a variable of its own in formula and solver,
    // past every variable the solver had (the formula caught up first).
    EXPECT_EQ(var(rc), f->nVars() - 1);
    EXPECT_GT(var(rc), var(r1));
    EXPECT_LT(var(rc), p.solver->nVars());

    ASSERT_EQ(p.coreEncoders.size(), 1);
    vec<Lit>& in = p.coreEncoders[0]->lits();
    ASSERT_EQ(in.size(), 2);
    EXPECT_TRUE(in[0] == r0 && in[1] == rc);
    for (int i = 0; i < p.coreEncoders[0]->outputs().size(); i++)
        EXPECT_NE(var(p.coreEncoders[0]->outputs()[i]), var(rc));
    Lit o = p.coreEncoders[0]->outputs()[1];
    EXPECT_EQ(p.info(o).weight, 3u);

    p.stratumWeight = 3;
    EXPECT_FALSE(p.assumed(~r1));
    p.stratumWeight = 2;
    EXPECT_TRUE(p.assumed(~r1));
    // The copy is falsified exactly when the original is.
    EXPECT_EQ(p.solveUnder({~rc, ~mkLit(1)}), l_False);
}

// A pending output of weight 5 in a core of weight 2: it stays pending with
// weight 3, and a clone totalizer over the same inputs supplies the core's
// output; the clone's next output becomes pending with weight 2.
TEST(OLLCore, HeavierOutputIsCloned) {
    Probe p(units({5, 5, 5, 2}));
    p.setupSearch();
    Lit r0 = p.r(0), r1 = p.r(1), r2 = p.r(2), r3 = p.r(3);
    p.core({r0, r1, r2}, 5);
    ASSERT_EQ(p.coreEncoders.size(), 1);
    Lit o = p.coreEncoders[0]->outputs()[1];
    EXPECT_EQ(p.info(o).weight, 5u);

    p.core({o, r3}, 2);
    EXPECT_EQ(p.info(o).weight, 3u);
    EXPECT_EQ(p.pendingOutputs.count(o), 1u);
    ASSERT_EQ(p.coreEncoders.size(), 3);  // original, clone, new core
    Encoder* clone = p.coreEncoders[1];
    ASSERT_EQ(clone->lits().size(), 3);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(clone->lits()[i] == p.coreEncoders[0]->lits()[i]);
    Lit next = clone->outputs()[2];
    ASSERT_EQ(p.pendingOutputs.count(next), 1u);
    EXPECT_EQ(p.info(next).weight, 2u);
    EXPECT_EQ(p.info(next).bound, 2);
    EXPECT_EQ(p.info(next).encoder, 1);

    Encoder* joined = p.coreEncoders[2];
    ASSERT_EQ(joined->lits().size(), 2);
    EXPECT_TRUE(joined->lits()[0] == r3 && joined->lits()[1] == clone->outputs()[1]);
    Lit top = joined->outputs()[1];
    EXPECT_EQ(p.pendingOutputs.count(top), 1u);
    EXPECT_EQ(p.info(top).weight, 2u);
    EXPECT_EQ(p.pendingOutputs.size(), 3u);
    // The clone counts like the original.
    EXPECT_EQ(p.solveUnder({r0, r1, ~clone->outputs()[1]}), l_False);
    EXPECT_EQ(p.solveUnder({r0, ~clone->outputs()[1]}), l_True);
}

// ---------------------------------------------------------------------------
// Stratification

namespace {

// The rule as stated: lower the candidate weight by weight, rescanning all
// weights each time, until more than 1.25 weights per distinct weight are at
// or above it, or all are.
uint64_t naiveDiversity(const std::vector<uint64_t>& ws, int satCalls, uint64_t weight) {
    uint64_t cand = weight;
    bool lower = false;
    for (;;) {
        if (satCalls > 1 || lower) {
            uint64_t next = 1;
            for (uint64_t w : ws)
                if (w < cand && w > 1 && w > next) next = w;
            if (next == cand) return cand;
            cand = next;
        }
        std::set<uint64_t> distinct;
        int count = 0;
        for (uint64_t w : ws)
            if (w >= cand) {
                count++;
                distinct.insert(w);
            }
        if (!distinct.empty() && (float)count / (float)distinct.size() > 1.25f) return cand;
        if (count == (int)ws.size()) return cand;
        if (satCalls == 1) lower = true;
    }
}

// Soft clauses with the given weights and pending outputs with others.
struct StrataProbe : Probe {
    StrataProbe(const std::vector<uint64_t>& soft, const std::vector<uint64_t>& outputs) : Probe(Instance()) {
        for (uint64_t w : soft) problem->addSoftClause(w, vec<Lit>());
        for (size_t i = 0; i < outputs.size(); i++) {
            Lit o = mkLit(1000 + (int)i);
            OutputInfo& slot = outputSlot(o);
            slot.encoder = 0;
            slot.bound = 1;
            slot.weight = outputs[i];
            pendingOutputs.insert(o);
        }
    }
};

}  // namespace

TEST(OLLStrata, DiversityThreshold) {
    struct Case {
        std::vector<uint64_t> soft, outputs;
        int satCalls;
        uint64_t from, expected;
    } cases[] = {
        {{5, 5, 5, 1}, {}, 1, 5, 5},           // three of one weight: stays
        {{4, 3, 2, 1}, {}, 1, 4, 1},           // ratio 1 everywhere: all at once
        {{10, 10, 5, 5, 1}, {}, 2, 10, 5},     // later calls start below the threshold
        {{10, 10, 5, 5, 1}, {}, 2, 5, 1},      // nothing between 1 and 5
        {{7, 3}, {7}, 1, 7, 7},                // pending outputs count too
        {{7, 3}, {}, 1, 7, 3},
        {{}, {}, 1, 0, 0},                     // no soft clauses at all
        {{6, 4, 4}, {}, 1, 9, 4},              // a threshold above every weight
        {{1, 1, 1}, {}, 2, 1, 1},              // nothing lower is left
    };
    for (const Case& c : cases) {
        StrataProbe p(c.soft, c.outputs);
        p.nbSatCalls = c.satCalls;
        EXPECT_EQ(p.findNextWeightDiversity(c.from), c.expected) << "from " << c.from;
    }
}

TEST(OLLStrata, SortedWalkAgreesWithRescanning) {
    std::mt19937 rng(7);
    for (int t = 0; t < 400; t++) {
        std::vector<uint64_t> soft, outputs;
        const int range = 1 + (int)(rng() % 12);
        for (int i = 0, n = (int)(rng() % 9); i < n; i++) soft.push_back(1 + rng() % range);
        for (int i = 0, n = (int)(rng() % 4); i < n; i++) outputs.push_back(1 + rng() % range);
        std::vector<uint64_t> all = soft;
        all.insert(all.end(), outputs.begin(), outputs.end());
        StrataProbe p(soft, outputs);
        p.nbSatCalls = 1 + (int)(rng() % 3);
        const uint64_t from = 1 + rng() % (range + 2);
        EXPECT_EQ(p.findNextWeightDiversity(from), naiveDiversity(all, p.nbSatCalls, from))
            << "case " << t;
    }
}

// ---------------------------------------------------------------------------
// Whole runs. The search ends the process, so each runs in a death test with
// standard output sent to the checked stream.

namespace {

std::vector<int> randomClause(std::mt19937& rng, int vars, int len) {
    std::vector<int> c;
    for (int i = 0; i < len; i++) {
        int v = 1 + (int)(rng() % vars);
        c.push_back(rng() % 2 ? v : -v);
    }
    return c;
}

// Random clauses; the soft weights come from pick(index, soft count).
template <class Pick>
Instance randomInstance(std::mt19937& rng, Pick pick) {
    Instance in;
    in.vars = 3 + (int)(rng() % 6);
    for (int i = 0, n = (int)(rng() % (in.vars + 1)); i < n; i++)
        in.hard.push_back(randomClause(rng, in.vars, 1 + (int)(rng() % 3)));
    const int nSoft = in.vars + (int)(rng() % (in.vars + 1));
    for (int i = 0; i < nSoft; i++) in.soft.push_back({pick(i, nSoft), randomClause(rng, in.vars, 1 + (int)(rng() % 2))});
    return in;
}

void expectOptimum(const Instance& in, const std::string& what) {
    const uint64_t opt = bruteForceOptimum(in);
    Probe alg(in);
    if (opt == kInfeasible) {
        EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(20), "\ns UNSATISFIABLE\n") << what;
    } else {
        const std::string last = "\no " + std::to_string(opt) + "\ns OPTIMUM FOUND\nv ";
        EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(30), last) << what;
    }
}

}  // namespace

TEST(OLLRun, EqualWeightsReachTheOptimum) {
    std::mt19937 rng(11);
    for (int t = 0; t < 40; t++) {
        const uint64_t w = 2 + rng() % 1000;
        expectOptimum(randomInstance(rng, [&](int, int) { return w; }), "equal weights, case " + std::to_string(t));
    }
}

// Each weight level outweighs all lighter soft clauses together.
TEST(OLLRun, LexicographicWeightsReachTheOptimum) {
    std::mt19937 rng(12);
    for (int t = 0; t < 40; t++) {
        std::vector<uint64_t> weights;
        uint64_t total = 0, level = 1;
        for (int i = 0; i < 20; i++) {
            if (i > 0 && rng() % 3 == 0) level = total + 1 + rng() % 3;
            weights.push_back(level);
            total += level;
        }
        expectOptimum(randomInstance(rng, [&](int i, int) { return weights[i]; }),
                      "lexicographic weights, case " + std::to_string(t));
    }
}

TEST(OLLRun, FirstModelOfCostZeroEndsAtOnce) {
    Instance in = units({1, 1});
    in.hard = {{1}, {2}};
    Probe alg(in);
    EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(30), "\\|\no 0\ns OPTIMUM FOUND\nv 11\n$");
}

// Only the totalizer is supported; the refusal comes before the settings.
TEST(OLLRun, OtherCardinalityEncodingsAreRefused) {
    for (int enc : {0, 2}) {
        Probe alg(units({1, 2}), enc);
        EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(50),
                    "^Error: Currently algorithm MSU3 with iterative encoding only supports the totalizer "
                    "encoding.\ns UNKNOWN\n$");
    }
}
