/*
 * Turns an at-most-k bound into clauses and tightens it later. encode() settles trivial bounds
 * directly; otherwise it pads the inputs, and CN_encode() sorts blocks with CN_hsort() and folds
 * them with CN_smerge(), both ending in mergeBase(). The network's clauses only push truth from
 * inputs to outputs, so forbidding an output limits the inputs. update() depends on the outputLits
 * and currentRhs that encode() leaves behind.
 */
#include "Enc_CNetworks.h"

#include <algorithm>
#include <vector>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

void CNetworks::encode(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k) {
    const int n = lits.size();
    currentRhs = k;
    outputLits.clear();
    // The early returns below leave this false and outputLits empty, so a later update() with a
    // bound of 0 or more adds nothing.
    hasEncoding = false;

    if (k < 0) {
        addEmptyClause(S);
        return;
    }
    if (k == 0) {
        for (int i = 0; i < n; i++) addUnitClause(S, ~lits[i]);
        return;
    }
    if (n == 0) return;

    // A bound above n holds anyway; sizing the network by it would only make
    // it larger. For k <= n this is the same network.
    const int64_t kk = std::min<int64_t>(k, n);
    // For k = 5 and n = 10, p becomes 8, the inputs are padded to 16, and outputs 5 to 7 are
    // forbidden. Since kk is at least 1, p is at least 2, the smallest block CN_hsort() accepts.
    int p = 1;
    while (p <= kk) p *= 2;

    vec<Lit> inputs;
    lits.copyTo(inputs);
    const int64_t padded = ((int64_t)n + p - 1) / p * p;
    vec<Lit> padding;
    for (int64_t i = n; i < padded; i++) {
        Lit x = freshLit(S);
        inputs.push(x);
        padding.push(~x);
    }
    for (int i = 0; i < p; i++) outputLits.push(freshLit(S));

    CN_encode(S, inputs, outputLits, p);

    for (int i = 0; i < padding.size(); i++) addUnitClause(S, padding[i]);
    for (int64_t i = kk; i < p; i++) addUnitClause(S, ~outputLits[(int)i]);
    hasEncoding = true;
}

void CNetworks::update(Corvalt::Solver* S, int64_t k) {
    if (k < 0) {
        addEmptyClause(S);
        return;
    }
    // Outputs from the old bound up are forbidden already: going from 5 to 2 adds units for
    // outputs 2, 3 and 4. Units cannot be withdrawn, so a larger k does not loosen the constraint.
    const int64_t end = std::min<int64_t>(currentRhs, outputLits.size());
    for (int64_t i = k; i < end; i++) addUnitClause(S, ~outputLits[(int)i]);
    currentRhs = k;
}

// Sorts the first block of k inputs, then the rest block by block, and folds
// the sorted blocks with simplified mergers from the last block forwards.
// Written as a loop: with a small k the chain of blocks is as long as n / k,
// far too deep for recursion on large inputs.
void CNetworks::CN_encode(Corvalt::Solver* S, const vec<Lit>& inputs, vec<Lit>& outputs, int k) {
    struct Level {
        vec<Lit> sortedFirst, sortedRest, mergedOut;
    };
    std::vector<Level> levels;
    // Enough for every level, so emplace_back() never moves the existing ones.
    levels.reserve(inputs.size() / k);

    vec<Lit> block;
    int start = 0;
    // Ends only if the input count is a positive multiple of k. With 12 inputs and k = 4 it makes
    // two levels, and the third block is sorted into the second level's sortedRest.
    while (inputs.size() - start != k) {
        levels.emplace_back();
        Level& level = levels.back();
        for (int i = 0; i < k; i++) {
            level.sortedFirst.push(freshLit(S));
            level.sortedRest.push(freshLit(S));
        }
        const vec<Lit>& out = levels.size() == 1 ? outputs : levels[levels.size() - 2].sortedRest;
        out.copyTo(level.mergedOut);
        // CN_smerge() writes k + 1 outputs; this extra one is not passed on.
        level.mergedOut.push(freshLit(S));

        block.clear();
        for (int i = 0; i < k; i++) block.push(inputs[start + i]);
        CN_hsort(S, block, level.sortedFirst);
        start += k;
    }
    block.clear();
    for (int i = start; i < inputs.size(); i++) block.push(inputs[i]);
    CN_hsort(S, block, levels.empty() ? outputs : levels.back().sortedRest);

    for (int l = (int)levels.size() - 1; l >= 0; l--)
        CN_smerge(S, levels[l].sortedFirst, levels[l].sortedRest, levels[l].mergedOut);
}

