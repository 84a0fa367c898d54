// Weight clustering: pinned clusters for small weight sequences, the
// messages, the weights as read staying available, and the gap-order
// clustering against a direct rescan of all clusters for every cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Cluster_DivisiveMaxSeparate.h"
#include "MaxSATFormula.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

// A formula whose soft clause i is the unit clause (x_i) with weights[i],
// clauses only.
MaxSATFormulaExtended* formulaWith(const std::vector<uint64_t>& weights) {
    harness::FormulaTable table;
    for (uint64_t w : weights) {
        // The variable count goes up first, so soft clause i gets the 1-based literal i + 1; the
        // formula stores it as variable i.
        table.vars++;
        table.soft.push_back({w, {table.vars}});
    }
    // The caller owns the formula; each test deletes it at its end.
    MaxSATFormulaExtended* f = new MaxSATFormulaExtended();
    harness::addToFormula(*f, table);
    return f;
}

std::vector<uint64_t> softWeights(MaxSATFormulaExtended* f) {
    std::vector<uint64_t> w;
    for (int i = 0; i < f->nSoft(); i++) w.push_back(f->getSoftClause(i).weight);
    return w;
}

// Captures only what clusterWeights prints, so anything the constructor writes stays out of the
// comparison with the expected message.
std::string clusterAndCapture(Cluster& cl, MaxSATFormulaExtended* f, uint64_t c) {
    testing::internal::CaptureStdout();
    cl.clusterWeights(f, c);
    return testing::internal::GetCapturedStdout();
}

const char* kLimiting = "c Limiting number of clusters to number of weights\n";
const char* kRedundant = "c Redundant split found\n";

struct Case {
    const char* name;
    std::vector<uint64_t> weights;  // as read, any order
    uint64_t c;
    Statistics kind;
    std::vector<uint64_t> expected;  // after clustering, in ascending soft-clause order
    std::string message;
};

TEST(Cluster, PinnedClusters) {
    const uint64_t big = uint64_t(1) << 63;
    // Means are truncated: 1, 2, 10, 11 is cut at its gap of 8, and the halves give 3/2 = 1 and
    // 21/2 = 10. In the tie case both gaps are 2, so the cut falls after the 1 and 3, 5 become 4.
    // The last case sums to 2^64 + 2, which a 64-bit accumulator would wrap.
    const std::vector<Case> cases = {
        {"largest gap, mean", {1, 2, 10, 11}, 2, STATISTIC_MEAN, {1, 1, 10, 10}, ""},
        {"largest gap, median", {11, 2, 10, 1}, 2, STATISTIC_MEDIAN, {2, 2, 11, 11}, ""},
        {"largest gap, min", {1, 2, 10, 11}, 2, STATISTIC_MIN, {1, 1, 10, 10}, ""},
        {"largest gap, max", {1, 2, 10, 11}, 2, STATISTIC_MAX, {2, 2, 11, 11}, ""},
        {"upper median of an odd run", {1, 2, 3, 100}, 2, STATISTIC_MEDIAN, {2, 2, 2, 100}, ""},
        {"tie: the first gap wins", {1, 3, 5}, 2, STATISTIC_MEAN, {1, 4, 4}, ""},
        {"equal weights", {5, 5, 5}, 2, STATISTIC_MEAN, {5, 5, 5}, kRedundant},
        {"one cut, then nothing to split", {1, 1, 2}, 3, STATISTIC_MEAN, {1, 1, 2}, kRedundant},
        {"one cluster", {1, 2, 10, 11}, 1, STATISTIC_MEAN, {6, 6, 6, 6}, ""},
        {"more clusters than weights", {3, 1, 1, 2}, 5, STATISTIC_MEAN, {1, 1, 2, 3}, kLimiting},
        {"as many clusters as distinct weights", {16, 4, 42, 8, 23, 15}, 6, STATISTIC_MIN,
         {4, 8, 15, 16, 23, 42}, ""},
        {"no soft clauses", {}, 1, STATISTIC_MEAN, {}, kLimiting},
        {"mean of weights near 2^63", {big, big + 2}, 1, STATISTIC_MEAN, {big + 1, big + 1}, ""},
    };
    for (const Case& k : cases) {
        MaxSATFormulaExtended* f = formulaWith(k.weights);
        Cluster_DivisiveMaxSeparate cl(f, k.kind);
        EXPECT_EQ(clusterAndCapture(cl, f, k.c), k.message) << k.name;
        EXPECT_EQ(softWeights(f), k.expected) << k.name;
        delete f;
    }
}

