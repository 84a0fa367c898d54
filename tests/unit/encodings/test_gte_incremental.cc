// The incremental generalized totalizer: its clause stream on a small case,
// and its verdicts on every input assignment after chains of raises, lowers
// and joins, checked against arithmetic.
#include <unistd.h>

#include <set>

#include "EncodingTestUtil.h"

using namespace enctest;
using sarnek::GTEIncremental;

namespace {

const uint64_t P31 = uint64_t(1) << 31;
const uint64_t P32 = uint64_t(1) << 32;
const uint64_t P62 = uint64_t(1) << 62;
const uint64_t LIMIT = sarnek::GTE_LIMIT;

// The encoding prints progress lines; tests read them where they matter and
// keep them out of the log elsewhere.
struct Quiet {
    Quiet() { testing::internal::CaptureStdout(); }
    ~Quiet() {
        if (!done) testing::internal::GetCapturedStdout();
    }
    // What was printed since construction; ends the capture.
    std::string take() {
        done = true;
        return testing::internal::GetCapturedStdout();
    }
    bool done = false;
};

// An encoding under test together with the inputs it counts so far.
struct Harness {
    Corvalt::Solver& S;
    GTEIncremental gte;
    vec<Lit> counted;
    std::vector<uint64_t> weights;
    vec<Lit> assumptions;
    uint64_t bound = 0;

    explicit Harness(Corvalt::Solver& s) : S(s) { gte.setIncremental(3); }

    void add(const std::vector<Lit>& lits, const std::vector<uint64_t>& w, vec<Lit>& l, vec<uint64_t>& c) {
        for (size_t i = 0; i < lits.size(); i++) {
            counted.push(lits[i]);
            weights.push_back(w[i]);
            l.push(lits[i]);
            c.push(w[i]);
        }
    }
    void encode(const std::vector<Lit>& lits, const std::vector<uint64_t>& w, uint64_t rhs) {
        vec<Lit> l;
        vec<uint64_t> c;
        add(lits, w, l, c);
        gte.encode(&S, l, c, rhs);
    }
    void join(const std::vector<Lit>& lits, const std::vector<uint64_t>& w, uint64_t rhs) {
        vec<Lit> l;
        vec<uint64_t> c;
        add(lits, w, l, c);
        gte.join(&S, l, c, rhs, assumptions);
    }
    void update(uint64_t rhs) {
        gte.update(&S, rhs, assumptions);
        bound = rhs;
    }
    int check(const std::string& what) { return checkBound(S, counted, weights, bound, assumptions, what); }
};

std::vector<Lit> asVector(const vec<Lit>& v) {
    std::vector<Lit> out;
    for (int i = 0; i < v.size(); i++) out.push_back(v[i]);
    return out;
}

// ---------------------------------------------------------------------------
// Clause stream and progress lines.

TEST(GTEIncremental, TwoInputsClausesAndAssumptions) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 2);  // weights 2 and 3
    GTEIncremental gte;
    vec<Lit> l, a;
    x.copyTo(l);
    vec<uint64_t> c = toCoeffs({2, 3});
    gte.encode(&S, l, c, 3);
    const int o2 = 2, o3 = 3, o5 = 4;
    EXPECT_EQ(S.clauses,
              (std::vector<DClause>{
                  {N(0), P(o2)}, {N(1), P(o3)}, {N(0), N(1), P(o5)}, {N(o5), P(o3)}, {N(o3), P(o2)}}));
    EXPECT_TRUE(gte.hasEncoding);
    ASSERT_EQ(gte.rootOutputs.size(), 3u);
    EXPECT_EQ(gte.rootOutputs.rbegin()->first, 5u);

    Quiet q1;
    gte.update(&S, 3, a);
    EXPECT_EQ(q1.take(), "Adding assumptions\n");
    EXPECT_EQ(asVector(a), std::vector<Lit>{~mkLit(o5)});

    // The cap 5 stays the overflow output: raising to 4 adds no clause.
    const size_t before = S.clauses.size();
    Quiet q2;
    gte.update(&S, 4, a);
    EXPECT_EQ(q2.take(), "Running incremental\nEntered incremental\nAdding assumptions\n");
    EXPECT_EQ(S.clauses.size(), before);
    EXPECT_EQ(asVector(a), std::vector<Lit>{~mkLit(o5)});
    EXPECT_EQ(gte.currentBound, 4u);

    // Lowering only changes the assumptions.
    Quiet q3;
    gte.update(&S, 2, a);
    EXPECT_EQ(q3.take(), "Adding assumptions\n");
    EXPECT_EQ(S.clauses.size(), before);
    EXPECT_EQ(asVector(a), (std::vector<Lit>{~mkLit(o5), ~mkLit(o3)}));
}

