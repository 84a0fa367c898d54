// Correction-set search. A minimal correction set (MCS) is a set of soft
// clauses whose removal makes the rest satisfiable and none of which can be
// satisfied together with all the others outside it; the cheapest correction
// set, hence the optimum, is always minimal. The search computes MCSs one by
// one by a linear walk over the soft clauses under assumptions, keeps the
// cheapest model seen, and forbids every MCS found with a hard clause. When
// no model is left, every MCS has been seen and the best model is optimal.
//
// When the requested number of MCSs was found or a conflict budget ran out,
// a linear SAT-UNSAT search on the same solver takes over: the cost of the
// relaxation literals is bounded below the best cost until the solver
// answers unsatisfiable.
//
// Its models hold the values of all the formula's variables, relaxation
// variables included, and every answer shows them as a "v" line of signed
// variable numbers (the base class's signed model line).
#ifndef SARNEK_ALG_BLS_H
#define SARNEK_ALG_BLS_H

#include <cstdint>

#include "Encoder.h"
#include "MaxSAT.h"

namespace sarnek {

class BLS : public MaxSAT {
  public:
    explicit BLS(const AlgorithmSettings& s);
    ~BLS() override;

    void search() override;

  protected:
    void printConfiguration();
    void init();
    Corvalt::Solver* buildSolver();
    Corvalt::lbool solve();
    // One MCS, reported and blocked (true); false when a conflict budget ran
    // out. Ends the process when no model is left.
    bool findNextMCS();
    void initUndefClauses(Corvalt::vec<int>& undefClauses);
    bool satisfiedSoft(int i) const;
    void addMCSClause(const Corvalt::vec<int>& mcs);
    [[noreturn]] void LSU();

    // Bounds the cost of the relaxation literals to at most k.
    void boundCost(uint64_t k);
    void budgetExhausted(uint64_t remaining);

    [[noreturn]] void finishOptimum();
    [[noreturn]] void finishUnsatisfiable();

    Corvalt::Solver* solver = nullptr;
    int iterationLimit;
    int conflictLimit;
    bool localLimit;
    int cardinalityEncoding;
    Corvalt::vec<Corvalt::Lit> assumptions;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Encoder encoder;
    int mcsCount = 0;
    uint64_t weightSum = 0;
    uint64_t bestCost = UINT64_MAX;

    // The weight of each entry of objectiveLits, for the weighted bound.
    Corvalt::vec<uint64_t> objectiveWeights;
};

}  // namespace sarnek

#endif
