// Clause records and the word arena that holds them.
//
// All clauses live in one array of 32-bit words and are named by the index of
// their first word, so a watcher is 8 bytes and the propagation loop touches
// one contiguous block per clause. A record is a header word (flags and the
// LBD), a size word, the literals and, for learnt clauses, two extra words:
// the activity and the clause's position in the solver's learnt list.
// Deleting a clause only marks it and counts its words as wasted; garbage
// collection copies the live clauses into a fresh arena, leaving a forwarding
// reference in each old record so every holder of a reference can follow it.
//
// Any arena allocation can move the memory, so a Clause& must not be held
// across an allocation.
#ifndef CORVALT_CLAUSEARENA_H
#define CORVALT_CLAUSEARENA_H

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "SolverTypes.h"
#include "Vec.h"

namespace Corvalt {

typedef uint32_t ClauseRef;
const ClauseRef ClauseRef_Undef = 0xFFFFFFFFu;

// Header bits, from the lowest: mark (2), learnt, can-be-deleted, extra-word
// count (2), spare, relocated, three spare, LBD (20), spare.
class Clause {
    uint32_t header;
    uint32_t sz;

    enum : uint32_t {
        kMarkMask = 0x3u,
        kLearnt = 1u << 2,
        kCanBeDeleted = 1u << 3,
        kExtraShift = 4,
        kExtraMask = 0x3u << kExtraShift,
        kRelocated = 1u << 7,
        kLbdShift = 11,
        kLbdMask = 0xFFFFFu << kLbdShift,
    };

    uint32_t* words() { return reinterpret_cast<uint32_t*>(this); }
    const uint32_t* words() const { return reinterpret_cast<const uint32_t*>(this); }

    friend class ClauseAllocator;

  public:
    static const uint32_t kMaxLbd = 0xFFFFFu;

    // Position of a clause that is in no learnt list.
    static constexpr uint32_t kNotListed = 0xFFFFFFFFu;

    int size() const { return (int)sz; }
    Lit* lits() { return reinterpret_cast<Lit*>(words() + 2); }
    const Lit* lits() const { return reinterpret_cast<const Lit*>(words() + 2); }
    Lit& operator[](int i) { return lits()[i]; }
    Lit operator[](int i) const { return lits()[i]; }

    unsigned mark() const { return header & kMarkMask; }
    void mark(unsigned m) { header = (header & ~kMarkMask) | (m & kMarkMask); }
    bool learnt() const { return header & kLearnt; }
    void setLearnt(bool b) { header = b ? (header | kLearnt) : (header & ~kLearnt); }
    bool canBeDeleted() const { return header & kCanBeDeleted; }
    void setCanBeDeleted(bool b) { header = b ? (header | kCanBeDeleted) : (header & ~kCanBeDeleted); }
    uint32_t extraWords() const { return (header & kExtraMask) >> kExtraShift; }
    bool relocated() const { return header & kRelocated; }

    unsigned lbd() const { return (header & kLbdMask) >> kLbdShift; }
    // An LBD too large for the field is kept as the largest one it can hold,
    // so a huge clause never masquerades as a glue clause.
    void setLbd(uint32_t l) {
        if (l > kMaxLbd) l = kMaxLbd;
        header = (header & ~kLbdMask) | (l << kLbdShift);
    }

    float activity() const {
        float f;
        std::memcpy(&f, words() + 2 + sz, sizeof f);
        return f;
    }
    void setActivity(float f) { std::memcpy(words() + 2 + sz, &f, sizeof f); }

    // Where the solver's learnt list holds this clause, so that moving a
    // clause out of the list needs no search; kNotListed when it is not in
    // the list. Learnt clauses only.
    uint32_t listPosition() const {
        assert(extraWords() >= 2);
        return words()[3 + sz];
    }
    void setListPosition(uint32_t pos) {
        assert(extraWords() >= 2);
        words()[3 + sz] = pos;
    }

    ClauseRef relocation() const { return words()[2]; }
    void relocate(ClauseRef to) {
        header |= kRelocated;
        words()[2] = to;
    }

    // Words occupied by this record.
    uint32_t wordCount() const { return 2 + sz + extraWords(); }
};

class ClauseAllocator {
    uint32_t* memory = nullptr;
    uint32_t sz = 0;
    uint32_t cap = 0;
    uint32_t wasted_ = 0;

