// Records of one MaxSAT / pseudo-Boolean problem: the views through which
// soft and hard clauses are read, cardinality and pseudo-Boolean
// constraints, and the OPB objective.
//
// The clauses themselves live in the formula's clause stores
// (ClauseStore.h); the views below are built at each access and point into
// them. The containers of the other records relocate their elements with
// realloc, so those records hold only Corvalt::vec members and plain values,
// never a pointer into themselves.
#ifndef SARNEK_FORMULATYPES_H
#define SARNEK_FORMULATYPES_H

#include <cassert>
#include <cstdint>
#include <cstring>

#include "SolverTypes.h"

namespace sarnek {

// The literals of one clause, read-only, with the reading interface of a
// vec<Lit> (size, operator[], copyTo). Cheap to build and to pass by value.
// It points into the storage it was taken from: it stays valid until that
// storage grows (the next clause of the same kind added to the formula) or
// is freed. A vec<Lit> converts to it, so a function taking a ClauseView
// accepts both.
class ClauseView {
  public:
    ClauseView() = default;
    ClauseView(const Corvalt::Lit* lits, int n) : lits_(lits), size_(n) {}
    ClauseView(const Corvalt::vec<Corvalt::Lit>& v) : lits_(v.data()), size_(v.size()) {}

    int size() const { return size_; }
    Corvalt::Lit operator[](int i) const {
        assert(i >= 0 && i < size_);
        return lits_[i];
    }
    Corvalt::Lit last() const {
        assert(size_ > 0);
        return lits_[size_ - 1];
    }
    const Corvalt::Lit* data() const { return lits_; }
    const Corvalt::Lit* begin() const { return lits_; }
    const Corvalt::Lit* end() const { return lits_ + size_; }

    void copyTo(Corvalt::vec<Corvalt::Lit>& out) const {
        if (lits_ == out.data() && size_ <= out.size()) {  // a view of out itself
            out.shrink_(out.size() - size_);
            return;
        }
        out.clear();
        out.growTo(size_);
        if (size_ > 0) memcpy(out.data(), lits_, sizeof(Corvalt::Lit) * size_t(size_));
    }

  private:
    const Corvalt::Lit* lits_ = nullptr;
    int size_ = 0;
};

// A hard clause as the formula hands it out.
struct HardClause {
    ClauseView clause;
};

// A soft clause as the formula hands it out: its literals, and references to
// its weight and to the literals an algorithm attaches to it (an assumption
// literal, relaxation literals), which may be changed through it. Like a
// reference into a growing vector, it must not be kept across the addition
// of a soft clause.
struct Soft {
    ClauseView clause;
    uint64_t& weight;
    Corvalt::Lit& assumptionLit;
    Corvalt::vec<Corvalt::Lit>& relaxationLits;
};

// The same, read from a const formula.
struct ConstSoft {
    ClauseView clause;
    uint64_t weight;
    Corvalt::Lit assumptionLit;
    const Corvalt::vec<Corvalt::Lit>& relaxationLits;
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
