// Cardinality encodings: totalizer (all strategies, join and add), modulo
// totalizer, cardinality networks and the ladder, checked against counting
// on every input assignment, plus the exact clause streams of small cases.
#include <algorithm>
#include <climits>

#include "EncodingTestUtil.h"

using namespace enctest;
using sarnek::Encoder;

namespace {

// Names one case in failure messages: label("ladder", 3, 1) gives "ladder n=3 k=1". Tests that
// change the bound append the later value themselves.
std::string label(const char* kind, int n, int64_t k) {
    return std::string(kind) + " n=" + std::to_string(n) + " k=" + std::to_string(k);
}

// ---------------------------------------------------------------------------
// Exact clause streams.

TEST(TotalizerClauses, FourInputsBoundOne) {
    // The recorder keeps clauses in the order and form they are handed over, so a reordered or
    // repeated clause fails the comparison below just as a missing one does.
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 4);
    Encoder enc(0, 1, 0, 1);
    enc.encodeCardinality(&S, x, 1);
    // x0..x3 = 0..3, root o0..o3 = 4..7, left a0 a1 = 8 9, right b0 b1 = 10 11.
    const int o0 = 4, o1 = 5, o2 = 6, o3 = 7, a0 = 8, a1 = 9, b0 = 10, b1 = 11;
    // Children come before the root, and the left child takes the inputs from the end (x2, x3).
    // Clauses run one way only, from true inputs to true outputs. At the root they stop at sum 2,
    // one above the bound: three true inputs such as x0, x2, x3 give a1, which already forces o1
    // against the unit that denies it.
    std::vector<DClause> expected = {{N(2), P(a0)},
                                     {N(3), P(a0)},
                                     {N(3), N(2), P(a1)},
                                     {N(0), P(b0)},
                                     {N(1), P(b0)},
                                     {N(1), N(0), P(b1)},
                                     {N(b0), P(o0)},
                                     {N(b1), P(o1)},
                                     {N(a0), P(o0)},
                                     {N(a0), N(b0), P(o1)},
                                     {N(a1), P(o1)},
                                     {N(o1)},
                                     {N(o2)},
                                     {N(o3)}};
    EXPECT_EQ(S.clauses, expected);
    // Four inputs, four root outputs and two outputs for each child; any extra helper variable
    // would shift the numbers used above.
    EXPECT_EQ(S.nVars(), 12);
    EXPECT_TRUE(enc.hasCardEncoding());
}

TEST(TotalizerClauses, ThreeInputsLeftChildIsLastInput) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    sarnek::Totalizer t(0);
    // build is called directly rather than through the facade, and only the tree is of interest
    // here, so no bound units are looked at.
    t.build(&S, x, 2);
    // Root o0..o2 = 3..5, right child r0 r1 = 6 7 over x0 x1; the left child is x2.
    ASSERT_FALSE(S.clauses.empty());
    // Three inputs, three root outputs and two for the right child. A child made of a single input
    // gets no output variable; its input literal stands in directly.
    EXPECT_EQ(S.nVars(), 8);
    const std::vector<DClause> firstNode = {{N(0), P(6)}, {N(1), P(6)}, {N(1), N(0), P(7)}};
    EXPECT_EQ(std::vector<DClause>(S.clauses.begin(), S.clauses.begin() + 3), firstNode);
    // The root's clauses start at index 3, right after the three of the right child. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(S.clauses[3], (DClause{N(6), P(3)}));  // right alone, count 1
    EXPECT_EQ(S.clauses[5], (DClause{N(2), P(3)}));  // x2 alone, count 1
}

