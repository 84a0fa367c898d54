// Pseudo-Boolean encodings: GTE, GTECluster, the sequential weight counter
// and the adder, checked against arithmetic on every input assignment, plus
// the exact clause streams of small cases and the GTE size prediction.
#include <algorithm>
#include <set>

#include "EncodingTestUtil.h"

using namespace enctest;
using sarnek::Encoder;

namespace {

// Powers for weights whose sums outgrow the usual integer widths: P32 no longer fits in 32 bits,
// and two times P63 wraps to 0 in uint64_t.
const uint64_t P32 = uint64_t(1) << 32;
const uint64_t P62 = uint64_t(1) << 62;
const uint64_t P63 = uint64_t(1) << 63;

// ---------------------------------------------------------------------------
// Exact clause streams.

TEST(GTEClauses, TwoInputsGivenHeavyFirst) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 2);  // x0 weight 5, x1 weight 3
    Encoder enc(0, 1, 0, 1);
    // Inputs are taken in ascending weight, so x1 with weight 3 gets the first output. The full
    // sum 8 passes the bound 6 and is cut to 7, one above the bound, and the last clause forces
    // that output false.
    enc.encodePB(&S, x, toCoeffs({5, 3}), 6);
    const int o3 = 2, o5 = 3, o7 = 4;
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(1), P(o3)}, {N(0), P(o5)}, {N(1), N(0), P(o7)}, {N(o7)}}));
    ASSERT_EQ(enc.gte.rootOutputs.size(), 3u);
    EXPECT_EQ(enc.gte.rootOutputs[0].weight, 3u);
    EXPECT_EQ(enc.gte.rootOutputs[2].weight, 7u);
    EXPECT_TRUE(enc.hasPBEncoding());

    const size_t before = S.clauses.size();
    enc.updatePB(&S, 4);
    // At bound 4 the outputs 5 and 7 must both be false. The one for 7 already is since the
    // encoding at 6, so a single unit is added.
    EXPECT_EQ(S.since(before), (std::vector<DClause>{{N(o5)}}));
    EXPECT_EQ(enc.gte.currentBound, 4u);
    // A looser bound adds nothing but is stored.
    enc.updatePB(&S, 100);
    // Units cannot be taken back: the solver goes on enforcing 4 although currentBound now reads
    // 100.
    EXPECT_EQ(S.clauses.size(), before + 1);
    EXPECT_EQ(enc.gte.currentBound, 100u);
}

TEST(GTEClauses, TwoLargeEqualWeights) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 2);
    Encoder enc(0, 1, 0, 1);
    // Equal weights share one output, so two inputs need two output variables rather than three.
    // Cut to 32 bits, both weights would become 0 and the inputs would be dropped.
    enc.encodePB(&S, x, toCoeffs({P32, P32}), P32);
    const int single = 2, both = 3;
    EXPECT_EQ(S.clauses,
              (std::vector<DClause>{{N(0), P(single)}, {N(1), P(single)}, {N(0), N(1), P(both)}, {N(both)}}));
    EXPECT_EQ(checkBound(S, x, {P32, P32}, P32, {}, "2^32 pair"), 0);
}

