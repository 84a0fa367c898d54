#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "WBOTestUtil.h"

using namespace wbotest;

namespace {

bool holds(const HardClause& h, const std::vector<bool>& value) {
    for (int k = 0; k < h.clause.size(); k++) {
        Lit l = h.clause[k];
        if (value[var(l)] != sign(l)) return true;
    }
    return false;
}

}  // namespace

// The exactly-one clauses, judged by enumeration: an assignment of the x can
// be extended to the auxiliary literals exactly when one x is true.
TEST(WBOExactlyOne, AllowsExactlyOneTrueLiteral) {
    for (int n = 0; n <= 5; n++) {
        Fixture fx(0, {});
        vec<Lit> x;
        for (int i = 0; i < n; i++) x.push(fx.f->newLiteral(false));
        const int firstAux = fx.f->nVars();
        fx.alg.encodeEO(x);
        const int nAux = fx.f->nVars() - firstAux;
        ASSERT_EQ(nAux, n >= 2 ? n - 1 : 0) << n;
        ASSERT_EQ(fx.f->nHard(), n == 0 ? 0 : n == 1 ? 1 : 4 * n - 4) << n;

        for (int xs = 0; xs < (1 << n); xs++) {
            bool extendable = false;
            for (int ss = 0; ss < (1 << nAux) && !extendable; ss++) {
                std::vector<bool> value(fx.f->nVars());
                for (int i = 0; i < n; i++) value[var(x[i])] = (xs >> i) & 1;
                for (int j = 0; j < nAux; j++) value[firstAux + j] = (ss >> j) & 1;
                bool all = true;
                for (int h = 0; h < fx.f->nHard() && all; h++) all = holds(fx.f->getHardClause(h), value);
                extendable = all;
            }
            EXPECT_EQ(extendable, n == 0 || __builtin_popcount(xs) == 1) << "n=" << n << " x=" << xs;
        }
    }
}

// A core over weights 3 and 5: the lighter clause is relaxed in place, the
// heavier one keeps 2 under its own assumption and a copy of weight 3 is
// relaxed and assumed; one exactly-one constraint covers both new literals.
TEST(WBOCore, SplitsHeavierSoftClauses) {
    Fixture fx(2, {{3, {1}}, {5, {-2}}});
    fx.f->getSoftClause(1).relaxationLits.push(fx.f->newLiteral(false));  // relaxed by an earlier core
    const Lit oldRelax = fx.f->getSoftClause(1).relaxationLits[0];
    const Lit a1 = fx.assumption(1);
    vec<Lit> core = fx.core({1, 0});
    const uint64_t w = fx.alg.computeCostCore(core);
    ASSERT_EQ(w, 3u);
    const int hardBefore = fx.f->nHard();
    fx.alg.relaxCore(core, w, fx.alg.assumptionLits);

    ASSERT_EQ(fx.f->nSoft(), 3);
    const Soft& light = fx.f->getSoftClause(0);
    const Soft& heavy = fx.f->getSoftClause(1);
    const Soft& copy = fx.f->getSoftClause(2);
    EXPECT_EQ(light.weight, 3u);
    ASSERT_EQ(light.relaxationLits.size(), 1);
    EXPECT_EQ(heavy.weight, 2u);
    EXPECT_EQ(heavy.relaxationLits.size(), 1);
    EXPECT_TRUE(heavy.assumptionLit == a1);
    EXPECT_EQ(copy.weight, 3u);
    ASSERT_EQ(copy.clause.size(), 1);
    EXPECT_TRUE(copy.clause[0] == heavy.clause[0]);
    ASSERT_EQ(copy.relaxationLits.size(), 2);
    EXPECT_TRUE(copy.relaxationLits[0] == oldRelax);
    EXPECT_TRUE(copy.assumptionLit != a1 && copy.assumptionLit != fx.assumption(0));
    ASSERT_EQ(fx.alg.assumptionLits.size(), 3);
    EXPECT_TRUE(fx.alg.assumptionLits[2] == ~copy.assumptionLit);
    EXPECT_EQ(fx.alg.sumCoreSizes, 2u);

    // The exactly-one clauses mention exactly the two new relaxation literals
    // (and their auxiliary literal).
    const Lit r0 = light.relaxationLits[0], r1 = copy.relaxationLits[1];
    ASSERT_EQ(fx.f->nHard() - hardBefore, 4);
    bool sawR0 = false, sawR1 = false;
    for (int h = hardBefore; h < fx.f->nHard(); h++) {
        ClauseView c = fx.f->getHardClause(h).clause;
        for (int k = 0; k < c.size(); k++) {
            sawR0 |= var(c[k]) == var(r0);
            sawR1 |= var(c[k]) == var(r1);
            EXPECT_NE(var(c[k]), var(oldRelax));
        }
    }
    EXPECT_TRUE(sawR0 && sawR1);

    // The next core sees the copy through its own assumption.
    vec<Lit> next = fx.core({2, 1});
    EXPECT_EQ(fx.alg.minWeightOfCore(next), 2u);
}

