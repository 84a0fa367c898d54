// Records of one MaxSAT / pseudo-Boolean problem: soft and hard clauses,
// cardinality and pseudo-Boolean constraints, and the OPB objective.
//
// The containers relocate their elements with realloc, so every record here
// must stay trivially relocatable: it holds only Corvalt::vec members and
// plain values, never a pointer into itself. Corvalt::vec does not run element
// destructors either, which is why MaxSATFormula releases its clause records
// by hand.
#ifndef SARNEK_FORMULATYPES_H
#define SARNEK_FORMULATYPES_H

#include <cstdint>

#include "SolverTypes.h"

namespace sarnek {

// One soft clause: its literals, its weight, and the literals an algorithm
// attaches to it (an assumption literal, relaxation literals).
struct Soft {
    Corvalt::vec<Corvalt::Lit> clause;
    uint64_t weight = 0;
    Corvalt::Lit assumptionLit = Corvalt::lit_Undef;
    Corvalt::vec<Corvalt::Lit> relaxationLits;

    Soft() = default;
    Soft(const Corvalt::vec<Corvalt::Lit>& lits, uint64_t w) : weight(w) { lits.copyTo(clause); }
    Soft(const Soft& o) : weight(o.weight), assumptionLit(o.assumptionLit) {
        o.clause.copyTo(clause);
        o.relaxationLits.copyTo(relaxationLits);
    }
    // Moves steal the literal arrays: sorting soft clauses by weight must not
    // copy every clause.
    Soft(Soft&& o) noexcept
        : clause(static_cast<Corvalt::vec<Corvalt::Lit>&&>(o.clause)),
          weight(o.weight),
          assumptionLit(o.assumptionLit),
          relaxationLits(static_cast<Corvalt::vec<Corvalt::Lit>&&>(o.relaxationLits)) {}
    Soft& operator=(const Soft& o) {
        if (this != &o) {
            o.clause.copyTo(clause);
            o.relaxationLits.copyTo(relaxationLits);
            weight = o.weight;
            assumptionLit = o.assumptionLit;
        }
        return *this;
    }
    Soft& operator=(Soft&& o) noexcept {
        clause = static_cast<Corvalt::vec<Corvalt::Lit>&&>(o.clause);
        relaxationLits = static_cast<Corvalt::vec<Corvalt::Lit>&&>(o.relaxationLits);
        weight = o.weight;
        assumptionLit = o.assumptionLit;
        return *this;
    }
};

struct HardClause {
    Corvalt::vec<Corvalt::Lit> clause;

    HardClause() = default;
    HardClause(const HardClause& o) { o.clause.copyTo(clause); }
    HardClause& operator=(const HardClause& o) {
        if (this != &o) o.clause.copyTo(clause);
        return *this;
    }
};

// At most rhs of lits are true.
struct Card {
    Corvalt::vec<Corvalt::Lit> lits;
    int64_t rhs = 0;

    Card() = default;
    // With sign set, "at least rhs of lits" becomes "at most n - rhs of the
    // negated lits".
    Card(const Corvalt::vec<Corvalt::Lit>& ls, int64_t k, bool sign) : rhs(k) {
        ls.copyTo(lits);
        if (sign) {
            for (int i = 0; i < lits.size(); i++) lits[i] = ~lits[i];
            rhs = (int64_t)lits.size() - rhs;
        }
    }

    // The constraint cannot hold / holds under every assignment. A loader
    // adds the empty clause for the first and nothing for the second.
    bool neverHolds() const { return rhs < 0; }
    bool alwaysHolds() const { return rhs >= (int64_t)lits.size(); }
};

// sum coeffs[i] * lits[i] >= rhs (sign false) or <= rhs (sign true).
// Coefficients are non-negative and at most INT64_MAX; the readers check
// that, and that their sum fits as well.
struct PB {
    Corvalt::vec<uint64_t> coeffs;
    Corvalt::vec<Corvalt::Lit> lits;
    int64_t rhs = 0;
    bool sign = false;

    PB() = default;
    PB(const Corvalt::vec<Corvalt::Lit>& ls, const Corvalt::vec<uint64_t>& cs, int64_t k, bool s)
        : rhs(k), sign(s) {
        ls.copyTo(lits);
        cs.copyTo(coeffs);
    }

    // States the same constraint in the other direction:
    // sum c*l >= k  <=>  sum c*~l <= S - k, with S the sum of the coefficients.
    // Ends the process with status 50 when S or S - k leaves signed 64 bits.
    void flipSign();

    // Only meaningful in the "<=" direction, where every record of the
    // formula is kept.
    bool neverHolds() const { return sign && rhs < 0; }
    bool alwaysHolds() const;
};

// The OPB objective: minimise sum coeffs[i] * lits[i] + constant.
struct ObjectiveFunction {
    Corvalt::vec<uint64_t> coeffs;
    Corvalt::vec<Corvalt::Lit> lits;
    int64_t constant = 0;
};

}  // namespace sarnek

#endif