TEST(GTEEncode, TrivialCases) {
    {  // all weights 0
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        sarnek::GTE gte;
        vec<Lit> l;
        vec<uint64_t> c = toCoeffs({0, 0, 0});
        x.copyTo(l);
        // GTE is called directly because it filters the vectors it is given, which the facade's
        // copies would hide. Weights of 0 cannot affect the sum, so l ends up empty.
        gte.encode(&S, l, c, 5);
        EXPECT_TRUE(S.clauses.empty());
        EXPECT_FALSE(gte.hasEncoding);
        EXPECT_EQ(l.size(), 0);
    }
    {  // one input within the bound: only the units of heavier inputs
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        sarnek::GTE gte;
        vec<Lit> l;
        vec<uint64_t> c = toCoeffs({9, 4, 12});
        x.copyTo(l);
        // 9 and 12 exceed the bound 5 and are forced false. The remaining weight 4 cannot pass the
        // bound alone, so no tree is built and there is nothing a later update could tighten.
        gte.encode(&S, l, c, 5);
        EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)}, {N(2)}}));
        EXPECT_FALSE(gte.hasEncoding);
        EXPECT_EQ(gte.currentBound, 0u);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0], x[1]);
    }
    {  // rhs 0
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(0, 1, 0, 1);
        enc.encodePB(&S, x, toCoeffs({1, 0, 7}), 0);
        // At bound 0 each input with a nonzero weight is forced false, while x[1] with weight 0
        // stays free.
        EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)}, {N(2)}}));
        EXPECT_FALSE(enc.hasPBEncoding());
    }
    {  // the limit itself is accepted
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 2);
        Encoder enc(0, 1, 0, 1);
        // The two weights add up to one more than the limit, so exactly the assignment with both
        // inputs true has to be rejected.
        enc.encodePB(&S, x, toCoeffs({sarnek::GTE_LIMIT, 1}), sarnek::GTE_LIMIT);
        EXPECT_EQ(checkBound(S, x, {sarnek::GTE_LIMIT, 1}, sarnek::GTE_LIMIT, {}, "limit"), 0);
    }
}

TEST(GTECluster, SplitAvoidsCuttingRuns) {
    // The expected split is the boundary between different weights nearest the middle. For 1, 3,
    // 3, 3, 9 the middle index 2 lies inside the run of 3s; boundary 1 is one step away and
    // boundary 4 two, so 1 is chosen. A single run such as 5, 5, 5, 5 is cut in the middle.
    struct Case {
        std::vector<uint64_t> w;
        int split;
    } cases[] = {
        {{1, 1, 1, 4, 4}, 3}, {{2, 2, 2, 2, 7}, 4}, {{5, 5, 5, 5}, 2}, {{1, 2, 3, 4}, 2},
        {{1, 3, 3, 3, 9}, 1}, {{1, 1}, 1},          {{1, 2}, 1},
    };
    for (const Case& c : cases) {
        std::vector<sarnek::wlitt> in;
        // The split depends on the weights alone, so an undefined literal will do.
        for (uint64_t w : c.w) in.push_back(sarnek::wlitt{Corvalt::lit_Undef, w});
        EXPECT_EQ(sarnek::GTECluster::splitPoint(in.data(), (int)in.size()), c.split);
    }
}

TEST(SWCClauses, TwoInputs) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 2);  // x1 weight 2 (var 0), x2 weight 3 (var 1)
    Encoder enc(0, 1, 0, 0);
    enc.encodePB(&S, x, toCoeffs({2, 3}), 4);
    // Counter s(i, j) means that the first i inputs reach at least j. The variables follow the two
    // inputs row by row, four to a row because the bound is 4: s(1, 1) is 2 and s(2, 4) is 2 + 4 +
    // 3 = 9, which gives ten variables in all.
    auto s = [](int i, int j) { return 2 + (i - 1) * 4 + (j - 1); };
    // The clause from s(1, 1) and input 1 to s(2, 4) adds 1 and 3. The last clause forbids input 1
    // once the first input has reached 2, since 2 + 3 passes the bound 4.
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0), P(s(1, 1))},
                                               {N(0), P(s(1, 2))},
                                               {N(s(1, 1)), P(s(2, 1))},
                                               {N(1), P(s(2, 1))},
                                               {N(s(1, 1)), N(1), P(s(2, 4))},
                                               {N(s(1, 2)), P(s(2, 2))},
                                               {N(1), P(s(2, 2))},
                                               {N(s(1, 3)), P(s(2, 3))},
                                               {N(1), P(s(2, 3))},
                                               {N(s(1, 4)), P(s(2, 4))},
                                               {N(s(1, 2)), N(1)}}));
    EXPECT_EQ(S.nVars(), 10);
    EXPECT_EQ(checkBound(S, x, {2, 3}, 4, {}, "swc example"), 0);
}

