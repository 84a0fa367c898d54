#include "Alg_OLL_Mod.h"

#include <cstdio>
#include <cstdlib>

#include "Cluster_DivisiveMaxSeparate.h"

using namespace Corvalt;

namespace sarnek {

OLLMod::OLLMod(const AlgorithmSettings& s)
    : OLL(s), weightStatistic(s.roundingStrategy), clusterCount((int64_t)s.clusters) {}

void OLLMod::initializeCluster() {
    if (clusterAlgorithm == 0)
        cluster = new Cluster_DivisiveMaxSeparate(static_cast<MaxSATFormulaExtended*>(problem),
                                                  (Statistics)weightStatistic);
}

// The soft clauses' literals never change during the search (relaxation
// literals are kept apart, split parts are appended), so the first
// nWeights() soft clauses of the working formula are the clauses as read.
uint64_t OLLMod::computeOriginalCost(const vec<lbool>& m) const {
    uint64_t cost = 0;
    const int n = cluster->nWeights() < problem->nSoft() ? cluster->nWeights() : problem->nSoft();
    for (int i = 0; i < n; i++) {
        ClauseView clause = problem->getSoftClause(i).clause;
        bool satisfied = false;
        for (int j = 0; j < clause.size() && !satisfied; j++) {
            const Lit p = clause[j];
            if (var(p) < m.size()) satisfied = sign(p) ? m[var(p)] == l_False : m[var(p)] == l_True;
        }
        if (!satisfied) cost += cluster->getOriginalWeight(i);
    }
    return cost;
}

// The loop has judged the model by its clustered cost; it is kept only when
// it is at least as good in the weights as read (an equal one replaces the
// saved model).
void OLLMod::acceptModel(const vec<lbool>& m, uint64_t cost) {
    (void)cost;
    const uint64_t original = computeOriginalCost(m);
    if (original > bestOriginalCost) return;
    reportModel(m, original, satisfiabilityOnly() ? CostLine::None : CostLine::Plain, false);
    bestOriginalCost = original;
}

void OLLMod::finish(int code) {
    if (code == ANSWER_OPTIMUM && weightsChanged) code = ANSWER_SATISFIABLE;
    OLL::finish(code);
    exit(code);  // OLL::finish ends the run; this only tells the compiler so
}

void OLLMod::search() {
    if (cluster == nullptr) initializeCluster();
    MaxSATFormulaExtended* f = static_cast<MaxSATFormulaExtended*>(problem);
    cluster->clusterWeights(f, (uint64_t)clusterCount);
    for (int i = 0; i < cluster->nWeights() && i < problem->nSoft() && !weightsChanged; i++)
        weightsChanged = problem->getSoftClause(i).weight != cluster->getOriginalWeight(i);
    OLL::search();
}

}  // namespace sarnek
