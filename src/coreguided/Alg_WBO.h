// WBO: core-guided MaxSAT that proves optimality from below.
//
// Every soft clause carries an assumption literal a that is assumed false, so
// each SAT call demands all soft clauses. An unsatisfiable answer names a
// core of assumptions; its weight w (the lightest soft clause in it) is added
// to the lower bound, and every soft clause of the core gets a fresh
// relaxation literal, the new literals of one core tied by an exactly-one
// constraint. A soft clause heavier than w is split: a copy of weight w is
// relaxed, and the clause keeps the rest of its weight under its own
// assumption. Relaxations and exactly-one clauses become hard clauses of the
// formula, and the SAT solver is rebuilt from the formula after every core.
//
// For weighted formulas the stratified loop loads only the soft clauses that
// reach a weight threshold and lowers the threshold whenever a model is found
// (weight strategy 1: the next lower weight; 2: a threshold that keeps more
// than 1.25 soft clauses per distinct weight loaded).
//
// Symmetry breaking (Alg_WBO_Symmetry.cc): a soft clause relaxed in several
// cores holds one relaxation literal per core, and models that differ only in
// which of two shared cores pays for two soft clauses are interchangeable.
// Two-literal hard clauses cut some of those combinations away, at most
// `symmetryLimit` of them over the whole run.
#ifndef SARNEK_ALG_WBO_H
#define SARNEK_ALG_WBO_H

#include <cstdint>
#include <unordered_set>

#include "MaxSAT.h"

namespace sarnek {

class WBO : public MaxSAT {
  public:
    explicit WBO(const AlgorithmSettings& s);
    ~WBO() override;

    [[noreturn]] void search() override;

  protected:
    // The search.
    void unsatSearch();
    [[noreturn]] void normalSearch();
    [[noreturn]] void weightSearch();
    [[noreturn]] void finish(int code);

    // Cores.
    void initAssumptions(Corvalt::vec<Corvalt::Lit>& assumptions);
    // The soft clause of an assumption literal; -1 for any other literal.
    int softOfAssumption(Corvalt::Lit a) const;
    // 1 for unweighted formulas, else the lightest soft clause of the core;
    // UINT64_MAX for an empty core.
    uint64_t computeCostCore(const Corvalt::vec<Corvalt::Lit>& core) const;
    uint64_t minWeightOfCore(const Corvalt::vec<Corvalt::Lit>& core) const;
    void relaxCore(const Corvalt::vec<Corvalt::Lit>& core, uint64_t weight, Corvalt::vec<Corvalt::Lit>& assumptions);
    void encodeEO(const Corvalt::vec<Corvalt::Lit>& lits);
    // An empty core says that the hard clauses alone cannot be satisfied.
    [[noreturn]] void emptyCore();

    // Solvers built from the current formula.
    Corvalt::Solver* rebuildHardSolver();
    Corvalt::Solver* rebuildSolver();
    Corvalt::Solver* rebuildWeightSolver(int strategy);
    Corvalt::Solver* newSolverWithHardClauses();
    void addSoftClause(Corvalt::Solver* S, const Soft& s);

    // Weight thresholds of the stratified loop.
    uint64_t findNextWeight(uint64_t w) const;
    uint64_t findNextWeightDiversity(uint64_t w) const;
    void updateCurrentWeight(int strategy);

    // Symmetry breaking.
    void initSymmetry();
    void symmetryLog(int soft);
    void symmetryBreaking();
    void addSymmetryClause(Corvalt::Lit earlier, Corvalt::Lit later);

    Corvalt::Solver* solver = nullptr;
    int activeSoftCount = 0;
    int weightStrategy;
    // Assumption literal variable -> soft clause index (-1 where none).
    Corvalt::vec<int> assumptionToSoft;
    Corvalt::vec<Corvalt::Lit> assumptionLits;
    bool symmetryEnabled;

    // Soft clauses logged with their second or later core since the last
    // symmetryBreaking(); per soft clause the cores it was relaxed in (a
    // core's number is nbUnsatCalls when it was relaxed) and the relaxation
    // literal it received in each; the variable pairs that already have a
    // symmetry clause.
    Corvalt::vec<int> multiCoreSofts;
    Corvalt::vec<Corvalt::vec<int>> coresOfSoft;
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> relaxLitsOfSoft;
    std::unordered_set<uint64_t> emittedSymmetryPairs;
    int symmetryLimit;

    // The stratification threshold. It starts at the largest soft weight and
    // only decreases; it is kept here because the formula's maximum weight
    // can only be raised.
    uint64_t currentWeight = 0;

    // Scratch of symmetryBreaking(), indexed by core number and kept between
    // calls so that a rebuild costs only what the last core touched.
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> litsInCore;
    Corvalt::vec<int> coreRank;  // order of first touch in the current call, -1 untouched
    Corvalt::vec<int> touchedCores;
    Corvalt::vec<int> entryPositions;  // positions of one soft clause's earlier cores
    Corvalt::vec<Corvalt::Lit> symmetryClause;
};

}  // namespace sarnek

#endif
