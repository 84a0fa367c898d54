// The formula model: weight bookkeeping, variables and names, the filing of
// pseudo-Boolean constraints, the objective conversion, copies and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "MaxSATFormula.h"
#include "test_harness.h"

using namespace sarnek;
using Corvalt::Lit;
using Corvalt::mkLit;
using Corvalt::vec;

namespace {

using harness::clause;

// Builds small formulas in memory and checks what the model makes of them, mostly by turning
// clauses and filed constraints into text with DIMACS numbering (index plus one, minus for a
// negated literal), so that one string comparison covers both content and order. Inputs that make
// the model end the process run through harness::runInChild, which hands back the exit status and
// the captured output. The last test applies the same random operations to a formula and to a
// plain vector model, then compares the two before and after sorting. PB objects made here stay
// owned by the test, which deletes them itself.
std::string show(ClauseView ls) {
    std::string s;
    for (int i = 0; i < ls.size(); i++) {
        if (i) s += ' ';
        s += (Corvalt::sign(ls[i]) ? "-" : "") + std::to_string(Corvalt::var(ls[i]) + 1);
    }
    return s;
}

// Everything addPBConstraint filed, in one line.
std::string filed(const MaxSATFormula& f) {
    // The output is grouped by kind, hard clauses before cardinality before pseudo-Boolean
    // constraints, whatever order they were added in. An empty clause shows as "hard()", an empty
    // cardinality constraint as "card( <= -2)".
    std::string s;
    for (int i = 0; i < f.hardClauses.size(); i++) s += "hard(" + show(f.hardClauses[i].clause) + ") ";
    for (int i = 0; i < f.cardConstraints.size(); i++)
        s += "card(" + show(f.cardConstraints[i]->lits) + " <= " + std::to_string(f.cardConstraints[i]->rhs) +
             ") ";
    for (int i = 0; i < f.pbConstraints.size(); i++) {
        const PB& p = *f.pbConstraints[i];
        s += "pb(";
        for (int j = 0; j < p.lits.size(); j++) {
            // show() takes a whole clause, so a one-literal vector is built to print the literal
            // after its coefficient.
            vec<Lit> one;
            one.push(p.lits[j]);
            s += std::to_string(p.coeffs[j]) + "*" + show(one) + " ";
        }
        s += std::string(p.sign ? "<= " : ">= ") + std::to_string(p.rhs) + ") ";
    }
    // Every part ends in a blank, so the last one is cut off. The guard matters because pop_back
    // on an empty string is undefined.
    if (!s.empty()) s.pop_back();
    return s;
}

// The caller owns the result and must delete it. The coefficients and literals are matched by
// position, so both lists need the same length; nothing here checks that. A true sign means <=, a
// false one >=.
PB* makePB(std::initializer_list<uint64_t> coeffs, std::initializer_list<int> dimacs, int64_t rhs,
           bool sign) {
    PB* p = new PB();
    for (uint64_t c : coeffs) p->coeffs.push(c);
    clause(dimacs).copyTo(p->lits);
    p->rhs = rhs;
    p->sign = sign;
    return p;
}

const uint64_t kMax = UINT64_MAX;

}  // namespace

TEST(Formula, WeightSumAndMaximumLeaveTheHardWeightOut) {
    MaxSATFormula f;
    // On a fresh formula the hard weight is the largest 64-bit value, so both calls must leave the
    // totals at 0.
    f.updateSumWeights(kMax);
    f.setMaximumWeight(kMax);
    EXPECT_EQ(f.getSumWeights(), 0u);
    EXPECT_EQ(f.getMaximumWeight(), 0u);

    f.setMaximumWeight(5);
    f.setMaximumWeight(3);
    EXPECT_EQ(f.getMaximumWeight(), 5u);

    // The excluded value is whatever the hard weight is at the moment: now 10 is skipped by both
    // methods.
    f.setHardWeight(10);
    f.updateSumWeights(10);
    f.setMaximumWeight(10);
    EXPECT_EQ(f.getSumWeights(), 0u);
    EXPECT_EQ(f.getMaximumWeight(), 5u);
    // With the hard weight at 10, the largest 64-bit value is an ordinary weight and replaces the
    // maximum of 5.
    f.setMaximumWeight(kMax);
    f.updateSumWeights(7);
    EXPECT_EQ(f.getMaximumWeight(), kMax);
    EXPECT_EQ(f.getSumWeights(), 7u);
}

