#include "Enc_GTEIncremental.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

namespace {

[[noreturn]] void overflow() { encodingOverflow(); }

uint64_t satAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Sum of the weights of in[0..n), capped at cap.
uint64_t cappedSum(const wlitt* in, int n, uint64_t cap) {
    uint64_t s = 0;
    for (int i = 0; i < n && s < cap; i++) s = satAdd(s, in[i].weight);
    return std::min(s, cap);
}

uint64_t largestKey(const GTEOutputMap& m) { return m.rbegin()->first; }

// Drops the inputs of weight 0 in place; a weight the encoding cannot take
// ends the run.
void filterInputs(vec<Lit>& lits, vec<uint64_t>& coeffs) {
    int kept = 0;
    for (int i = 0; i < lits.size(); i++) {
        if (coeffs[i] == 0) continue;
        if (coeffs[i] > GTE_LIMIT) overflow();
        lits[kept] = lits[i];
        coeffs[kept] = coeffs[i];
        kept++;
    }
    lits.shrink(lits.size() - kept);
    coeffs.shrink(coeffs.size() - kept);
}

}  // namespace

GTEIncremental::~GTEIncremental() { freeNode(root); }

void GTEIncremental::freeNode(GTENode* node) {
    if (node == nullptr) return;
    freeNode(node->left);
    freeNode(node->right);
    delete node;
}

Lit GTEIncremental::get_var(Corvalt::Solver* S, GTEOutputMap& outputs, uint64_t v) {
    auto it = outputs.find(v);
    if (it != outputs.end()) return it->second;
    Lit o = freshLit(S);
    outputs.emplace(v, o);
    return o;
}

// Every clause maps a sum above k to the overflow output, so its weight must
// not exceed any such sum: it is the smallest of the pair sums above k and of
// the smallest single key above k on each side. After a join below a bound
// the old tree was raised to earlier, a side can hold several keys above k;
// taking only its largest one there would let a clause claim a larger sum
// than is true.
uint64_t GTEIncremental::overflowWeight(const GTEOutputMap& L, const GTEOutputMap& R, uint64_t k) {
    const uint64_t all = satAdd(largestKey(L), largestKey(R));
    if (all <= k) return all;
    uint64_t c = all;
    auto l = L.upper_bound(k);
    if (l != L.end()) c = std::min(c, l->first);
    auto r = R.upper_bound(k);
    if (r != R.end()) c = std::min(c, r->first);
    for (const auto& a : L) {
        // The smallest right key that takes the pair above k.
        auto b = a.first > k ? R.begin() : R.upper_bound(k - a.first);
        if (b != R.end()) c = std::min(c, satAdd(a.first, b->first));
    }
    return c;
}

void GTEIncremental::nodeClauses(Corvalt::Solver* S, const GTEOutputMap& L, const GTEOutputMap& R, uint64_t k,
                                 GTEOutputMap& outputs) {
    const uint64_t c = overflowWeight(L, R, k);
    for (const GTEOutputMap* side : {&L, &R})
        for (const auto& a : *side)
            addBinaryClause(S, ~a.second, get_var(S, outputs, a.first > k ? c : a.first));
    for (const auto& a : L) {
        for (const auto& b : R) {
            const uint64_t s = satAdd(a.first, b.first);
            addTernaryClause(S, ~a.second, ~b.second, get_var(S, outputs, s > k ? c : s));
        }
    }
    // Chain the outputs, from the largest down.
    for (auto hi = outputs.rbegin(); hi != outputs.rend(); ++hi) {
        auto lo = std::next(hi);
        if (lo == outputs.rend()) break;
        addBinaryClause(S, ~hi->second, lo->second);
    }
}

void GTEIncremental::adder(GTENode* node, const GTEOutputMap& left, const GTEOutputMap& right,
                           const GTEOutputMap& own, uint64_t k) {
    node->left->outputs = left;
    node->right->outputs = right;
    node->outputs = own;
    node->bound = k;
}

bool GTEIncremental::encodeLeqIncremental(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n,
                                          GTEOutputMap& outputs, GTENode*& node) {
    if (n == 0) return false;
    if (node == nullptr) node = new GTENode();
    if (n == 1) {
        node->outputs[in[0].weight] = in[0].lit;
        node->bound = k;
        outputs.emplace(in[0].weight, in[0].lit);
        return true;
    }
    const int s = n / 2;
    GTEOutputMap L, R;
    if (!encodeLeqIncremental(cappedSum(in, s, k), S, in, s, L, node->left)) return false;
    if (!encodeLeqIncremental(cappedSum(in + s, n - s, k), S, in + s, n - s, R, node->right)) return false;
    nodeClauses(S, L, R, k, outputs);
    adder(node, L, R, outputs, k);
    return true;
}

