#include "ClauseStore.h"

#include <algorithm>
#include <cstring>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

// ---------------------------------------------------------------------------
// Literal arena.

void LiteralArena::reallocTo(uint64_t n) {
    if (n > SIZE_MAX / sizeof(Lit)) throw Corvalt::OutOfMemoryException();
    lits_ = static_cast<Lit*>(Corvalt::xrealloc(lits_, size_t(n) * sizeof(Lit)));
    cap_ = n;
}

void LiteralArena::grow(uint64_t want) {
    uint64_t n = cap_ + cap_ / 2 + 1024;
    if (want > n) n = want;
    reallocTo(n);
}

void LiteralArena::append(ClauseView c) {
    const uint64_t n = uint64_t(c.size());
    if (n == 0) return;
    const Lit* from = c.data();
    if (size_ + n > cap_) {
        // The view may point into this arena, which the growth moves.
        const bool inside = from >= lits_ && from < lits_ + size_;
        const uint64_t offset = inside ? uint64_t(from - lits_) : 0;
        grow(size_ + n);
        if (inside) from = lits_ + offset;
    }
    memmove(lits_ + size_, from, size_t(n) * sizeof(Lit));
    size_ += n;
}

void LiteralArena::shrinkToFit() {
    if (size_ == cap_) return;
    if (size_ == 0) {
        release();
        return;
    }
    reallocTo(size_);
}

void LiteralArena::release() {
    std::free(lits_);
    lits_ = nullptr;
    size_ = cap_ = 0;
}

// ---------------------------------------------------------------------------
// Hard clauses.

void HardClauseStore::shrinkToFit() { lits_.shrinkToFit(); }

// ---------------------------------------------------------------------------
// Soft clauses.

const vec<Lit>& SoftClauseStore::noRelaxation() {
    static const vec<Lit> none;
    return none;
}

void SoftClauseStore::add(uint64_t weight, ClauseView lits, ClauseView relaxation) {
    const uint64_t begin = lits_.size();
    lits_.append(lits);
    fileTail(weight, begin);
    if (relaxation.size() == 0) return;
    // Growing the lists moves the vec headers, not the literals a view of
    // one of them points to.
    relaxation_.growTo(records_.size());
    relaxation.copyTo(relaxation_.last());
}

// The records are sorted through an index array with the same comparison:
// std::sort's moves depend only on the outcomes of its comparisons, so the
// order is the one sorting the records themselves gives, and the relaxation
// lists can follow it.
void SoftClauseStore::sortByWeight() {
    const int n = records_.size();
    if (n == 0) return;
    vec<int> order(n);
    for (int i = 0; i < n; i++) order[i] = i;
    const vec<SoftRecord>& rs = records_;
    std::sort(order.begin(), order.end(), [&rs](int a, int b) { return rs[a].weight < rs[b].weight; });

    vec<SoftRecord> sorted(n);
    for (int i = 0; i < n; i++) sorted[i] = records_[order[i]];
    sorted.moveTo(records_);
    if (relaxation_.size() == 0) return;
    relaxation_.growTo(n);
    vec<vec<Lit>> lists(n);
    for (int i = 0; i < n; i++) relaxation_[order[i]].moveTo(lists[i]);
    lists.moveTo(relaxation_);
}

void SoftClauseStore::shrinkToFit() { lits_.shrinkToFit(); }

}  // namespace sarnek
