// In-place array sort: selection sort for short arrays, quicksort above.
//
// The exact permutation matters (it decides the help order of the options,
// the literal order of added clauses and the order of learnt-clause
// reduction), so this is one fixed algorithm, not std::sort. It is not
// stable. The quicksort recurses into the smaller part and loops on the
// larger one; the parts are disjoint, so the result is the same as with a
// fixed recursion order while the stack stays logarithmic.
#ifndef CORVALT_SORT_H
#define CORVALT_SORT_H

#include "Vec.h"

namespace Corvalt {

template <class T> struct LessThan_default {
    bool operator()(T x, T y) { return x < y; }
};

template <class T, class LessThan> void selectionSort(T* array, int size, LessThan lt) {
    for (int i = 0; i < size - 1; i++) {
        int best = i;
        for (int j = i + 1; j < size; j++)
            if (lt(array[j], array[best])) best = j;
        T tmp = array[i];
        array[i] = array[best];
        array[best] = tmp;
    }
}

template <class T, class LessThan> void sort(T* array, int size, LessThan lt) {
    while (size > 15) {
        T pivot = array[size / 2];
        int i = -1;
        int j = size;
        for (;;) {
            do i++;
            while (lt(array[i], pivot));
            do j--;
            while (lt(pivot, array[j]));
            if (i >= j) break;
            T tmp = array[i];
            array[i] = array[j];
            array[j] = tmp;
        }
        // Parts [0, i) and [i, size).
        if (i < size - i) {
            sort(array, i, lt);
            array += i;
            size -= i;
        } else {
            sort(array + i, size - i, lt);
            size = i;
        }
    }
    selectionSort(array, size, lt);
}

template <class T> void sort(T* array, int size) { sort(array, size, LessThan_default<T>()); }

template <class T, class LessThan> void sort(vec<T>& v, LessThan lt) { sort(v.data(), v.size(), lt); }
template <class T> void sort(vec<T>& v) { sort(v, LessThan_default<T>()); }

}  // namespace Corvalt

#endif
