// The decision heap and the lazily cleaned occurrence lists.
#include <gtest/gtest.h>

#include <vector>

#include "Heap.h"
#include "OccLists.h"

using namespace Corvalt;

namespace {

// Orders by larger key first, so removeBest yields the greatest. It holds a pointer to the keys,
// so a test can change a key while the heap is in use.
struct ByKey {
    const std::vector<double>* keys;
    bool operator()(int a, int b) const { return (*keys)[a] > (*keys)[b]; }
};

// Empties the heap, so nothing is left in it for later checks.
std::vector<int> drain(Heap<ByKey>& h) {
    std::vector<int> out;
    while (!h.empty()) out.push_back(h.removeBest());
    return out;
}

TEST(Heap, RemovesInKeyOrderAndKeepsEqualKeysInPlace) {
    std::vector<double> keys = {3, 1, 4, 1, 5, 9, 2, 6};
    Heap<ByKey> h(ByKey{&keys});
    for (int v = 0; v < 8; v++) h.insert(v);
    EXPECT_EQ(drain(h), (std::vector<int>{5, 7, 4, 2, 0, 6, 1, 3}));

    // Equal keys never move: the first inserted stays at the root.
    std::vector<double> same(4, 1.0);
    Heap<ByKey> e(ByKey{&same});
    for (int v = 0; v < 4; v++) e.insert(v);
    EXPECT_EQ(e[0], 0);
}

TEST(Heap, SingleElementAndRebuild) {
    std::vector<double> keys = {1, 2, 3, 4};
    Heap<ByKey> h(ByKey{&keys});
    h.insert(2);
    // Removing the only element must also clear its membership, or the later insert of 2 would
    // meet a stale entry.
    EXPECT_EQ(h.removeBest(), 2);
    EXPECT_TRUE(h.empty());
    EXPECT_FALSE(h.contains(2));

    for (int v = 0; v < 4; v++) h.insert(v);
    vec<int> some;
    some.push(0);
    some.push(3);
    // Rebuilding replaces the contents: 1 and 2 were in the heap but not in the list, so they must
    // be gone. Asking about 17, which was never inserted, must simply answer false.
    h.rebuild(some);
    EXPECT_TRUE(h.contains(0));
    EXPECT_TRUE(h.contains(3));
    EXPECT_FALSE(h.contains(1));
    EXPECT_FALSE(h.contains(2));
    EXPECT_FALSE(h.contains(17));
    EXPECT_EQ(drain(h), (std::vector<int>{3, 0}));
}

TEST(Heap, RaiseAfterKeyChanges) {
    std::vector<double> keys = {5, 4, 3, 2, 1, 0};
    Heap<ByKey> h(ByKey{&keys});
    for (int v = 0; v < 6; v++) h.insert(v);
    keys[5] = 10;  // improved
    // The key is changed first and the heap told afterwards. The final order follows keys 10, 4,
    // 3, 2, 1, -1, so element 0 goes from first to last.
    h.raise(5);
    keys[0] = -1;  // lowered from outside: the heap must stay valid
    h.raise(0);
    EXPECT_EQ(drain(h), (std::vector<int>{5, 1, 2, 3, 4, 0}));
}

// Tells the lists which entries to drop: odd numbers go, even ones stay.
struct IsOdd {
    bool operator()(int x) const { return x % 2 != 0; }
};

TEST(OccLists, CleansOnlyDirtyListsKeepingOrder) {
    OccLists<int, vec<int>, IsOdd> occ{IsOdd()};
    // The argument is the highest index, not a count, so 2 gives lists 0, 1 and 2.
    occ.init(2);
    EXPECT_EQ(occ.size(), 3);
    for (int x : {1, 2, 3, 4, 6}) occ[0].push(x);
    for (int x : {7, 8}) occ[1].push(x);
    for (int x : {9}) occ[2].push(x);
    occ.markDirty(0);
    occ.markDirty(0);  // listed once
    occ.markDirty(2);
    occ.cleanAll();
    ASSERT_EQ(occ[0].size(), 3);
    EXPECT_EQ(occ[0][0], 2);
    EXPECT_EQ(occ[0][1], 4);
    EXPECT_EQ(occ[0][2], 6);
    EXPECT_EQ(occ[1].size(), 2);  // not dirty: untouched
    EXPECT_EQ(occ[2].size(), 0);
    occ[1].push(11);
    // Cleaning one list directly needs no dirty mark. It removes 7, which cleanAll had left, and
    // the new 11, so only 8 remains.
    occ.clean(1);
    EXPECT_EQ(occ[1].size(), 1);
}

}  // namespace
