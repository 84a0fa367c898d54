#include "Enc_SWC.h"

#include <algorithm>
#include <climits>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

void SWC::encode(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t k) {
    if (k > SWC_LIMIT) encodingOverflow();
    hasEncoding = false;

    int kept = 0;
    for (int i = 0; i < lits.size(); i++) {
        const uint64_t w = coeffs[i];
        if (w == 0) continue;
        if (w > SWC_LIMIT) encodingOverflow();
        if (w > k) {
            addUnitClause(S, ~lits[i]);
            continue;
        }
        lits[kept] = lits[i];
        coeffs[kept] = w;
        kept++;
    }
    lits.shrink(lits.size() - kept);
    coeffs.shrink(coeffs.size() - kept);
    const int n = kept;
    if (n <= 1) return;

    // Every counter is created before the first clause, so s(i, j) is the
    // variable base + (i-1)·k + (j-1) and no table is needed. A table that
    // cannot be numbered in the solver's int variable space cannot be built.
    const int64_t cells = (int64_t)n * (int64_t)k;
    if (cells > (int64_t)INT_MAX - S->nVars()) throw Corvalt::OutOfMemoryException();
    const int base = S->nVars();
    for (int64_t c = 0; c < cells; c++) S->newVar(true, true);
    const int64_t K = (int64_t)k;
    auto s = [&](int64_t i, int64_t j) { return Corvalt::mkLit((int)(base + (i - 1) * K + (j - 1))); };

    for (int64_t i = 1; i <= n; i++) {
        const Lit x = lits[(int)i - 1];
        const int64_t w = (int64_t)coeffs[(int)i - 1];
        for (int64_t j = 1; j <= K; j++) {
            if (i > 1) addBinaryClause(S, ~s(i - 1, j), s(i, j));
            if (j <= w) addBinaryClause(S, ~x, s(i, j));
            if (i > 1 && j <= K - w) addTernaryClause(S, ~s(i - 1, j), ~x, s(i, j + w));
        }
        if (i > 1) addBinaryClause(S, ~s(i - 1, K + 1 - w), ~x);
    }

    outputLits.clear();
    for (int64_t j = 1; j <= K; j++) outputLits.push(s(n, j));
    hasEncoding = true;
    currentRhs = K;
}

void SWC::update(Corvalt::Solver* S, uint64_t k) {
    if (k > SWC_LIMIT) encodingOverflow();
    // Outputs exist only up to the bound of the encoding; a bound raised in
    // between does not move that end.
    const int64_t end = std::min<int64_t>(currentRhs, outputLits.size());
    for (int64_t i = (int64_t)k; i < end; i++) addUnitClause(S, ~outputLits[(int)i]);
    currentRhs = (int64_t)k;
}

}  // namespace sarnek