TEST(SWCEncode, OneKeptInputStaysUnbuilt) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    Encoder enc(0, 1, 0, 0);
    // 7 is forced false and 0 is dropped, which leaves 3 alone. It cannot pass the bound 5, so no
    // counters are created.
    enc.encodePB(&S, x, toCoeffs({7, 0, 3}), 5);
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)}}));
    EXPECT_FALSE(enc.hasPBEncoding());
}

TEST(AdderClauses, HalfAdderExample) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    Encoder enc(0, 1, 0, 4);
    // 10 exceeds the bound and is forced false. 3 is binary 11 and 2 is 10, so x[1] itself is sum
    // bit 0, and bit 1 adds x[1] and x[2] in a half adder with sum s1 and carry c1, the carry
    // being bit 2.
    enc.encodePB(&S, x, toCoeffs({10, 3, 2}), 4);
    const int s1 = 3, c1 = 4;
    // The last two clauses compare the sum with 4, binary 100. One excludes 5, where c1 and x[1]
    // are true and s1 is false; the other excludes 6 and 7, where c1 and s1 are both true.
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)},
                                               {N(1), N(2), N(s1)},
                                               {P(1), P(2), N(s1)},
                                               {N(1), P(2), P(s1)},
                                               {P(1), N(2), P(s1)},
                                               {P(1), N(c1)},
                                               {P(2), N(c1)},
                                               {N(1), N(2), P(c1)},
                                               {P(s1), N(c1), N(1)},
                                               {N(c1), N(s1)}}));
    EXPECT_EQ(checkBound(S, x, {10, 3, 2}, 4, {}, "adder example"), 0);

    const size_t before = S.clauses.size();
    enc.updatePB(&S, 2);
    // The adder is reused and only the comparison is added. Against 2, binary 010, the first
    // clause excludes 3 and the unit excludes sums from 4 up.
    EXPECT_EQ(S.since(before), (std::vector<DClause>{{N(s1), P(c1), N(1)}, {N(c1)}}));
    EXPECT_EQ(checkBound(S, x, {10, 3, 2}, 2, {}, "adder example at 2"), 0);
}

TEST(AdderClauses, TwoUnitWeightsGetACarryBucket) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 2);
    Encoder enc(0, 1, 0, 4);
    // Both weights use bit 0 only, but their total 2 needs bit 1, so the carry must get a position
    // of its own. Seven half adder clauses are followed by the unit that forbids the carry,
    // variable 3.
    enc.encodePB(&S, x, toCoeffs({1, 1}), 1);
    ASSERT_EQ(S.clauses.size(), 8u);
    EXPECT_EQ(S.clauses.back(), (DClause{N(3)}));
    EXPECT_EQ(enc.adder.sum().size(), 2);
}

TEST(AdderEncode, BoundZeroAddsOnlyUnits) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    Encoder enc(0, 1, 0, 4);
    enc.encodePB(&S, x, toCoeffs({4, 0, 1}), 0);
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)}, {N(2)}}));
    EXPECT_EQ(S.nVars(), 3);
    // Unlike GTE at bound 0, the adder reports itself as built here, so a later update is allowed;
    // repeating bound 0 adds nothing.
    EXPECT_TRUE(enc.hasPBEncoding());
    enc.updatePB(&S, 0);
    EXPECT_EQ(S.clauses.size(), 2u);
}

