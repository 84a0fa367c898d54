/*
 * Looks for a cheapest model by asking the solver for ever cheaper ones: the cost of each model
 * becomes the next upper bound, and a failed call closes the search. search() picks one of two
 * loops, and both leave through finish(), so neither returns. normalSearch keeps a single solver
 * and tightens one bound over the relaxation literals of all soft clauses. bmoSearch builds a new
 * solver for each weight level and carries the finished levels over as cardinality bounds.
 * objectiveLits and objectiveWeights hold what is being bounded at the moment: everything in the
 * first loop, one level in the second.
 */
#include "Alg_LinearSU.h"

#include <cstdio>
#include <cstdlib>

using namespace Corvalt;

namespace sarnek {

LinearSU::LinearSU(const AlgorithmSettings& s)
    : encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC),
      cardinalityEncoding(s.cardinality),
      pbEncoding(s.pb),
      bmoEnabled(s.bmo) {
    verbosityLevel = s.verbosity;
    encoder.cardinalitySetting = s.cardinality;
    encoder.pbSetting = s.pb;
}

LinearSU::~LinearSU() { delete solver; }

void LinearSU::finish(int code) { endRun(code); }

void LinearSU::initRelaxation() { relaxSoftClauses(objectiveLits, objectiveWeights); }

Solver* LinearSU::rebuildSolver(uint64_t minWeight) { return buildRelaxedSolver(minWeight, false); }

// Soft clauses lighter than currentWeight are left out of the new solver, and objectiveLits is
// refilled with the literals of this level alone. Each finished level j is held to at most rhs[j]
// true literals in functions[j], so rhs needs an entry for every function.
Solver* LinearSU::rebuildBMO(vec<vec<Lit>>& functions, vec<int>& rhs, uint64_t currentWeight) {
    Solver* S = rebuildSolver(currentWeight);
    objectiveLits.clear();
    objectiveWeights.clear();
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (s.weight != currentWeight) continue;
        objectiveLits.push(s.relaxationLits[0]);
        objectiveWeights.push(s.weight);
    }
    for (int j = 0; j < functions.size(); j++) encoder.encodeCardinality(S, functions[j], rhs[j]);
    return S;
}

// cost must be at least 1, as cost - 1 would wrap around at 0; normalSearch ends the run before
// that. The first call encodes and later ones tighten the same encoding: a model of cost 12
// encodes "at most 11", and one of cost 9 then updates it to 8.
void LinearSU::boundCost(uint64_t cost) {
    if (problem->getProblemType() != 0) {
        if (encoder.hasPBEncoding()) {
            encoder.updatePB(solver, cost - 1);
            return;
        }
        // GTE unless its predicted size is too large; the adder then.
        int n = encoder.selectGTEOrAdder(solver, objectiveLits, objectiveWeights, cost - 1);
        printf("c GTE auxiliary #clauses = %d\n", n);
        if (encoder.pbSetting == PB_ADDER) printf("c Warn: changing to Adder encoding.\n");
        encoder.encodePB(solver, objectiveLits, objectiveWeights, cost - 1);
    } else {
        if (encoder.hasCardEncoding())
            encoder.updateCardinality(solver, (int64_t)cost - 1);
        else
            encoder.encodeCardinality(solver, objectiveLits, (int64_t)cost - 1);
    }
}

void LinearSU::normalSearch() {
    initRelaxation();
    solver = rebuildSolver(1);
    const bool satisfiabilityOnly = problem->getInputFormat() == 1 && problem->getObjectiveFunction() == nullptr;
    for (;;) {
        lbool res = searchSATSolver(solver);
        if (res != l_True) {
            nbUnsatCalls++;
            finish(hasModel() ? ANSWER_OPTIMUM : ANSWER_UNSATISFIABLE);
        }
        nbSatCalls++;
        uint64_t cost = computeCostModel(solver->model);
        reportModel(solver->model, cost, satisfiabilityOnly ? CostLine::None : CostLine::Plain, false);
        if (cost == 0) {
            upperBound = 0;
            finish(satisfiabilityOnly ? ANSWER_SATISFIABLE : ANSWER_OPTIMUM);
        }
        boundCost(cost);
        upperBound = cost;
    }
}