TEST(WBOCore, UnweightedCoreCostsOneAndEmptyCoreNothingToRelax) {
    Fixture fx(2, Fixture::units({1, 1}));
    EXPECT_EQ(fx.alg.computeCostCore(fx.core({0, 1})), 1u);
    Fixture wfx(2, Fixture::units({4, 6}));
    EXPECT_EQ(wfx.alg.computeCostCore(vec<Lit>()), UINT64_MAX);
    EXPECT_EQ(wfx.alg.computeCostCore(wfx.core({1, 0})), 4u);
}

// A split below the threshold leaves the remainder out of the stratified
// solver until the threshold comes down to it.
TEST(WBOCore, SplitRemainderBelowThresholdIsLeftOut) {
    Fixture fx(2, Fixture::units({7, 5}), 1);
    fx.alg.currentWeight = 5;
    vec<Lit> core = fx.core({0, 1});
    fx.alg.relaxCore(core, fx.alg.minWeightOfCore(core), fx.alg.assumptionLits);
    ASSERT_EQ(fx.f->getSoftClause(0).weight, 2u);
    delete fx.alg.rebuildWeightSolver(1);
    EXPECT_EQ(fx.alg.activeSoftCount, 2);
    fx.alg.updateCurrentWeight(1);
    EXPECT_EQ(fx.alg.currentWeight, 2u);
    delete fx.alg.rebuildWeightSolver(1);
    EXPECT_EQ(fx.alg.activeSoftCount, 3);
}

// Successive thresholds of the stratified loop, from the largest weight, one
// per model (nbSatCalls counts the models found before each update).
TEST(WBOThreshold, PerStrategy) {
    struct Row {
        const char* name;
        std::vector<uint64_t> weights;
        int strategy;
        std::vector<int> satCalls;
        std::vector<uint64_t> thresholds;
    } rows[] = {
        {"diversity keeps a shared heaviest weight", {10, 10, 5, 5, 1}, 2, {1, 2, 3}, {10, 5, 1}},
        {"diversity descends past lone weights", {10, 5, 1}, 2, {1, 2}, {1, 1}},
        {"diversity stops at the first dense level", {10, 5, 5, 5, 1}, 2, {1, 2}, {5, 1}},
        {"diversity with one weight loads all", {4, 4, 4}, 2, {1}, {4}},
        {"diversity needs more than 1.25 per weight", {10, 7, 5, 3, 3, 1}, 2, {1}, {1}},
        {"diversity without a model yet", {10, 5, 1}, 2, {0}, {1}},
        {"diversity without soft clauses", {}, 2, {1, 2}, {0, 1}},
        {"next weight", {10, 5, 1}, 1, {1, 2, 3}, {5, 1, 1}},
        {"next weight with gaps", {9, 9, 3}, 1, {1, 2}, {3, 1}},
        {"no strategy", {9, 3}, 0, {1}, {9}},
    };
    for (const Row& r : rows) {
        Fixture fx((int)r.weights.size(), Fixture::units(r.weights), r.strategy);
        for (size_t k = 0; k < r.satCalls.size(); k++) {
            fx.alg.nbSatCalls = r.satCalls[k];
            fx.alg.updateCurrentWeight(r.strategy);
            EXPECT_EQ(fx.alg.currentWeight, r.thresholds[k]) << r.name << " step " << k;
        }
    }
}

TEST(WBOThreshold, NextWeightIsStrictlyBelow) {
    Fixture fx(4, Fixture::units({8, 8, 6, 2}));
    EXPECT_EQ(fx.alg.findNextWeight(8), 6u);
    EXPECT_EQ(fx.alg.findNextWeight(7), 6u);
    EXPECT_EQ(fx.alg.findNextWeight(6), 2u);
    EXPECT_EQ(fx.alg.findNextWeight(2), 1u);
    EXPECT_EQ(fx.alg.findNextWeight(100), 8u);
}

