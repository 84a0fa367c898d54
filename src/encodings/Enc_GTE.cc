#include "Enc_GTE.h"

#include <algorithm>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

namespace {

// Sum of the weights of in[0..n), saturated at cap. Every weight and cap are
// below 2^63, so no partial sum wraps.
uint64_t cappedSum(const wlitt* in, int n, uint64_t cap) {
    uint64_t s = 0;
    for (int i = 0; i < n && s < cap; i++) s += in[i].weight;
    return std::min(s, cap);
}

// Weight -> position in a node's output list, open addressing with linear
// probing. A node asks for one output per clause, so this lookup is the
// inner loop of both the encoding and the prediction.
//
// Large weights are often multiples of a high power of two, and so are all
// their partial sums. A plain multiplicative hash keeps those low zero bits,
// and the masked slot numbers then fall on a small fraction of the table:
// the probe runs grow with the node and a node of 2^17 outputs takes
// seconds. The hash therefore mixes the high bits down into the low ones.
class WeightIndex {
    std::vector<uint64_t> keys;
    std::vector<int> slots;  // -1: empty
    size_t mask = 0;
    size_t used = 0;

    static size_t hash(uint64_t v) {
        v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ULL;
        v = (v ^ (v >> 27)) * 0x94D049BB133111EBULL;
        return (size_t)(v ^ (v >> 31));
    }

    void grow() {
        std::vector<uint64_t> oldKeys;
        std::vector<int> oldSlots;
        oldKeys.swap(keys);
        oldSlots.swap(slots);
        const size_t cap = oldSlots.empty() ? 64 : oldSlots.size() * 2;
        keys.assign(cap, 0);
        slots.assign(cap, -1);
        mask = cap - 1;
        for (size_t i = 0; i < oldSlots.size(); i++)
            if (oldSlots[i] >= 0) place(oldKeys[i], oldSlots[i]);
    }
    void place(uint64_t v, int slot) {
        size_t h = hash(v) & mask;
        while (slots[h] >= 0) h = (h + 1) & mask;
        keys[h] = v;
        slots[h] = slot;
    }

  public:
    explicit WeightIndex(size_t expected) {
        size_t cap = 64;
        while (cap < 2 * expected) cap *= 2;
        keys.assign(cap, 0);
        slots.assign(cap, -1);
        mask = cap - 1;
    }
    // The position stored for v, or -1.
    int find(uint64_t v) const {
        for (size_t h = hash(v) & mask;; h = (h + 1) & mask) {
            if (slots[h] < 0) return -1;
            if (keys[h] == v) return slots[h];
        }
    }
    void insert(uint64_t v, int slot) {
        if (2 * (used + 1) > slots.size()) grow();
        place(v, slot);
        used++;
    }
};

}  // namespace

bool GTEBase::filterInputs(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs,
                           uint64_t limit, bool dryRun) {
    int kept = 0;
    for (int i = 0; i < lits.size(); i++) {
        const uint64_t w = coeffs[i];
        if (w == 0) continue;
        if (w > limit) return false;
        if (w > rhs) {
            // This literal alone exceeds the bound.
            if (dryRun)
                predictedClauses++;
            else
                addUnitClause(S, ~lits[i]);
            continue;
        }
        lits[kept] = lits[i];
        coeffs[kept] = w;
        kept++;
    }
    lits.shrink(lits.size() - kept);
    coeffs.shrink(coeffs.size() - kept);
    return true;
}

bool GTEBase::countNodeClauses(size_t a, size_t b) {
    // Each child output cost a counted clause, so a and b are at most the
    // limit and the product fits in 64 bits.
    const uint64_t add = (uint64_t)a + b + (uint64_t)a * b;
    if (add > (uint64_t)(predictLimit - predictedClauses)) {
        predictedClauses = predictLimit + 1;
        return false;
    }
    predictedClauses += (int)add;
    return true;
}