TEST(MTotalizerClauses, ThreeInputsBoundTwo) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    Encoder enc(0, 2, 0, 1);
    enc.encodeCardinality(&S, x, 2);
    // Variables in order of creation: the root's quotient and remainder digits, the same digits
    // for the child over x0 and x1, then the carries of root and child. With modulo 2 the root's
    // count reads 2*U0 + L0.
    const int U0 = 3, L0 = 4, Bu0 = 5, Bl0 = 6, c1 = 7, c2 = 8;
    // The last clause is the bound: 2 is 1*2 + 0, so U0 and L0 may not both hold. With all three
    // inputs true, x0 and x1 give c2, Bu0 and U0; x2 then needs L0 or c1, but U0 excludes L0 and
    // Bu0 excludes c1. The repeated clause on c1 and Bu0 belongs to the expected stream, as
    // recording happens before the solver can drop duplicates.
    std::vector<DClause> expected = {{N(2), P(L0), P(c1)}, {N(Bl0), P(L0), P(c1)}, {N(Bl0), N(2), P(c1)},
                                     {N(c1), P(U0)},       {N(Bu0), P(U0)},        {N(c1), N(Bu0)},
                                     {N(c1), N(Bu0)},      {N(1), P(Bl0), P(c2)},  {N(0), P(Bl0), P(c2)},
                                     {N(0), N(1), P(c2)},  {N(c2), P(Bu0)},        {N(U0), N(L0)}};
    EXPECT_EQ(S.clauses, expected);
    EXPECT_EQ(S.nVars(), 9);
    EXPECT_EQ(enc.mtotalizer.getModulo(), 2);
    EXPECT_EQ(checkCount(S, x, 2, {}, "mtotalizer example"), 0);
}

TEST(LadderClauses, TwoAndThreeLiterals) {
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 2);
        Encoder enc(0, 1, 0, 1);
        enc.encodeAMO(&S, x);
        // The single helper s0 is the negation of x1, and x0 implies s0, so x0 and x1 cannot both
        // be true. With both false s0 is simply true, which keeps "none" allowed.
        EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0), P(2)}, {P(1), P(2)}, {N(1), N(2)}}));
    }
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(0, 1, 0, 1);
        enc.encodeAMO(&S, x);
        const int s0 = 3, s1 = 4;
        // The helpers are ordered, s0 implying s1. Setting x1 needs s1 true and s0 false, x0 needs
        // s0 true, and x2 needs s1 false, so two true inputs always clash. Nothing forces x0 when
        // s0 is true; that gap is what makes this at-most-one instead of exactly-one.
        EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0), P(s0)},
                                                   {N(s0), P(s1)},
                                                   {P(1), N(s1), P(s0)},
                                                   {N(1), P(s1)},
                                                   {N(1), N(s0)},
                                                   {P(2), P(s1)},
                                                   {N(2), N(s1)}}));
    }
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 1);
        Encoder enc(0, 1, 0, 1);
        enc.encodeAMO(&S, x);
        // One literal can never break the limit, so neither a clause nor a helper variable may
        // appear.
        EXPECT_TRUE(S.clauses.empty());
        EXPECT_EQ(S.nVars(), 1);
    }
}

TEST(LadderSemantics, AtMostOne) {
    // Starting at 0 covers the empty input, where checkCount still tests one assignment, the empty
    // one, and expects it to be satisfiable.
    for (int n = 0; n <= 7; n++) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, n);
        sarnek::Ladder ladder;
        ladder.encode(&S, x);
        EXPECT_EQ(checkCount(S, x, 1, {}, label("ladder", n, 1)), 0);
    }
}

TEST(CNetworksClauses, ThreeLiteralsBoundOne) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 3);
    Encoder enc(0, 0, 0, 1);
    enc.encodeCardinality(&S, x, 1);
    // The 11 fresh variables include the padding input, so the network itself accounts for ten of
    // them.
    EXPECT_EQ(S.nVars(), 3 + 11);
    ASSERT_EQ(S.clauses.size(), 17u);
    const int pad = 3;  // the first fresh variable pads the inputs to four
    // The padding input has to be fixed to false: left free it could be counted as a fourth true
    // input. It comes just before the unit for the bound.
    EXPECT_EQ(S.clauses[15], (DClause{N(pad)}));
    // Output i stands for "at least i + 1 inputs are true", so denying output 1 leaves at most
    // one.
    EXPECT_EQ(S.clauses[16], (DClause{dimacs(~enc.cnetworks.outputs()[1])}));
    EXPECT_EQ(checkCount(S, x, 1, {}, "cnetworks example"), 0);
}

