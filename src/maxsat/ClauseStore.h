// Clause storage of the formula: the literals of all clauses of one kind back
// to back in one arena, and a small record per clause naming its place there.
//
// Reading a large input is dominated by storing it, and what costs is one
// allocation per clause and the fresh pages each touches. With an arena the
// reader writes literals sequentially into memory sized ahead from the input
// size, and nothing is allocated per clause. Hard clauses are only ever
// appended, so a hard clause is just the arena position where it ends
// (8 bytes). A soft clause also carries its weight and its assumption literal
// (24 bytes); its relaxation literals live beside the records and are
// created only when a search first asks for them, so reading never pays for
// them.
//
// Clauses are read through views (FormulaTypes.h) built at each access.
// Adding a clause may move the arena and the records of its kind, so a view
// must not be kept across the addition of a clause of the same kind, the
// rule for references into any growing vector. The two kinds never share
// storage: adding a hard clause leaves every soft view valid and the other
// way round, as when each clause had its own array.
#ifndef SARNEK_CLAUSESTORE_H
#define SARNEK_CLAUSESTORE_H

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "FormulaTypes.h"
#include "SolverTypes.h"

namespace sarnek {

// A growing array of literals with 64-bit sizes: one arena may hold more
// than 2^31 literals, which a vec cannot. It grows through realloc, which
// moves large blocks by remapping their pages instead of copying them. A
// failed growth throws OutOfMemoryException and leaves the arena as it was.
class LiteralArena {
  public:
    LiteralArena() = default;
    ~LiteralArena() { std::free(lits_); }
    LiteralArena(const LiteralArena&) = delete;
    LiteralArena& operator=(const LiteralArena&) = delete;

    uint64_t size() const { return size_; }
    uint64_t capacity() const { return cap_; }
    Corvalt::Lit* data() { return lits_; }
    const Corvalt::Lit* data() const { return lits_; }

    // Room for n literals in all.
    void reserve(uint64_t n) {
        if (n > cap_) reallocTo(n);
    }
    // Room for at least one more literal: half as much again, or want when
    // that is more.
    void grow(uint64_t want = 0);

    void push(Corvalt::Lit p) {
        if (size_ == cap_) grow();
        lits_[size_++] = p;
    }
    // Appends the literals of c, which may be a view into this arena.
    void append(ClauseView c);
    // Sets the size within the capacity: the reader writes literals in place
    // and then tells the arena where it stopped, or drops a clause it read.
    void resize(uint64_t n) {
        assert(n <= cap_);
        size_ = n;
    }
    // Gives back the capacity beyond the size.
    void shrinkToFit();
    // Frees the literals; the arena is empty afterwards.
    void release();

  private:
    void reallocTo(uint64_t n);

    Corvalt::Lit* lits_ = nullptr;
    uint64_t size_ = 0;
    uint64_t cap_ = 0;
};

class HardClauseStore {
  public:
    int size() const { return ends_.size(); }
    HardClause operator[](int i) const {
        const uint64_t begin = i > 0 ? ends_[i - 1] : 0;
        return HardClause{ClauseView(lits_.data() + begin, int(ends_[i] - begin))};
    }
    void add(ClauseView lits) {
        lits_.append(lits);
        ends_.push(lits_.size());
    }

    // The reader's side: the literals past the last clause become a clause.
    LiteralArena& literals() { return lits_; }
    void fileTail() { ends_.push(lits_.size()); }

    void shrinkToFit();

  private:
    LiteralArena lits_;
    Corvalt::vec<uint64_t> ends_;  // clause i ends where clause i + 1 begins
};

class SoftClauseStore {
  public:
    int size() const { return records_.size(); }
    Soft operator[](int i) {
        SoftRecord& r = records_[i];
        if (i >= relaxation_.size()) relaxation_.growTo(records_.size());
        return Soft{view(r), r.weight, r.assumptionLit, relaxation_[i]};
    }
    ConstSoft operator[](int i) const {
        const SoftRecord& r = records_[i];
        return ConstSoft{view(r), r.weight, r.assumptionLit,
                         i < relaxation_.size() ? relaxation_[i] : noRelaxation()};
    }
    void add(uint64_t weight, ClauseView lits, ClauseView relaxation);

    // The reader's side: the literals from begin to the end of the arena
    // become a clause of the given weight.
    LiteralArena& literals() { return lits_; }
    void fileTail(uint64_t weight, uint64_t begin) {
        records_.push(SoftRecord{weight, begin, uint32_t(lits_.size() - begin), Corvalt::lit_Undef});
    }

    // Ascending weight, unstable: the order std::sort gives the records
    // compared by weight. Relaxation and assumption literals move with their
    // clauses.
    void sortByWeight();

    void shrinkToFit();

  private:
    struct SoftRecord {
        uint64_t weight;
        uint64_t begin;
        uint32_t size;
        Corvalt::Lit assumptionLit;
    };

    ClauseView view(const SoftRecord& r) const { return ClauseView(lits_.data() + r.begin, int(r.size)); }
    static const Corvalt::vec<Corvalt::Lit>& noRelaxation();

    LiteralArena lits_;
    Corvalt::vec<SoftRecord> records_;
    // One list per clause once any is asked for; clauses added since then
    // get theirs at the next access.
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> relaxation_;
};

}  // namespace sarnek

#endif