// Whole runs on a formula whose cores overlap heavily (at most two of seven
// weighted unit soft clauses may hold), so that symmetry clauses are added
// over several rebuilds and the limit cuts them off in mid-run. Random small
// instances rarely get there. Each run ends the process, so it runs in a
// child whose output goes to a file.
TEST(WBORun, OverlappingCoresWithEverySymmetrySetting) {
    struct Row {
        int strategy;
        bool symmetry;
        int limit;
        int64_t offset;  // an objective constant, shown in every "o" line
    } rows[] = {{0, true, 500000, 0}, {1, true, 500000, 0}, {2, true, 500000, 0}, {0, true, 1, 0},
                {2, true, 1, 0},      {0, true, 5, 0},      {1, true, 0, 0},      {2, false, 500000, 0},
                {0, false, 500000, -5}, {2, true, 500000, -5}};
    const std::string path = testing::TempDir() + "unit_wbo_run.out";
    for (const Row& r : rows) {
        const std::string name = "strategy " + std::to_string(r.strategy) + (r.symmetry ? " symmetry" : "") +
                                 " limit " + std::to_string(r.limit) + " offset " + std::to_string(r.offset);
        EXPECT_EXIT(
            {
                std::vector<uint64_t> weights;
                for (int i = 1; i <= 7; i++) weights.push_back(1 + i % 3);  // 2 3 1 2 3 1 2
                Fixture fx(7, Fixture::units(weights), r.strategy, r.symmetry, r.limit, false);
                for (int a = 1; a <= 7; a++)
                    for (int b = a + 1; b <= 7; b++)
                        for (int c = b + 1; c <= 7; c++) fx.f->addHardClause(clause({-a, -b, -c}));
                fx.alg.verbosityLevel = 1;
                fx.alg.costOffset = r.offset;
                if (!freopen(path.c_str(), "w", stdout)) exit(99);
                fx.alg.search();
            },
            testing::ExitedWithCode(30), "")
            << name;

        FILE* in = fopen(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        char line[512];
        long lastCost = -1, symmetryClauses = -1;
        bool optimum = false;
        while (fgets(line, sizeof line, in)) {
            if (line[0] == 'o' && line[1] == ' ') lastCost = atol(line + 2);
            if (sscanf(line, "c  Nb symmetry clauses: %ld", &symmetryClauses) == 1) continue;
            if (strcmp(line, "s OPTIMUM FOUND\n") == 0) optimum = true;
        }
        fclose(in);
        EXPECT_TRUE(optimum) << name;
        EXPECT_EQ(lastCost, 8 + r.offset) << name;  // the two weight-3 clauses hold
        if (!r.symmetry || r.limit == 0)
            EXPECT_EQ(symmetryClauses, 0) << name;
        else
            EXPECT_TRUE(symmetryClauses > 0 && symmetryClauses <= r.limit) << name << ": " << symmetryClauses;
    }
}

// Every soft clause can be switched off through its assumption, so an empty
// core can only mean unsatisfiable hard clauses: without a model that is the
// answer; with one, the model is reported without an optimum claim.
TEST(WBORun, EmptyCoreEndsSoundly) {
    struct Row {
        bool haveModel;
        int code;
        const char* status;
    } rows[] = {{false, 20, "s UNSATISFIABLE\n"}, {true, 10, "s SATISFIABLE\n"}};
    const std::string path = testing::TempDir() + "unit_wbo_empty.out";
    for (const Row& r : rows) {
        EXPECT_EXIT(
            {
                Fixture fx(1, Fixture::units({2}));
                if (r.haveModel) {
                    vec<lbool> m;
                    m.push(l_True);
                    fx.alg.saveModel(m, UINT64_MAX);
                }
                if (!freopen(path.c_str(), "w", stdout)) exit(99);
                fx.alg.emptyCore();
            },
            testing::ExitedWithCode(r.code), "");
        FILE* in = fopen(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        char line[512];
        bool sawStatus = false;
        while (fgets(line, sizeof line, in)) sawStatus |= strcmp(line, r.status) == 0;
        fclose(in);
        EXPECT_TRUE(sawStatus) << r.status;
    }
}