TEST(CNetworksClauses, UpdateAddsUnitsBelowTheOldBound) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 8);
    Encoder enc(0, 0, 0, 1);
    enc.encodeCardinality(&S, x, 5);
    const size_t before = S.clauses.size();
    // Going from 5 to 2 denies outputs 2, 3 and 4 only. Output 5 was already denied by the encode
    // call, so the new units cover the range from the new bound up to, but not including, the old
    // one.
    enc.updateCardinality(&S, 2);
    const vec<Lit>& out = enc.cnetworks.outputs();
    EXPECT_EQ(S.since(before),
              (std::vector<DClause>{{dimacs(~out[2])}, {dimacs(~out[3])}, {dimacs(~out[4])}}));
}

// A long chain of blocks (k = 1 over many inputs) is built without deep
// recursion.
TEST(CNetworksClauses, LongBlockChain) {
    Corvalt::Solver S;
    // The size is the point of the test: a builder recursing once per block could exhaust the
    // stack here, while small inputs would never show it.
    vec<Lit> x = makeInputs(S, 100000);
    Encoder enc(0, 0, 0, 1);
    enc.encodeCardinality(&S, x, 1);
    EXPECT_TRUE(enc.hasCardEncoding());
    // Two inputs true is a conflict found by propagation alone.
    S.assumptions.push(x[17]);
    // The pair lies far apart, one near the start and one at the very end, so the conflict has to
    // travel across the chain instead of staying inside one block.
    S.assumptions.push(x[99999]);
    EXPECT_EQ(S.solve_(true, false), Corvalt::l_False);
    // Assumptions persist between solves; without the clear, the two literals above would make the
    // second call unsatisfiable as well.
    S.assumptions.clear();
    S.assumptions.push(x[4242]);
    EXPECT_EQ(S.solve_(true, false), Corvalt::l_True);
}

// ---------------------------------------------------------------------------
// Unit-based bounds through the facade: encode, then tighten; a raise in
// between must not loosen anything (and must not read past the outputs).

struct UnitKind {
    // Goes into the failure labels only.
    const char* name;
    // Second constructor argument of Encoder: 0 selects the networks, 1 the totalizer, 2 the
    // modulo totalizer.
    int cardinality;
    // First constructor argument of Encoder. Only the totalizer rows vary it, to show that unit
    // bounds work the same under each strategy.
    int strategy;
};

const UnitKind kUnitKinds[] = {
    {"cnetworks", 0, 0},
    {"totalizer", 1, 0},
    {"mtotalizer", 2, 0},
    {"totalizer/blocking", 1, 1},
    {"totalizer/assumptions", 1, 2},
    {"totalizer/iterative", 1, 3},
};

// The callers' pattern: encode while unbuilt, update afterwards.
void boundUnits(Encoder& enc, Corvalt::Solver& S, const vec<Lit>& x, int64_t k) {
    // A trivial bound may leave the encoder unbuilt, as the totalizer does for 0 or for the
    // literal count. The next call then encodes from the start over the same inputs, and units
    // added earlier stay in the solver.
    if (enc.hasCardEncoding())
        enc.updateCardinality(&S, k);
    else
        enc.encodeCardinality(&S, x, k);
}

TEST(CardinalitySemantics, UnitBoundsTightenOnly) {
    std::mt19937 rng(12345);
    for (const UnitKind& kind : kUnitKinds) {
        for (int n = 0; n <= 8; n++) {
            // The range runs past both ends on purpose: -1 can never be met, so even the all-false
            // assignment must fail, while n + 1 and n + 2 must exclude nothing.
            for (int64_t k0 = -1; k0 <= n + 2; k0++) {
                Corvalt::Solver S;
                vec<Lit> x = makeInputs(S, n);
                Encoder enc(kind.strategy, kind.cardinality, 0, 1);
                boundUnits(enc, S, x, k0);
                int64_t bound = k0;
                ASSERT_EQ(checkCount(S, x, bound, {}, label(kind.name, n, k0)), 0);
                // The remainder of a negative odd number is -1, so k0 = -1 counts as odd here too.
                // For n of 7 and 8 the odd bounds get the first check only.
                if (n > 6 && k0 % 2) continue;  // keep the largest cases lean

                // A raise, then two tightenings.
                std::vector<int64_t> chain = {k0 + 2};
                for (int step = 0; step < 2; step++) {
                    // Both draws happen before the chain is applied, so bound is still k0 and the
                    // second value may exceed the first. With k0 = 4 the chain might be 6, 1, 3,
                    // and the bounds in force are then 4, 1, 1.
                    int64_t k = std::uniform_int_distribution<int64_t>(-1, std::max<int64_t>(bound, -1))(rng);
                    chain.push_back(k);
                }
                for (int64_t k : chain) {
                    boundUnits(enc, S, x, k);
                    // Units cannot be taken back, so the solver keeps the smallest bound seen so
                    // far, and that is what must be checked after a raise.
                    bound = std::min(bound, k);
                    ASSERT_EQ(
                        checkCount(S, x, bound, {}, label(kind.name, n, k0) + " then " + std::to_string(k)),
                        0);
                }
            }
        }
    }
}

