// Common base of every CNF encoding of cardinality and pseudo-Boolean bounds.
//
// Every clause of every encoding reaches the SAT solver through the helpers
// below, so there is one place that knows how a clause is handed over: it is
// assembled in the solver's own scratch clause and passed to addClause_ with
// no other solver call in between (the solver also uses that list while it
// backtracks). The result of addClause_ is not looked at: an encoding that
// makes the solver inconsistent has simply found the bound infeasible.
//
// No encoding keeps a solver pointer; the caller passes the same solver to
// every call on one encoding object.
#ifndef SARNEK_ENCODINGS_H
#define SARNEK_ENCODINGS_H

#include "Solver.h"
#include "SolverTypes.h"
#include "Vec.h"

namespace sarnek {

// Prints msg and "s UNKNOWN" on standard output and ends the process with
// status 50: an encoding was asked for something it cannot do.
[[noreturn]] void encodingError(const char* msg);

// An encoding met numbers beyond its limits: prints "c Overflow in the
// Encoding", then the registered answer ends the run (the search framework
// answers with the best model found so far, if there is one); without an
// answer, or when it returns, "s UNKNOWN" and status 50.
[[noreturn]] void encodingOverflow();
void setOverflowAnswer(void (*answer)());

class Encodings {
  public:
    Encodings() : hasEncoding(false) {}

    // Clause helpers. The optional last literal is a blocking literal: when it
    // is not lit_Undef it is appended to the clause, so the clause can later be
    // switched off by making that literal true.
    void addUnitClause(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit blocking = Corvalt::lit_Undef);
    void addBinaryClause(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b,
                         Corvalt::Lit blocking = Corvalt::lit_Undef);
    void addTernaryClause(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b, Corvalt::Lit c,
                          Corvalt::Lit blocking = Corvalt::lit_Undef);
    void addQuaternaryClause(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b, Corvalt::Lit c,
                             Corvalt::Lit d, Corvalt::Lit blocking = Corvalt::lit_Undef);
    void addClause(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits);

    // The empty clause: the constraint being encoded can never hold.
    void addEmptyClause(Corvalt::Solver* S);

    // Kept for interface completeness; they add nothing.
    void implication(Corvalt::Lit, Corvalt::Lit) {}
    void implication(Corvalt::Lit, Corvalt::Lit, Corvalt::Lit) {}

    // A fresh auxiliary literal: the positive literal of the next variable,
    // a decision variable whose saved phase prefers false.
    static Corvalt::Lit freshLit(Corvalt::Solver* S) { return Corvalt::mkLit(S->newVar(true, true)); }

    Corvalt::vec<Corvalt::Lit> clause;  // clause being assembled; empty between calls
    bool hasEncoding;                   // built: the encoding exists and can be tightened

  protected:
    void flushClause(Corvalt::Solver* S);
};

}  // namespace sarnek

#endif