TEST(AdderNumToBits, SaturatesAndIgnoresPositionsFrom64) {
    std::vector<uint64_t> bits;
    // Bits are stored lowest first, so 4 becomes 0, 0, 1. The three calls reuse one vector, which
    // has to take the new length each time.
    sarnek::Adder::numToBits(bits, 3, 4);
    EXPECT_EQ(bits, (std::vector<uint64_t>{0, 0, 1}));
    // 8 exceeds what two bits can hold. With both bits set, the comparison excludes no two-bit
    // sum, which is right for a bound that such a sum cannot reach.
    sarnek::Adder::numToBits(bits, 2, 8);  // does not fit: no constraint
    EXPECT_EQ(bits, (std::vector<uint64_t>{1, 1}));
    // Positions 64 and 65 have no bit in a 64-bit number and must read as 0. Shifting by 64 or
    // more is undefined in C++, so they need separate treatment.
    sarnek::Adder::numToBits(bits, 66, UINT64_MAX);
    for (int i = 0; i < 66; i++) EXPECT_EQ(bits[i], i < 64 ? 1u : 0u) << i;
}

// ---------------------------------------------------------------------------
// Semantics: every assignment, many bounds, then a raise and tightenings.

struct PBKind {
    const char* name;
    int setting;
    // Largest bound the tests give this encoding. It caps interestingBounds and stops runPBCase
    // from raising past it.
    uint64_t limit;
};

// Setting 3 is absent because the facade refuses it. AdderFullWidth picks the adder as element 3,
// so the order of the entries matters.
const PBKind kPBKinds[] = {
    {"swc", 0, 2147483646ULL},
    {"gte", 1, sarnek::GTE_LIMIT},
    {"gtecluster", 2, 2147483646ULL},
    {"adder", 4, UINT64_MAX},
};

// Every subset sum, one below and one above (within [0, limit]).
std::vector<uint64_t> interestingBounds(const std::vector<uint64_t>& w, uint64_t limit) {
    // The set of accepted assignments changes only where the bound crosses a subset sum, so values
    // around those sums cover the distinct verdicts. The set removes duplicates from equal
    // weights.
    std::set<uint64_t> out = {0};
    const int n = (int)w.size();
    for (uint32_t mask = 0; mask < (1u << n); mask++) {
        // Sums are taken in 128 bits because three weights of P63 would already wrap in 64.
        unsigned __int128 s = 0;
        for (int i = 0; i < n; i++)
            if ((mask >> i) & 1) s += w[i];
        for (int d = -1; d <= 1; d++) {
            // A signed type lets the empty sum minus one become -1 and be skipped, where an
            // unsigned one would turn it into a huge bound.
            __int128 b = (__int128)s + d;
            if (b >= 0 && b <= (__int128)limit) out.insert((uint64_t)b);
        }
    }
    return std::vector<uint64_t>(out.begin(), out.end());
}

// Encodes at k0, then applies a raise and two random bounds, checking all assignments after each
// step. The ASSERT macros return from this helper only, so the calling test goes on with its next
// case.
void runPBCase(const PBKind& kind, const std::vector<uint64_t>& w, uint64_t k0, std::mt19937& rng) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, (int)w.size());
    Encoder enc(0, 1, 0, kind.setting);
    enc.encodePB(&S, x, toCoeffs(w), k0);
    std::string what = std::string(kind.name) + " w=";
    for (uint64_t v : w) what += std::to_string(v) + ",";
    what += " k=" + std::to_string(k0);
    // Tightest bound so far. Clauses are permanent, so a looser update must not widen what the
    // solver accepts.
    uint64_t bound = k0;
    ASSERT_EQ(checkBound(S, x, w, bound, {}, what), 0);
    if (!enc.hasPBEncoding()) return;  // callers encode again instead of updating

    std::vector<uint64_t> chain;
    // At the limit the bound is repeated instead of raised, since one more would be refused, or
    // wrap to 0 for the adder's UINT64_MAX.
    chain.push_back(k0 < kind.limit ? k0 + 1 : k0);  // a raise in between
    for (int step = 0; step < 2; step++)
        chain.push_back(std::uniform_int_distribution<uint64_t>(0, bound)(rng));
    // Both random bounds were drawn up to k0, so the second may be looser than the first. With k0
    // = 9 and the chain 10, 2, 7 the expected bounds are 9, 2, 2.
    for (uint64_t k : chain) {
        enc.updatePB(&S, k);
        bound = std::min(bound, k);
        ASSERT_EQ(checkBound(S, x, w, bound, {}, what + " then " + std::to_string(k)), 0);
    }
}

