// Generalized totalizer: the weighted sum of the true literals is at most rhs.
//
// The inputs, sorted by weight, are the leaves of a binary tree. Every node
// has one output literal per achievable partial sum of the inputs below it,
// capped at the node's bound: output v is forced true once that sum reaches
// v. The root is capped at rhs + 1 and its output of that weight is
// forbidden. Tightening the bound later only forbids more root outputs.
//
// The size is the number of distinct partial sums, which can explode with
// many different weights; predict counts the clauses by a dry run (creating
// nothing) and gives up past 2,999,999 so that callers can switch to the
// adder in time. A node adds one clause per output of either child and one
// per pair of them, so the dry run knows a node's count before building its
// output map and gives up without building the node that would pass the
// limit.
#ifndef SARNEK_ENC_GTE_H
#define SARNEK_ENC_GTE_H

#include <cstdint>
#include <vector>

#include "Encodings.h"

namespace sarnek {

struct wlitt {
    Corvalt::Lit lit;
    uint64_t weight;
};

struct less_than_wlitt {
    bool operator()(const wlitt& a, const wlitt& b) const { return a.weight < b.weight; }
};

// An output map: entries (weight, literal), ascending by weight, one per
// weight. Entry (v, o) means o is forced true when the node's sum is >= v.
typedef std::vector<wlitt> GTEOutputs;

// Largest bound and weight that the GTE accepts; k = rhs + 1 and every pair
// of capped keys then fit in 64 bits.
const uint64_t GTE_LIMIT = 9223372036854775806ULL;
// GTECluster's narrower limit.
const uint64_t GTE_CLUSTER_LIMIT = 2147483646ULL;
// A prediction above this many clauses is abandoned.
const int GTE_PREDICT_LIMIT = 2999999;

// The shared machinery of GTE and GTECluster: filtering and sorting of the
// inputs, the node clauses, and the bound units. The two differ in their
// limit and in where a run of inputs is split.
class GTEBase : public Encodings {
  public:
    uint64_t currentBound = 0;
    GTEOutputs rootOutputs;

    // The dry run of a prediction (GTE only). predictLimit is the count past
    // which it gives up (tests lower it; at most INT_MAX - 1).
    int predictedClauses = 0;
    int nextPseudoVar = 0;
    int predictLimit = GTE_PREDICT_LIMIT;

    void update(Corvalt::Solver* S, uint64_t rhs);

  protected:
    typedef int (*SplitRule)(const wlitt* in, int n);

    void encodeWith(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                    uint64_t rhs, uint64_t limit, SplitRule split);
    bool encodeLeqWith(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputs& outputs,
                       SplitRule split) {
        return buildNode(k, S, in, n, &outputs, split, false);
    }
    // One subtree over the sorted inputs in[0..n), its outputs capped at k.
    // A dry run counts the clauses and numbers pseudo variables instead of
    // creating anything, and gives up as soon as the count would pass the
    // limit; with outputs null it only counts the subtree (the root of a
    // prediction, whose outputs nobody reads).
    bool buildNode(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputs* outputs,
                   SplitRule split, bool dryRun);
    // Adds the clauses of a node over children with a and b outputs to the
    // dry run's count; false, with the count just past the limit, when they
    // do not fit.
    bool countNodeClauses(size_t a, size_t b);
    // Filters the inputs as encode does; false when a weight is above limit.
    bool filterInputs(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                      uint64_t rhs, uint64_t limit, bool dryRun);

    static int splitMiddle(const wlitt*, int n) { return n / 2; }
};

class GTE : public GTEBase {
  public:
    void encode(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t rhs);
    int predict(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t rhs);

    bool encodeLeq(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputs& outputs) {
        return encodeLeqWith(k, S, in, n, outputs, splitMiddle);
    }

    bool predictEncodeLeq(uint64_t k, const wlitt* in, int n, GTEOutputs& outputs) {
        return buildNode(k, nullptr, in, n, &outputs, splitMiddle, true);
    }
};

}  // namespace sarnek

#endif