// Deeper trees and larger moduli than the exhaustive cases reach.
TEST(CardinalitySemantics, LargerInputsSampled) {
    std::mt19937 rng(4242);
    for (const UnitKind& kind : kUnitKinds) {
        // With 30 inputs there are 2^30 assignments, too many to enumerate, hence the sampled
        // check.
        for (int n : {13, 30}) {
            for (int64_t k0 : {int64_t(1), int64_t(5), int64_t(10), int64_t(n - 1)}) {
                Corvalt::Solver S;
                vec<Lit> x = makeInputs(S, n);
                Encoder enc(kind.strategy, kind.cardinality, 0, 1);
                boundUnits(enc, S, x, k0);
                ASSERT_EQ(checkCountSampled(S, x, k0, 60, rng, label(kind.name, n, k0)), 0);
                // Integer halving takes 1 to 0, 5 to 2 and 29 to 14, so the tightened bounds
                // include the all-false case.
                boundUnits(enc, S, x, k0 / 2);
                ASSERT_EQ(checkCountSampled(S, x, k0 / 2, 60, rng, label(kind.name, n, k0) + " halved"), 0);
            }
        }
    }
}

// Bounds far above the number of literals hold trivially; nothing derived
// from them may overflow.
TEST(CardinalitySemantics, HugeBoundsThenTighten) {
    for (const UnitKind& kind : kUnitKinds) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 5);
        Encoder enc(kind.strategy, kind.cardinality, 0, 1);
        testing::internal::CaptureStdout();  // the totalizer's notice
        // INT64_MAX is the sharpest value for this: computing k + 1 in the same signed type would
        // already overflow.
        boundUnits(enc, S, x, INT64_MAX);
        // The call is needed even though its text is dropped, because it ends the capture started
        // above.
        testing::internal::GetCapturedStdout();
        // With five inputs a bound of 5 rules nothing out, so all 32 assignments must remain
        // satisfiable.
        ASSERT_EQ(checkCount(S, x, 5, {}, std::string(kind.name) + " huge"), 0);
        boundUnits(enc, S, x, 2);
        ASSERT_EQ(checkCount(S, x, 2, {}, std::string(kind.name) + " huge then 2"), 0);
    }
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 5);
    Encoder enc(3, 1, 0, 1);
    enc.buildCardinality(&S, x, 2);
    vec<Lit> assumptions;
    // From here on the tree covers six literals, so later calls pass enc.lits() and not x, which
    // holds only the first five.
    enc.joinEncoding(&S, makeInputs(S, 1), INT64_MAX);
    enc.incUpdateCardinality(&S, enc.lits(), INT64_MAX, assumptions);
    // No output stands for a count that large, so there is nothing to assume and the vector must
    // stay empty.
    EXPECT_EQ(assumptions.size(), 0);
    enc.incUpdateCardinality(&S, enc.lits(), 3, assumptions);
    EXPECT_EQ(checkCount(S, enc.lits(), 3, assumptions, "iterative huge"), 0);
}

// ---------------------------------------------------------------------------
// Assumption-based totalizer: any sequence of bounds, up or down.

