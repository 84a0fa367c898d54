#include "MaxSATFormula.h"

#include <cstdio>
#include <cstdlib>

#include "System.h"

using Corvalt::beginAnswer;
using Corvalt::exitUnknown;
using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

void inputError(const char* msg) {
    beginAnswer();
    printf("c Error: %s\n", msg);
    exitUnknown("", 50);
}

// ---------------------------------------------------------------------------
// Pseudo-Boolean records.
//
// Reversing a constraint needs the sum of its coefficients and S - k. Both
// are exact only while they stay inside signed 64 bits; a wrapped sum would
// silently state a different constraint, so leaving the range is an input
// error instead.

static uint64_t coefficientSum(const vec<uint64_t>& coeffs) {
    uint64_t s = 0;
    for (int i = 0; i < coeffs.size(); i++) {
        if (coeffs[i] > (uint64_t)INT64_MAX - s)
            inputError("the coefficients of a pseudo-Boolean constraint sum beyond 64 bits");
        s += coeffs[i];
    }
    return s;
}

void PB::flipSign() {
    int64_t s = (int64_t)coefficientSum(coeffs);
    int64_t k;
    if (__builtin_sub_overflow(s, rhs, &k))
        inputError("the bound of a reversed pseudo-Boolean constraint leaves 64 bits");
    for (int i = 0; i < lits.size(); i++) lits[i] = ~lits[i];
    rhs = k;
    sign = !sign;
}

bool PB::alwaysHolds() const {
    if (!sign) return false;
    uint64_t s = 0;
    for (int i = 0; i < coeffs.size(); i++) {
        if (coeffs[i] > UINT64_MAX - s) return false;
        s += coeffs[i];
    }
    return rhs >= 0 && (uint64_t)rhs >= s;
}

// ---------------------------------------------------------------------------
// Formula.

MaxSATFormula::~MaxSATFormula() {
    for (int i = 0; i < cardConstraints.size(); i++) delete cardConstraints[i];
    for (int i = 0; i < pbConstraints.size(); i++) delete pbConstraints[i];
    delete objective;
}

void MaxSATFormula::addHardClause(ClauseView lits) {
    hardClauses.add(lits);
    totalLitCount += (uint64_t)lits.size();
    hardCount++;
}

void MaxSATFormula::addSoftClause(uint64_t weight, ClauseView lits) {
    softClauses.add(weight, lits, ClauseView());
    totalLitCount += (uint64_t)lits.size();
    softCount++;
}

void MaxSATFormula::addInputSoftClause(uint64_t weight, ClauseView lits) {
    addSoftClause(weight, lits);
    setMaximumWeight(weight);
    updateSumWeights(weight);
}

void MaxSATFormula::addSoftClause(uint64_t weight, ClauseView lits, ClauseView relaxation) {
    softClauses.add(weight, lits, relaxation);
    softCount++;
}

void MaxSATFormula::updateSumWeights(uint64_t w) {
    if (w == hardWeight) return;
    if (w > kMaxSumWeights - sumSoftWeights)
        inputError("the soft clause weights sum to 2^63 or more, beyond the range of costs");
    sumSoftWeights += w;
}

int MaxSATFormula::newVarName(const std::string& name) {
    int id = varID(name);
    if (id != -1) return id;
    Corvalt::checkNewVariable(varCount);
    id = varCount++;
    nameToVar.emplace(name, id);
    varToName.emplace_hint(varToName.end(), id, name);
    return id;
}

static bool unitCoefficients(const PB* p) {
    for (int i = 0; i < p->coeffs.size(); i++)
        if (p->coeffs[i] != 1) return false;
    return true;
}

// A constraint is kept in the cheapest form that states it: a clause when it
// reads "at least one of these", a cardinality bound when all coefficients
// are 1, a weighted "<=" bound otherwise.
void MaxSATFormula::addPBConstraint(PB* p) {
    const bool entrySign = p->sign;
    const bool unit = unitCoefficients(p);

    if (p->sign) p->flipSign();
    if (unit && p->rhs == 1) {
        addHardClause(p->lits);
        return;
    }
    if (p->sign != entrySign) p->flipSign();

    if (!p->sign) p->flipSign();
    if (unit) {
        cardConstraints.push(new Card(p->lits, p->rhs, false));
        return;
    }
    pbConstraints.push(new PB(p->lits, p->coeffs, p->rhs, true));
}

// Each objective term c * l becomes the unit soft clause ~l of weight c: the
// clause is falsified exactly when the term is paid. A term of coefficient 0
// costs nothing and gives no clause, like a 0-weighted WCNF clause.
void MaxSATFormula::convertPBtoMaxSAT() {
    if (objective == nullptr) return;
    vec<Lit> unitClause;
    for (int i = 0; i < objective->lits.size(); i++) {
        uint64_t c = objective->coeffs[i];
        if (c == 0) continue;
        unitClause.clear();
        unitClause.push(~objective->lits[i]);
        addInputSoftClause(c, unitClause);
    }
    problemType = maxSoftWeight == 1 ? 0 : 1;
}

MaxSATFormula* MaxSATFormula::copyMaxSATFormula() {
    MaxSATFormula* copy = new MaxSATFormula();
    copy->initialVarCount = varCount;
    copy->varCount = varCount;
    const SoftClauseStore& softs = softClauses;
    for (int i = 0; i < softs.size(); i++) copy->addSoftClause(softs[i].weight, softs[i].clause);
    for (int i = 0; i < hardClauses.size(); i++) copy->addHardClause(hardClauses[i].clause);
    copy->problemType = problemType;
    copy->updateSumWeights(sumSoftWeights);
    copy->setMaximumWeight(maxSoftWeight);
    copy->hardWeight = hardWeight;
    return copy;
}

void MaxSATFormulaExtended::sortSoftClauses() { softClauses.sortByWeight(); }

}  // namespace sarnek
