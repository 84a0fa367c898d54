#include "Alg_LinearSU_Mod.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Cluster_DivisiveMaxSeparate.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

LinearSUMod::LinearSUMod(int verb, bool bmo, int cardinality, int pb, int rs, uint64_t c)
    : LinearSU(verb, bmo, cardinality, pb),
      boundEncoder(new Encoder(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE)),
      weightStatistic(rs),
      clusterCount((int64_t)c) {
    boundEncoder->cardinalitySetting = cardinality;
    boundEncoder->pbSetting = pb;
}

LinearSUMod::~LinearSUMod() { delete boundEncoder; }

void LinearSUMod::initializeCluster() {
    if (clusterAlgorithm == 0)
        cluster = new Cluster_DivisiveMaxSeparate(static_cast<MaxSATFormulaExtended*>(problem),
                                                  (Statistics)weightStatistic);
}

uint64_t LinearSUMod::computeOriginalCost(const vec<lbool>& m) {
    uint64_t cost = 0;
    for (int i = 0; i < problem->nSoft(); i++) {
        ClauseView clause = problem->getSoftClause(i).clause;
        bool satisfied = false;
        for (int j = 0; j < clause.size() && !satisfied; j++) {
            Lit p = clause[j];
            if (var(p) < m.size()) satisfied = sign(p) ? m[var(p)] == l_False : m[var(p)] == l_True;
        }
        if (!satisfied) cost += cluster->getOriginalWeight(i);
    }
    return cost;
}

void LinearSUMod::printClusterConfiguration() {
    const bool weighted = problem->getProblemType() != 0;
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "Cluster");
    printf("c |  Number of clusters:   %12ld                                                                   |\n",
           (long)clusterCount);
    if (!weighted || weightsAreBmo)
        print_Card_configuration(boundEncoder->cardinalitySetting);
    else
        print_PB_configuration(boundEncoder->pbSetting);
    printf("c |                                                                                                       |\n");
}

// The model is saved and its "o" line printed with the answer signals
// blocked, so that an interruption never shows a model without the cost
// reported for it.
void LinearSUMod::reportModel(const vec<lbool>& m, uint64_t originalCost, bool print) {
    SignalBlock block;
    saveModel(m, UINT64_MAX);
    if (!print) return;
    printf("o %ld\n", (long)reportedCost(originalCost));
    printf("c timeo %u %ld \n", (unsigned)std::ceil(Zuzi::Instance()->WallTimePassed()),
           (long)reportedCost(originalCost));
    fflush(stdout);
}

void LinearSUMod::boundClusteredCost(uint64_t cost) {
    Encoder* e = boundEncoder;
    if (problem->getProblemType() != 0) {
        if (e->hasPBEncoding())
            e->updatePB(solver, cost - 1);
        else
            e->encodePB(solver, objectiveLits, objectiveWeights, cost - 1);
    } else {
        if (e->hasCardEncoding())
            e->updateCardinality(solver, (int64_t)cost - 1);
        else
            e->encodeCardinality(solver, objectiveLits, (int64_t)cost - 1);
    }
}

// The clustered bounds may have cut off models that are cheaper in the
// weights as read, so the new solver starts without them, bounded just
// below the best cost found.
void LinearSUMod::switchToOriginalWeights() {
    delete solver;
    solver = rebuildSolver(1);
    inOriginalPhase = true;
    for (int i = 0; i < objectiveWeights.size(); i++) objectiveWeights[i] = cluster->getOriginalWeight(i);
    printf("c Warn: changing to LSU algorithm.\n");

    delete boundEncoder;
    boundEncoder = new Encoder(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE);
    int n = boundEncoder->predictPB(solver, objectiveLits, objectiveWeights, bestOriginalCost - 1);
    printf("c GTE auxiliary #clauses = %d\n", n);
    if (n > 2999999) {
        printf("c Warn: changing to Adder encoding.\n");
        boundEncoder->pbSetting = PB_ADDER;
    }
    boundEncoder->encodePB(solver, objectiveLits, objectiveWeights, bestOriginalCost - 1);
}

void LinearSUMod::clusteredSearch() {
    initRelaxation();
    solver = rebuildSolver(1);
    const bool satisfiabilityOnly = problem->getInputFormat() == 1 && problem->getObjectiveFunction() == nullptr;
    for (;;) {
        lbool res = searchSATSolver(solver);
        if (res == l_True) {
            nbSatCalls++;
            uint64_t cost = computeCostModel(solver->model);
            uint64_t original = computeOriginalCost(solver->model);
            if (inOriginalPhase) cost = original;
            if (original <= bestOriginalCost) {
                reportModel(solver->model, original, !satisfiabilityOnly);
                bestOriginalCost = original;
            }
            if (cost == 0) {
                upperBound = 0;
                finish(satisfiabilityOnly ? _SATISFIABLE_ : _OPTIMUM_);
            }
            boundClusteredCost(cost);
            upperBound = cost;
            continue;
        }
        nbUnsatCalls++;
        if (model.size() == 0) finish(_UNSATISFIABLE_);
        // Nothing is cheaper than cost 0 (clustered weights are positive, so
        // this is only a guard).
        if (inOriginalPhase || bestOriginalCost == 0) finish(_OPTIMUM_);
        switchToOriginalWeights();
    }
}

void LinearSUMod::search() {
    if (cluster == nullptr) initializeCluster();
    cluster->clusterWeights(static_cast<MaxSATFormulaExtended*>(problem), (uint64_t)clusterCount);
    if (problem->getProblemType() != 0) weightsAreBmo = isBMO(true);
    printClusterConfiguration();
    clusteredSearch();
}

}  // namespace sarnek
