#include "Alg_WBO.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

using namespace Corvalt;

namespace sarnek {

WBO::WBO(const AlgorithmSettings& s)
    : weightStrategy(s.weightStrategy), symmetryEnabled(s.symmetry), symmetryLimit(s.symmetryLimit) {
    verbosityLevel = s.verbosity;
}

WBO::~WBO() { delete solver; }

void WBO::finish(int code) { endRun(code); }

// ---------------------------------------------------------------------------
// The search: a first call on the hard clauses alone gives the first model
// (or proves the formula unsatisfiable), then one of the two core loops runs
// until the lower bound meets a model.

void WBO::search() {
    if (problem->getMaximumWeight() == 1) weightStrategy = 0;
    if (symmetryEnabled) initSymmetry();
    currentWeight = problem->getMaximumWeight();
    if (problem->getProblemType() == 1 && (weightStrategy == 1 || weightStrategy == 2)) weightSearch();
    normalSearch();
}

void WBO::unsatSearch() {
    solver = rebuildHardSolver();
    lbool res = searchSATSolver(solver, assumptionLits);
    if (res == l_False) {
        nbUnsatCalls++;
        finish(ANSWER_UNSATISFIABLE);
    }
    if (res == l_True) {
        nbSatCalls++;
        upperBound = computeCostModel(solver->model);
        reportModel(solver->model, upperBound, CostLine::Plain, false);
    }
    delete solver;
    solver = nullptr;
}

void WBO::emptyCore() {
    // Every soft clause can be switched off through its assumption, so an
    // empty core means the hard clauses alone are unsatisfiable. With a model
    // in hand that cannot be true of the input, and no optimum is claimed.
    if (!hasModel()) finish(ANSWER_UNSATISFIABLE);
    printf("c Error: the relaxed formula became unsatisfiable; the best model found is not proved optimal.\n");
    finish(ANSWER_SATISFIABLE);
}

void WBO::normalSearch() {
    unsatSearch();
    initAssumptions(assumptionLits);
    solver = rebuildSolver();
    for (;;) {
        lbool res = searchSATSolver(solver, assumptionLits);
        if (res == l_Undef) continue;
        if (res == l_True) {
            // Every soft clause is demanded, so this model costs the lower
            // bound exactly.
            nbSatCalls++;
            upperBound = computeCostModel(solver->model);
            reportModel(solver->model, lowerBound, CostLine::Plain, false);
            finish(ANSWER_OPTIMUM);
        }
        nbUnsatCalls++;
        if (solver->conflict.size() == 0) emptyCore();
        uint64_t w = computeCostCore(solver->conflict);
        lowerBound += w;
        if (verbosityLevel > 0)
            printf("c LB : %-12lu CS : %-12d W  : %-12lu\n", (unsigned long)lowerBound, solver->conflict.size(),
                   (unsigned long)w);
        if (lowerBound == upperBound && hasModel()) {
            if (verbosityLevel > 0) printf("c LB = UB\n");
            finish(ANSWER_OPTIMUM);
        }
        relaxCore(solver->conflict, w, assumptionLits);
        delete solver;
        solver = rebuildSolver();
    }
}

void WBO::weightSearch() {
    unsatSearch();
    initAssumptions(assumptionLits);
    updateCurrentWeight(weightStrategy);
    solver = rebuildWeightSolver(weightStrategy);
    for (;;) {
        lbool res = searchSATSolver(solver, assumptionLits);
        if (res == l_Undef) continue;
        if (res == l_False) {
            nbUnsatCalls++;
            if (solver->conflict.size() == 0) emptyCore();
            uint64_t w = minWeightOfCore(solver->conflict);
            lowerBound += w;
            if (verbosityLevel > 0)
                printf("c LB : %-12lu CS : %-12d W  : %-12lu\n", (unsigned long)lowerBound, solver->conflict.size(),
                       (unsigned long)w);
            relaxCore(solver->conflict, w, assumptionLits);
        } else {
            nbSatCalls++;
            // A threshold that cannot go lower already loads every soft
            // clause of positive weight: the model is then as good as a model
            // of the whole formula.
            const uint64_t previous = currentWeight;
            bool allLoaded = activeSoftCount == problem->nSoft();
            if (!allLoaded) {
                updateCurrentWeight(weightStrategy);
                allLoaded = currentWeight == previous;
            }
            if (allLoaded) {
                if (lowerBound < upperBound || !hasModel()) {
                    upperBound = lowerBound;
                    reportModel(solver->model, lowerBound, CostLine::Plain, false);
                } else if (lowerBound == upperBound && verbosityLevel > 0) {
                    printf("c LB = UB\n");
                }
                finish(ANSWER_OPTIMUM);
            }
            uint64_t cost = computeCostModel(solver->model);
            if (cost < upperBound || !hasModel()) {
                upperBound = cost;
                reportModel(solver->model, upperBound, CostLine::Plain, false);
            }
            if (upperBound == lowerBound) {
                if (verbosityLevel > 0) printf("c LB = UB\n");
                finish(ANSWER_OPTIMUM);
            }
        }
        delete solver;
        solver = rebuildWeightSolver(weightStrategy);
    }
}

// ---------------------------------------------------------------------------
// Cores and their relaxation.

void WBO::initAssumptions(vec<Lit>& assumptions) {
    for (int i = 0; i < problem->nSoft(); i++) {
        Lit a = problem->newLiteral(false);
        problem->getSoftClause(i).assumptionLit = a;
        assumptionToSoft.growTo(var(a) + 1, -1);
        assumptionToSoft[var(a)] = i;
        assumptions.push(~a);
    }
}

int WBO::softOfAssumption(Lit a) const {
    if (sign(a) || var(a) >= assumptionToSoft.size()) return -1;
    return assumptionToSoft[var(a)];
}

uint64_t WBO::minWeightOfCore(const vec<Lit>& core) const {
    uint64_t w = UINT64_MAX;
    for (int k = 0; k < core.size(); k++) {
        int i = softOfAssumption(core[k]);
        if (i >= 0) w = std::min(w, problem->softClauses[i].weight);
    }
    return w;
}

uint64_t WBO::computeCostCore(const vec<Lit>& core) const {
    if (problem->getProblemType() == 0) return 1;
    return minWeightOfCore(core);
}

// Soft clauses of exactly the core's weight are relaxed in place; heavier
// ones are split so that only the core's weight is paid through the new
// relaxation literal. The split copy carries the relaxation literals of the
// original so that it stays relaxed wherever the original was.
void WBO::relaxCore(const vec<Lit>& core, uint64_t weight, vec<Lit>& assumptions) {
    vec<Lit> fresh;
    vec<Lit> lits, relax;
    for (int k = 0; k < core.size(); k++) {
        const int i = softOfAssumption(core[k]);
        assert(i >= 0);
        if (i < 0) continue;
        Soft s = problem->getSoftClause(i);
        assert(s.weight >= weight);
        const Lit r = problem->newLiteral(false);
        fresh.push(r);
        if (s.weight == weight) {
            s.relaxationLits.push(r);
            if (symmetryEnabled) symmetryLog(i);
            continue;
        }
        // Copy first: adding a soft clause may move the one it copies.
        s.weight -= weight;
        s.clause.copyTo(lits);
        s.relaxationLits.copyTo(relax);
        relax.push(r);
        problem->addSoftClause(weight, lits, relax);
        const int n = problem->nSoft() - 1;
        const Lit a = problem->newLiteral(false);
        problem->getSoftClause(n).assumptionLit = a;
        assumptionToSoft.growTo(var(a) + 1, -1);
        assumptionToSoft[var(a)] = n;
        assumptions.push(~a);
        if (symmetryEnabled) symmetryLog(n);
    }
    encodeEO(fresh);
    sumCoreSizes += (uint64_t)core.size();
}

// Exactly one of x_0 .. x_(n-1), as a chain of prefix literals: s_j is true
// exactly when one of x_0 .. x_j is. A true x_j after a true prefix is
// forbidden, and the last prefix (or x_(n-1)) must hold.
void WBO::encodeEO(const vec<Lit>& x) {
    const int n = x.size();
    if (n == 0) return;
    vec<Lit> c;
    auto add = [&](std::initializer_list<Lit> lits) {
        c.clear();
        for (Lit l : lits) c.push(l);
        problem->addHardClause(c);
    };
    if (n == 1) {
        add({x[0]});
        return;
    }
    vec<Lit> s;
    for (int j = 0; j < n - 1; j++) s.push(problem->newLiteral(false));
    for (int j = 0; j < n; j++) {
        if (j == 0) {
            add({x[0], ~s[0]});
            add({~x[0], s[0]});
        } else if (j < n - 1) {
            add({~s[j - 1], s[j]});
            add({x[j], ~s[j], s[j - 1]});
            add({~x[j], s[j]});
            add({~x[j], ~s[j - 1]});
        } else {
            add({x[n - 1], s[n - 2]});
            add({~x[n - 1], ~s[n - 2]});
        }
    }
}

// ---------------------------------------------------------------------------
// Solvers. Each holds the formula as it is now: the hard clauses (relaxations
// and exactly-one constraints included), the soft clauses with their
// relaxation and assumption literals, then the formula's own cardinality and
// pseudo-Boolean constraints.

Solver* WBO::newSolverWithHardClauses() {
    Solver* S = newSATSolver();
    for (int i = 0; i < problem->nVars(); i++) newSATVariable(S);
    for (int i = 0; i < problem->nHard(); i++) {
        problem->getHardClause(i).clause.copyTo(S->scratchClause);
        S->addClause_(S->scratchClause);
    }
    return S;
}

void WBO::addSoftClause(Solver* S, const Soft& s) {
    s.clause.copyTo(S->scratchClause);
    for (int j = 0; j < s.relaxationLits.size(); j++) S->scratchClause.push(s.relaxationLits[j]);
    S->scratchClause.push(s.assumptionLit);
    S->addClause_(S->scratchClause);
}

Solver* WBO::rebuildHardSolver() {
    Solver* S = newSolverWithHardClauses();
    loadFormulaConstraints(S);
    return S;
}

Solver* WBO::rebuildSolver() {
    Solver* S = newSolverWithHardClauses();
    if (symmetryEnabled) symmetryBreaking();
    for (int i = 0; i < problem->nSoft(); i++) addSoftClause(S, problem->getSoftClause(i));
    loadFormulaConstraints(S);
    return S;
}

Solver* WBO::rebuildWeightSolver(int) {
    Solver* S = newSolverWithHardClauses();
    if (symmetryEnabled) symmetryBreaking();
    activeSoftCount = 0;
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (s.weight < currentWeight) continue;
        addSoftClause(S, s);
        activeSoftCount++;
    }
    loadFormulaConstraints(S);
    return S;
}

