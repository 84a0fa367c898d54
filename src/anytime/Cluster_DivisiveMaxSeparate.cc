/*
 * Turns a requested cluster count into cut positions in the ascending weights and writes one
 * statistic per index range back to the formula. The cut order is computed once from the gaps;
 * later calls move cutsMade along it and rebuild the ranges from that prefix. Statistics come from
 * the weights saved at construction, so repeated calls do not build on earlier replacements.
 */
#include "Cluster_DivisiveMaxSeparate.h"

#include <algorithm>
#include <cstdio>

namespace sarnek {

Cluster_DivisiveMaxSeparate::Cluster_DivisiveMaxSeparate(MaxSATFormulaExtended* formula, Statistics kind)
    : Cluster(formula, kind) {
    clusters.push(cluster_index{0, false});
    formedClusters = 1;
    // Ascending order keeps these unsigned differences from wrapping.
    for (int j = 0; j + 1 < originalWeights.size(); j++) weightGaps.push(originalWeights[j + 1] - originalWeights[j]);
}

void Cluster_DivisiveMaxSeparate::clusterWeights(MaxSATFormulaExtended* formula, uint64_t c) {
    const uint64_t n = (uint64_t)originalWeights.size();
    // This exit leaves clusters and formedClusters as the previous call set them.
    if (n < c) {
        printf("c Limiting number of clusters to number of weights\n");
        restoreWeights(formula);
        return;
    }
    if (formedClusters == c) {
        replaceWeights(formula, clusters);
        return;
    }
    if (formedClusters > c) resetClusters();

    if (!cutOrderBuilt) buildCutOrder();
    for (uint64_t f = formedClusters; f < c; f++) {
        if (cutsMade == (uint64_t)cutOrder.size()) {
            printf("c Redundant split found\n");
            break;
        }
        cutsMade++;
    }
    rebuildClusters();
    replaceWeights(formula, clusters);
    formedClusters = c;
}

void Cluster_DivisiveMaxSeparate::replaceWeights(MaxSATFormulaExtended* formula,
                                                 const Corvalt::vec<cluster_index>& cls) {
    // With no weights lastIndex still returns 0, an index the statistic could not read.
    if (formula == nullptr || originalWeights.size() == 0) return;
    SoftClauseStore& soft = formula->getSoftClauses();
    // Clusters that cannot be split are written as well: their statistic is
    // their one weight, and a cluster that an earlier call merged with
    // others must get it back.
    for (int k = 0; k < cls.size(); k++) {
        uint64_t start = cls[k].start, last = lastIndex(cls, k);
        uint64_t s = getSequenceStatistic(originalWeights, start, last);
        for (uint64_t i = start; i <= last && i < (uint64_t)soft.size(); i++) soft[(int)i].weight = s;
    }
}

void Cluster_DivisiveMaxSeparate::buildCutOrder() {
    cutOrder.clear();
    for (int j = 0; j < weightGaps.size(); j++)
        if (weightGaps[j] > 0) cutOrder.push((uint64_t)j + 1);
    const Corvalt::vec<uint64_t>& gaps = weightGaps;
    std::sort(cutOrder.begin(), cutOrder.end(), [&gaps](uint64_t a, uint64_t b) {
        uint64_t ga = gaps[(int)a - 1], gb = gaps[(int)b - 1];
        // The position breaks ties because std::sort is not stable. Weights 1, 1, 4, 9, 10 have
        // gaps 0, 3, 5, 1 and give the cut order 3, 2, 4; three clusters use cuts 3 and 2, so the
        // ranges start at 0, 2 and 3.
        return ga != gb ? ga > gb : a < b;
    });
    cutOrderBuilt = true;
}

void Cluster_DivisiveMaxSeparate::resetClusters() {
    clusters.clear();
    clusters.push(cluster_index{0, false});
    formedClusters = 1;
    cutsMade = 0;
}

void Cluster_DivisiveMaxSeparate::rebuildClusters() {
    Corvalt::vec<uint64_t> starts;
    starts.push(0);
    for (uint64_t k = 0; k < cutsMade; k++) starts.push(cutOrder[(int)k]);
    // Cuts arrive by gap size, but lastIndex derives a cluster's end from the next start, so the
    // starts must ascend.
    std::sort(starts.begin(), starts.end());
    clusters.clear();
    for (int k = 0; k < starts.size(); k++) clusters.push(cluster_index{starts[k], false});
    for (int k = 0; k < clusters.size(); k++) {
        uint64_t start = clusters[k].start, last = lastIndex(clusters, k);
        bool splittable = false;
        // The gap at last leads into the next cluster and is therefore excluded.
        for (uint64_t j = start; j < last && !splittable; j++) splittable = weightGaps[(int)j] > 0;
        clusters[k].done = !splittable;
    }
}

uint64_t Cluster_DivisiveMaxSeparate::lastIndex(const Corvalt::vec<cluster_index>& cls, int k) const {
    if (k + 1 < cls.size()) return cls[k + 1].start - 1;
    return originalWeights.size() == 0 ? 0 : (uint64_t)originalWeights.size() - 1;
}

}  // namespace sarnek
