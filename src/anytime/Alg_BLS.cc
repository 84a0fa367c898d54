#include "Alg_BLS.h"

#include <cstdio>
#include <cstdlib>

using namespace Corvalt;

namespace sarnek {

BLS::BLS(const AlgorithmSettings& s)
    : iterationLimit(s.iterations),
      conflictLimit(s.conflicts),
      localLimit(s.local),
      cardinalityEncoding(s.cardinality),
      encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC) {
    verbosityLevel = s.verbosity;
    encoder.cardinalitySetting = s.cardinality;
    signedModelLine = true;
}

BLS::~BLS() { delete solver; }

void BLS::printConfiguration() {
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "MCS");
    print_Card_configuration(cardinalityEncoding);
    printf("c |  Limit number conflicts: %10d                                                                   |\n",
           conflictLimit);
    printf("c |  Limit number iterations: %9d                                                                   |\n",
           iterationLimit);
    if (localLimit)
        printf("c |  Global limit number conflicts:   F                                                                   |\n");
    else
        printf("c |  Global limit number conflicts:   T                                                                   |\n");
    printf("c |                                                                                                       |\n");
}

// ---------------------------------------------------------------------------
// Building the solver.

// Every soft clause gets one relaxation literal, which is also the literal
// it is assumed by: assuming its negation requires the clause to hold.
void BLS::init() {
    weightSum = 0;
    for (int i = 0; i < problem->nSoft(); i++) {
        Lit r = problem->newLiteral(false);
        Soft s = problem->getSoftClause(i);
        s.relaxationLits.push(r);
        s.assumptionLit = s.relaxationLits[0];
        objectiveLits.push(r);
        objectiveWeights.push(s.weight);
        weightSum += s.weight;
    }
    printf("c Max. Weight: %ld\n", (long)weightSum);
}

Solver* BLS::buildSolver() {
    // Every soft clause, relaxed (weight 0 counts as at least 0).
    return buildRelaxedSolver(0, false);
}

// No polarity is seeded from the best model: the walk relies on the solver's
// own phases.
lbool BLS::solve() {
    if (localLimit) solver->conflictBudget = (int64_t)solver->conflicts + conflictLimit;
    assumptions.copyTo(solver->assumptions);
    return solver->solve_(true, false);
}

// ---------------------------------------------------------------------------
// Models and answers.

// The answer signals are blocked from the status line to the exit (see
// endRun), so an interruption cannot add a second answer.
void BLS::finishOptimum() { endRun(ANSWER_OPTIMUM); }

void BLS::finishUnsatisfiable() { endRun(ANSWER_UNSATISFIABLE); }

// ---------------------------------------------------------------------------
// MCS enumeration.

void BLS::initUndefClauses(vec<int>& undefClauses) {
    for (int i = 0; i < problem->nSoft(); i++) undefClauses.push(i);
}

bool BLS::satisfiedSoft(int i) const {
    ClauseView clause = problem->getSoftClause(i).clause;
    const vec<lbool>& m = solver->model;
    for (int j = 0; j < clause.size(); j++) {
        Lit p = clause[j];
        if (var(p) >= m.size()) continue;
        if (sign(p) ? m[var(p)] == l_False : m[var(p)] == l_True) return true;
    }
    return false;
}

// At least one soft clause of the set must hold from now on, which forbids
// this set and every superset of it.
void BLS::addMCSClause(const vec<int>& mcs) {
    vec<Lit> clause;
    for (int i = 0; i < mcs.size(); i++) clause.push(~problem->getSoftClause(mcs[i]).assumptionLit);
    problem->addHardClause(clause);
    problem->getHardClause(problem->nHard() - 1).clause.copyTo(solver->scratchClause);
    solver->addClause_(solver->scratchClause);
}

void BLS::budgetExhausted(uint64_t remaining) {
    printf("c Warn: SAT Solver exit due to conflict budget.\n");
    if (remaining < bestCost) bestCost = remaining;
}