void LinearSU::bmoSearch() {
    initRelaxation();
    int level = 0;
    uint64_t w = weightLevels[level];
    vec<vec<Lit>> functions;
    vec<int> bounds;
    solver = rebuildBMO(functions, bounds, w);
    upperBound = 0;
    uint64_t levelCost = 0;
    const int nLevels = weightLevels.size();

    // Holds the current level at bound and moves on. objectiveLits is copied first because
    // rebuildBMO overwrites it. It must not be called on the last level, where weightLevels[level]
    // would lie past the end.
    auto finishLevel = [&](int bound) {
        functions.push();
        objectiveLits.copyTo(functions.last());
        bounds.push(bound);
        level++;
        lowerBound += levelCost;
        w = weightLevels[level];
        delete solver;
        solver = rebuildBMO(functions, bounds, w);
        levelCost = 0;
        if (verbosityLevel > 0) printf("c LB : %-12lu\n", (unsigned long)lowerBound);
    };

    for (;;) {
        lbool res = searchSATSolver(solver);
        if (res != l_True) {
            nbUnsatCalls++;
            // Contradictory hard clauses make each level fail in turn, so the last one is reached
            // without a model.
            if (level == nLevels - 1) finish(hasModel() ? ANSWER_OPTIMUM : ANSWER_UNSATISFIABLE);
            // levelCost is weight times count: a best cost of 30 at weight 10 holds the level at
            // 3.
            finishLevel((int)(levelCost / w));
            continue;
        }
        nbSatCalls++;
        uint64_t g = computeCostModel(solver->model, w);
        if (level == nLevels - 1) {
            // The earlier levels are held at their optima, which add up to lowerBound, so the sum
            // is the cost of the whole model.
            reportModel(solver->model, lowerBound + g, CostLine::Plain, false);
            upperBound = lowerBound + g;
            if (g == 0) finish(ANSWER_OPTIMUM);
        } else if (verbosityLevel > 0) {
            printf("c BMO-UB : %-12lu\t (Function %d/%d)\n", (unsigned long)g, level + 1, nLevels);
        }
        if (g > 0) {
            // levelCost tells whether this level has a bound yet. hasCardEncoding() could not,
            // since the encoder may still hold the encoding of an earlier level after rebuildBMO.
            if (levelCost != 0)
                encoder.updateCardinality(solver, (int64_t)(g / w) - 1);
            else
                encoder.encodeCardinality(solver, objectiveLits, (int64_t)(g / w) - 1);
            levelCost = g;
        } else {
            levelCost = 0;  // this level's optimum is 0: the lower bound stays
            finishLevel(0);
        }
    }
}

void LinearSU::printConfiguration() {
    const bool weighted = problem->getProblemType() != 0;
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "LinearSU");
    if (weighted) {
        printf("c |  BMO strategy: %20s                                                                   |\n",
               bmoEnabled ? "On" : "Off");
        if (bmoEnabled)
            printf("c |  BMO search: %22s                                                                   |\n",
                   weightsAreBmo ? "Yes" : "No");
    }
    if (weighted && !weightsAreBmo)
        print_PB_configuration(encoder.pbSetting);
    else
        print_Card_configuration(encoder.cardinalitySetting);
    printf("c |                                                                                                       |\n");
}

void LinearSU::search() {
    const bool weighted = problem->getProblemType() != 0;
    // Comes before printConfiguration, which prints the result and chooses the encoding lines by
    // it.
    if (weighted) weightsAreBmo = isBMO(true);
    printConfiguration();
    if (weighted && bmoEnabled && weightsAreBmo && weightLevels.size() > 0) bmoSearch();
    normalSearch();
}

}  // namespace sarnek