TEST(GTEIncremental, SingleInputIsALeafRoot) {
    for (uint64_t rhs : {0, 4, 5, 9}) {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 1);
        GTEIncremental gte;
        vec<Lit> l, a;
        x.copyTo(l);
        vec<uint64_t> c = toCoeffs({5});
        Quiet q;
        gte.encode(&S, l, c, rhs);
        gte.update(&S, rhs, a);
        EXPECT_TRUE(S.clauses.empty());
        ASSERT_NE(gte.root, nullptr);
        EXPECT_TRUE(gte.root->isLeaf());
        EXPECT_EQ(asVector(a), rhs < 5 ? std::vector<Lit>{~x[0]} : std::vector<Lit>{}) << rhs;
        // A later raise admits the heavy input: it was never forced false.
        gte.update(&S, 5, a);
        EXPECT_TRUE(a.size() == 0);
        EXPECT_EQ(checkBound(S, x, {5}, 5, a, "leaf raised"), 0);
    }
}

// ---------------------------------------------------------------------------
// Every bound, up and down, on one small instance.

TEST(GTEIncremental, EveryBoundFromEveryStart) {
    const std::vector<uint64_t> w = {1, 2, 3, 5};
    // Zigzag through all bounds: far jumps up and down alternate.
    std::vector<uint64_t> order;
    for (uint64_t lo = 0, hi = 12; lo <= hi; lo++, hi--) {
        order.push_back(hi);
        if (lo != hi) order.push_back(lo);
    }
    for (uint64_t start = 0; start <= 12; start++) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 4);
        Harness h(S);
        Quiet q;
        h.encode(asVector(x), w, start);
        h.update(start);
        int wrong = h.check("start " + std::to_string(start));
        for (uint64_t b : order) {
            h.update(b);
            wrong += h.check("start " + std::to_string(start) + " then " + std::to_string(b));
        }
        EXPECT_EQ(wrong, 0) << "start " << start;
    }
}

// ---------------------------------------------------------------------------
// Random chains of updates and joins over small inputs.

struct Pool {
    const char* name;
    std::vector<uint64_t> weights;  // drawn from with repetition; empty: random
    uint64_t lo, hi;                // range of random weights
};

// Bounds worth trying for weights w: the subset sums and their neighbours,
// within the encoding's limit.
std::vector<uint64_t> interestingBounds(const std::vector<uint64_t>& w) {
    std::set<unsigned __int128> sums = {0};
    for (uint64_t x : w) {
        std::set<unsigned __int128> next = sums;
        for (auto s : sums) next.insert(s + x);
        sums.swap(next);
    }
    std::set<uint64_t> out;
    for (auto s : sums)
        for (int d = -1; d <= 1; d++) {
            const __int128 b = (__int128)s + d;
            if (b >= 0 && b <= (__int128)LIMIT) out.insert((uint64_t)b);
        }
    out.insert(LIMIT);
    return std::vector<uint64_t>(out.begin(), out.end());
}