// Needs a power of two of at least 2 inputs, and as many outputs.
void CNetworks::CN_hsort(Corvalt::Solver* S, const vec<Lit>& a, const vec<Lit>& c) {
    if (a.size() == 2) {
        mergeBase(S, a[0], a[1], c);
        return;
    }
    const int h = a.size() / 2;
    vec<Lit> p, q, lower, upper;
    for (int i = 0; i < h; i++) {
        p.push(freshLit(S));
        q.push(freshLit(S));
    }
    for (int i = 0; i < h; i++) lower.push(a[i]);
    for (int i = h; i < a.size(); i++) upper.push(a[i]);
    CN_hsort(S, lower, q);
    CN_hsort(S, upper, p);
    CN_hmerge(S, q, p, c);
}

// Two sorted single literals into two sorted outputs.
void CNetworks::mergeBase(Corvalt::Solver* S, Lit a, Lit b, const vec<Lit>& c) {
    addTernaryClause(S, ~a, ~b, c[1]);
    addBinaryClause(S, ~a, c[0]);
    addBinaryClause(S, ~b, c[0]);
}

namespace {
void splitEvenOdd(const vec<Lit>& x, vec<Lit>& even, vec<Lit>& odd) {
    for (int i = 0; i < x.size(); i++) (i % 2 == 0 ? even : odd).push(x[i]);
}
}  // namespace

void CNetworks::CN_hmerge(Corvalt::Solver* S, const vec<Lit>& a, const vec<Lit>& b, const vec<Lit>& c) {
    const int n = a.size();
    if (n == 1) {
        mergeBase(S, a[0], b[0], c);
        return;
    }
    vec<Lit> evenA, oddA, evenB, oddB, d, e;
    splitEvenOdd(a, evenA, oddA);
    splitEvenOdd(b, evenB, oddB);
    d.push(c[0]);
    for (int i = 0; i < n - 1; i++) d.push(freshLit(S));
    for (int i = 0; i < n - 1; i++) e.push(freshLit(S));
    e.push(c[2 * n - 1]);
    // Even positions hold zero to two more true literals than odd ones, so comparing d[i] with e[i
    // - 1] finishes the order. For a = 1,1 and b = 1,0, d is 1,1 and e is 1,0, which gives c =
    // 1,1,1,0.
    for (int i = 1; i < n; i++) {
        addTernaryClause(S, ~d[i], ~e[i - 1], c[2 * i]);
        addBinaryClause(S, ~d[i], c[2 * i - 1]);
        addBinaryClause(S, ~e[i - 1], c[2 * i - 1]);
    }
    CN_hmerge(S, evenA, evenB, d);
    CN_hmerge(S, oddA, oddB, e);
}

void CNetworks::CN_smerge(Corvalt::Solver* S, const vec<Lit>& a, const vec<Lit>& b, const vec<Lit>& c) {
    const int n = a.size();
    if (n == 1) {
        mergeBase(S, a[0], b[0], c);
        return;
    }
    vec<Lit> evenA, oddA, evenB, oddB, d, e;
    splitEvenOdd(a, evenA, oddA);
    splitEvenOdd(b, evenB, oddB);
    d.push(c[0]);
    for (int i = 0; i < n / 2; i++) d.push(freshLit(S));
    // The recursive merge needs n / 2 + 1 outputs, though the last literal of e is not read here.
    // For n = 4, d and e have 3 literals each and c has 5.
    for (int i = 0; i < n / 2 + 1; i++) e.push(freshLit(S));
    for (int i = 1; i <= n / 2; i++) {
        addTernaryClause(S, ~d[i], ~e[i - 1], c[2 * i]);
        addBinaryClause(S, ~d[i], c[2 * i - 1]);
        addBinaryClause(S, ~e[i - 1], c[2 * i - 1]);
    }
    CN_smerge(S, evenA, evenB, d);
    CN_smerge(S, oddA, oddB, e);
}

}  // namespace sarnek