TEST(TotalizerSemantics, AssumptionBoundsGoBothWays) {
    std::mt19937 rng(777);
    for (int strategy : {1, 2, 3}) {
        for (int n = 2; n <= 7; n++) {
            // Stops short of 0 and n, the bounds for which a tree may not be needed at all; the
            // assertion below relies on one existing.
            for (int64_t k0 = 1; k0 < n; k0++) {
                Corvalt::Solver S;
                vec<Lit> x = makeInputs(S, n);
                Encoder enc(0, 1, 0, 1);
                // The strategy is set after construction but before the build, since the build
                // depends on it.
                enc.setIncremental(strategy);
                enc.buildCardinality(&S, x, k0);
                ASSERT_TRUE(enc.hasCardEncoding());
                vec<Lit> assumptions;
                // Under strategy 2 the tree only has clauses up to k0 + 1.
                const int64_t top = strategy == 2 ? k0 : n + 1;
                std::vector<int64_t> chain = {k0};
                for (int step = 0; step < 4; step++)
                    chain.push_back(std::uniform_int_distribution<int64_t>(-1, top)(rng));
                chain.push_back(top);
                chain.push_back(0);
                // The bound lives in the assumptions, not in units, so k itself is checked and no
                // running minimum is kept. A bound of -1 must therefore fail every assignment
                // without leaving a contradiction behind: the chain ends at 0, where the all-false
                // assignment has to succeed in the same solver.
                for (int64_t k : chain) {
                    enc.incUpdateCardinality(&S, x, k, assumptions);
                    ASSERT_EQ(checkCount(S, x, k, assumptions,
                                         label("totalizer/s", n, k0) + std::to_string(strategy) + " at " +
                                             std::to_string(k)),
                              0);
                }
            }
        }
    }
}

TEST(TotalizerIterative, RaiseAddsOnlyTheMissingClauses) {
    RecordingSolver grown, direct;
    // Both solvers start with the same six variables, so equal trees use equal numbers and their
    // clauses can be compared directly.
    vec<Lit> xg = makeInputs(grown, 6), xd = makeInputs(direct, 6);
    Encoder eg(3, 1, 0, 1), ed(3, 1, 0, 1);
    eg.buildCardinality(&grown, xg, 1);
    vec<Lit> assumptions;
    eg.incUpdateCardinality(&grown, xg, 3, assumptions);
    ed.buildCardinality(&direct, xd, 3);

    std::vector<DClause> a = grown.clauses, b = direct.clauses;
    // Raising adds clauses later than a direct build would, so order is ignored. Sorting keeps
    // duplicates, so a clause added twice by the raise still makes the lists differ.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    ASSERT_EQ(assumptions.size(), 1);
    // Denying output 3, "at least four", is the whole bound of 3.
    EXPECT_EQ(assumptions[0], ~eg.outputs()[3]);

    const size_t before = grown.clauses.size();
    vec<Lit> again;
    // Repeating the bound must give the same assumption without handing over a single new clause.
    eg.incUpdateCardinality(&grown, xg, 3, again);
    EXPECT_EQ(grown.clauses.size(), before);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0], assumptions[0]);
}

TEST(TotalizerIterative, BoundAtOrBeyondOutputsNeedsNoAssumption) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 4);
    Encoder enc(3, 1, 0, 1);
    enc.buildCardinality(&S, x, 2);
    vec<Lit> assumptions;
    // Four inputs have outputs 0 to 3, so a bound of 4 would already index one past the end.
    for (int64_t k : {4, 5, 1000}) {
        assumptions.push(x[0]);  // stale content must go
        enc.incUpdateCardinality(&S, x, k, assumptions);
        EXPECT_EQ(assumptions.size(), 0);
    }
    // A bound that does restrict must still work after the large ones.
    enc.incUpdateCardinality(&S, x, 3, assumptions);
    EXPECT_EQ(checkCount(S, x, 3, assumptions, "after large bounds"), 0);
}