TEST(GTEIncremental, RandomChainsOfUpdatesAndJoins) {
    const std::vector<Pool> pools = {
        {"small", {1, 2, 3, 5, 8, 13}, 0, 0},
        {"equal runs", {4, 4, 4, 7, 7}, 0, 0},
        {"zeros", {0, 0, 1, 6}, 0, 0},
        {"above 2^31", {P31 + 7, P32, P32 + 1, 3 * P31}, 0, 0},
        {"random 40-bit", {}, 1, uint64_t(1) << 40},
        {"random 12", {}, 1, 12},
        {"near 2^62", {P62, P62 + 5, P62 - 3, 1}, 0, 0},
        {"limit", {LIMIT, LIMIT - 1, 2, 1}, 0, 0},
    };
    std::mt19937_64 rng(20261226);
    auto pick = [&](size_t n) { return (size_t)std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); };
    int wrong = 0;
    for (const Pool& pool : pools) {
        for (int chain = 0; chain < 120; chain++) {
            const int n = 1 + (int)pick(6);
            std::vector<uint64_t> w(n);
            for (int i = 0; i < n; i++)
                w[i] = pool.weights.empty() ? std::uniform_int_distribution<uint64_t>(pool.lo, pool.hi)(rng)
                                            : pool.weights[pick(pool.weights.size())];
            // Split the inputs into up to three groups: the first is encoded,
            // the others joined later. Groups may be empty.
            const int groups = 1 + (int)pick(3);
            std::vector<std::vector<int>> members(groups);
            for (int i = 0; i < n; i++) members[pick(groups)].push_back(i);
            const std::vector<uint64_t> bounds = interestingBounds(w);

            Corvalt::Solver S;
            vec<Lit> x = makeInputs(S, n);
            Harness h(S);
            auto part = [&](int g, std::vector<Lit>& lits, std::vector<uint64_t>& ws) {
                for (int i : members[g]) {
                    lits.push_back(x[i]);
                    ws.push_back(w[i]);
                }
            };
            std::string trace = std::string(pool.name) + " w=";
            for (uint64_t v : w) trace += std::to_string(v) + ",";
            Quiet q;
            std::vector<Lit> lits;
            std::vector<uint64_t> ws;
            part(0, lits, ws);
            uint64_t b = bounds[pick(bounds.size())];
            trace += " encode" + std::to_string(members[0].size()) + "@" + std::to_string(b);
            h.encode(lits, ws, b);
            h.update(b);
            wrong += h.check(trace);
            int joined = 1;
            const int steps = 3 + (int)pick(5);
            for (int step = 0; step < steps; step++) {
                if (joined < groups && pick(2) == 0) {
                    lits.clear();
                    ws.clear();
                    part(joined, lits, ws);
                    b = bounds[pick(bounds.size())];
                    trace += " join" + std::to_string(members[joined].size()) + "@" + std::to_string(b);
                    h.join(lits, ws, b);
                    joined++;
                }
                b = bounds[pick(bounds.size())];
                trace += " update@" + std::to_string(b);
                h.update(b);
                wrong += h.check(trace);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------------------
// Fixtures of faults that random self-tests would not reach.

TEST(GTEIncremental, JoinBelowAnEarlierBoundThenRaise) {
    // The old root holds keys 4 and 6 above the join bound 2; the overflow
    // output of the new root must not stand for more than 4, or the later
    // raise to 5 rejects the weight-4 literal alone.
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 4);
    Harness h(S);
    Quiet q;
    h.encode({x[0], x[1], x[2]}, {6, 6, 4}, 9);
    h.update(9);
    EXPECT_EQ(h.check("encoded at 9"), 0);
    h.join({x[3]}, {2}, 2);
    h.update(2);
    EXPECT_EQ(h.check("joined at 2"), 0);
    for (uint64_t b : {5, 3, 8, 12, 4, 18}) {
        h.update(b);
        EXPECT_EQ(h.check("after join, bound " + std::to_string(b)), 0);
    }
}

TEST(GTEIncremental, SumsNearTwoToThe63DoNotWrap) {
    const std::vector<uint64_t> w = {P62, P62 + 5, P62, P62 + 5};
    for (uint64_t rhs : {LIMIT - 1, LIMIT, P62 + 4, P62 + 5}) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 4);
        Harness h(S);
        Quiet q;
        h.encode(asVector(x), w, rhs);
        h.update(rhs);
        EXPECT_EQ(h.check("rhs " + std::to_string(rhs)), 0);
        h.update(P62 - 1);
        EXPECT_EQ(h.check("lowered below every weight"), 0);
        h.update(LIMIT);
        EXPECT_EQ(h.check("raised to the limit"), 0);
    }
}

