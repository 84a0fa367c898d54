// The encoder facade: settings, dispatch, error exits, the caller's vectors,
// and the clause helpers of the encoding base.
#include <unistd.h>

#include <functional>

#include "EncodingTestUtil.h"

using namespace enctest;
using sarnek::Encoder;

namespace {

// Each helper is called without and then with the optional last literal. The recorder stores a
// clause before the base solver sees it, so {1, 6} is kept although the unit clause {1} already
// makes it true.
TEST(EncodingsHelpers, BlockingLiteralAndEmptyScratch) {
    RecordingSolver S;
    vec<Lit> x = makeInputs(S, 6);
    sarnek::Encodings enc;
    // Variable index 5 prints as 6 in DIMACS form, so each expected clause ending in 6 is one that
    // carries the blocking literal.
    const Lit b = x[5];
    enc.addUnitClause(&S, x[0]);
    enc.addUnitClause(&S, x[0], b);
    enc.addBinaryClause(&S, x[0], ~x[1]);
    enc.addBinaryClause(&S, x[0], ~x[1], b);
    enc.addTernaryClause(&S, x[0], x[1], x[2]);
    enc.addTernaryClause(&S, x[0], x[1], x[2], b);
    enc.addQuaternaryClause(&S, x[0], x[1], x[2], x[3]);
    enc.addQuaternaryClause(&S, x[0], x[1], x[2], x[3], b);
    EXPECT_EQ(enc.clause.size(), 0);
    vec<Lit> five;
    for (int i = 0; i < 5; i++) five.push(~x[i]);
    enc.addClause(&S, five);
    // Whole vectors are compared, so the number of clauses, their order and the order of literals
    // inside each one all matter.
    EXPECT_EQ(S.clauses, (std::vector<DClause>{{1},
                                               {1, 6},
                                               {1, -2},
                                               {1, -2, 6},
                                               {1, 2, 3},
                                               {1, 2, 3, 6},
                                               {1, 2, 3, 4},
                                               {1, 2, 3, 4, 6},
                                               {-1, -2, -3, -4, -5}}));
    EXPECT_EQ(enc.clause.size(), 0);
}

// The four arguments are incremental strategy, cardinality, at-most-one and PB setting. They
// differ from each other, so swapping two of them in the constructor fails here.
TEST(EncoderSettings, ConstructorOrderAndStrategy) {
    Encoder enc(3, 2, 0, 4);
    EXPECT_EQ(enc.incrementalStrategy, 3);
    EXPECT_EQ(enc.cardinalitySetting, 2);
    EXPECT_EQ(enc.amoSetting, 0);
    EXPECT_EQ(enc.pbSetting, 4);
    // The strategy is held twice, by the encoder and by its totalizer. setIncremental has to
    // change both, or the two would disagree.
    EXPECT_EQ(enc.totalizer.getStrategy(), 3);
    enc.setIncremental(0);
    EXPECT_EQ(enc.incrementalStrategy, 0);
    EXPECT_EQ(enc.totalizer.getStrategy(), 0);
}

// Having built an encoding is not enough: the answer is for the setting in force at the time of
// the call. The cardinality encoding built under 2 no longer counts once the setting is 0.
TEST(EncoderSettings, HasEncodingFollowsTheCurrentSetting) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 4);
    Encoder enc(0, 2, 0, 1);
    enc.encodeCardinality(&S, x, 2);
    EXPECT_TRUE(enc.hasCardEncoding());
    enc.cardinalitySetting = 0;
    EXPECT_FALSE(enc.hasCardEncoding());
    enc.cardinalitySetting = 7;
    EXPECT_FALSE(enc.hasCardEncoding());

    enc.encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 5);
    EXPECT_TRUE(enc.hasPBEncoding());
    // Only setting 1 was encoded, so each other code has to answer false. The query does so even
    // for 3, a setting with which encodePB ends the process.
    for (int setting : {0, 2, 3, 4, 9}) {
        enc.pbSetting = setting;
        EXPECT_FALSE(enc.hasPBEncoding()) << setting;
    }
}

// A result of -1 stands for "no estimate", which callers must tell apart from a size. Asking must
// also leave the solver as it was, with its four inputs and no clauses.
TEST(EncoderPredictions, WithoutAnEstimate) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 4);
    const vec<uint64_t> w = toCoeffs({1, 2, 3, 4});
    for (int setting : {0, 1}) {
        Encoder enc(0, setting, 0, 1);
        EXPECT_EQ(enc.predictCardinality(&S, x, 2, 0), -1);
    }
    for (int setting : {0, 2, 4}) {
        Encoder enc(0, 1, 0, setting);
        EXPECT_EQ(enc.predictPB(&S, x, w, 5), -1);
    }
    EXPECT_EQ(S.nVars(), 4);
    EXPECT_EQ(S.nClauses(), 0);
}

