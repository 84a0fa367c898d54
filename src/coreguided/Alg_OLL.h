// OLL: core-guided MaxSAT that proves optimality from below with one
// incremental SAT solver.
//
// Every soft clause i carries a relaxation literal r_i, and ~r_i is assumed,
// so a SAT call demands all soft clauses at once. An unsatisfiable answer
// names a core; its weight (the lightest member) is added to the lower bound.
// Instead of freeing the core's members, OLL counts them with an iterative
// totalizer and assumes "at most one of them is false" through the
// totalizer's output 1. When such an output later shows up in a core itself,
// the totalizer is raised by one and its next output is assumed instead, so a
// core's members are allowed one more falsified clause per core that meets
// them. Nothing is ever retracted: clauses only get added, and learnt clauses
// survive the whole run.
//
// Weighted formulas use stratification: only soft clauses and outputs whose
// weight reaches a threshold are assumed, and the threshold is lowered by
// the "diversity" rule whenever a model is found. A soft clause or output
// heavier than the core's weight is split: the part the core pays for joins
// the core (a copy of the soft clause, or an output of a cloned totalizer),
// and the rest keeps its assumption.
//
// The search is written as named steps so that a variant (for instance one
// that runs the same search on clustered weights and judges models by other
// costs) can override how a model is accepted and how the run ends.
#ifndef SARNEK_ALG_OLL_H
#define SARNEK_ALG_OLL_H

#include <cstdint>
#include <set>

#include "Encoder.h"
#include "MaxSAT.h"

namespace sarnek {

class OLL : public MaxSAT {
  public:
    explicit OLL(const AlgorithmSettings& s);
    ~OLL() override;

    [[noreturn]] void search() override;

  protected:
    // What a totalizer output stands for: outputs()[bound] of
    // coreEncoders[encoder]; it is assumed false, and letting it become true
    // costs weight.
    struct OutputInfo {
        int encoder = -1;  // -1: the literal is not a totalizer output
        int64_t bound = 0;
        uint64_t weight = 0;
    };

    // The two search loops.
    [[noreturn]] void unweighted();
    [[noreturn]] void weighted();

    // Set-up shared by both loops: relaxation literals, the solver, the
    // lookup tables.
    void setupSearch();
    void initRelaxation();
    Corvalt::Solver* rebuildSolver();
    void printSettings();

    // How a model that the loop accepts is kept and reported, and how the
    // run ends; a variant that judges models by other costs overrides these.
    virtual void acceptModel(const Corvalt::vec<Corvalt::lbool>& m, uint64_t cost);
    [[noreturn]] virtual void finish(int code);
    // An empty core after a model: the best model is reported as found.
    [[noreturn]] void emptyCore();

    // Core handling. The conflict holds the literals whose negations were
    // the failing assumptions: relaxation literals and totalizer outputs.
    uint64_t coreWeight(const Corvalt::vec<Corvalt::Lit>& core) const;
    void relaxCore(const Corvalt::vec<Corvalt::Lit>& core, uint64_t weight);
    void relaxSoft(int soft, uint64_t coreWeight);
    void relaxOutput(Corvalt::Lit l, uint64_t coreWeight);
    void splitSoft(int soft, uint64_t coreWeight);
    void cloneOutput(Corvalt::Lit l, uint64_t coreWeight);
    // Raises coreEncoders[e] from bound k to k + 1 and makes its next output
    // pending with the given weight; a totalizer that already allows all its
    // inputs to be true is left alone.
    void raiseEncoder(int e, int64_t k, uint64_t weight);
    // A new iterative totalizer over lits, built for bound k; returns its index.
    int newCoreEncoder(const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void addPending(Corvalt::Lit o, int e, int64_t k, uint64_t weight);

    // Assumptions: ~r_i for every soft clause that is not relaxed and reaches
    // the threshold, then ~o for every pending output that reaches it, in
    // ascending literal order.
    void buildAssumptions(Corvalt::vec<Corvalt::Lit>& assumptions) const;
    // Soft clauses (relaxed ones included) and pending outputs lighter than
    // the threshold: 0 means that everything is assumed.
    int countBelowStratum() const;
    // Soft clauses not assumed: relaxed, or lighter than the threshold.
    int countNotAssumed() const;
    uint64_t findNextWeightDiversity(uint64_t weight) const;

    // Lookups, keyed by literal code; both answer "no" for unknown literals.
    int softOfLit(Corvalt::Lit l) const;
    const OutputInfo* outputOfLit(Corvalt::Lit l) const;
    OutputInfo& outputSlot(Corvalt::Lit l);

    bool satisfiabilityOnly() const;

    Corvalt::Solver* solver = nullptr;
    int cardinalityEncoding;
    Corvalt::vec<int> assumptionToSoft;     // literal code -> soft clause, -1 if none
    Corvalt::vec<OutputInfo> outputInfo;    // literal code -> output record
    Corvalt::vec<bool> relaxedSoft;
    uint64_t stratumWeight = 1;

    Corvalt::vec<Encoder*> coreEncoders;    // owned
    std::set<Corvalt::Lit> pendingOutputs;  // outputs currently assumed false
    Corvalt::vec<Corvalt::Lit> assumptions;
    Corvalt::vec<Corvalt::Lit> coreSoftLits;
    Corvalt::vec<Corvalt::Lit> coreOutputLits;
    Corvalt::vec<Corvalt::Lit> scratchAssumptions;  // filled by encoder updates, not read
};

}  // namespace sarnek

#endif
