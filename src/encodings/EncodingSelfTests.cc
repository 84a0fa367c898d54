#include "EncodingSelfTests.h"

#include <algorithm>
#include <iostream>
#include <random>
#include <vector>

#include "Enc_GTEIncremental.h"
#include "Solver.h"

using Corvalt::Lit;
using Corvalt::vec;

namespace {

// Every line goes out at once: a failure report must not be lost when a
// later test brings the process down.
template <typename... T>
void line(const T&... parts) {
    (std::cout << ... << parts);
    std::cout << std::endl;
}

std::mt19937& engine() {
    static std::random_device device("default");
    static std::mt19937 rng(device());
    return rng;
}

uint32_t draw(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(engine()); }

uint64_t drawWeight(uint64_t lo, uint64_t hi) {
    return std::uniform_int_distribution<uint64_t>(lo, hi)(engine());
}

// The weighted sum bound is met by construction (flag 0: at least the forced
// weight) or broken by it (flag 1: below the forced weight).
uint32_t drawBound(uint32_t flag, uint64_t s) {
    return flag == 0 ? draw((uint32_t)s, (uint32_t)(2 * s + 1)) : draw(0, (uint32_t)(s - 1));
}

bool solve(Corvalt::Solver* S, const vec<Lit>& assumptions) {
    S->conflictBudget = -1;
    S->higherLevelConflictBudget = -1;
    S->propagationBudget = -1;
    assumptions.copyTo(S->assumptions);
    return S->solve_() == Corvalt::l_True;
}

// A random instance: weights in runs of equal values, one fresh variable per
// weight, the literals shuffled so that literal i carries weight w[i], and
// the first u literals forced true.
struct Instance {
    std::vector<uint64_t> w;
    std::vector<Lit> lits;
    Corvalt::Solver* S = nullptr;
    uint32_t u = 0;
    uint64_t s = 0;

    void generate() {
        for (int run = 0; run < 3; run++) {
            const uint32_t count = draw(1, 4);
            const uint64_t weight = drawWeight(1, 10);
            for (uint32_t i = 0; i < count; i++) w.push_back(weight);
        }
        S = new Corvalt::Solver();
        for (size_t i = 0; i < w.size(); i++) lits.push_back(Corvalt::mkLit(S->newVar(true, true)));
        std::shuffle(lits.begin(), lits.end(), engine());
    }

    uint32_t n() const { return (uint32_t)w.size(); }

    void force(uint32_t count) {
        u = count;
        s = 0;
        for (uint32_t i = 0; i < u; i++) {
            S->addClause(lits[i]);
            s += w[i];
        }
    }
};

// Reports a verdict: the expected one plainly, a wrong one as a failure
// followed by the instance. Returns whether it was wrong.
bool judge(bool sat, uint32_t flag) {
    const bool expectedSat = flag == 0;
    if (sat == expectedSat) {
        line(sat ? "SAT" : "UNSAT");
        return false;
    }
    line("TEST FAILED");
    line(sat ? "SAT" : "UNSAT");
    return true;
}

void dumpHard(uint32_t u) {
    for (uint32_t i = 1; i <= u; i++) line(15, " ", i, " 0");
    line("c DONE");
}

}  // namespace

void test_encoding() {
    Instance in;
    in.generate();
    const uint32_t n = in.n();
    in.force(draw(1, n / 4 + 1));

    uint32_t flag = draw(0, 1);
    uint64_t rhs = drawBound(flag, in.s);
    line("Number of lits: ", n);
    line("Number of unit clauses: ", in.u);
    line("RHS: ", rhs);

    vec<Lit> lits;
    vec<uint64_t> coeffs;
    for (uint32_t i = 0; i < n; i++) {
        lits.push(in.lits[i]);
        coeffs.push(in.w[i]);
    }
    sarnek::GTEIncremental gte;
    gte.setIncremental(3);
    vec<Lit> assumptions;
    gte.encode(in.S, lits, coeffs, rhs);

    const uint32_t passes = draw(1, 100);
    for (uint32_t pass = 0; pass < passes; pass++) {
        line("RHS : ", rhs);
        gte.update(in.S, rhs, assumptions);
        line("Encoded");
        if (judge(solve(in.S, assumptions), flag)) {
            line("c RHS ", rhs);
            line("p wcnf ", n, " ", n + in.u, " ", 15);
            for (uint32_t i = 1; i <= n; i++) line(in.w[i - 1], " ", i, " 0");
            dumpHard(in.u);
        }
        flag = draw(0, 1);
        rhs = drawBound(flag, in.s);
    }
    delete in.S;
}

