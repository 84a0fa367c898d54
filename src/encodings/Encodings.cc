/*
 * Passes encoding clauses to the solver and ends the run when an encoding cannot go on. The
 * fixed-size helpers collect literals in the member clause and finish through flushClause, while
 * addClause and addEmptyClause fill the solver's scratch clause directly.
 */
#include "Encodings.h"

#include <cstdio>
#include <cstdlib>

#include "System.h"

using Corvalt::Lit;
using Corvalt::lit_Undef;

namespace sarnek {

void encodingError(const char* msg) { Corvalt::exitUnknown(msg, 50); }

static void (*overflowAnswer)() = nullptr;

void setOverflowAnswer(void (*answer)()) { overflowAnswer = answer; }

void encodingOverflow() {
    Corvalt::beginAnswer();
    printf("c Overflow in the Encoding\n");
    // The answer may return; the exit below then still ends the process.
    if (overflowAnswer != nullptr) overflowAnswer();
    Corvalt::exitUnknown("", 50);
}

void Encodings::flushClause(Corvalt::Solver* S) {
    S->scratchClause.clear();
    for (int i = 0; i < clause.size(); i++) S->scratchClause.push(clause[i]);
    S->addClause_(S->scratchClause);
    // The helpers push without clearing first, so leftover literals would weaken the next clause.
    clause.clear();
}

void Encodings::addUnitClause(Corvalt::Solver* S, Lit a, Lit blocking) {
    clause.push(a);
    // The clause becomes (a or blocking), which forces a only while blocking is false.
    if (blocking != lit_Undef) clause.push(blocking);
    flushClause(S);
}

void Encodings::addBinaryClause(Corvalt::Solver* S, Lit a, Lit b, Lit blocking) {
    clause.push(a);
    clause.push(b);
    if (blocking != lit_Undef) clause.push(blocking);
    flushClause(S);
}

void Encodings::addTernaryClause(Corvalt::Solver* S, Lit a, Lit b, Lit c, Lit blocking) {
    clause.push(a);
    clause.push(b);
    clause.push(c);
    if (blocking != lit_Undef) clause.push(blocking);
    flushClause(S);
}

void Encodings::addQuaternaryClause(Corvalt::Solver* S, Lit a, Lit b, Lit c, Lit d, Lit blocking) {
    clause.push(a);
    clause.push(b);
    clause.push(c);
    clause.push(d);
    if (blocking != lit_Undef) clause.push(blocking);
    flushClause(S);
}

// lits must not be the solver's scratch clause, which is cleared before lits is read.
void Encodings::addClause(Corvalt::Solver* S, const Corvalt::vec<Lit>& lits) {
    S->scratchClause.clear();
    for (int i = 0; i < lits.size(); i++) S->scratchClause.push(lits[i]);
    S->addClause_(S->scratchClause);
}

void Encodings::addEmptyClause(Corvalt::Solver* S) {
    S->scratchClause.clear();
    S->addClause_(S->scratchClause);
}

}  // namespace sarnek