TEST(PBSemantics, SmallWeightsEveryBound) {
    std::mt19937 rng(2024);
    // The value 4 fills three of the ten places to make equal weights likely, and 0 brings in
    // inputs that do not count. The modulus in the draw below must match the pool's length.
    const uint64_t pool[] = {0, 1, 2, 3, 5, 8, 13, 4, 4, 4};
    for (const PBKind& kind : kPBKinds) {
        for (int n = 1; n <= 6; n++) {
            for (int rep = 0; rep < 3; rep++) {
                std::vector<uint64_t> w;
                for (int i = 0; i < n; i++) w.push_back(pool[rng() % 10]);
                for (uint64_t k0 : interestingBounds(w, kind.limit)) runPBCase(kind, w, k0, rng);
            }
        }
    }
}

TEST(PBSemantics, LargeWeights) {
    std::mt19937 rng(31337);
    const uint64_t pool[] = {1, 7, (1ULL << 31) + 1, P32, 3 * P32 + 5, P62, P62 + 5, sarnek::GTE_LIMIT};
    for (const PBKind& kind : kPBKinds) {
        if (kind.limit < P32) continue;  // these take weights up to 2^31 - 2 only
        for (int n = 1; n <= 5; n++) {
            for (int rep = 0; rep < 2; rep++) {
                std::vector<uint64_t> w;
                for (int i = 0; i < n; i++) w.push_back(pool[rng() % 8]);
                std::vector<uint64_t> bounds = interestingBounds(w, kind.limit);
                // The bounds arrive sorted, so shuffling before the cut to ten keeps a random
                // sample instead of the ten smallest. Five weights can give close to a hundred
                // bounds.
                std::shuffle(bounds.begin(), bounds.end(), rng);
                bounds.resize(std::min<size_t>(bounds.size(), 10));
                for (uint64_t k0 : bounds) runPBCase(kind, w, k0, rng);
            }
        }
    }
}

// Totals beyond 2^64 and bounds beyond the GTE limit are the adder's.
TEST(PBSemantics, AdderFullWidth) {
    std::mt19937 rng(8);
    // The second row totals 2^65 - 1, so its sum needs 65 bits while the bounds have 64.
    const std::vector<std::vector<uint64_t>> weights = {
        {P63 - 1, P63 - 1, P63 - 1}, {UINT64_MAX, UINT64_MAX, 1}, {P63, P63, P63, 3}, {UINT64_MAX, 5}};
    for (const auto& w : weights)
        for (uint64_t k0 : {uint64_t(0), P63 - 2, P63, UINT64_MAX - 1, UINT64_MAX})
            runPBCase(kPBKinds[3], w, k0, rng);
}

// A counter table that cannot be numbered in the solver's variable space is
// reported as running out of memory, not built from a wrapped size.
TEST(SWCEncode, TableTooLargeForTheVariableSpace) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 2);
    Encoder enc(0, 1, 0, 0);
    // The bound is within the accepted limit, so there is no overflow exit. Two rows of 2147483646
    // counters make 4294967292 variables, more than a 32-bit int can number.
    EXPECT_THROW(enc.encodePB(&S, x, toCoeffs({1, 1}), 2147483646ULL), Corvalt::OutOfMemoryException);
    // The size has to be refused before counters are created, leaving just the two inputs.
    EXPECT_EQ(S.nVars(), 2);
}