void test_encoding_join() {
    Instance in;
    in.generate();
    const uint32_t n = in.n();
    vec<Lit> lits1, lits2;
    vec<uint64_t> coeffs1, coeffs2;
    for (uint32_t i = 0; i < n; i++) {
        if (draw(0, 1) == 0) {
            lits1.push(in.lits[i]);
            coeffs1.push(in.w[i]);
        } else {
            lits2.push(in.lits[i]);
            coeffs2.push(in.w[i]);
        }
    }
    in.force(draw(1, n / 4 + 1));

    const uint32_t flag = draw(0, 1);
    const uint64_t rhs = drawBound(flag, in.s);
    const uint64_t rhs1 = draw(0, (uint32_t)(2 * in.s + 1));
    // The sizes before the encoder filters the vectors in place.
    const int size1 = lits1.size(), size2 = lits2.size();
    line("Number of lits1: ", size1);
    line("Number of lits2: ", size2);
    line("Number of unit clauses: ", in.u);
    line("RHS1: ", rhs1);
    line("RHS: ", rhs);

    // Weights of the two sets as drawn, for the dump.
    std::vector<uint64_t> w1(coeffs1.size()), w2(coeffs2.size());
    for (int i = 0; i < coeffs1.size(); i++) w1[i] = coeffs1[i];
    for (int i = 0; i < coeffs2.size(); i++) w2[i] = coeffs2[i];

    sarnek::GTEIncremental gte;
    gte.setIncremental(3);
    vec<Lit> assumptions;
    gte.encode(in.S, lits1, coeffs1, rhs1);
    gte.update(in.S, rhs1, assumptions);
    gte.join(in.S, lits2, coeffs2, rhs, assumptions);
    gte.update(in.S, rhs, assumptions);
    line("Encoded");

    if (judge(solve(in.S, assumptions), flag)) {
        line("c RHS1 ", rhs1);
        line("c RHS2 ", rhs);
        line("c Nsoft ", size1);
        line("p wcnf ", n, " ", n + in.u, " ", 15);
        for (size_t i = 0; i < w1.size(); i++) line(w1[i], " ", i + 1, " 0");
        for (size_t j = 0; j < w2.size(); j++) line(w2[j], " ", j + 1, " 0");
        dumpHard(in.u);
    }
    delete in.S;
}

namespace {

// The formula tests read a file in the dump form: weighted unit soft clauses
// on variables 1..n and unit hard clauses. Other files are taken as far as
// they make sense: every variable of the formula exists in the solver, an
// empty soft clause counts for nothing, and an empty hard clause makes the
// instance unsatisfiable.
struct FormulaTest {
    Corvalt::Solver* S = new Corvalt::Solver();
    sarnek::GTEIncremental gte;
    vec<Lit> assumptions;

    explicit FormulaTest(sarnek::MaxSATFormula* F) {
        gte.setIncremental(3);
        const int vars = std::max(F->nSoft(), F->nVars());
        for (int i = 0; i < vars; i++) S->newVar(true, true);
    }
    ~FormulaTest() { delete S; }

    // The first literal and the weight of soft clause i, if it has one.
    static void take(sarnek::MaxSATFormula* F, int i, vec<Lit>& lits, vec<uint64_t>& coeffs) {
        const sarnek::Soft& soft = F->getSoftClause(i);
        if (soft.clause.size() == 0) return;
        lits.push(soft.clause[0]);
        coeffs.push(soft.weight);
    }

    void verdict(sarnek::MaxSATFormula* F) {
        for (int i = 0; i < F->nHard(); i++) {
            sarnek::ClauseView c = F->getHardClause(i).clause;
            S->scratchClause.clear();
            if (c.size() > 0) S->scratchClause.push(c[0]);
            S->addClause_(S->scratchClause);
        }
        line(solve(S, assumptions) ? "SAT" : "UNSAT");
    }
};

}  // namespace

void test_encoding(sarnek::MaxSATFormula* F, uint64_t rhs) {
    FormulaTest t(F);
    vec<Lit> lits;
    vec<uint64_t> coeffs;
    for (int i = 0; i < F->nSoft(); i++) FormulaTest::take(F, i, lits, coeffs);
    t.gte.encode(t.S, lits, coeffs, rhs);
    t.gte.update(t.S, rhs, t.assumptions);
    line("Encoded");
    t.verdict(F);
}

void test_encoding(sarnek::MaxSATFormula* F, uint64_t rhs, uint64_t rhs2, uint64_t nsoft) {
    FormulaTest t(F);
    vec<Lit> lits1, lits2;
    vec<uint64_t> coeffs1, coeffs2;
    for (int i = 0; i < F->nSoft(); i++) {
        if ((uint64_t)i < nsoft)
            FormulaTest::take(F, i, lits1, coeffs1);
        else
            FormulaTest::take(F, i, lits2, coeffs2);
    }
    t.gte.encode(t.S, lits1, coeffs1, rhs);
    t.gte.update(t.S, rhs, t.assumptions);
    t.gte.join(t.S, lits2, coeffs2, rhs2, t.assumptions);
    t.gte.update(t.S, rhs2, t.assumptions);
    t.verdict(F);
}
