#include "Alg_MSU3.h"

#include <cstdio>
#include <cstdlib>

using namespace Corvalt;

namespace sarnek {

MSU3::MSU3(const AlgorithmSettings& s) : encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC) {
    verbosityLevel = s.verbosity;
    encoder.cardinalitySetting = CARD_TOTALIZER;
}

MSU3::~MSU3() { delete solver; }

void MSU3::finish(int code) { endRun(code); }

void MSU3::initRelaxation() {
    relaxSoftClausesWithAssumptions(&objectiveLits);
}

Solver* MSU3::rebuildSolver() {
    return buildRelaxedSolver(0, false);
}

void MSU3::search() {
    if (problem->getProblemType() == 1) {
        endWithError("Error: Currently algorithm MSU3 does not support weighted MaxSAT instances.\n");
    }
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "MSU3");
    print_Card_configuration(CARD_TOTALIZER);
    MSU3_iterative();
}

int MSU3::softOfLit(Lit l) const {
    int c = toInt(l);
    return c >= 0 && c < assumptionToSoft.size() ? assumptionToSoft[c] : -1;
}

void MSU3::setupSearch() {
    initRelaxation();
    solver = rebuildSolver();
    encoder.setIncremental(INCREMENTAL_ITERATIVE);
    relaxedSoft.growTo(problem->nSoft(), false);
    indexAssumptionLits(assumptionToSoft);
    assumptions.clear();
}

// The totalizer is built once more literals are relaxed than the bound
// allows to be true (before that the bound holds by itself), then grows by
// joins. Every update goes through the facade, which returns no assumption
// for a bound at or beyond the number of outputs: after a core made only of
// the bound assumption the bound can reach the number of relaxed literals.
void MSU3::boundRelaxed() {
    const int64_t k = (int64_t)lowerBound;
    if (!encoder.hasCardEncoding()) {
        boundAssumptions.clear();
        if (relaxedLits.size() != k) {
            encoder.buildCardinality(solver, relaxedLits, k);
            encoder.incUpdateCardinality(solver, relaxedLits, k, boundAssumptions);
        }
    } else {
        if (newlyRelaxed.size() > 0) encoder.joinEncoding(solver, newlyRelaxed, k);
        encoder.incUpdateCardinality(solver, relaxedLits, k, boundAssumptions);
    }
    for (int i = 0; i < boundAssumptions.size(); i++) assumptions.push(boundAssumptions[i]);
}

void MSU3::relaxCore(const vec<Lit>& core) {
    newlyRelaxed.clear();
    for (int i = 0; i < core.size(); i++) {
        const int s = softOfLit(core[i]);
        if (s < 0) continue;  // the bound assumption
        relaxedSoft[s] = true;
        newlyRelaxed.push(problem->getSoftClause(s).relaxationLits[0]);
    }
    relaxedLits.clear();
    assumptions.clear();
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (relaxedSoft[i])
            relaxedLits.push(s.relaxationLits[0]);
        else
            assumptions.push(~s.assumptionLit);
    }
    if (verbosityLevel > 0) printf("c Relaxed soft clauses %d / %d\n", relaxedLits.size(), objectiveLits.size());
    boundRelaxed();
}

void MSU3::MSU3_iterative() {
    setupSearch();
    vec<Lit> core;
    for (;;) {
        lbool res = searchSATSolver(solver, assumptions);
        if (res == l_Undef) continue;
        if (res == l_True) {
            nbSatCalls++;
            uint64_t cost = computeCostModel(solver->model);
            reportModel(solver->model, cost, CostLine::Plain, false);
            upperBound = cost;
            if (nbSatCalls > 1) finish(ANSWER_OPTIMUM);
            // From now on every soft clause is demanded.
            for (int i = 0; i < objectiveLits.size(); i++) assumptions.push(~objectiveLits[i]);
            continue;
        }
        solver->conflict.copyTo(core);
        nbUnsatCalls++;
        lowerBound++;
        if (verbosityLevel > 0) printf("c LB : %-12lu\n", (unsigned long)lowerBound);
        if (nbSatCalls == 0) finish(ANSWER_UNSATISFIABLE);
        if (lowerBound == upperBound) {
            if (verbosityLevel > 0) printf("c LB = UB\n");
            finish(ANSWER_OPTIMUM);
        }
        sumCoreSizes += core.size();
        if (core.size() == 0) {
            // The hard clauses had a model and the totalizer only adds
            // definitions, so this cannot be a proof of unsatisfiability.
            printf("c Error: empty core after a model; reporting the best model found.\n");
            finish(ANSWER_SATISFIABLE);
        }
        relaxCore(core);
    }
}

}  // namespace sarnek
