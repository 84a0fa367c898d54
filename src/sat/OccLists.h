// Per-index lists with lazy deletion.
//
// Removing a clause must not cost a scan of its two watcher lists, so removal
// only marks the lists dirty; the solver cleans every dirty list in one pass
// before it propagates. The dirty list keeps that pass proportional to the
// number of lists touched, not to the number of literals.
#ifndef CORVALT_OCCLISTS_H
#define CORVALT_OCCLISTS_H

#include "SolverTypes.h"
#include "Vec.h"

namespace Corvalt {

template <class Idx, class Vec, class Deleted> class OccLists {
    vec<Vec> occs;
    vec<char> dirty;
    vec<Idx> dirties;
    Deleted deleted;

    static int index(Lit p) { return toInt(p); }
    static int index(int i) { return i; }

  public:
    explicit OccLists(const Deleted& d) : deleted(d) {}

    void init(const Idx& idx) {
        occs.growTo(index(idx) + 1);
        dirty.growTo(index(idx) + 1, 0);
    }

    Vec& operator[](const Idx& idx) { return occs[index(idx)]; }
    const Vec& operator[](const Idx& idx) const { return occs[index(idx)]; }
    int size() const { return occs.size(); }

    void markDirty(const Idx& idx) {
        if (dirty[index(idx)] == 0) {
            dirty[index(idx)] = 1;
            dirties.push(idx);
        }
    }

    void clean(const Idx& idx) {
        Vec& v = occs[index(idx)];
        int i, j;
        for (i = j = 0; i < v.size(); i++)
            if (!deleted(v[i])) v[j++] = v[i];
        v.shrink(i - j);
        dirty[index(idx)] = 0;
    }

    void cleanAll() {
        for (int i = 0; i < dirties.size(); i++)
            if (dirty[index(dirties[i])]) clean(dirties[i]);
        dirties.clear();
    }

    void clear(bool dealloc = true) {
        occs.clear(dealloc);
        dirty.clear(dealloc);
        dirties.clear(dealloc);
    }
};

}  // namespace Corvalt

#endif
