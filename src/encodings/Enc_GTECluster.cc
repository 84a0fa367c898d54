#include "Enc_GTECluster.h"

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

// Split in the middle unless that cuts a run of equal weights; then before
// the run, or after it when the run starts at the first input.
int GTECluster::splitPoint(const wlitt* in, int n) {
    const int mid = n / 2;
    if (in[mid - 1].weight != in[mid].weight) return mid;
    const uint64_t w = in[mid].weight;
    int first = mid - 1;
    while (first > 0 && in[first - 1].weight == w) first--;
    int last = mid;
    while (last < n - 1 && in[last + 1].weight == w) last++;
    if (first > 0) return first;
    if (last < n - 1) return last + 1;
    return mid;
}

void GTECluster::encode(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t rhs) {
    encodeWith(S, lits, coeffs, rhs, GTE_CLUSTER_LIMIT, splitPoint);
}

}  // namespace sarnek
