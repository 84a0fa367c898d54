/*
 * Checks the three basic building blocks of the solver: the growable array, the literal and
 * three-valued types, and the sort. The vec tests follow storage through growth, clearing, copying
 * and a refused request, reading size, capacity and data pointer after the steps that may change
 * them. The sort tests carry each key's starting position along, so they can pin where equal keys
 * land as well as the ascending order. Each test builds its own containers, so the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SolverTypes.h"
#include "Sort.h"
#include "Vec.h"

using namespace Corvalt;

// Each step adds half the current capacity plus two, rounded down to an even number. From 14 that
// is 7 + 2 = 9, rounded to 8, giving 22; from 0 it gives the first 2.
TEST(Vec, CapacityGrowsByTheFixedRule) {
    vec<int> v;
    std::vector<int> caps;
    for (int i = 0; i < 200; i++) {
        int before = v.capacity();
        v.push(i);
        if (v.capacity() != before) caps.push_back(v.capacity());
    }
    std::vector<int> expected = {2, 4, 8, 14, 22, 34, 52, 80, 122, 184, 278};
    EXPECT_EQ(caps, expected);
    for (int i = 0; i < 200; i++) ASSERT_EQ(v[i], i);
}

TEST(Vec, GrowToFillsAndNeverShrinks) {
    vec<lbool> values;
    values.growTo(5);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(values[i] == l_True);  // new lbool slots read true
    values.growTo(3);
    EXPECT_EQ(values.size(), 5);
    // Only the new slots 5 to 7 take the given value; slots 0 to 4 keep what they held.
    values.growTo(8, l_Undef);
    EXPECT_TRUE(values[7] == l_Undef);
    EXPECT_TRUE(values[4] == l_True);
}

TEST(Vec, ClearKeepsOrFreesStorage) {
    vec<int> never;
    never.clear();
    // Both forms of clear must cope with a vector that never allocated and still has a null data
    // pointer.
    never.clear(true);
    EXPECT_EQ(never.capacity(), 0);
    EXPECT_EQ(never.data(), nullptr);

    vec<int> v;
    for (int i = 0; i < 10; i++) v.push(i);
    int cap = v.capacity();
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.capacity(), cap);
    v.clear(true);
    EXPECT_EQ(v.capacity(), 0);
    EXPECT_EQ(v.data(), nullptr);
}

TEST(Vec, CopyToReplacesTargetAndIsDeepForNestedVectors) {
    vec<int> src, dst;
    for (int i = 0; i < 3; i++) src.push(i);
    // The target starts longer than the source and with values from 100 up, so leftover elements
    // or a missed overwrite would show.
    for (int i = 0; i < 7; i++) dst.push(100 + i);
    src.copyTo(dst);
    ASSERT_EQ(dst.size(), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(dst[i], i);
    src.copyTo(src);  // copying onto itself leaves it alone
    EXPECT_EQ(src.size(), 3);

    vec<vec<int>> outer, copy;
    outer.push();
    outer[0].push(7);
    outer.copyTo(copy);
    copy[0][0] = 8;  // a shallow copy would share (and later double-free) the inner block
    EXPECT_EQ(outer[0][0], 7);
    outer.clear(true);
    EXPECT_EQ(copy[0][0], 8);
}

TEST(Vec, PushOfOwnElementSurvivesGrowth) {
    vec<vec<int>> nested;
    nested.push();
    nested[0].push(42);
    for (int i = 0; i < 50; i++) nested.push(nested[0]);  // argument lives in the storage that grows
    for (int i = 0; i < nested.size(); i++) ASSERT_EQ(nested[i][0], 42);

    vec<int> v;
    v.push(5);
    for (int i = 0; i < 100; i++) v.push(v.last());
    for (int i = 0; i < v.size(); i++) ASSERT_EQ(v[i], 5);
    // The vector holds 101 elements in a capacity of 122, so growing to 500 has to reallocate
    // while the fill value is one of its own elements.
    v.growTo(500, v[0]);
    EXPECT_EQ(v[499], 5);
}

TEST(Vec, GrowthBeyondTheLimitThrowsAndKeepsContents) {
    vec<int> v;
    v.push(1);
    v.push(2);
    int cap = v.capacity();
    // The request must fail before anything changes: size, capacity and elements are checked
    // afterwards.
    EXPECT_THROW(v.capacity(2147483647), OutOfMemoryException);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.capacity(), cap);
    EXPECT_EQ(v[1], 2);
    vec<int> empty;
    EXPECT_THROW(empty.capacity(2147483647), OutOfMemoryException);
    EXPECT_EQ(empty.data(), nullptr);
}

TEST(LitAndLbool, EncodingAndThreeValuedAlgebra) {
    Lit p = mkLit(5, true);
    // A literal is stored as twice the variable plus the sign, so 2 * 5 + 1 = 11, and negation
    // flips the lowest bit to give 10.
    EXPECT_EQ(toInt(p), 11);
    EXPECT_EQ(var(p), 5);
    EXPECT_TRUE(sign(p));
    EXPECT_EQ(toInt(~p), 10);
    EXPECT_EQ(toInt(lit_Undef), -2);
    EXPECT_EQ(var(lit_Undef), -1);

    // Values 0 and 1 are true and false and swap under a set sign. Both 2 and 3 mean undefined,
    // compare equal, and stay undefined whatever the sign.
    struct Row {
        int var_value, sign, expected;
    } rows[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {2, 0, 2}, {2, 1, 2}, {3, 0, 2}};
    for (const Row& r : rows) {
        lbool v = toLbool(r.var_value) ^ (bool)r.sign;
        EXPECT_TRUE(v == toLbool(r.expected)) << r.var_value << " " << r.sign;
    }
    EXPECT_TRUE(toLbool(3) == l_Undef);
    EXPECT_FALSE(l_True == l_False);
    EXPECT_TRUE(lbool(true) == l_True);
    EXPECT_TRUE(lbool(false) == l_False);
}

// The exact permutation is part of the behaviour (it is not stable), so the
// expected orders of equal keys are pinned.
struct Keyed {
    int key, payload;
};
// Ignores the payload, so elements with equal keys are ties and their final order depends on the
// algorithm alone.
struct KeyLt {
    bool operator()(const Keyed& a, const Keyed& b) const { return a.key < b.key; }
};

// Returns, for each sorted position, the index the element had in the input. For keys {2, 0, 1}
// that is {1, 2, 0}.
static std::vector<int> sortedPayloads(const std::vector<int>& keys) {
    vec<Keyed> v;
    for (int i = 0; i < (int)keys.size(); i++) v.push(Keyed{keys[i], i});
    sort(v, KeyLt());
    std::vector<int> out;
    for (int i = 0; i < v.size(); i++) {
        if (i > 0) {
            EXPECT_LE(v[i - 1].key, v[i].key);
        }
        out.push_back(v[i].payload);
    }
    return out;
}

TEST(Sort, PinnedPermutationsOfSelectionAndQuickSort) {
    std::vector<int> keys16 = {2, 0, 1, 2, 1, 0, 0, 2, 1, 1, 2, 0, 1, 0, 2, 1};
    std::vector<int> quick = {1, 13, 11, 5, 6, 12, 15, 9, 8, 4, 2, 7, 3, 10, 14, 0};
    EXPECT_EQ(sortedPayloads(keys16), quick);
    // Dropping one key takes the input from 16 to 15 elements, which moves it from quicksort to
    // selection sort and changes the order of ties.
    std::vector<int> keys15(keys16.begin(), keys16.begin() + 15);
    std::vector<int> selection = {1, 5, 6, 11, 13, 2, 8, 9, 12, 4, 10, 3, 0, 7, 14};
    EXPECT_EQ(sortedPayloads(keys15), selection);
}

TEST(Sort, LargeArraysEndAscending) {
    vec<int> v;
    unsigned x = 12345;
    for (int i = 0; i < 5000; i++) {
        // Unsigned arithmetic wraps, so the sequence is well defined and repeats on each run.
        // Reducing it modulo 100 leaves many duplicates among 5000 values.
        x = x * 1103515245u + 12345u;
        v.push((int)(x >> 16) % 100);
    }
    sort(v);
    for (int i = 1; i < v.size(); i++) ASSERT_LE(v[i - 1], v[i]);
    vec<int> same;
    for (int i = 0; i < 3000; i++) same.push(1);
    sort(same);
    EXPECT_EQ(same.size(), 3000);
}
