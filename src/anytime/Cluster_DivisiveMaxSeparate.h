// Divisive clustering of the sorted soft weights: the sorted sequence is cut
// at the largest gap between neighbouring weights, again and again, until the
// requested number of clusters exists; every soft clause of a cluster gets
// the cluster's statistic (mean, median or minimum) as its weight.
//
// The gaps inside a cluster never change when another cluster is cut, so the
// cuts come in a fixed order: positive gaps by decreasing size, the first
// position winning ties (the first largest gap of the sorted order). Sorting
// the gap positions once gives the same clusters as rescanning all clusters
// for every cut, in O(n log n) instead of O(n c).
//
// The object keeps its clusters between calls: the same c re-applies them, a
// smaller c starts again from one cluster, a larger c goes on cutting.
#ifndef SARNEK_CLUSTER_DIVISIVEMAXSEPARATE_H
#define SARNEK_CLUSTER_DIVISIVEMAXSEPARATE_H

#include "Cluster.h"

namespace sarnek {

struct cluster_index {
    uint64_t start;  // first index of the cluster in the sorted weights
    bool done;       // cannot be split: one weight, or only equal weights
};

class Cluster_DivisiveMaxSeparate : public Cluster {
  public:
    Cluster_DivisiveMaxSeparate(MaxSATFormulaExtended* formula, Statistics kind);

    void clusterWeights(MaxSATFormulaExtended* formula, uint64_t c) override;

    // Every soft clause of a cluster gets the statistic of the cluster's
    // weights as read.
    void replaceWeights(MaxSATFormulaExtended* formula, const Corvalt::vec<cluster_index>& cls);

    const Corvalt::vec<cluster_index>& getClusters() const { return clusters; }
    uint64_t getFormedClusters() const { return formedClusters; }

  protected:
    Corvalt::vec<cluster_index> clusters;
    // Clusters requested by the last call; may exceed the clusters formed
    // when the weights ran out of distinct values.
    uint64_t formedClusters = 1;
    // weightGaps[j] = originalWeights[j + 1] - originalWeights[j].
    Corvalt::vec<uint64_t> weightGaps;

  private:
    // Cut positions (the index of the first weight after the gap) of every
    // positive gap in cut order; built at the first cut.
    Corvalt::vec<uint64_t> cutOrder;
    bool cutOrderBuilt = false;
    uint64_t cutsMade = 0;

    void buildCutOrder();
    void resetClusters();
    // Rebuilds `clusters` from the first cutsMade cut positions.
    void rebuildClusters();
    uint64_t lastIndex(const Corvalt::vec<cluster_index>& cls, int k) const;
};

}  // namespace sarnek

#endif