TEST(AdderEncode, SecondEncodeOnTheSameObject) {
    // One adder serves both rounds while the solver is new in each. State kept from round 0 would
    // name variables of a solver that no longer exists.
    sarnek::Adder adder;
    for (int round = 0; round < 2; round++) {
        Corvalt::Solver S;
        // In round 0 each weight passes the bound 4 alone. In round 1 the weights fit singly, and
        // 1 + 2 + 3 = 6 does not.
        const std::vector<uint64_t> w =
            round == 0 ? std::vector<uint64_t>{5, 6, 7, 9} : std::vector<uint64_t>{1, 2, 3};
        vec<Lit> x = makeInputs(S, (int)w.size());
        vec<uint64_t> c = toCoeffs(w);
        adder.encode(&S, x, c, 4);
        EXPECT_EQ(checkBound(S, x, w, 4, {}, "adder round " + std::to_string(round)), 0);
        adder.update(&S, 2);
        EXPECT_EQ(checkBound(S, x, w, 2, {}, "adder round " + std::to_string(round) + " at 2"), 0);
    }
}

// ---------------------------------------------------------------------------
// GTE size prediction.

TEST(GTEPredict, EqualsTheClausesOfEncode) {
    std::mt19937 rng(4711);
    for (int rep = 0; rep < 200; rep++) {
        const int n = 1 + rng() % 12;
        std::vector<uint64_t> w;
        uint64_t sum = 0;
        for (int i = 0; i < n; i++) {
            w.push_back(rng() % 4 == 0 ? 0 : 1 + rng() % 40);
            sum += w.back();
        }
        // The bound ranges from 0 to one above the total, so it includes bounds that force every
        // nonzero input false and bounds that no assignment can pass.
        const uint64_t rhs = rng() % (sum + 2);

        RecordingSolver S;
        vec<Lit> x = makeInputs(S, n);
        Encoder enc(0, 1, 0, 1);
        const int predicted = enc.predictPB(&S, x, toCoeffs(w), rhs);
        // Predicting must create no variables or clauses and must not mark the encoding as built,
        // because callers may still choose another one.
        EXPECT_EQ(S.nVars(), n);
        EXPECT_TRUE(S.clauses.empty());
        EXPECT_FALSE(enc.hasPBEncoding());
        EXPECT_EQ(enc.predictPB(&S, x, toCoeffs(w), rhs), predicted);  // counts from zero again

        enc.encodePB(&S, x, toCoeffs(w), rhs);
        // encode ends with a unit forcing the output above the bound false, and the prediction
        // leaves that unit out. Weights 5 and 3 at bound 6 give four clauses and a prediction of
        // 3.
        int finalUnit = 0;
        if (enc.hasPBEncoding() && !enc.gte.rootOutputs.empty() && enc.gte.rootOutputs.back().weight > rhs)
            finalUnit = 1;
        EXPECT_EQ(predicted, (int)S.clauses.size() - finalUnit) << "rep " << rep;
    }
}