// Costs are printed as signed 64-bit numbers, so a sum of 2^63 must be
// refused rather than wrapped.
TEST(Formula, WeightSumOf2To63IsAnInputError) {
    // The refusal ends the process, so it has to happen in a child. The first call lands exactly
    // on the limit and must pass; adding 1 to it makes 2^63.
    auto r = harness::runInChild([] {
        MaxSATFormula f;
        f.updateSumWeights(MaxSATFormula::kMaxSumWeights);
        printf("c reached 2^63-1\n");
        f.updateSumWeights(1);
        printf("c not reached\n");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 50);
    // The search text spans two messages, so it also proves that the error follows the accepted
    // sum directly, with "c not reached" not printed between them.
    EXPECT_NE(r.out.find("c reached 2^63-1\nc Error: "), std::string::npos) << r.out;
    // "s UNKNOWN\n" is ten characters long and must be the last thing printed.
    EXPECT_EQ(r.out.substr(r.out.size() - 10), "s UNKNOWN\n");
}

TEST(Formula, VariablesAndNames) {
    MaxSATFormula f;
    for (int i = 0; i < 7; i++) f.newVar();
    Lit p = f.newLiteral(true);
    EXPECT_EQ(Corvalt::var(p), 7);
    EXPECT_TRUE(Corvalt::sign(p));
    // A literal is stored as twice its variable plus its sign: 2 * 7 + 1 = 15.
    EXPECT_EQ(Corvalt::toInt(p), 15);
    EXPECT_EQ(f.nVars(), 8);

    EXPECT_EQ(f.varID("a"), -1);
    // A new name takes the next free index, here 8 after the variables 0 to 7. Asking for "a"
    // again returns 8 without making a variable, so the count ends at 10, not 11.
    EXPECT_EQ(f.newVarName("a"), 8);
    EXPECT_EQ(f.newVarName("b"), 9);
    EXPECT_EQ(f.newVarName("a"), 8);
    EXPECT_EQ(f.nVars(), 10);
    EXPECT_EQ(f.varToName.at(9), "b");
    EXPECT_EQ(f.varToName.size(), 2u);
}

// The last variable a literal holds is created; the next one, by any of the
// three ways of making a variable, is refused before its literal wraps.
TEST(Formula, NoVariablePastTheLargestLiteral) {
    MaxSATFormula f;
    // This leaves the indices 0 to var_Max - 1 in use, so the next variable is var_Max itself. Its
    // negated literal, 2 * var_Max + 1, is exactly INT_MAX.
    f.raiseVarCount(Corvalt::var_Max);
    Lit last = f.newLiteral(true);
    EXPECT_EQ(Corvalt::var(last), Corvalt::var_Max);
    EXPECT_EQ(Corvalt::toInt(last), INT_MAX);
    EXPECT_THROW(f.newLiteral(), Corvalt::VariableLimitException);
    EXPECT_THROW(f.newVar(), Corvalt::VariableLimitException);
    EXPECT_THROW(f.newVarName("x"), Corvalt::VariableLimitException);
    // A refused call must leave nothing behind: the count is unchanged and the name "x" was not
    // registered.
    EXPECT_EQ(f.nVars(), Corvalt::var_Max + 1);
    EXPECT_EQ(f.varID("x"), -1);
}

TEST(Formula, CountsFollowTheAdders) {
    MaxSATFormula f;
    f.addHardClause(clause({1, -2}));
    f.addSoftClause(4, clause({3}));
    f.addSoftClause(2, clause({1, 2, 3}), clause({4}));
    EXPECT_EQ(f.nHard(), 1);
    EXPECT_EQ(f.nSoft(), 2);
    // Two literals of the hard clause plus one of the first soft clause.
    EXPECT_EQ(f.nTotalLitCount(), 3u);  // the relaxed clause does not count
    EXPECT_EQ(show(f.getSoftClause(1).relaxationLits), "4");
    EXPECT_EQ(f.getSoftClause(0).assumptionLit, Corvalt::lit_Undef);
    EXPECT_EQ(f.getSoftClause(0).weight, 4u);
}

struct FilingCase {
    const char* what;
    std::vector<uint64_t> coeffs;
    std::vector<int> lits;
    int64_t rhs;
    bool sign;  // true: <=
    const char* expected;
};

TEST(Formula, PBConstraintsAreFiledInTheirCheapestForm) {
    // A >= constraint that is no plain clause is turned into <= over the negated literals, with
    // the coefficient sum minus the old bound as the new one. For "weighted >=" that is 2 + 1 - 2
    // = 1, and for the row beyond 2^31 it is 4294967297 - 5 = 4294967292, which 32-bit arithmetic
    // would spoil. Bounds out of reach stay negative, such as 2 - 3 = -1. Unit coefficients give a
    // cardinality constraint, and "at most n-1" becomes one clause saying that some literal is
    // false.
    const FilingCase cases[] = {
        {"at least one", {1, 1, 1}, {1, 2, 3}, 1, false, "hard(1 2 3)"},
        {"at most n-1", {1, 1, 1}, {1, 2, 3}, 2, true, "hard(-1 -2 -3)"},
        {"at least two", {1, 1, 1}, {1, 2, 3}, 2, false, "card(-1 -2 -3 <= 1)"},
        {"at most one", {1, 1, 1}, {1, 2, 3}, 1, true, "card(1 2 3 <= 1)"},
        {"weighted >=", {2, 1}, {1, 2}, 2, false, "pb(2*-1 1*-2 <= 1)"},
        {"weighted <=", {3, 2}, {1, -2}, 4, true, "pb(3*1 2*-2 <= 4)"},
        {"no terms >= 1", {}, {}, 1, false, "hard()"},
        {"no terms >= 2", {}, {}, 2, false, "card( <= -2)"},
        {"unit, beyond reach", {1, 1}, {1, 2}, 3, false, "card(-1 -2 <= -1)"},
        {"sum beyond 2^31",
         {2147483649u, 2147483648u},
         {1, 2},
         5,
         false,
         "pb(2147483649*-1 2147483648*-2 <= 4294967292)"},
    };
    for (const FilingCase& c : cases) {
        MaxSATFormula f;
        PB* p = new PB();
        for (uint64_t x : c.coeffs) p->coeffs.push(x);
        for (int d : c.lits) p->lits.push(harness::lit(d));
        p->rhs = c.rhs;
        p->sign = c.sign;
        f.addPBConstraint(p);
        EXPECT_EQ(filed(f), c.expected) << c.what;
        delete p;
    }
}

TEST(Formula, FlipSignIsAnExactInvolution) {
    // The coefficient is above 32 bits, so a narrowed sum would show. The flip gives sum minus
    // bound: (2^40 + 3) - (-7) = 2^40 + 10, and flipping again gives (2^40 + 3) - (2^40 + 10) =
    // -7.
    const uint64_t big = uint64_t(1) << 40;
    PB* p = makePB({big, 3}, {1, -2}, -7, false);
    p->flipSign();
    EXPECT_TRUE(p->sign);
    EXPECT_EQ(p->rhs, int64_t(big) + 10);
    EXPECT_EQ(show(p->lits), "-1 2");
    p->flipSign();
    EXPECT_FALSE(p->sign);
    EXPECT_EQ(p->rhs, -7);
    EXPECT_EQ(show(p->lits), "1 -2");
    delete p;
}

// The two rows fail at different steps. In the first the coefficients alone add up to 2^63; in the
// second the sum 2^63 - 2 still fits, but subtracting the bound -2 takes it to 2^63.
TEST(Formula, FlipSignOutside64BitsIsAnInputError) {
    const struct {
        const char* what;
        std::vector<uint64_t> coeffs;
        int64_t rhs;
    } cases[] = {
        {"coefficient sum", {uint64_t(INT64_MAX), 1}, 0},
        {"sum minus a negative bound", {uint64_t(INT64_MAX) - 1}, -2},
    };
    for (const auto& c : cases) {
        auto r = harness::runInChild([&] {
            PB p;
            for (uint64_t x : c.coeffs) {
                p.coeffs.push(x);
                p.lits.push(mkLit(p.lits.size()));
            }
            p.rhs = c.rhs;
            p.flipSign();
        });
        EXPECT_EQ(r.status, 50) << c.what;
        EXPECT_NE(r.out.find("c Error: "), std::string::npos) << c.what;
        EXPECT_NE(r.out.find("s UNKNOWN\n"), std::string::npos) << c.what;
    }
}

TEST(Formula, TrivialAndImpossibleConstraintsAreRecognised) {
    // With false as the last argument the bound is "at most": -1 can't be met, and 2 of 2 literals
    // can't be exceeded.
    Card impossible(clause({1, 2}), -1, false), always(clause({1, 2}), 2, false),
        real(clause({1, 2}), 1, false);
    EXPECT_TRUE(impossible.neverHolds());
    EXPECT_FALSE(impossible.alwaysHolds());
    EXPECT_TRUE(always.alwaysHolds());
    EXPECT_FALSE(real.neverHolds() || real.alwaysHolds());

    // Here true means "at least", whereas a true sign in PB means <=. The constructor stores the
    // at-most form, so 2 of 3 true becomes at most 3 - 2 = 1 of the negations.
    Card atLeast(clause({1, 2, 3}), 2, true);  // at least 2 of 3 true
    EXPECT_EQ(show(atLeast.lits), "-1 -2 -3");
    EXPECT_EQ(atLeast.rhs, 1);

    // The left side ranges from 0 to 2 + 3 = 5. A bound of -1 is below that range, 5 covers all of
    // it, and 4 rules out just the case with both literals true.
    PB* a = makePB({2, 3}, {1, 2}, -1, true);
    PB* b = makePB({2, 3}, {1, 2}, 5, true);
    PB* c = makePB({2, 3}, {1, 2}, 4, true);
    EXPECT_TRUE(a->neverHolds());
    EXPECT_TRUE(b->alwaysHolds());
    EXPECT_FALSE(c->neverHolds() || c->alwaysHolds());
    delete a;
    delete b;
    delete c;
}

TEST(Formula, ObjectiveBecomesUnitSoftClauses) {
    // Each nonzero term c * x becomes a soft clause of weight c holding the negation of x, so
    // making x true costs c. The type is 0 in the rows whose largest weight is 1, and 1 otherwise,
    // including when no soft clause results.
    const struct {
        const char* what;
        std::vector<uint64_t> coeffs;
        const char* softs;  // weight:literal ...
        uint64_t sum, max;
        int type;
    } cases[] = {
        {"weighted", {3, 1}, "3:-1 1:-2", 4, 3, 1},
        {"unit coefficients", {1, 1}, "1:-1 1:-2", 2, 1, 0},
        {"empty", {}, "", 0, 0, 1},
        // A zero term costs nothing; a weight-0 soft clause would let an
        // algorithm count it as falsified.
        {"zero coefficient", {0, 1}, "1:-2", 1, 1, 0},
        {"only zero", {0}, "", 0, 0, 1},
    };
    for (const auto& c : cases) {
        MaxSATFormula f;
        f.objective = new ObjectiveFunction();
        for (size_t i = 0; i < c.coeffs.size(); i++) {
            f.objective->coeffs.push(c.coeffs[i]);
            f.objective->lits.push(f.newLiteral());
        }
        f.convertPBtoMaxSAT();
        std::string softs;
        for (int i = 0; i < f.nSoft(); i++)
            softs += (i ? " " : "") + std::to_string(f.getSoftClause(i).weight) + ":" +
                     show(f.getSoftClause(i).clause);
        EXPECT_EQ(softs, c.softs) << c.what;
        EXPECT_EQ(f.getSumWeights(), c.sum) << c.what;
        EXPECT_EQ(f.getMaximumWeight(), c.max) << c.what;
        EXPECT_EQ(f.getProblemType(), c.type) << c.what;
    }
}

TEST(Formula, CopyDropsRelaxationAndConstraints) {
    MaxSATFormula f;
    for (int i = 0; i < 3; i++) f.newVar();
    f.setHardWeight(100);
    f.addSoftClause(4, clause({1, 2}), clause({3}));  // not counted in the literal total
    f.updateSumWeights(4);
    f.setMaximumWeight(4);
    f.addHardClause(clause({-1}));
    f.newVarName("n");
    // Requiring both literals can't be said by one clause, so this must be filed apart from the
    // hard clauses; the copy's hard count of 1 depends on that.
    PB* p = makePB({1, 1}, {1, 2}, 2, false);
    f.addPBConstraint(p);
    delete p;
    f.setInputFormat(1);

    MaxSATFormula* c = f.copyMaxSATFormula();
    // Three plain variables and the named one: the copy keeps the variable but not its name.
    EXPECT_EQ(c->nVars(), 4);
    EXPECT_EQ(c->nInitialVars(), 4);
    EXPECT_EQ(c->nSoft(), 1);
    EXPECT_EQ(c->nHard(), 1);
    EXPECT_EQ(c->getSoftClause(0).relaxationLits.size(), 0);
    EXPECT_EQ(show(c->getSoftClause(0).clause), "1 2");
    // Without its relaxation literal the soft clause counts again, giving 2 + 1 = 3, while the
    // original still counts just the hard literal.
    EXPECT_EQ(c->nTotalLitCount(), 3u);
    EXPECT_EQ(f.nTotalLitCount(), 1u);
    EXPECT_EQ(c->getSumWeights(), 4u);
    EXPECT_EQ(c->getMaximumWeight(), 4u);
    EXPECT_EQ(c->getHardWeight(), 100u);
    EXPECT_EQ(c->nCard(), 0);
    EXPECT_EQ(c->nPB(), 0);
    EXPECT_EQ(c->varToName.size(), 0u);
    EXPECT_EQ(c->getInputFormat(), 0);
    // The copy belongs to the caller.
    delete c;
}

TEST(Formula, SortMovesWholeSoftClauses) {
    MaxSATFormulaExtended f;
    // The weights are 1 to 18 in mixed order, so after sorting position i must hold weight i + 1.
    // Clause length, literals, relaxation and assumption are all derived from the weight, so a
    // part left behind by a move would show.
    const uint64_t weights[] = {5, 1, 3, 9, 2, 8, 7, 4, 6, 10, 12, 11, 15, 14, 13, 16, 18, 17};
    for (uint64_t w : weights) {
        vec<Lit> cl;
        for (uint64_t i = 0; i < w % 4 + 1; i++) cl.push(mkLit(int(w), false));
        f.addSoftClause(w, cl, clause({int(w) + 100}));
        f.getSoftClause(f.nSoft() - 1).assumptionLit = mkLit(int(w) + 200);
    }
    f.sortSoftClauses();
    for (int i = 0; i < f.nSoft(); i++) {
        const Soft& s = f.getSoftClauses()[i];
        EXPECT_EQ(s.weight, uint64_t(i + 1));
        EXPECT_EQ(s.clause.size(), int(s.weight % 4 + 1));
        EXPECT_EQ(Corvalt::var(s.clause[0]), int(s.weight));
        // clause() takes DIMACS numbers, so w + 100 is stored as variable w + 99, unlike the
        // assumption, which mkLit takes as an index.
        EXPECT_EQ(Corvalt::var(s.relaxationLits[0]), int(s.weight) + 99);
        EXPECT_EQ(Corvalt::var(s.assumptionLit), int(s.weight) + 200);
    }
}

// Clauses share one arena per kind, which moves as it grows, and relaxation
// lists are created on first use: every clause must come back as added after
// many additions of both kinds interleaved with relaxation pushes, assumption
// writes, copies of the formula's own clauses (a view into the arena that the
// addition moves) and a sort by weight.
TEST(Formula, ClausesSurviveArenaGrowth) {
    // The expected state of one soft clause. Clause and relaxation literals are DIMACS numbers,
    // but the assumption is a variable index, which is why r and r - 1 appear side by side below.
    struct Ref {
        std::vector<int> lits;
        uint64_t weight;
        std::vector<int> relax;
        int assumption;  // variable, -1 for none
    };
    auto dimacs = [](ClauseView c) {
        std::vector<int> v;
        for (int i = 0; i < c.size(); i++) v.push_back(Corvalt::sign(c[i]) ? -(var(c[i]) + 1) : var(c[i]) + 1);
        return v;
    };
    auto toVec = [](const std::vector<int>& d) {
        vec<Lit> v;
        for (int x : d) v.push(mkLit(std::abs(x) - 1, x < 0));
        return v;
    };

    std::mt19937 rng(99);
    MaxSATFormulaExtended f;
    std::vector<std::vector<int>> hard;
    std::vector<Ref> soft;
    uint64_t nextWeight = 1000000;  // distinct weights: the sorted order is fixed

    // The kinds have separate arenas: a view of one kind outlives any number
    // of additions of the other.
    f.addHardClause(toVec({1, -2, 3}));
    hard.push_back({1, -2, 3});
    const ClauseView hardView = f.getHardClause(0).clause;
    for (int k = 0; k < 5000; k++) {
        f.addSoftClause(nextWeight, toVec({k + 1, -(k + 2)}));
        // The weight is lowered here, after the formula got the same value. Each soft clause uses
        // up one weight, about 25000 at most, so the counter starting at 1000000 stays positive.
        soft.push_back({{k + 1, -(k + 2)}, nextWeight--, {}, -1});
    }
    EXPECT_EQ(dimacs(hardView), hard[0]);
    const ClauseView softView = f.getSoftClause(0).clause;
    for (int k = 0; k < 5000; k++) {
        f.addHardClause(toVec({-(k + 1)}));
        hard.push_back({-(k + 1)});
    }
    EXPECT_EQ(dimacs(softView), soft[0].lits);

    for (int step = 0; step < 20000; step++) {
        const int kind = int(rng() % 8);
        // Lengths run from 0 to 40, so empty clauses occur, and a literal may appear twice in one
        // clause.
        std::vector<int> d(rng() % 41);
        for (int& x : d) x = int(rng() % 5000 + 1) * (rng() % 2 ? 1 : -1);
        if (kind <= 1) {
            f.addHardClause(toVec(d));
            hard.push_back(d);
        } else if (kind <= 3) {
            const uint64_t w = nextWeight--;
            f.addSoftClause(w, toVec(d));
            soft.push_back({d, w, {}, -1});
        } else if (kind == 4) {
            const uint64_t w = nextWeight--;
            std::vector<int> r = {int(rng() % 100 + 6000)};
            f.addSoftClause(w, toVec(d), toVec(r));
            soft.push_back({d, w, r, -1});
        } else if (kind == 5 && !soft.empty()) {
            const int i = int(rng() % soft.size());
            const int r = int(rng() % 100 + 7000);
            f.getSoftClause(i).relaxationLits.push(mkLit(r - 1));
            soft[i].relax.push_back(r);
            // A clause picked again gets a longer relaxation list, but its assumption is
            // overwritten, as in the model.
            f.getSoftClause(i).assumptionLit = mkLit(r - 1);
            soft[i].assumption = r - 1;
        } else if (kind == 6 && !soft.empty()) {
            const int i = int(rng() % soft.size());
            const uint64_t w = nextWeight--;
            // The new clause takes over just the literals; it starts without relaxation or
            // assumption even if its source has them.
            f.addSoftClause(w, f.getSoftClause(i).clause);
            soft.push_back({soft[i].lits, w, {}, -1});
        } else if (!hard.empty()) {
            const int i = int(rng() % hard.size());
            f.addHardClause(f.getHardClause(i).clause);
            hard.push_back(hard[i]);
        }
    }

    auto check = [&](const char* when) {
        // The sizes are compared first, so the loops below can index the model. A failed ASSERT
        // leaves this lambda, not the test.
        ASSERT_EQ(f.nHard(), int(hard.size())) << when;
        ASSERT_EQ(f.nSoft(), int(soft.size())) << when;
        for (int i = 0; i < f.nHard(); i++) ASSERT_EQ(dimacs(f.getHardClause(i).clause), hard[i]) << when << i;
        for (int i = 0; i < f.nSoft(); i++) {
            Soft s = f.getSoftClause(i);
            ASSERT_EQ(dimacs(s.clause), soft[i].lits) << when << i;
            ASSERT_EQ(s.weight, soft[i].weight) << when << i;
            std::vector<int> relax;
            for (int j = 0; j < s.relaxationLits.size(); j++) relax.push_back(var(s.relaxationLits[j]) + 1);
            ASSERT_EQ(relax, soft[i].relax) << when << i;
            ASSERT_EQ(s.assumptionLit == Corvalt::lit_Undef ? -1 : var(s.assumptionLit), soft[i].assumption)
                << when << i;
        }
    };
    check("added ");

    // Clauses added after the relaxation lists exist have none until asked.
    for (int k = 0; k < 50; k++) {
        f.addSoftClause(nextWeight, toVec({k + 1}));
        soft.push_back({{k + 1}, nextWeight--, {}, -1});
    }
    f.sortSoftClauses();
    // With distinct weights there is one sorted order, so neither sort has to be stable for the
    // two to agree.
    std::sort(soft.begin(), soft.end(), [](const Ref& a, const Ref& b) { return a.weight < b.weight; });
    check("sorted ");
}
