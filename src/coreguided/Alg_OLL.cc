#include "Alg_OLL.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "Sort.h"

using namespace Corvalt;

namespace sarnek {

OLL::OLL(const AlgorithmSettings& s) : cardinalityEncoding(s.cardinality) { verbosityLevel = s.verbosity; }

OLL::~OLL() {
    for (int i = 0; i < coreEncoders.size(); i++) delete coreEncoders[i];
    delete solver;
}

void OLL::finish(int code) { endRun(code); }

bool OLL::satisfiabilityOnly() const {
    return problem->getInputFormat() == 1 && problem->getObjectiveFunction() == nullptr;
}

// Every accepted model is kept without a cost, so the final answer carries
// no second "o" line; the one printed here is the reported cost.
void OLL::acceptModel(const vec<lbool>& m, uint64_t cost) {
    reportModel(m, cost, satisfiabilityOnly() ? CostLine::None : CostLine::Plain, false);
}

// ---------------------------------------------------------------------------
// Set-up

void OLL::initRelaxation() {
    relaxSoftClausesWithAssumptions();
}

Solver* OLL::rebuildSolver() {
    // Every soft clause, relaxed (weight 0 counts as at least 0).
    return buildRelaxedSolver(0, false);
}

void OLL::setupSearch() {
    initRelaxation();
    solver = rebuildSolver();
    relaxedSoft.growTo(problem->nSoft(), false);
    indexAssumptionLits(assumptionToSoft);
    assumptions.clear();
}

void OLL::printSettings() {
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "OLL");
    print_Card_configuration(cardinalityEncoding);
    printf("c |                                                                                                       |\n");
}

void OLL::search() {
    if (!cardinalityIsIterative(cardinalityEncoding)) {
        endWithError("Error: Currently algorithm MSU3 with iterative encoding only supports the totalizer encoding.\n");
    }
    printSettings();
    if (problem->getProblemType() == 1) weighted();
    unweighted();
}

// ---------------------------------------------------------------------------
// Lookups

int OLL::softOfLit(Lit l) const {
    int c = toInt(l);
    return c >= 0 && c < assumptionToSoft.size() ? assumptionToSoft[c] : -1;
}

const OLL::OutputInfo* OLL::outputOfLit(Lit l) const {
    int c = toInt(l);
    if (c < 0 || c >= outputInfo.size() || outputInfo[c].encoder < 0) return nullptr;
    return &outputInfo[c];
}

OLL::OutputInfo& OLL::outputSlot(Lit l) {
    outputInfo.growTo(toInt(l) + 1, OutputInfo());
    return outputInfo[toInt(l)];
}

// ---------------------------------------------------------------------------
// Cores

uint64_t OLL::coreWeight(const vec<Lit>& core) const {
    uint64_t w = UINT64_MAX;
    for (int i = 0; i < core.size(); i++) {
        int s = softOfLit(core[i]);
        if (s >= 0) {
            if (problem->getSoftClause(s).weight < w) w = problem->getSoftClause(s).weight;
        } else if (const OutputInfo* o = outputOfLit(core[i])) {
            if (o->weight < w) w = o->weight;
        }
    }
    return w;
}

void OLL::addPending(Lit o, int e, int64_t k, uint64_t weight) {
    OutputInfo& info = outputSlot(o);
    info.encoder = e;
    info.bound = k;
    info.weight = weight;
    pendingOutputs.insert(o);
}

int OLL::newCoreEncoder(const vec<Lit>& lits, int64_t k) {
    Encoder* E = new Encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC);
    E->setIncremental(INCREMENTAL_ITERATIVE);
    E->buildCardinality(solver, lits, k);
    assert(E->outputs().size() > k);
    coreEncoders.push(E);
    return coreEncoders.size() - 1;
}

// The update goes through the facade, which adds nothing and assumes
// nothing for a bound at or beyond the number of outputs; the test here
// keeps us from reading an output that does not exist.
void OLL::raiseEncoder(int e, int64_t k, uint64_t weight) {
    Encoder* E = coreEncoders[e];
    if (k + 1 >= E->outputs().size()) return;
    E->incUpdateCardinality(solver, E->lits(), k + 1, scratchAssumptions);
    addPending(E->outputs()[(int)(k + 1)], e, k + 1, weight);
}

