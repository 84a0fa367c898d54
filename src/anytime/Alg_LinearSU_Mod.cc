/*
 * Searches for a minimum-cost model with repeated SAT calls, tightening a cost bound after each
 * model. search() clusters the weights before the relaxation literals and the solver are built,
 * then clusteredSearch() loops until finish() ends the run. Two costs pass through the loop: the
 * one in the current objective weights drives the bound, the one in the weights as read decides
 * what is reported. inOriginalPhase tells which weights the objective holds; solver, boundEncoder
 * and objectiveWeights must change together with it.
 */
#include "Alg_LinearSU_Mod.h"

#include <cstdio>
#include <cstdlib>

#include "Cluster_DivisiveMaxSeparate.h"

using namespace Corvalt;

namespace sarnek {

LinearSUMod::LinearSUMod(const AlgorithmSettings& s)
    : LinearSU(s),
      boundEncoder(new Encoder(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE)),
      weightStatistic(s.roundingStrategy),
      clusterCount((int64_t)s.clusters) {
    boundEncoder->cardinalitySetting = s.cardinality;
    boundEncoder->pbSetting = s.pb;
}

LinearSUMod::~LinearSUMod() { delete boundEncoder; }

void LinearSUMod::initializeCluster() {
    if (clusterAlgorithm == 0)
        cluster = new Cluster_DivisiveMaxSeparate(static_cast<MaxSATFormulaExtended*>(problem),
                                                  (Statistics)weightStatistic);
}

// A soft clause counts as falsified unless one of its literals is true in m, so an unassigned
// variable or one beyond the end of m satisfies nothing, and an empty clause pays its weight. With
// original weights 5, 3 and 2 and the first and third clauses falsified, the result is 7.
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

void LinearSUMod::useAdderWhenGTEIsLarge(uint64_t k) {
    int n = boundEncoder->selectGTEOrAdder(solver, objectiveLits, objectiveWeights, k);
    printf("c GTE auxiliary #clauses = %d\n", n);
    if (boundEncoder->pbSetting == PB_ADDER) printf("c Warn: changing to Adder encoding.\n");
}

// cost must be at least 1, because cost - 1 is unsigned and would wrap; the search loop finishes
// on 0 first. A cost of 12 gives the bound 11. The first clustered model builds the encoding, and
// later ones tighten it in place.
void LinearSUMod::boundClusteredCost(uint64_t cost) {
    Encoder* e = boundEncoder;
    if (problem->getProblemType() != 0) {
        if (e->hasPBEncoding()) {
            e->updatePB(solver, cost - 1);
            return;
        }
        // GTE's size grows with the number of distinct sums, which distinct
        // clustered weights keep large: as with the weights as read, its
        // predicted size decides, and the adder takes over beyond the limit.
        if (e->pbSetting == PB_GTE) useAdderWhenGTEIsLarge(cost - 1);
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
    // Relies on objective entry i belonging to soft clause i, the index under which
    // computeOriginalCost() asks for the weight.
    for (int i = 0; i < objectiveWeights.size(); i++) objectiveWeights[i] = cluster->getOriginalWeight(i);
    printf("c Warn: changing to LSU algorithm.\n");

    // The old encoder's bound belongs to the deleted solver and to the clustered weights; keeping
    // it would make later calls update that bound instead of one on the new weights. The
    // subtraction below cannot wrap, as the caller has ruled out a best cost of 0.
    delete boundEncoder;
    boundEncoder = new Encoder(INCREMENTAL_NONE, CARD_MTOTALIZER, AMO_LADDER, PB_GTE);
    useAdderWhenGTEIsLarge(bestOriginalCost - 1);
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
            // A model that is cheaper in clustered weights can be dearer in the weights as read.
            // If the clustered cost falls from 10 to 8 while the original rises from 9 to 11, the
            // bound still drops to 7, but nothing is reported and the best stays 9.
            if (original <= bestOriginalCost) {
                reportModel(solver->model, original, satisfiabilityOnly ? CostLine::None : CostLine::Timed, false);
                bestOriginalCost = original;
            }
            if (cost == 0) {
                upperBound = 0;
                finish(satisfiabilityOnly ? ANSWER_SATISFIABLE : ANSWER_OPTIMUM);
            }
            boundClusteredCost(cost);
            upperBound = cost;
            continue;
        }
        nbUnsatCalls++;
        if (!hasModel()) finish(ANSWER_UNSATISFIABLE);
        // Nothing is cheaper than cost 0 (clustered weights are positive, so
        // this is only a guard).
        if (inOriginalPhase || bestOriginalCost == 0) finish(ANSWER_OPTIMUM);
        // Reached at most once, since inOriginalPhase makes the next call without a model finish
        // the run.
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
