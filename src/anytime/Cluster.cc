/*
 * Sorts the soft clauses and then snapshots their weights, so weights overwritten by clustering
 * can later be put back by index.
 */
#include "Cluster.h"

namespace sarnek {

Cluster::Cluster(MaxSATFormulaExtended* formula, Statistics kind)
    : statisticKind(kind), sequenceStatistic(STATISTIC_MEAN) {
    formula->sortSoftClauses();
    SoftClauseStore& soft = formula->getSoftClauses();
    originalWeights.capacity(soft.size());
    for (int i = 0; i < soft.size(); i++) originalWeights.push(soft[i].weight);
    sequenceStatistic.setStatistic(kind);
}

void Cluster::restoreWeights(MaxSATFormulaExtended* formula) {
    if (formula == nullptr) return;
    SoftClauseStore& soft = formula->getSoftClauses();
    // Matching is by position, so the clauses must still be in the constructor's order; any beyond
    // the snapshot keep their current weight.
    for (int i = 0; i < soft.size() && i < originalWeights.size(); i++) soft[i].weight = originalWeights[i];
}

}  // namespace sarnek