    // Grows the capacity by about 1.6 times until it reaches min. The new
    // block is committed only after the reallocation succeeded.
    void reserve(uint64_t min) {
        if (min <= cap) return;
        uint64_t c = cap;
        while (c < min) {
            uint64_t add = ((c >> 1) + (c >> 3) + 2) & ~uint64_t(1);
            c += add;
            if (c > 0xFFFFFFFFu) throw OutOfMemoryException();
        }
        uint32_t* mem = static_cast<uint32_t*>(xrealloc(memory, size_t(c) * sizeof(uint32_t)));
        memory = mem;
        cap = uint32_t(c);
    }

  public:
    static const uint32_t kInitialWords = 1048576;

    ClauseAllocator() {}
    explicit ClauseAllocator(uint32_t startWords) { reserve(startWords); }
    ~ClauseAllocator() { std::free(memory); }
    ClauseAllocator(const ClauseAllocator&) = delete;
    ClauseAllocator& operator=(const ClauseAllocator&) = delete;

    uint32_t size() const { return sz; }
    uint32_t capacity() const { return cap; }
    uint32_t wasted() const { return wasted_; }

    Clause& operator[](ClauseRef r) { return *reinterpret_cast<Clause*>(memory + r); }
    // Base address for hot loops that hold it in a register; valid until the
    // next allocation or collection.
    uint32_t* base() { return memory; }
    static Clause& at(uint32_t* base, ClauseRef r) { return *reinterpret_cast<Clause*>(base + r); }
    const Clause& operator[](ClauseRef r) const { return *reinterpret_cast<const Clause*>(memory + r); }

    ClauseRef alloc(const Lit* ps, int n, bool learnt) {
        uint64_t need = uint64_t(n) + 2 + (learnt ? 2 : 0);
        uint64_t end = uint64_t(sz) + need;
        if (end > 0xFFFFFFFFu) throw OutOfMemoryException();
        reserve(end);
        ClauseRef cr = sz;
        sz = uint32_t(end);
        Clause& c = (*this)[cr];
        c.header = Clause::kCanBeDeleted | (learnt ? (Clause::kLearnt | (2u << Clause::kExtraShift)) : 0u);
        c.sz = uint32_t(n);
        std::memcpy(c.lits(), ps, size_t(n) * sizeof(Lit));
        if (learnt) {
            c.setActivity(0.0f);
            c.setListPosition(Clause::kNotListed);
        }
        return cr;
    }
    ClauseRef alloc(const vec<Lit>& ps, bool learnt) { return alloc(ps.data(), ps.size(), learnt); }

    // Counts the words of a deleted clause as wasted.
    void free(ClauseRef cr) { wasted_ += (*this)[cr].wordCount(); }

    // Moves the clause named by cr into the arena to (once; later calls
    // follow the forwarding reference) and updates cr.
    void reloc(ClauseRef& cr, ClauseAllocator& to) {
        Clause& c = (*this)[cr];
        if (c.relocated()) {
            cr = c.relocation();
            return;
        }
        uint64_t need = c.wordCount();
        uint64_t end = uint64_t(to.sz) + need;
        if (end > 0xFFFFFFFFu) throw OutOfMemoryException();
        to.reserve(end);
        ClauseRef nr = to.sz;
        to.sz = uint32_t(end);
        Clause& d = to[nr];
        // Learnt clauses keep activity, LBD and the deletion flag; for the
        // others only the learnt flag, the extra word and the mark carry over.
        d.header = c.learnt() ? (c.header & ~Clause::kRelocated)
                              : ((c.header & (Clause::kMarkMask | Clause::kExtraMask)) | Clause::kCanBeDeleted);
        d.sz = c.sz;
        std::memcpy(d.words() + 2, c.words() + 2, size_t(need - 2) * sizeof(uint32_t));
        c.relocate(nr);
        cr = nr;
    }

    // Hands this arena's memory over to to, freeing to's old memory.
    void moveTo(ClauseAllocator& to) {
        if (&to == this) return;
        std::free(to.memory);
        to.memory = memory;
        to.sz = sz;
        to.cap = cap;
        to.wasted_ = wasted_;
        memory = nullptr;
        sz = cap = wasted_ = 0;
    }
};

}  // namespace Corvalt

#endif