// ---------------------------------------------------------------------------
// Weight thresholds. Loading only the heavy soft clauses first gives cores of
// large weight early; the threshold comes down whenever a model is found.

uint64_t WBO::findNextWeight(uint64_t w) const {
    uint64_t next = 1;
    bool found = false;
    for (int i = 0; i < problem->nSoft(); i++) {
        const uint64_t x = problem->softClauses[i].weight;
        if (x < w && (!found || x > next)) {
            next = x;
            found = true;
        }
    }
    return found ? next : 1;
}

// The threshold descends weight by weight until the loaded soft clauses
// average more than 1.25 per distinct weight, or all are loaded. Right after
// the first model the current threshold itself is tried first; later calls
// start one weight lower. The weights are sorted once per call and the
// candidates walked with running counts.
uint64_t WBO::findNextWeightDiversity(uint64_t w) const {
    const int n = problem->nSoft();
    vec<uint64_t> weights;
    weights.capacity(n);
    for (int i = 0; i < n; i++) weights.push(problem->softClauses[i].weight);
    std::sort(weights.begin(), weights.end(), [](uint64_t a, uint64_t b) { return a > b; });

    int pos = 0;       // soft clauses of weight >= candidate
    int distinct = 0;  // distinct weights among them
    auto countDownTo = [&](uint64_t cand) {
        while (pos < n && weights[pos] >= cand) {
            if (pos == 0 || weights[pos] != weights[pos - 1]) distinct++;
            pos++;
        }
    };
    // Largest weight strictly below the candidate, once countDownTo(cand) ran.
    auto nextBelow = [&]() -> uint64_t { return pos < n ? weights[pos] : 1; };

    uint64_t cand = w;
    bool lower = false;
    for (;;) {
        if (nbSatCalls > 1 || lower) {
            countDownTo(cand);
            const uint64_t next = nextBelow();
            if (next == cand) return cand;  // nothing lighter is left
            cand = next;
        }
        countDownTo(cand);
        if (pos == n) return cand;
        if (distinct > 0 && (float)pos / (float)distinct > 1.25) return cand;
        if (nbSatCalls <= 1) lower = true;
    }
}

void WBO::updateCurrentWeight(int strategy) {
    if (strategy == 1)
        currentWeight = findNextWeight(currentWeight);
    else if (strategy == 2)
        currentWeight = findNextWeightDiversity(currentWeight);
}

}  // namespace sarnek