TEST(TotalizerBuild, TrivialBounds) {
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(0, 1, 0, 1);
        enc.encodeCardinality(&S, x, 0);
        // A bound of 0 denies each input directly and leaves no tree behind, so the encoder still
        // counts as unbuilt.
        EXPECT_EQ(S.clauses, (std::vector<DClause>{{N(0)}, {N(1)}, {N(2)}}));
        EXPECT_FALSE(enc.hasCardEncoding());
    }
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(0, 1, 0, 1);
        enc.encodeCardinality(&S, x, 3);
        // A bound equal to the literal count holds by itself, so nothing is emitted.
        EXPECT_TRUE(S.clauses.empty());
        EXPECT_FALSE(enc.hasCardEncoding());
    }
    {
        // Under the iterative strategy a later build at the literal count
        // lays out the full tree.
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(3, 1, 0, 1);
        enc.buildCardinality(&S, x, 1);
        enc.buildCardinality(&S, x, 3);
        EXPECT_TRUE(enc.hasCardEncoding());
        EXPECT_EQ(enc.outputs().size(), 3);
    }
    {
        RecordingSolver S;
        vec<Lit> x = makeInputs(S, 3);
        Encoder enc(0, 1, 0, 1);
        testing::internal::CaptureStdout();
        enc.encodeCardinality(&S, x, 5);
        // Unlike the equal case, a bound above the literal count prints this notice and still
        // builds the tree, ready for a later tightening.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "rhs = 5; lits.size()=3\n");
        EXPECT_TRUE(enc.hasCardEncoding());
        // A bound would show up as a clause of one literal, since tree clauses have at least two.
        for (const DClause& c : S.clauses) EXPECT_GT(c.size(), 1u) << "no bound unit expected";
    }
}

// ---------------------------------------------------------------------------
// Join and add under the iterative strategy.

