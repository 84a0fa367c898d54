// Incremental generalized totalizer: the weighted sum of the true literals is
// at most rhs, with a bound that can be raised as well as lowered after the
// encoding exists, and with more weighted literals joined in later.
//
// The tree of the plain GTE is kept: every node records its output map and
// the bound its clauses cover. A node's outputs are its exact partial sums up
// to that bound plus one overflow output, whose weight is the smallest
// achievable sum above the bound and which stands for every larger sum.
// Adjacent outputs are chained (a larger one implies the next smaller one).
//
// The bound itself is never written as clauses: update hands back the
// negations of the root outputs above it as assumption literals. So lowering
// the bound only changes the assumptions, and raising it adds the clauses for
// the sums that have become exact, node by node from the leaves up; nothing
// ever has to be retracted and learnt clauses stay valid.
//
// Joining puts a new root over the existing tree and a tree of the new
// literals, both brought to the join's bound first.
//
// The encoder facade only reports this encoding's built flag and frees it;
// the encoding self-tests drive it directly.
#ifndef SARNEK_ENC_GTEINCREMENTAL_H
#define SARNEK_ENC_GTEINCREMENTAL_H

#include <cstdint>
#include <map>

#include "Enc_GTE.h"

namespace sarnek {

struct less_than_map {
    bool operator()(uint64_t a, uint64_t b) const { return a < b; }
};

// Weight -> output literal, ascending by weight. Entry (v, o): o is forced
// true once the node's sum reaches v.
typedef std::map<uint64_t, Corvalt::Lit, less_than_map> GTEOutputMap;

// One node of the tree. A leaf holds one input: its map is the single entry
// (weight, input literal).
struct GTENode {
    GTEOutputMap outputs;
    uint64_t bound = 0;  // the bound this node's clauses currently cover
    GTENode* left = nullptr;
    GTENode* right = nullptr;

    bool isLeaf() const { return left == nullptr && right == nullptr; }
};

class GTEIncremental : public Encodings {
  public:
    GTEIncremental() = default;
    ~GTEIncremental();
    GTEIncremental(const GTEIncremental&) = delete;
    GTEIncremental& operator=(const GTEIncremental&) = delete;

    // Builds the tree over the inputs for bound rhs. lits and coeffs are
    // emptied and refilled with the retained inputs (weight not 0). No bound
    // is asserted: call update for the assumptions.
    void encode(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t rhs);

    // Raises the tree to rhs when rhs is above the current bound, then
    // replaces assumptions with the negations of the root outputs above rhs.
    void update(Corvalt::Solver* S, uint64_t rhs, Corvalt::vec<Corvalt::Lit>& assumptions);

    // Counts lits as well, under a new root, with the whole tree brought to
    // rhs. The assumptions are left as they are; call update afterwards.
    void join(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
              uint64_t rhs, Corvalt::vec<Corvalt::Lit>& assumptions);

    // Only the assumption strategy (3) exists; the field is kept so that
    // callers can state it.
    void setIncremental(int s) { incrementalStrategy = s; }

    uint64_t currentBound = 0;
    GTEOutputMap rootOutputs;  // copy of the root node's outputs
    int incrementalStrategy = 0;
    GTENode* root = nullptr;

    static void freeNode(GTENode* node);

    // The overflow weight of a node over children with outputs L and R (both
    // non-empty) and bound k. Sums saturate at 2^64-1, which only ever
    // understates a sum and so keeps every clause sound.
    static uint64_t overflowWeight(const GTEOutputMap& L, const GTEOutputMap& R, uint64_t k);

  private:
    // Filters lits and coeffs in place (weights 0 dropped) and builds a tree
    // over what is left into rootOutputs and node; false when nothing is
    // left.
    bool build(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
               uint64_t rhs, GTENode*& node);
    bool encodeLeqIncremental(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputMap& outputs,
                              GTENode*& node);
    // The clauses of one node over children L and R into outputs.
    void nodeClauses(Corvalt::Solver* S, const GTEOutputMap& L, const GTEOutputMap& R, uint64_t k,
                     GTEOutputMap& outputs);
    void incremental(Corvalt::Solver* S, uint64_t rhs);
    void incrementNode(Corvalt::Solver* S, uint64_t k, GTENode* node);
    static void adder(GTENode* node, const GTEOutputMap& left, const GTEOutputMap& right,
                      const GTEOutputMap& own, uint64_t k);
    Corvalt::Lit get_var(Corvalt::Solver* S, GTEOutputMap& outputs, uint64_t v);
};

}  // namespace sarnek

#endif