bool GTEIncremental::build(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs,
                           GTENode*& node) {
    // Inputs heavier than rhs are kept without a unit: the bound may rise.
    filterInputs(lits, coeffs);
    if (lits.size() == 0) return false;
    std::vector<wlitt> inputs(lits.size());
    for (int i = 0; i < lits.size(); i++) inputs[i] = wlitt{lits[i], coeffs[i]};
    std::stable_sort(inputs.begin(), inputs.end(), less_than_wlitt());
    return encodeLeqIncremental(rhs, S, inputs.data(), (int)inputs.size(), rootOutputs, node);
}

void GTEIncremental::encode(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs) {
    if (rhs > GTE_LIMIT) overflow();
    hasEncoding = false;
    // A second encode starts a new tree; the old outputs keep their clauses
    // in the solver but are no longer counted on.
    freeNode(root);
    root = nullptr;
    rootOutputs.clear();
    build(S, lits, coeffs, rhs, root);
    currentBound = rhs;
    hasEncoding = true;
}

// Raising a node adds the clauses of the sums that have become exact, those
// above the node's largest output so far, and sends the sums above k to the
// overflow output; sums at or below that output are covered already.
void GTEIncremental::incrementNode(Corvalt::Solver* S, uint64_t k, GTENode* node) {
    if (node == nullptr || node->isLeaf()) return;
    incrementNode(S, k, node->left);
    incrementNode(S, k, node->right);
    const GTEOutputMap& L = node->left->outputs;
    const GTEOutputMap& R = node->right->outputs;
    GTEOutputMap& out = node->outputs;
    const uint64_t c = overflowWeight(L, R, k);
    const uint64_t oldCap = out.empty() ? 0 : largestKey(out);
    if (c > oldCap) {
        for (const GTEOutputMap* side : {&L, &R}) {
            for (const auto& a : *side) {
                if (a.first > k)
                    addBinaryClause(S, ~a.second, get_var(S, out, c));
                else if (a.first > oldCap)
                    addBinaryClause(S, ~a.second, get_var(S, out, a.first));
            }
        }
        for (const auto& a : L) {
            for (const auto& b : R) {
                const uint64_t s = satAdd(a.first, b.first);
                if (s > k)
                    addTernaryClause(S, ~a.second, ~b.second, get_var(S, out, c));
                else if (s > oldCap)
                    addTernaryClause(S, ~a.second, ~b.second, get_var(S, out, s));
            }
        }
    }
    // Chain the outputs above the previous bound.
    for (auto hi = out.rbegin(); hi != out.rend(); ++hi) {
        auto lo = std::next(hi);
        if (lo == out.rend() || lo->first <= node->bound) break;
        addBinaryClause(S, ~hi->second, lo->second);
    }
    node->bound = k;
}

void GTEIncremental::incremental(Corvalt::Solver* S, uint64_t rhs) {
    printf("Entered incremental\n");
    incrementNode(S, rhs, root);
    currentBound = rhs;
    // Nothing may have been retained, and then there is no tree.
    if (root != nullptr)
        rootOutputs = root->outputs;
    else
        rootOutputs.clear();
}

void GTEIncremental::update(Corvalt::Solver* S, uint64_t rhs, vec<Lit>& assumptions) {
    if (rhs > GTE_LIMIT) overflow();
    if (currentBound < rhs) {
        printf("Running incremental\n");
        incremental(S, rhs);
    }
    assumptions.clear();
    printf("Adding assumptions\n");
    for (auto it = rootOutputs.rbegin(); it != rootOutputs.rend() && it->first > rhs; ++it)
        assumptions.push(~it->second);
    currentBound = rhs;
}

void GTEIncremental::join(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs,
                          vec<Lit>&) {
    if (rhs > GTE_LIMIT) overflow();
    // Literals of weight 0 count for nothing: joining only those is joining
    // nothing, and must not build an empty second tree.
    filterInputs(lits, coeffs);
    if (lits.size() == 0) {
        incremental(S, rhs);
        return;
    }
    if (root == nullptr) {
        encode(S, lits, coeffs, rhs);
        return;
    }

    incremental(S, rhs);
    GTEOutputMap left;
    left.swap(rootOutputs);
    GTENode* second = nullptr;
    build(S, lits, coeffs, rhs, second);
    GTEOutputMap right;
    right.swap(rootOutputs);

    nodeClauses(S, left, right, rhs, rootOutputs);
    GTENode* top = new GTENode();
    top->left = root;
    top->right = second;
    adder(top, left, right, rootOutputs, rhs);
    root = top;
    currentBound = rhs;
    rootOutputs = root->outputs;
}

}  // namespace sarnek
