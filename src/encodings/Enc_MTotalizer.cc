#include "Enc_MTotalizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

using Corvalt::Lit;
using Corvalt::lit_Undef;
using Corvalt::vec;

namespace sarnek {

void MTotalizer::encode(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k) {
    const int n = lits.size();
    hasEncoding = false;
    upperOutputs.clear();
    lowerOutputs.clear();

    if (k < 0) {
        // At most a negative number of true literals: infeasible.
        addEmptyClause(S);
        return;
    }
    if (k == 0) {
        for (int i = 0; i < n; i++) addUnitClause(S, ~lits[i]);
        return;
    }
    // A bound at or above the number of literals always holds.
    if (k >= n) return;

    hasEncoding = true;
    if (modulo == -1) modulo = (int)std::ceil(std::sqrt((double)(k + 1)));
    const int m = modulo;

    for (int i = 0; i < n / m; i++) upperOutputs.push(freshLit(S));
    for (int i = 0; i < m - 1; i++) lowerOutputs.push(freshLit(S));

    lits.copyTo(pendingInputs);
    inputCount = n;
    boundPlusOne = k + 1;
    if (upperOutputs.size() == 0) upperOutputs.push(placeholderLit);

    toCNF(S, m, upperOutputs, lowerOutputs, n);
    encode_output(S, k);
    boundPlusOne = k + 1;
}

// The digits of one part of a node: a single input is its own remainder
// digit; a larger part gets fresh quotient and remainder literals.
void MTotalizer::makeDigits(Corvalt::Solver* S, int m, int size, vec<Lit>& upper, vec<Lit>& lower) {
    if (size == 1) {
        upper.push(placeholderLit);
        lower.push(pendingInputs.last());
        pendingInputs.pop();
        return;
    }
    for (int i = 0; i < size / m; i++) upper.push(freshLit(S));
    for (int i = 0; i < std::min(m - 1, size); i++) lower.push(freshLit(S));
    if (upper.size() == 0) upper.push(placeholderLit);
}

void MTotalizer::toCNF(Corvalt::Solver* S, int m, vec<Lit>& upper, vec<Lit>& lower, int n) {
    const int split = n / 2;
    const int rest = n - split;
    vec<Lit> firstUpper, firstLower, secondUpper, secondLower;
    makeDigits(S, m, split, firstUpper, firstLower);
    makeDigits(S, m, rest, secondUpper, secondLower);

    adder(S, m, upper, lower, secondUpper, secondLower, firstUpper, firstLower);

    if (split > 1) toCNF(S, m, firstUpper, firstLower, split);
    if (rest > 1) toCNF(S, m, secondUpper, secondLower, rest);
}

// Node clauses. The remainder digits add up modulo m, a full round setting
// the carry; the quotient digits add up with the carry. Quotient pairs whose
// value is beyond the rounded-up bound are never needed and not generated.
void MTotalizer::adder(Corvalt::Solver* S, int m, const vec<Lit>& upper, const vec<Lit>& lower,
                       const vec<Lit>& secondUpper, const vec<Lit>& secondLower, const vec<Lit>& firstUpper,
                       const vec<Lit>& firstLower) {
    const int64_t kp1 = boundPlusOne;
    const bool hasCarry = upper[0] != placeholderLit;
    const Lit carry = hasCarry ? freshLit(S) : lit_Undef;

    const vec<Lit>& LL = secondLower;
    const vec<Lit>& RL = firstLower;
    const int64_t pairLimit = (kp1 + 1 < m) ? kp1 + 1 : INT64_MAX;
    for (int i = 0; i <= LL.size(); i++) {
        for (int j = 0; j <= RL.size(); j++) {
            if (i == 0 && j == 0) continue;
            const int s = i + j;
            if (s > pairLimit) break;
            if (s < m) {
                Lit out = lower[s - 1];
                if (i == 0)
                    addBinaryClause(S, ~RL[j - 1], out, carry);
                else if (j == 0)
                    addBinaryClause(S, ~LL[i - 1], out, carry);
                else
                    addTernaryClause(S, ~LL[i - 1], ~RL[j - 1], out, carry);
            } else if (s == m) {
                addTernaryClause(S, ~LL[i - 1], ~RL[j - 1], carry);
            } else {
                addTernaryClause(S, ~LL[i - 1], ~RL[j - 1], lower[s - m - 1]);
            }
        }
    }

    if (!hasCarry) return;

    const vec<Lit>& LU = secondUpper;
    const vec<Lit>& RU = firstUpper;
    const int64_t maxQuotient = (kp1 + m - 1) / m;
    const int U = upper.size();
    vec<Lit> lits;
    auto emit = [&](Lit x, Lit y, Lit z) {
        lits.clear();
        if (x != lit_Undef) lits.push(x);
        if (y != lit_Undef) lits.push(y);
        if (z != lit_Undef) lits.push(z);
        if (lits.size() >= 2) addClause(S, lits);
    };
    auto emit4 = [&](Lit w, Lit x, Lit y, Lit z) {
        lits.clear();
        if (w != lit_Undef) lits.push(w);
        if (x != lit_Undef) lits.push(x);
        if (y != lit_Undef) lits.push(y);
        if (z != lit_Undef) lits.push(z);
        if (lits.size() >= 2) addClause(S, lits);
    };
    const int iEnd = (int)std::min<int64_t>(LU.size(), maxQuotient);
    for (int i = 0; i <= iEnd; i++) {
        const int jEnd = (int)std::min<int64_t>(RU.size(), maxQuotient - i);
        for (int j = 0; j <= jEnd; j++) {
            Lit na = (i == 0 || LU[i - 1] == placeholderLit) ? lit_Undef : ~LU[i - 1];
            Lit nb = (j == 0 || RU[j - 1] == placeholderLit) ? lit_Undef : ~RU[j - 1];
            const int s = i + j;
            if (s > U) {
                emit(~carry, na, nb);
                continue;
            }
            if (s > 0) emit(na, nb, upper[s - 1]);
            emit4(~carry, na, nb, s < U ? upper[s] : lit_Undef);
        }
    }
}

// Forbids a count of k + 1 or more: quotient q = (k+1)/m and remainder r.
void MTotalizer::encode_output(Corvalt::Solver* S, int64_t k) {
    const int m = modulo;
    const int64_t q = (k + 1) / m;
    const int64_t r = k + 1 - q * m;
    const vec<Lit>& U = upperOutputs;
    const vec<Lit>& L = lowerOutputs;

    for (int64_t i = q; i < U.size(); i++)
        if (U[(int)i] != placeholderLit) addUnitClause(S, ~U[(int)i]);
    if (q > 0 && r > 0) {
        for (int64_t i = r - 1; i < L.size(); i++) addBinaryClause(S, ~U[(int)q - 1], ~L[(int)i]);
    } else if (q > 0) {
        addUnitClause(S, ~U[(int)q - 1]);
    } else {
        for (int64_t i = r - 1; i < L.size(); i++) addUnitClause(S, ~L[(int)i]);
    }
}

void MTotalizer::update(Corvalt::Solver* S, int64_t k) {
    if (k < 0) {
        addEmptyClause(S);
        return;
    }
    // Without a tree there are no digits; at or above the number of inputs
    // the bound always holds (and its quotient would lie past the digits).
    if (hasEncoding && k < inputCount) {
        encode_output(S, k);
        boundPlusOne = k + 1;
    }
}

int MTotalizer::predict(Corvalt::Solver*, const vec<Lit>& lits, uint64_t k, int) {
    const int64_t n = lits.size();
    if (n == 0) return k > 0 ? INT_MAX : 0;
    const unsigned __int128 v = (unsigned __int128)2 * (unsigned __int128)n * k;
    if (v > (unsigned __int128)INT_MAX) return INT_MAX;
    return (int)v;
}

}  // namespace sarnek