// A soft clause heavier than the core keeps its place, its assumption and
// the rest of its weight; a copy carrying the core's weight, with a
// relaxation literal of its own, joins the core.
void OLL::splitSoft(int soft, uint64_t c) {
    vec<Lit> lits;
    problem->getSoftClause(soft).clause.copyTo(lits);
    problem->getSoftClause(soft).weight -= c;

    // The encoders created solver variables the formula does not know of;
    // the formula catches up so that the new literal names a new variable.
    while (problem->nVars() < solver->nVars()) problem->newLiteral(false);
    Lit r = problem->newLiteral(false);
    vec<Lit> relax;
    relax.push(r);
    problem->addSoftClause(c, lits, relax);
    const int idx = problem->nSoft() - 1;
    problem->getSoftClause(idx).assumptionLit = r;
    relaxedSoft.push(true);

    newSATVariable(solver);
    lits.copyTo(solver->scratchClause);
    solver->scratchClause.push(r);
    solver->addClause_(solver->scratchClause);

    assumptionToSoft.growTo(toInt(r) + 1, -1);
    assumptionToSoft[toInt(r)] = idx;
    coreSoftLits.push(r);
}

void OLL::relaxSoft(int soft, uint64_t c) {
    Soft s = problem->getSoftClause(soft);
    if (s.weight > c) {
        splitSoft(soft, c);
        return;
    }
    relaxedSoft[soft] = true;
    coreSoftLits.push(s.assumptionLit);
}

// An output heavier than the core stays pending with the rest of its
// weight; a second totalizer over the same inputs supplies the output that
// the core pays for.
void OLL::cloneOutput(Lit l, uint64_t c) {
    const OutputInfo info = *outputOfLit(l);
    vec<Lit> inputs;
    coreEncoders[info.encoder]->lits().copyTo(inputs);
    const int e = newCoreEncoder(inputs, info.bound);
    Lit o = coreEncoders[e]->outputs()[(int)info.bound];
    OutputInfo& cloned = outputSlot(o);
    cloned.encoder = e;
    cloned.bound = info.bound;
    cloned.weight = c;
    coreOutputLits.push(o);
    outputSlot(l).weight = info.weight - c;
    raiseEncoder(e, info.bound, c);
}

void OLL::relaxOutput(Lit l, uint64_t c) {
    const OutputInfo info = *outputOfLit(l);
    if (info.weight != c) {
        cloneOutput(l, c);
        return;
    }
    pendingOutputs.erase(l);
    coreOutputLits.push(l);
    raiseEncoder(info.encoder, info.bound, c);
}

// One core of weight c: its soft clauses and outputs are relaxed (split or
// cloned where heavier), and unless the core is a single soft clause, which
// is simply made true for good, a new totalizer counts them and its output 1
// becomes pending.
void OLL::relaxCore(const vec<Lit>& core, uint64_t c) {
    coreSoftLits.clear();
    coreOutputLits.clear();
    for (int i = 0; i < core.size(); i++) {
        const Lit l = core[i];
        const int s = softOfLit(l);
        if (s >= 0)
            relaxSoft(s, c);
        else if (outputOfLit(l))
            relaxOutput(l, c);
    }
    if (coreSoftLits.size() == 1 && coreOutputLits.size() == 0) {
        solver->addClause(coreSoftLits[0]);
        return;
    }
    if (coreSoftLits.size() + coreOutputLits.size() < 2) return;
    vec<Lit> lits;
    coreSoftLits.copyTo(lits);
    for (int i = 0; i < coreOutputLits.size(); i++) lits.push(coreOutputLits[i]);
    const int e = newCoreEncoder(lits, 1);
    addPending(coreEncoders[e]->outputs()[1], e, 1, c);
}

// ---------------------------------------------------------------------------
// Assumptions and strata

void OLL::buildAssumptions(vec<Lit>& out) const {
    out.clear();
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (!relaxedSoft[i] && s.weight >= stratumWeight) out.push(~s.assumptionLit);
    }
    for (Lit o : pendingOutputs)
        if (outputInfo[toInt(o)].weight >= stratumWeight) out.push(~o);
}

int OLL::countBelowStratum() const {
    int j = 0;
    for (int i = 0; i < problem->nSoft(); i++)
        if (problem->getSoftClause(i).weight < stratumWeight) j++;
    for (Lit o : pendingOutputs)
        if (outputInfo[toInt(o)].weight < stratumWeight) j++;
    return j;
}

int OLL::countNotAssumed() const {
    int n = 0;
    for (int i = 0; i < problem->nSoft(); i++)
        if (relaxedSoft[i] || problem->getSoftClause(i).weight < stratumWeight) n++;
    return n;
}

namespace {
struct Descending {
    bool operator()(uint64_t a, uint64_t b) const { return a > b; }
};
}  // namespace