// The first cut separates 1, 1 from 2; the second finds no gap above zero. Two clusters exist, yet
// the formed count is the requested 3.
TEST(Cluster, RecordsRequestedCountAfterRedundantSplit) {
    MaxSATFormulaExtended* f = formulaWith({1, 1, 2});
    Cluster_DivisiveMaxSeparate cl(f, STATISTIC_MEAN);
    EXPECT_EQ(cl.getFormedClusters(), 1u);
    ASSERT_EQ(cl.getClusters().size(), 1);
    clusterAndCapture(cl, f, 3);
    EXPECT_EQ(cl.getFormedClusters(), 3u);
    ASSERT_EQ(cl.getClusters().size(), 2);
    EXPECT_EQ(cl.getClusters()[0].start, 0u);
    // A start is the index of the cluster's first weight in sorted order, here that of the 2.
    EXPECT_EQ(cl.getClusters()[1].start, 2u);
    // A cluster is done when no gap is left inside it: its weights are all equal, or it holds just
    // one.
    EXPECT_TRUE(cl.getClusters()[0].done);  // 1, 1
    EXPECT_TRUE(cl.getClusters()[1].done);  // 2
    delete f;
}

// Construction sorts the soft clauses (whole records) by weight; the
// weights as read stay available by index after clustering and can be put
// back.
TEST(Cluster, WeightsAsReadStayAvailable) {
    MaxSATFormulaExtended* f = formulaWith({7, 3, 90, 3, 40});
    Cluster_DivisiveMaxSeparate cl(f, STATISTIC_MEAN);
    const std::vector<uint64_t> sorted = {3, 3, 7, 40, 90};
    EXPECT_EQ(softWeights(f), sorted);
    EXPECT_EQ(var(f->getSoftClause(2).clause[0]), 0);  // the clause of weight 7 moved with it
    // Weight 90 was read third, so its clause still holds variable 2.
    EXPECT_EQ(var(f->getSoftClause(4).clause[0]), 2);
    clusterAndCapture(cl, f, 2);
    // The widest gap is 50, between 40 and 90; the mean below it is 53/4, truncated to 13.
    EXPECT_EQ(softWeights(f), (std::vector<uint64_t>{13, 13, 13, 13, 90}));
    // The index is the position after sorting, not the order in which the weights were read.
    for (int i = 0; i < 5; i++) EXPECT_EQ(cl.getOriginalWeight(i), sorted[i]);
    cl.restoreWeights(f);
    EXPECT_EQ(softWeights(f), sorted);
    cl.restoreWeights(nullptr);  // nothing to do
    delete f;
}

// ---------------------------------------------------------------------------
// Reference: the clusters kept as a sorted list of starts; every cut rescans
// all splittable clusters for the first largest gap.

struct Reference {
    // Ascending order keeps the unsigned differences between neighbours from wrapping.
    std::vector<uint64_t> w;  // sorted
    // Ascending and always beginning with 0; cluster k runs from starts[k] to last(k), both
    // included.
    std::vector<uint64_t> starts{0};
    // The count last asked for, which exceeds starts.size() once a split was redundant.
    uint64_t formed = 1;
    Statistics kind;