TEST(TotalizerJoin, CountsOldAndNewLiterals) {
    std::mt19937 rng(99);
    for (int n1 = 2; n1 <= 4; n1++) {
        for (int n2 = 1; n2 <= 3; n2++) {
            for (int64_t b1 = 1; b1 < n1; b1++) {
                // Some values coincide for small b1, such as 0 and b1 - 1 when b1 is 1; those
                // cases just run twice.
                for (int64_t b : {int64_t(0), int64_t(1), b1 - 1, b1, b1 + 1, int64_t(n1 + n2)}) {
                    // The old tree at its build bound, or raised to its top first.
                    for (int64_t before : {b1, int64_t(n1 - 1)}) {
                        for (bool viaIncUpdate : {false, true}) {
                            Corvalt::Solver S;
                            vec<Lit> set1 = makeInputs(S, n1), set2 = makeInputs(S, n2), all;
                            set1.copyTo(all);
                            for (int i = 0; i < n2; i++) all.push(set2[i]);
                            Encoder enc(3, 1, 0, 1);
                            enc.buildCardinality(&S, set1, b1);
                            vec<Lit> assumptions;
                            enc.incUpdateCardinality(&S, set1, before, assumptions);
                            const int64_t rhsBefore = enc.totalizer.getCurrentRhs();
                            // Both routes have to agree: the overload that takes the new literals
                            // and the full set joins and bounds in one call, the other branch does
                            // it in two.
                            if (viaIncUpdate) {
                                enc.incUpdateCardinality(&S, set2, all, b, assumptions);
                            } else {
                                enc.joinEncoding(&S, set2, b);
                                enc.incUpdateCardinality(&S, all, b, assumptions);
                            }
                            // Joining and bounding through assumptions leaves the stored bound as
                            // it was before the join, even though b is already in force.
                            EXPECT_EQ(enc.totalizer.getCurrentRhs(), rhsBefore);
                            ASSERT_EQ(enc.lits().size(), n1 + n2);
                            // Old literals come first and the new ones follow in their given
                            // order.
                            for (int i = 0; i < n1 + n2; i++) ASSERT_EQ(enc.lits()[i], all[i]);

                            const std::string what =
                                "join n1=" + std::to_string(n1) + " n2=" + std::to_string(n2) +
                                " b1=" + std::to_string(b1) + " raised=" + std::to_string(before) +
                                " b=" + std::to_string(b);
                            ASSERT_EQ(checkCount(S, all, b, assumptions, what), 0);
                            // Up and down afterwards.
                            for (int step = 0; step < 3; step++) {
                                int64_t k = std::uniform_int_distribution<int64_t>(0, n1 + n2)(rng);
                                enc.incUpdateCardinality(&S, all, k, assumptions);
                                ASSERT_EQ(
                                    checkCount(S, all, k, assumptions, what + " then " + std::to_string(k)),
                                    0);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(TotalizerAdd, MergesTwoTrees) {
    std::mt19937 rng(5);
    for (int n1 = 2; n1 <= 4; n1++) {
        for (int n2 = 2; n2 <= 4; n2++) {
            for (int64_t b1 = 1; b1 < n1; b1++) {
                for (int64_t b2 = 1; b2 < n2; b2++) {
                    Corvalt::Solver S;
                    vec<Lit> set1 = makeInputs(S, n1), set2 = makeInputs(S, n2), all;
                    set1.copyTo(all);
                    for (int i = 0; i < n2; i++) all.push(set2[i]);
                    Encoder a(3, 1, 0, 1), b(3, 1, 0, 1);
                    // Both trees go into one solver, because the merged root has to refer to the
                    // outputs of each.
                    a.buildCardinality(&S, set1, b1);
                    b.buildCardinality(&S, set2, b2);
                    const int64_t rhs = std::uniform_int_distribution<int64_t>(1, n1 + n2 - 1)(rng);
                    a.addCardinality(&S, b, rhs);
                    vec<Lit> assumptions;
                    const std::string what = "add n1=" + std::to_string(n1) + " n2=" + std::to_string(n2);
                    // Goes down to 0, up to the largest bound that still excludes something, then
                    // back. The upward step usually exceeds rhs, so the merged tree must be able
                    // to grow.
                    for (int64_t k : {rhs, int64_t(0), int64_t(n1 + n2 - 1), rhs}) {
                        a.incUpdateCardinality(&S, a.lits(), k, assumptions);
                        ASSERT_EQ(checkCount(S, all, k, assumptions, what + " at " + std::to_string(k)), 0);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Modulo totalizer specifics.

TEST(MTotalizer, KeepsItsFirstModulo) {
    // Declared outside the solvers' scopes so that one object encodes again and again, each time
    // into a new solver with new variables.
    sarnek::MTotalizer mt;
    {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 8);
        mt.encode(&S, x, 6);
        EXPECT_EQ(mt.getModulo(), 3);
    }
    for (int n : {5, 2}) {  // with two inputs the root has no quotient digit
        for (int64_t k = 1; k < n; k++) {
            Corvalt::Solver S;
            vec<Lit> x = makeInputs(S, n);
            mt.encode(&S, x, k);
            // The bounds here are 4 at most, yet the modulo from the first encode with bound 6
            // stays. With five inputs the largest count then reads 1*3 + 2; with two it is 2,
            // below the modulo.
            EXPECT_EQ(mt.getModulo(), 3);
            EXPECT_EQ(checkCount(S, x, k, {}, label("kept modulo", n, k)), 0);
            // Tightening to 0 must rule out the remainder digits as well as any quotient digit.
            mt.update(&S, 0);
            EXPECT_EQ(checkCount(S, x, 0, {}, label("kept modulo then 0", n, k)), 0);
        }
    }
}

TEST(MTotalizer, Prediction) {
    Corvalt::Solver S;
    struct Case {
        int n;
        uint64_t k;
        // The finite rows equal 2 * n * k: 2 * 10 * 3 is 60, and 2 * 1073741823 is 2147483646,
        // just under INT_MAX. One more in k gives 2147483648, which must saturate. The UINT64_MAX
        // row would wrap in 64 bits, and zero literals with k = 1 also expects INT_MAX although
        // the product is 0.
        int expected;
    } cases[] = {
        {10, 3, 60},
        {100000, 50000, INT_MAX},
        {0, 1, INT_MAX},
        {0, 0, 0},
        {1, 1073741823, 2147483646},
        {1, 1073741824, INT_MAX},
        {3, UINT64_MAX, INT_MAX},
    };
    Encoder enc(0, 2, 0, 1);
    for (const Case& c : cases) {
        vec<Lit> lits;
        // These literals name variables that S never created; the prediction may use how many
        // there are but must not touch them in the solver.
        for (int i = 0; i < c.n; i++) lits.push(mkLit(i));
        EXPECT_EQ(enc.predictCardinality(&S, lits, c.k, 0), c.expected) << c.n << " " << c.k;
    }
    // A prediction is a pure estimate: no variable is created and the encoder stays unbuilt.
    EXPECT_EQ(S.nVars(), 0);
    EXPECT_FALSE(enc.hasCardEncoding());
}

}  // namespace
