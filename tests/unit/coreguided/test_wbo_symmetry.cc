#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "WBOTestUtil.h"

using namespace wbotest;

namespace {

// Relaxes one core the way the search does: the core is counted, then
// relaxed with the weight of its lightest soft clause.
void relax(Fixture& fx, std::initializer_list<int> softs) {
    fx.alg.nbUnsatCalls++;
    vec<Lit> core = fx.core(softs);
    fx.alg.relaxCore(core, fx.alg.minWeightOfCore(core), fx.alg.assumptionLits);
}

struct Clause2 {
    Lit a, b;
    bool operator==(const Clause2& o) const { return a == o.a && b == o.b; }
};

std::vector<Clause2> hardClausesFrom(const MaxSATFormula* f, int from) {
    std::vector<Clause2> out;
    for (int h = from; h < f->nHard(); h++) {
        ClauseView c = f->hardClauses[h].clause;
        EXPECT_EQ(c.size(), 2);
        if (c.size() == 2) out.push_back({c[0], c[1]});
    }
    return out;
}

// The clauses of one symmetry-breaking step computed the slow way: after each
// logged soft clause, every pair of every touched core is scanned again.
struct NaiveSymmetry {
    std::set<std::pair<int, int>> emitted;
    int count = 0;

    std::vector<Clause2> step(const ExposedWBO& alg, int nCores, int limit) {
        std::vector<Clause2> out;
        if (alg.multiCoreSofts.size() == 0 || count >= limit) return out;
        std::vector<std::vector<Lit>> litsInCore(nCores + 1), laterLits(nCores + 1);
        std::vector<int> touched;
        for (int e = 0; e < alg.multiCoreSofts.size(); e++) {
            const int s = alg.multiCoreSofts[e];
            const int k = alg.coresOfSoft[s].size();
            for (int j = 0; j + 1 < k; j++) {
                const int c = alg.coresOfSoft[s][j];
                if (litsInCore[c].empty()) touched.push_back(c);
                litsInCore[c].push_back(alg.relaxLitsOfSoft[s][j]);
            }
            for (int j = 0; j + 1 < k; j++) laterLits[alg.coresOfSoft[s][j]].push_back(alg.relaxLitsOfSoft[s][k - 1]);
            for (int c : touched)
                for (size_t i = 0; i < litsInCore[c].size(); i++)
                    for (size_t m = i + 1; m < laterLits[c].size(); m++) {
                        Lit x = litsInCore[c][i], y = laterLits[c][m];
                        std::pair<int, int> key(std::min(var(x), var(y)), std::max(var(x), var(y)));
                        if (!emitted.insert(key).second) continue;
                        out.push_back({~x, ~y});
                        if (++count == limit) return out;
                    }
        }
        return out;
    }
};

}  // namespace

// Two soft clauses relaxed together in cores 1 and 2: one clause, the first
// one's core-1 literal against the second one's core-2 literal, and not the
// reverse. It reaches the solver of the next rebuild, not the current one.
TEST(WBOSymmetry, TwoSoftClausesInTwoCores) {
    Fixture fx(2, Fixture::units({1, 1}));
    relax(fx, {0, 1});
    delete fx.alg.rebuildSolver();
    relax(fx, {0, 1});
    const Lit a1 = fx.f->getSoftClause(0).relaxationLits[0];
    const Lit b2 = fx.f->getSoftClause(1).relaxationLits[1];
    const int before = fx.f->nHard();
    Solver* current = fx.alg.rebuildSolver();
    std::vector<Clause2> added = hardClausesFrom(fx.f, before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE((added[0] == Clause2{~a1, ~b2}));
    EXPECT_EQ(fx.alg.nbSymmetryClauses, 1);
    EXPECT_EQ(fx.alg.multiCoreSofts.size(), 0);

    // Both literals true is still possible in the solver of this rebuild,
    // and no longer in the next one.
    vec<Lit> both;
    both.push(a1);
    both.push(b2);
    EXPECT_EQ(fx.alg.searchSATSolver(current, both), l_True);
    delete current;
    Solver* next = fx.alg.rebuildSolver();
    EXPECT_EQ(fx.alg.searchSATSolver(next, both), l_False);
    delete next;
}

TEST(WBOSymmetry, LimitZeroLogsNothing) {
    Fixture fx(3, Fixture::units({1, 1, 1}), 2, true, 0);
    for (int round = 0; round < 3; round++) {
        relax(fx, {0, 1, 2});
        delete fx.alg.rebuildSolver();
    }
    EXPECT_EQ(fx.alg.nbSymmetryClauses, 0);
    for (int s = 0; s < 3; s++) EXPECT_EQ(fx.alg.coresOfSoft[s].size(), 0);
    EXPECT_EQ(fx.f->nHard(), 3 * 8);  // the exactly-one clauses only
}

// Random sequences of cores, weighted ones with splits included: every step
// adds exactly the clauses of the full rescan, in the same order, and stops
// where the limit cuts it.
TEST(WBOSymmetry, MatchesFullRescan) {
    std::mt19937 rng(12345);
    const int limits[] = {1, 2, 5, 13, 40, 1000000};
    for (int trial = 0; trial < 240; trial++) {
        const int limit = limits[trial % 6];
        const int nSoft = 2 + (int)(rng() % 7);
        const bool weighted = trial % 2 == 1;
        std::vector<uint64_t> weights;
        for (int i = 0; i < nSoft; i++) weights.push_back(weighted ? 1 + rng() % 4 : 1);
        Fixture fx(nSoft, Fixture::units(weights), 0, true, limit);
        NaiveSymmetry naive;
        const int nCores = 1 + (int)(rng() % 8);
        for (int c = 1; c <= nCores; c++) {
            // A random core over the current soft clauses, in random order.
            std::vector<int> pool(fx.f->nSoft());
            for (int i = 0; i < fx.f->nSoft(); i++) pool[i] = i;
            std::shuffle(pool.begin(), pool.end(), rng);
            pool.resize(1 + rng() % std::min<size_t>(pool.size(), 6));
            fx.alg.nbUnsatCalls++;
            vec<Lit> core;
            for (int s : pool) core.push(fx.assumption(s));
            fx.alg.relaxCore(core, fx.alg.minWeightOfCore(core), fx.alg.assumptionLits);

            std::vector<Clause2> expected = naive.step(fx.alg, fx.alg.nbUnsatCalls, limit);
            const int before = fx.f->nHard();
            fx.alg.symmetryBreaking();
            std::vector<Clause2> got = hardClausesFrom(fx.f, before);
            ASSERT_EQ(got.size(), expected.size()) << "trial " << trial << " core " << c;
            for (size_t i = 0; i < got.size(); i++)
                ASSERT_TRUE(got[i] == expected[i]) << "trial " << trial << " core " << c << " clause " << i;
            ASSERT_EQ(fx.alg.nbSymmetryClauses, naive.count);
            ASSERT_LE(fx.alg.nbSymmetryClauses, limit);
            ASSERT_EQ(fx.alg.multiCoreSofts.size(), 0);
        }
    }
}