TEST(GTEIncremental, DegenerateJoins) {
    Quiet q;
    {  // an empty join only moves the bound
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Harness h(S);
        h.encode(asVector(x), {3, 4, 5}, 12);
        sarnek::GTENode* root = h.gte.root;
        const size_t before = S.clauses.size();
        h.join({}, {}, 4);
        EXPECT_EQ(h.gte.root, root);
        EXPECT_EQ(S.clauses.size(), before);  // a lowering adds nothing
        EXPECT_EQ(h.gte.currentBound, 4u);
        h.update(4);
        EXPECT_EQ(h.check("empty join"), 0);
    }
    {  // joining only weights 0 is an empty join
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 4);
        Harness h(S);
        h.encode({x[0], x[1]}, {3, 4}, 5);
        sarnek::GTENode* root = h.gte.root;
        h.join({x[2], x[3]}, {0, 0}, 3);
        EXPECT_EQ(h.gte.root, root);
        h.update(3);
        EXPECT_EQ(h.check("zero-weight join"), 0);
    }
    {  // a join on an empty object encodes
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 3);
        Harness h(S);
        h.join(asVector(x), {2, 2, 3}, 4);
        EXPECT_TRUE(h.gte.hasEncoding);
        h.update(4);
        EXPECT_EQ(h.check("join first"), 0);
    }
    {  // nothing retained: later raises and joins find no tree
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 3);
        Harness h(S);
        h.encode({x[0]}, {0}, 2);
        EXPECT_EQ(h.gte.root, nullptr);
        h.update(7);
        EXPECT_EQ(h.assumptions.size(), 0);
        h.join({}, {}, 9);
        h.join({x[1], x[2]}, {4, 6}, 5);
        h.update(5);
        EXPECT_EQ(h.check("after an empty encode"), 0);
    }
    {  // the encoder facade reports the built flag for PB setting 3
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 3);
        sarnek::Encoder enc(0, 1, 0, 3);
        EXPECT_FALSE(enc.hasPBEncoding());
        vec<Lit> l;
        x.copyTo(l);
        vec<uint64_t> c = toCoeffs({1, 2, 3});
        enc.gteincremental.encode(&S, l, c, 2);
        EXPECT_TRUE(enc.hasPBEncoding());
    }
}

// ---------------------------------------------------------------------------
// Bounds and weights the encoding cannot take end the run.

TEST(GTEIncremental, OverflowExitsWith50) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* name;
        std::vector<uint64_t> w;
        uint64_t encodeRhs, updateRhs, joinWeight, joinRhs;
    } cases[] = {
        {"encode rhs", {1, 2}, LIMIT + 1, 0, 0, 0},
        {"encode weight", {1, LIMIT + 1}, 5, 0, 0, 0},
        {"encode weight 2^64-1", {UINT64_MAX, 1}, 5, 0, 0, 0},
        {"update rhs", {1, 2}, 5, LIMIT + 1, 0, 0},
        {"join rhs", {1, 2}, 5, 5, 1, LIMIT + 1},
        {"join weight", {1, 2}, 5, 5, LIMIT + 1, 5},
    };
    for (const Case& c : cases) {
        auto run = [&c]() {
            fflush(stdout);
            dup2(2, 1);
            Corvalt::Solver S;
            vec<Lit> x = makeInputs(S, 3);
            GTEIncremental gte;
            vec<Lit> l, a, jl;
            l.push(x[0]);
            l.push(x[1]);
            jl.push(x[2]);
            vec<uint64_t> w = toCoeffs(c.w), jw = toCoeffs({c.joinWeight});
            gte.encode(&S, l, w, c.encodeRhs);
            gte.update(&S, c.updateRhs, a);
            gte.join(&S, jl, jw, c.joinRhs, a);
            fprintf(stderr, "no exit\n");
            exit(0);
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(50), "c Overflow in the Encoding\ns UNKNOWN\n") << c.name;
    }
    // The limit itself is accepted.
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 2);
    Harness h(S);
    Quiet q;
    h.encode(asVector(x), {LIMIT, 1}, LIMIT);
    h.update(LIMIT);
    EXPECT_EQ(h.check("limit"), 0);
}

}  // namespace