bool GTEBase::buildNode(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputs* outputs,
                        SplitRule split, bool dryRun) {
    if (dryRun && predictedClauses > predictLimit) return false;
    if (n == 0 || k == 0) return false;
    if (n == 1) {
        // The input literal itself is the leaf's output.
        if (!outputs) return true;
        bool present = false;
        for (const wlitt& o : *outputs) present |= o.weight == in[0].weight;
        if (!present) outputs->push_back(in[0]);
        return true;
    }

    const int s = split(in, n);
    GTEOutputs left, right;
    if (!buildNode(cappedSum(in, s, k), S, in, s, &left, split, dryRun)) return false;
    if (!buildNode(cappedSum(in + s, n - s, k), S, in + s, n - s, &right, split, dryRun)) return false;
    if (dryRun && !countNodeClauses(left.size(), right.size())) return false;
    if (!outputs) return true;

    // Output literals are created in the order their weight is first asked for.
    GTEOutputs& out = *outputs;
    WeightIndex index(left.size() + right.size());
    for (int i = 0; i < (int)out.size(); i++) index.insert(out[i].weight, i);
    auto output = [&](uint64_t v) -> Lit {
        const int at = index.find(v);
        if (at >= 0) return out[at].lit;
        Lit o;
        if (dryRun)
            o = Corvalt::mkLit(nextPseudoVar++);
        else
            o = freshLit(S);
        index.insert(v, (int)out.size());
        out.push_back(wlitt{o, v});
        return o;
    };

    for (const GTEOutputs* side : {&left, &right}) {
        for (const wlitt& a : *side) {
            Lit o = output(std::min(a.weight, k));
            if (!dryRun) addBinaryClause(S, ~a.lit, o);
        }
    }
    for (const wlitt& a : left) {
        for (const wlitt& b : right) {
            Lit o = output(std::min(a.weight + b.weight, k));
            if (!dryRun) addTernaryClause(S, ~a.lit, ~b.lit, o);
        }
    }
    std::sort(out.begin(), out.end(), less_than_wlitt());
    return true;
}

void GTEBase::encodeWith(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs,
                         uint64_t limit, SplitRule split) {
    if (rhs > limit) encodingOverflow();
    hasEncoding = false;
    if (!filterInputs(S, lits, coeffs, rhs, limit, false)) encodingOverflow();
    if (lits.size() <= 1) return;

    std::vector<wlitt> inputs(lits.size());
    for (int i = 0; i < lits.size(); i++) inputs[i] = wlitt{lits[i], coeffs[i]};
    std::stable_sort(inputs.begin(), inputs.end(), less_than_wlitt());

    // A second encode starts a new tree; the old root literals have clauses
    // of their own and must not be reused.
    rootOutputs.clear();
    encodeLeqWith(rhs + 1, S, inputs.data(), (int)inputs.size(), rootOutputs, split);

    for (auto it = rootOutputs.rbegin(); it != rootOutputs.rend() && it->weight > rhs; ++it)
        addUnitClause(S, ~it->lit);
    hasEncoding = true;
    currentBound = rhs;
}

void GTEBase::update(Corvalt::Solver* S, uint64_t rhs) {
    // Outputs above the current bound are forbidden already.
    auto top = std::upper_bound(rootOutputs.begin(), rootOutputs.end(), currentBound,
                                [](uint64_t v, const wlitt& o) { return v < o.weight; });
    for (auto it = top; it != rootOutputs.begin();) {
        --it;
        if (it->weight <= rhs) break;
        addUnitClause(S, ~it->lit);
    }
    currentBound = rhs;
}

void GTE::encode(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs) {
    encodeWith(S, lits, coeffs, rhs, GTE_LIMIT, splitMiddle);
}

int GTE::predict(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs) {
    const int abandoned = predictLimit + 1;
    predictedClauses = 0;
    nextPseudoVar = S->nVars();
    // A bound or a weight the encoding cannot take counts as too large, so
    // that the caller picks an encoding without that limit.
    if (rhs > GTE_LIMIT) return abandoned;
    if (!filterInputs(S, lits, coeffs, rhs, GTE_LIMIT, true)) return abandoned;
    if (lits.size() <= 1) return predictedClauses;

    std::vector<wlitt> inputs(lits.size());
    for (int i = 0; i < lits.size(); i++) inputs[i] = wlitt{lits[i], coeffs[i]};
    std::stable_sort(inputs.begin(), inputs.end(), less_than_wlitt());

    buildNode(rhs + 1, nullptr, inputs.data(), (int)inputs.size(), nullptr, splitMiddle, true);
    return predictedClauses;
}

}  // namespace sarnek