// The walk keeps the soft clauses in three groups: those assumed to hold,
// the undecided ones, and the correction set of those that cannot hold
// together with the assumed ones. After every model the undecided clauses
// it satisfies join the assumed ones; every clause left undecided or in the
// correction set is falsified by it, so the remaining weight is always the
// cost of the last model.
bool BLS::findNextMCS() {
    uint64_t remaining = weightSum;
    vec<int> undecided;
    initUndefClauses(undecided);
    vec<int> mcs;
    assumptions.clear();

    lbool res = solve();
    if (res == l_False) {
        if (mcsCount != 0) finishOptimum();
        finishUnsatisfiable();
    }
    if (res == l_Undef) {
        budgetExhausted(remaining);
        return false;
    }
    uint64_t cost = computeCostModel(solver->model);
    if (cost < bestCost) {
        reportModel(solver->model, cost, CostLine::Plain, false);
        bestCost = cost;
    }

    bool lastSatisfiable = true;
    while (undecided.size() > 0) {
        if (lastSatisfiable) {
            for (int k = 0; k < undecided.size();) {
                int i = undecided[k];
                if (!satisfiedSoft(i)) {
                    k++;
                    continue;
                }
                assumptions.push(~problem->getSoftClause(i).assumptionLit);
                remaining -= problem->getSoftClause(i).weight;
                undecided[k] = undecided.last();
                undecided.pop();
            }
            if (bestCost > remaining) {
                reportModel(solver->model, remaining, CostLine::Plain, false);
                bestCost = remaining;
            }
            if (undecided.size() == 0) break;
        }

        int j = undecided.last();
        undecided.pop();
        assumptions.push(~problem->getSoftClause(j).assumptionLit);
        res = solve();
        if (res == l_False) {
            mcs.push(j);
            assumptions.pop();
            lastSatisfiable = false;
        } else if (res == l_Undef) {
            budgetExhausted(remaining);
            return false;
        } else {
            remaining -= problem->getSoftClause(j).weight;
            if (undecided.size() == 0 && bestCost > remaining) {
                reportModel(solver->model, remaining, CostLine::Plain, false);
                bestCost = remaining;
            }
            lastSatisfiable = true;
        }
    }

    if (remaining < bestCost) bestCost = remaining;
    mcsCount++;
    printf("c MCS #%d Weight: %ld\n", mcsCount, (long)remaining);
    addMCSClause(mcs);
    return true;
}

// ---------------------------------------------------------------------------
// Fallback linear search.

// With unit weights the number of relaxed soft clauses bounds the cost. With
// other weights only a bound on the weighted sum does: counting would let a
// costlier model through, and the final unsatisfiable answer would prove
// nothing about the best one. The weighted bound is GTE, or the adder when
// GTE would be too large.
void BLS::boundCost(uint64_t k) {
    if (problem->getProblemType() != 0) {
        if (encoder.hasPBEncoding()) {
            encoder.updatePB(solver, k);
            return;
        }
        int n = encoder.selectGTEOrAdder(solver, objectiveLits, objectiveWeights, k);
        printf("c GTE auxiliary #clauses = %d\n", n);
        if (encoder.pbSetting == PB_ADDER) printf("c Warn: changing to Adder encoding.\n");
        encoder.encodePB(solver, objectiveLits, objectiveWeights, k);
        return;
    }
    int64_t bound = (int64_t)k;
    if (bound > objectiveLits.size()) bound = objectiveLits.size();
    if (encoder.hasCardEncoding())
        encoder.updateCardinality(solver, bound);
    else
        encoder.encodeCardinality(solver, objectiveLits, bound);
}

void BLS::LSU() {
    printf("c Warn: changing to LSU algorithm.\n");
    if (hasModel()) {
        // Nothing is cheaper than cost 0; a bound of -1 has no meaning.
        if (bestCost == 0) finishOptimum();
        boundCost(bestCost - 1);
    }
    for (;;) {
        assumptions.clear();
        assumptions.copyTo(solver->assumptions);
        lbool res = solver->solve_(true, false);
        if (res != l_True) break;
        uint64_t cost = computeCostModel(solver->model);
        // Every bound lies below the best cost, so each model improves on
        // it; the test only guards that promise.
        if (cost < bestCost || !hasModel()) {
            reportModel(solver->model, cost, CostLine::Plain, false);
            bestCost = cost;
        }
        if (bestCost == 0) {
            upperBound = 0;
            finishOptimum();
        }
        boundCost(bestCost - 1);
        upperBound = bestCost;
    }
    if (!hasModel()) finishUnsatisfiable();
    finishOptimum();
}

void BLS::search() {
    printConfiguration();
    init();
    solver = buildSolver();
    solver->conflictBudget = (int64_t)solver->conflicts + conflictLimit;

    const int n = iterationLimit;
    if (n == 0) {
        printf("c All requested MCSs found\n");
    } else {
        for (int found = 0;;) {
            if (!findNextMCS()) break;
            if (++found == n) {
                printf("c All requested MCSs found\n");
                break;
            }
        }
    }

    solver->propagationBudget = -1;
    solver->conflictBudget = -1;
    solver->higherLevelConflictBudget = -1;
    localLimit = false;
    LSU();
}

}  // namespace sarnek