    uint64_t last(size_t k) const { return k + 1 < starts.size() ? starts[k + 1] - 1 : w.size() - 1; }
    uint64_t stat(uint64_t s, uint64_t l) const {
        switch (kind) {
            // Rounds up to the upper median: a run at 0..3 gives index 2, a run at 0..2 gives
            // index 1.
            case STATISTIC_MEDIAN: return w[(s + l + 1) / 2];
            case STATISTIC_MIN: return w[s];
            case STATISTIC_MAX: return w[l];
            default: {
                unsigned __int128 sum = 0;
                for (uint64_t i = s; i <= l; i++) sum += w[i];
                return (uint64_t)(sum / (l - s + 1));
            }
        }
    }
    // Returns the message and writes the weights.
    std::string cluster(uint64_t c, std::vector<uint64_t>& out) {
        // Returns before starts and formed change, so a later call goes on from the earlier
        // clusters.
        if (w.size() < c) {
            out = w;
            return kLimiting;
        }
        std::string msg;
        // Asking for the same count again keeps the cuts and prints nothing, even if the earlier
        // call ended in a redundant split.
        if (formed != c) {
            // Cuts are never merged: a smaller count starts over from one cluster, a larger one
            // adds to the existing cuts.
            if (formed > c) {
                starts = {0};
                formed = 1;
            }
            for (uint64_t f = formed; f < c; f++) {
                // Starting at zero with a strict comparison ignores equal neighbours and lets the
                // first of several equal gaps win.
                uint64_t G = 0, P = 0;
                for (size_t k = 0; k < starts.size(); k++)
                    for (uint64_t j = starts[k]; j < last(k); j++)
                        if (w[j + 1] - w[j] > G) {
                            G = w[j + 1] - w[j];
                            P = j + 1;
                        }
                if (G == 0) {
                    msg = kRedundant;
                    break;
                }
                // Inserting behind the last start not above P keeps starts ascending, which last()
                // relies on.
                size_t at = 0;
                while (at < starts.size() && starts[at] <= P) at++;
                starts.insert(starts.begin() + at, P);
            }
            // Also reached after the break, so the requested count is recorded even when fewer
            // clusters exist.
            formed = c;
        }
        out.assign(w.size(), 0);
        if (!w.empty())
            for (size_t k = 0; k < starts.size(); k++)
                for (uint64_t i = starts[k]; i <= last(k); i++) out[i] = stat(starts[k], last(k));
        return msg;
    }
};

TEST(Cluster, MatchesRescanningEveryCluster) {
    // A fixed seed repeats the same sequence on a given C library, so a reported round can be
    // reproduced there.
    srand(12345);
    for (int round = 0; round < 300; round++) {
        const int n = rand() % 40;
        std::vector<uint64_t> weights;
        const int spread = 1 + rand() % 30;  // small spreads give ties and equal weights
        for (int i = 0; i < n; i++) weights.push_back(1 + (uint64_t)(rand() % spread) * (1 + rand() % 3));
        const Statistics kind = (Statistics)(rand() % 4);
        MaxSATFormulaExtended* f = formulaWith(weights);
        Cluster_DivisiveMaxSeparate cl(f, kind);
        Reference ref;
        // Must be read after construction has sorted the clauses and before the first clustering
        // overwrites their weights.
        ref.w = softWeights(f);
        ref.kind = kind;
        // Repeated calls on one object carry state over, which exercises growing, shrinking and
        // repeating the count.
        for (int call = 0; call < 4; call++) {
            // Ranges from 1 to n + 3, so some calls ask for more clusters than there are weights.
            const uint64_t c = 1 + rand() % (n + 3);
            std::vector<uint64_t> expected;
            std::string msg = ref.cluster(c, expected);
            ASSERT_EQ(clusterAndCapture(cl, f, c), msg) << "round " << round << " call " << call << " c " << c;
            ASSERT_EQ(softWeights(f), expected) << "round " << round << " call " << call << " c " << c;
        }
        delete f;
    }
}

TEST(SequenceStatistic, EachKindAndEmptyRuns) {
    vec<uint64_t> v;
    for (uint64_t x : {2, 4, 9, 20}) v.push(x);
    SequenceStatistic s;
    struct K {
        Statistics kind;
        uint64_t whole, inner;
    };
    // The whole run has mean 35/4 = 8 and upper median v[2] = 9; the inner run 4, 9 has mean 13/2
    // = 6 and upper median 9.
    for (const K& k : {K{STATISTIC_MEAN, 8, 6}, K{STATISTIC_MEDIAN, 9, 9}, K{STATISTIC_MIN, 2, 4}, K{STATISTIC_MAX, 20, 9}}) {
        s.setStatistic(k.kind);
        EXPECT_EQ(s.getSequenceStatistic(v, 0, 3), k.whole) << k.kind;
        EXPECT_EQ(s.getSequenceStatistic(v, 1, 2), k.inner) << k.kind;
        // A first index past the last one is an empty run and yields 0 for each kind.
        EXPECT_EQ(s.getSequenceStatistic(v, 2, 1), 0u) << k.kind;
    }
    s.setStatistic((Statistics)7);  // anything else is the mean
    EXPECT_EQ(s.getSequenceStatistic(v, 0, 3), 8u);
}

}  // namespace