// The prediction gives up before building the node that would pass its
// limit. Lowered to the neighbourhood of the real size, the limit must give
// the exact count when that fits and limit + 1 otherwise (or the count of
// the unit clauses of single heavy inputs, which come before any node).
TEST(GTEPredict, LimitNearTheSizeGivesTheSameVerdict) {
    std::mt19937 rng(815);
    for (int rep = 0; rep < 150; rep++) {
        const int n = 2 + rng() % 11;
        std::vector<uint64_t> w;
        uint64_t sum = 0;
        for (int i = 0; i < n; i++) {
            w.push_back(1 + rng() % 60);
            sum += w.back();
        }
        const uint64_t rhs = rng() % (sum + 2);
        // Inputs heavier than the bound cost one unit clause each. They are counted before the
        // first node, so they can exceed a small limit on their own.
        const int units = (int)std::count_if(w.begin(), w.end(), [&](uint64_t v) { return v > rhs; });

        RecordingSolver S;
        vec<Lit> x = makeInputs(S, n);
        Encoder full(0, 1, 0, 1);
        full.encodePB(&S, x, toCoeffs(w), rhs);
        int size = (int)S.clauses.size();
        if (full.hasPBEncoding() && !full.gte.rootOutputs.empty() && full.gte.rootOutputs.back().weight > rhs)
            size--;
        const size_t clausesBefore = S.clauses.size();
        const int varsBefore = S.nVars();

        // The limits lie on both sides of the real size, where an error of one would show. For
        // very small sizes size - 2 is negative and is skipped.
        for (int limit : {0, size / 2, size - 2, size - 1, size, size + 1}) {
            if (limit < 0) continue;
            Encoder enc(0, 1, 0, 1);
            enc.gte.predictLimit = limit;
            const int p = enc.predictPB(&S, x, toCoeffs(w), rhs);
            // With size 20 and 2 units, limit 20 gives 20 and limit 10 gives 11. Limit 0 gives 2,
            // because the units already exceed limit + 1.
            EXPECT_EQ(p, size <= limit ? size : std::max(limit + 1, units))
                << "rep " << rep << " size " << size << " limit " << limit;
        }
        EXPECT_EQ(S.clauses.size(), clausesBefore);
        EXPECT_EQ(S.nVars(), varsBefore);
    }
}

TEST(GTEPredict, LimitsGiveTheAbandonValue) {
    Corvalt::Solver S;
    Encoder enc(0, 1, 0, 1);
    vec<Lit> x = makeInputs(S, 60);
    std::vector<uint64_t> powers;
    // Distinct powers of two give each subset its own sum, so no outputs can be shared. The total
    // 2^60 - 1 stays below the bound 2^61, so none are merged by capping either.
    for (int i = 0; i < 60; i++) powers.push_back(uint64_t(1) << i);
    // Sixty distinct powers of two: far too many partial sums.
    EXPECT_EQ(enc.predictPB(&S, x, toCoeffs(powers), uint64_t(1) << 61), 3000000);

    vec<Lit> two = makeInputs(S, 2);
    // Where encodePB ends the run on a weight above the limit, the prediction returns the abandon
    // value, so the caller can still choose another encoding.
    EXPECT_EQ(enc.predictPB(&S, two, toCoeffs({sarnek::GTE_LIMIT + 1, 1}), UINT64_MAX), 3000000);
    // A bound the encoding cannot take also sends the caller to the adder.
    EXPECT_EQ(enc.predictPB(&S, two, toCoeffs({1, 1}), sarnek::GTE_LIMIT + 1), 3000000);
    // One clause for each single input and one for the pair; the sum 2 is far below the limit, so
    // nothing is cut off.
    EXPECT_EQ(enc.predictPB(&S, two, toCoeffs({1, 1}), sarnek::GTE_LIMIT), 3);
    EXPECT_EQ(S.nVars(), 62);
}

// The callers' road: predict with GTE, switch to the adder when too large.
TEST(GTEPredict, SwitchToAdderOnAHugeBound) {
    Corvalt::Solver S;
    const std::vector<uint64_t> w = {P63, P62, 3, UINT64_MAX - 2};
    vec<Lit> x = makeInputs(S, 4);
    Encoder enc(0, 1, 0, 1);
    // P63 + P62 fits, but adding 3 passes the bound by 2. The weight UINT64_MAX - 2 passes it
    // alone.
    const uint64_t rhs = P63 + P62 + 1;
    ASSERT_GT(enc.predictPB(&S, x, toCoeffs(w), rhs), 2999999);
    // The same encoder and solver are used again, which works because the prediction left no
    // variables or clauses behind.
    enc.pbSetting = 4;
    enc.encodePB(&S, x, toCoeffs(w), rhs);
    EXPECT_EQ(checkBound(S, x, w, rhs, {}, "switched to adder"), 0);
}

}  // namespace