// GTE while its predicted size fits, the adder once the prediction gives up;
// choosing adds nothing to the solver.
TEST(EncoderPredictions, GTEOrAdder) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 10);
    // Each weight is larger than the sum of the smaller ones (3+5=8 < 17, 8+17=25 < 33), so no two
    // subsets share a sum. That keeps sums from merging and makes the predicted GTE large.
    const vec<uint64_t> w = toCoeffs({3, 5, 17, 33, 65, 129, 257, 513, 1025, 2049});
    Encoder enc(0, 1, 0, 0);
    // The call does two things: it returns the predicted size and it stores its choice in
    // pbSetting. The predictPB call below relies on that stored choice to reach the same estimate.
    const int n = enc.selectGTEOrAdder(&S, x, w, 2000);
    EXPECT_EQ(enc.pbSetting, sarnek::PB_GTE);
    EXPECT_EQ(n, enc.predictPB(&S, x, w, 2000));
    EXPECT_GT(n, 100);
    // The limit is inclusive. At n - 1 the prediction is one too large and the adder is chosen,
    // with n still returned; at n it fits and GTE comes back.
    enc.gte.predictLimit = n - 1;
    EXPECT_EQ(enc.selectGTEOrAdder(&S, x, w, 2000), n);
    EXPECT_EQ(enc.pbSetting, sarnek::PB_ADDER);
    enc.gte.predictLimit = n;
    enc.selectGTEOrAdder(&S, x, w, 2000);
    EXPECT_EQ(enc.pbSetting, sarnek::PB_GTE);
    EXPECT_EQ(S.nVars(), 10);
    EXPECT_EQ(S.nClauses(), 0);
}

// The PB encodings filter and reorder what they are given; the facade hands
// them copies.
TEST(EncoderCopies, CallerVectorsUnchanged) {
    // Setting 3 is left out because encodePB exits the process for it.
    for (int setting : {0, 1, 2, 4}) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 5);
        vec<Lit> lits;
        x.copyTo(lits);
        // With bound 10 these weights invite changes: 0 never matters, 20 alone breaks the bound,
        // and 9 before 3 and a repeated 3 give a sort something to move.
        const vec<uint64_t> original = toCoeffs({9, 0, 3, 20, 3});
        vec<uint64_t> coeffs;
        original.copyTo(coeffs);
        Encoder enc(0, 1, 0, setting);
        // Prediction gets the same vectors first, so a change made by either call shows up in the
        // comparison below.
        if (setting == 1) enc.predictPB(&S, lits, coeffs, 10);
        enc.encodePB(&S, lits, coeffs, 10);
        ASSERT_EQ(lits.size(), 5);
        ASSERT_EQ(coeffs.size(), 5);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(lits[i], x[i]);
            EXPECT_EQ(coeffs[i], original[i]);
        }
    }
    for (int setting : {0, 1, 2}) {
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 5);
        vec<Lit> lits;
        x.copyTo(lits);
        Encoder enc(0, setting, 0, 1);
        enc.encodeCardinality(&S, lits, 2);
        ASSERT_EQ(lits.size(), 5);
        for (int i = 0; i < 5; i++) EXPECT_EQ(lits[i], x[i]);
    }
}

// ---------------------------------------------------------------------------
// Error exits: the message and "s UNKNOWN" on standard output, status 50.
// Death tests read standard error, so the child sends its output there.

void toStderr() {
    // Flush before switching, or text still buffered for the old standard output would come out on
    // standard error and mix with what the test matches.
    fflush(stdout);
    dup2(2, 1);
}

// Both strings are borrowed pointers and must outlive the check. The message ends up in a regular
// expression, so its dots match any character.
struct ErrorCase {
    const char* name;
    std::function<void()> run;
    const char* message;
};

// The message must be followed directly by the status line, though other output may come before
// it. A run that returns instead of exiting fails the test.
void expectErrorExit(const ErrorCase& c) {
    EXPECT_EXIT(
        {
            toStderr();
            c.run();
        },
        testing::ExitedWithCode(50), std::string(c.message) + "s UNKNOWN\n")
        << c.name;
}

