// GTE with a split rule for clustered weights: a run of equal weights is not
// cut where this can be avoided, so the inputs of one cluster share their
// partial sums. Bounds and weights are limited to 2147483646.
#ifndef SARNEK_ENC_GTECLUSTER_H
#define SARNEK_ENC_GTECLUSTER_H

#include "Enc_GTE.h"

namespace sarnek {

class GTECluster : public GTEBase {
  public:
    void encode(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t rhs);

    bool encodeLeq(uint64_t k, Corvalt::Solver* S, const wlitt* in, int n, GTEOutputs& outputs) {
        return encodeLeqWith(k, S, in, n, outputs, splitPoint);
    }
    // Where a node over the sorted inputs in[0..n) (n >= 2) is split.
    static int splitPoint(const wlitt* in, int n);
};

}  // namespace sarnek

#endif
