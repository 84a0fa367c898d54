// Weight clustering: replaces the soft weights of a formula by a few
// representative weights, so that searches working level by level, or
// encoding weighted sums, face far fewer distinct weights.
//
// Construction sorts the soft clauses by ascending weight (unstable) and
// keeps their weights as read; from then on soft clause i is the i-th
// lightest, and every index the clustered searches use (relaxation literals,
// costs, getOriginalWeight) refers to that order. The clustered searches cost
// their models in the weights as read through getOriginalWeight.
#ifndef SARNEK_CLUSTER_H
#define SARNEK_CLUSTER_H

#include <cstdint>

#include "MaxSATFormula.h"
#include "SequenceStatistic.h"
#include "Vec.h"

namespace sarnek {

class Cluster {
  public:
    Cluster(MaxSATFormulaExtended* formula, Statistics kind);
    virtual ~Cluster() = default;

    // Rewrites the formula's soft weights in place with c clusters.
    virtual void clusterWeights(MaxSATFormulaExtended* formula, uint64_t c) = 0;

    // Weight of soft clause i before clustering; i below the number of soft
    // clauses present at construction.
    uint64_t getOriginalWeight(int i) const { return originalWeights[i]; }
    int nWeights() const { return originalWeights.size(); }

    // Every soft clause gets its weight as read back (nothing for null).
    void restoreWeights(MaxSATFormulaExtended* formula);

    uint64_t getSequenceStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const {
        return sequenceStatistic.getSequenceStatistic(values, start, last);
    }

  protected:
    Corvalt::vec<uint64_t> originalWeights;
    Statistics statisticKind;
    SequenceStatistic sequenceStatistic;
};

}  // namespace sarnek

#endif