TEST(EncoderErrors, UnsupportedSettingsExitWith50) {
    // In this style the child starts the test binary again and runs this test afresh up to the
    // death statement, so the code leading there must behave the same each time.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const char* E1 = "Error: Invalid cardinality encoding.\n";
    const char* E2 = "Error: Cardinality encoding does not support incrementality.\n";
    const char* E3 = "Error: Invalid PB encoding.\n";
    const char* E4 = "Error: Invalid at-most-one encoding.\n";
    const char* OVERFLOW = "c Overflow in the Encoding\n";
    const char* STRATEGY = "Error: No incremental strategy.\n";

    // The solver and its four inputs are created when the returned function runs, so each case
    // starts fresh inside its own child. f is captured by value because the parameter is gone by
    // then.
    auto withSolver = [](std::function<void(Corvalt::Solver&, vec<Lit>&)> f) {
        return [f]() {
            Corvalt::Solver S;
            vec<Lit> x = makeInputs(S, 4);
            f(S, x);
        };
    };
    const std::vector<ErrorCase> cases = {
        {"encodeCardinality 3",
         withSolver([](auto& S, auto& x) { Encoder(0, 3, 0, 1).encodeCardinality(&S, x, 2); }), E1},
        {"updateCardinality -1",
         withSolver([](auto& S, auto&) { Encoder(0, -1, 0, 1).updateCardinality(&S, 2); }), E1},
        {"predictCardinality 5",
         withSolver([](auto& S, auto& x) { Encoder(0, 5, 0, 1).predictCardinality(&S, x, 2, 0); }), E1},
        {"buildCardinality 2",
         withSolver([](auto& S, auto& x) { Encoder(3, 2, 0, 1).buildCardinality(&S, x, 2); }), E2},
        {"buildCardinality 0",
         withSolver([](auto& S, auto& x) { Encoder(3, 0, 0, 1).buildCardinality(&S, x, 2); }), E2},
        {"incUpdateCardinality 2", withSolver([](auto& S, auto& x) {
             vec<Lit> a;
             Encoder(3, 2, 0, 1).incUpdateCardinality(&S, x, 2, a);
         }),
         E2},
        {"joinEncoding 0", withSolver([](auto& S, auto& x) { Encoder(3, 0, 0, 1).joinEncoding(&S, x, 2); }),
         E2},
        {"addCardinality other side", withSolver([](auto& S, auto&) {
             // This side's setting 1 supports incrementality, so the error has to come from
             // checking the encoder passed in. The next row swaps the roles.
             Encoder a(3, 1, 0, 1), b(3, 2, 0, 1);
             a.addCardinality(&S, b, 2);
         }),
         E2},
        {"addCardinality this side", withSolver([](auto& S, auto&) {
             Encoder a(3, 0, 0, 1), b(3, 1, 0, 1);
             a.addCardinality(&S, b, 2);
         }),
         E2},
        {"encodePB 3", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 3).encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 3);
         }),
         E3},
        {"updatePB 3", withSolver([](auto& S, auto&) { Encoder(0, 1, 0, 3).updatePB(&S, 3); }), E3},
        {"predictPB 3", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 3).predictPB(&S, x, toCoeffs({1, 2, 3, 4}), 3);
         }),
         E3},
        {"encodePB 5", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 5).encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 3);
         }),
         E3},
        {"encodeAMO 1", withSolver([](auto& S, auto& x) { Encoder(0, 1, 1, 1).encodeAMO(&S, x); }), E4},
        {"totalizer strategy 4", withSolver([](auto& S, auto& x) {
             // The constructor takes strategy 4 without complaint; the error is due only once the
             // encoding is used.
             Encoder e(4, 1, 0, 1);
             e.buildCardinality(&S, x, 2);
             vec<Lit> a;
             e.incUpdateCardinality(&S, x, 1, a);
         }),
         STRATEGY},
        {"gte rhs", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 1).encodePB(&S, x, toCoeffs({1, 2, 3, 4}), sarnek::GTE_LIMIT + 1);
         }),
         OVERFLOW},
        {"gte weight", withSolver([](auto& S, auto& x) {
             // The right-hand side is a harmless 10, so the weight must be checked by itself, even
             // though a literal that heavy could simply be forced false.
             Encoder(0, 1, 0, 1).encodePB(&S, x, toCoeffs({1, sarnek::GTE_LIMIT + 1, 3, 4}), 10);
         }),
         OVERFLOW},
        {"gtecluster rhs", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 2).encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 2147483647ULL);
         }),
         OVERFLOW},
        {"gtecluster weight", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 2).encodePB(&S, x, toCoeffs({1, 2147483647ULL, 3, 4}), 10);
         }),
         OVERFLOW},
        {"swc rhs", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 0).encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 2147483647ULL);
         }),
         OVERFLOW},
        {"swc weight", withSolver([](auto& S, auto& x) {
             Encoder(0, 1, 0, 0).encodePB(&S, x, toCoeffs({1, 2, 2147483647ULL, 4}), 10);
         }),
         OVERFLOW},
        {"swc update", withSolver([](auto& S, auto& x) {
             // The first bound, 5, is legal, which leaves updatePB to make its own range check on
             // the new one.
             Encoder e(0, 1, 0, 0);
             e.encodePB(&S, x, toCoeffs({1, 2, 3, 4}), 5);
             e.updatePB(&S, 2147483647ULL);
         }),
         OVERFLOW},
    };
    for (const ErrorCase& c : cases) expectErrorExit(c);
}