// The next threshold: lowered weight by weight (right after the first model
// the current threshold is tried first) until the assumed part holds more
// than 1.25 soft clauses and outputs per distinct weight, or everything.
// One descending walk over the sorted weights keeps the count of weights at
// or above the candidate and the number of distinct ones among them.
uint64_t OLL::findNextWeightDiversity(uint64_t weight) const {
    vec<uint64_t> ws;
    for (int i = 0; i < problem->nSoft(); i++) ws.push(problem->getSoftClause(i).weight);
    for (Lit o : pendingOutputs) ws.push(outputInfo[toInt(o)].weight);
    sort(ws, Descending());
    const int n = ws.size();

    int counted = 0, distinct = 0;
    uint64_t candidate = weight;
    auto take = [&]() {
        while (counted < n && ws[counted] >= candidate) {
            if (counted == 0 || ws[counted] != ws[counted - 1]) distinct++;
            counted++;
        }
    };
    take();
    bool lower = false;
    for (;;) {
        if (nbSatCalls > 1 || lower) {
            // ws[counted] is the largest weight below the candidate.
            const uint64_t next = counted < n && ws[counted] > 1 ? ws[counted] : 1;
            if (next == candidate) return candidate;  // nothing lower is left
            candidate = next;
            take();
        }
        if (distinct > 0 && (float)counted / (float)distinct > 1.25f) return candidate;
        if (counted == n) return candidate;
        if (nbSatCalls == 1)
            lower = true;
        else if (nbSatCalls < 1)
            return candidate;
    }
}

// ---------------------------------------------------------------------------
// The loops

void OLL::unweighted() {
    setupSearch();
    vec<Lit> core;
    for (;;) {
        lbool res = searchSATSolver(solver, assumptions);
        if (res == l_Undef) continue;
        if (res == l_True) {
            nbSatCalls++;
            uint64_t cost = computeCostModel(solver->model);
            acceptModel(solver->model, cost);
            upperBound = cost;
            // Every model after the first comes with all soft clauses and
            // pending outputs assumed, so it is optimal.
            if (nbSatCalls > 1 || cost == 0) finish(ANSWER_OPTIMUM);
            buildAssumptions(assumptions);
            continue;
        }
        solver->conflict.copyTo(core);
        nbUnsatCalls++;
        lowerBound += 1;
        if (verbosityLevel > 0) printf("c LB : %-12lu\n", (unsigned long)lowerBound);
        if (nbSatCalls == 0) finish(ANSWER_UNSATISFIABLE);
        if (core.size() == 0) emptyCore();
        if (lowerBound == upperBound) {
            if (verbosityLevel > 0) printf("c LB = UB\n");
            finish(ANSWER_OPTIMUM);
        }
        sumCoreSizes += core.size();
        relaxCore(core, 1);
        buildAssumptions(assumptions);
        if (verbosityLevel > 0) {
            int relaxed = 0;
            for (int i = 0; i < relaxedSoft.size(); i++) relaxed += relaxedSoft[i];
            printf("c Relaxed soft clauses %d / %d\n", relaxed, problem->nSoft());
        }
    }
}

void OLL::weighted() {
    setupSearch();
    stratumWeight = problem->getMaximumWeight();
    vec<Lit> core;
    for (;;) {
        lbool res = searchSATSolver(solver, assumptions);
        if (res == l_Undef) continue;
        if (res == l_True) {
            nbSatCalls++;
            uint64_t cost = computeCostModel(solver->model);
            if (cost < upperBound || nbSatCalls == 1) {
                acceptModel(solver->model, cost);
                upperBound = cost;
                if (nbSatCalls == 1) {
                    stratumWeight = findNextWeightDiversity(stratumWeight);
                    buildAssumptions(assumptions);
                    continue;
                }
            }
            // Everything assumed: the model is optimal.
            if (countBelowStratum() == 0) finish(ANSWER_OPTIMUM);
            stratumWeight = findNextWeightDiversity(stratumWeight);
            buildAssumptions(assumptions);
            continue;
        }
        solver->conflict.copyTo(core);
        const uint64_t c = coreWeight(core);
        nbUnsatCalls++;
        lowerBound += c;
        if (verbosityLevel > 0) printf("c LB : %-12lu\n", (unsigned long)lowerBound);
        if (nbSatCalls == 0) finish(ANSWER_UNSATISFIABLE);
        if (core.size() == 0) emptyCore();
        if (lowerBound == upperBound) {
            if (verbosityLevel > 0) printf("c LB = UB\n");
            finish(ANSWER_OPTIMUM);
        }
        sumCoreSizes += core.size();
        relaxCore(core, c);
        buildAssumptions(assumptions);
        if (verbosityLevel > 0) printf("c Relaxed soft clauses %d / %d\n", countNotAssumed(), problem->nSoft());
    }
}

// After a model, the hard clauses are satisfiable and every clause added
// since keeps them so; an empty core can then only come from a fault, and
// claiming unsatisfiability or an optimum would be false. The best model
// found is reported as what it is.
void OLL::emptyCore() {
    printf("c Error: empty core after a model; reporting the best model found.\n");
    finish(ANSWER_SATISFIABLE);
    exit(ANSWER_SATISFIABLE);  // finish is virtual: the compiler cannot see that it ends the run
}

}  // namespace sarnek
