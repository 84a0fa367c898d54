// Binary heap of variables with a position index.
//
// The solver keeps its decision order here: the root is the unassigned
// variable with the highest activity. The index makes membership tests and
// "key changed" updates O(1) + O(log n). Comparisons are strict, so equal
// keys never move, which keeps the order reproducible.
#ifndef CORVALT_HEAP_H
#define CORVALT_HEAP_H

#include <cassert>

#include "Vec.h"

namespace Corvalt {

template <class Comp> class Heap {
    Comp lt;           // lt(a, b): a comes before b
    vec<int> heap;     // variables; children of i are 2i+1 and 2i+2
    vec<int> indices;  // per variable its position in heap, -1 when absent

    static int left(int i) { return i * 2 + 1; }
    static int right(int i) { return (i + 1) * 2; }
    static int parent(int i) { return (i - 1) >> 1; }

    void percolateUp(int i) {
        int x = heap[i];
        int p = parent(i);
        while (i != 0 && lt(x, heap[p])) {
            heap[i] = heap[p];
            indices[heap[p]] = i;
            i = p;
            p = parent(p);
        }
        heap[i] = x;
        indices[x] = i;
    }

    void percolateDown(int i) {
        int x = heap[i];
        while (left(i) < heap.size()) {
            int child = right(i) < heap.size() && lt(heap[right(i)], heap[left(i)]) ? right(i) : left(i);
            if (!lt(heap[child], x)) break;
            heap[i] = heap[child];
            indices[heap[i]] = i;
            i = child;
        }
        heap[i] = x;
        indices[x] = i;
    }

  public:
    explicit Heap(const Comp& c) : lt(c) {}

    int size() const { return heap.size(); }
    bool empty() const { return heap.size() == 0; }
    bool contains(int v) const { return v < indices.size() && indices[v] >= 0; }
    int operator[](int pos) const {
        assert(pos < heap.size());
        return heap[pos];
    }

    void insert(int v) {
        indices.growTo(v + 1, -1);
        assert(!contains(v));
        indices[v] = heap.size();
        heap.push(v);
        percolateUp(indices[v]);
    }

    // The key of v improved. A caller that lowered the key (an outside
    // activity change may) still gets a valid heap: when v cannot move up it
    // is moved down instead, which never happens for a real improvement.
    void raise(int v) {
        assert(contains(v));
        int pos = indices[v];
        percolateUp(pos);
        if (indices[v] == pos) percolateDown(pos);
    }

    int removeBest() {
        int x = heap[0];
        heap[0] = heap.last();
        indices[heap[0]] = 0;
        indices[x] = -1;
        heap.pop();
        if (heap.size() > 1) percolateDown(0);
        return x;
    }

    // Replaces the contents by the variables of ns, in that order, then
    // restores the heap property bottom-up.
    void rebuild(const vec<int>& ns) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
        heap.clear();
        for (int i = 0; i < ns.size(); i++) {
            indices.growTo(ns[i] + 1, -1);
            indices[ns[i]] = i;
            heap.push(ns[i]);
        }
        for (int i = heap.size() / 2 - 1; i >= 0; i--) percolateDown(i);
    }

    void clear(bool dealloc = false) {
        for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
        heap.clear(dealloc);
        if (dealloc) indices.clear(true);
    }
};

}  // namespace Corvalt

#endif