// What each row of the encoding table claims, the facade does: a new row
// whose dispatch is missing or whose flags are wrong fails here.
TEST(EncodingTable, FacadeKeepsEveryRowsClaims) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const sarnek::EncodingRow& row : sarnek::kCardinalityEncodings) {
        const std::string name = std::string("cardinality ") + std::to_string(row.code);
        // row may be captured by reference because it names an element of the table, which
        // outlives the loop. Strategy 3 is used here since the iterative calls need one.
        auto withRow = [&row](std::function<void(Encoder&, Corvalt::Solver&, vec<Lit>&)> f) {
            return [&row, f]() {
                Corvalt::Solver S;
                vec<Lit> x = makeInputs(S, 4);
                Encoder enc(3, row.code, 0, 1);
                f(enc, S, x);
            };
        };
        ASSERT_TRUE(row.facade) << name;  // every cardinality encoding is the facade's
        {
            Corvalt::Solver S;
            vec<Lit> x = makeInputs(S, 4);
            Encoder enc(0, row.code, 0, 1);
            // Prediction has to come first, while the solver holds nothing but the inputs.
            EXPECT_EQ(enc.predictCardinality(&S, x, 2, 1000) >= 0, row.predicts) << name;
            // Of the 16 assignments, 1+4+6 = 11 have at most two true inputs. After the update to
            // 1 only 1+4 = 5 may remain satisfiable in the same solver.
            enc.encodeCardinality(&S, x, 2);
            EXPECT_EQ(checkCount(S, x, 2, {}, name), 0);
            enc.updateCardinality(&S, 1);
            EXPECT_EQ(checkCount(S, x, 1, {}, name + " updated"), 0);
        }
        if (row.iterative) {
            // The tightened bound may depend on the returned assumptions, so they go to
            // checkCount, which adds them to each solve. No exit is expected, so the function is
            // called at once in this process.
            withRow([&name](Encoder& enc, Corvalt::Solver& S, vec<Lit>& x) {
                vec<Lit> assumptions;
                enc.buildCardinality(&S, x, 2);
                enc.incUpdateCardinality(&S, x, 1, assumptions);
                EXPECT_EQ(checkCount(S, x, 1, assumptions, name + " iterative"), 0);
            })();
        } else {
            // name lives until the end of this loop step, and the check is finished before that,
            // so lending its characters is fine.
            expectErrorExit({name.c_str(), withRow([](Encoder& enc, Corvalt::Solver& S, vec<Lit>& x) {
                                 enc.buildCardinality(&S, x, 2);
                             }),
                             "Error: Cardinality encoding does not support incrementality.\n"});
        }
    }

    const std::vector<uint64_t> w = {1, 2, 3, 4};
    for (const sarnek::EncodingRow& row : sarnek::kPBEncodings) {
        const std::string name = std::string("pb ") + std::to_string(row.code);
        if (!row.facade) {
            // A row not offered by the facade must be refused with the error exit; its other flags
            // are not looked at.
            expectErrorExit({name.c_str(),
                             [&row, &w]() {
                                 Corvalt::Solver S;
                                 vec<Lit> x = makeInputs(S, 4);
                                 Encoder(0, 1, 0, row.code).encodePB(&S, x, toCoeffs(w), 5);
                             },
                             "Error: Invalid PB encoding.\n"});
            continue;
        }
        Corvalt::Solver S;
        vec<Lit> x = makeInputs(S, 4);
        Encoder enc(0, 1, 0, row.code);
        EXPECT_EQ(enc.predictPB(&S, x, toCoeffs(w), 5) >= 0, row.predicts) << name;
        // Nine of the 16 subsets of {1, 2, 3, 4} sum to at most 5. After the update to 3 five are
        // left: the empty one, {1}, {2}, {3} and {1, 2}.
        enc.encodePB(&S, x, toCoeffs(w), 5);
        EXPECT_EQ(checkBound(S, x, w, 5, {}, name), 0);
        enc.updatePB(&S, 3);
        EXPECT_EQ(checkBound(S, x, w, 3, {}, name + " updated"), 0);
    }
}

// Limits themselves are accepted.
TEST(EncoderErrors, LimitValuesAreAccepted) {
    Corvalt::Solver S;
    vec<Lit> x = makeInputs(S, 2);
    for (int setting : {0, 2}) {
        Encoder enc(0, 1, 0, setting);
        // 2147483646 is one below the value that the error cases reject. The two weights add up to
        // 2147483647, so the limit holds for each weight and not for their sum.
        enc.encodePB(&S, x, toCoeffs({2147483646ULL, 1}), setting == 0 ? 3 : 2147483646ULL);
        enc.updatePB(&S, 2);
    }
    // Nothing is solved here. Getting this far is the result, because an overflow would have ended
    // the whole process with status 50.
    SUCCEED();
}

}  // namespace
