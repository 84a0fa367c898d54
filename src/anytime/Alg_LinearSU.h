// Linear SAT-UNSAT search: relax every soft clause, find a model, bound the
// cost of the relaxation literals below that model's cost, repeat until the
// solver answers unsatisfiable, which proves the last model optimal. With
// lexicographic weights it optimises one weight level at a time, heaviest
// first, fixing each finished level's optimum as a cardinality bound.
#ifndef SARNEK_ALG_LINEARSU_H
#define SARNEK_ALG_LINEARSU_H

#include "Encoder.h"
#include "MaxSAT.h"

namespace sarnek {

class LinearSU : public MaxSAT {
  public:
    explicit LinearSU(const AlgorithmSettings& s);
    ~LinearSU() override;

    void search() override;

  protected:
    void initRelaxation();
    Corvalt::Solver* rebuildSolver(uint64_t minWeight);
    Corvalt::Solver* rebuildBMO(Corvalt::vec<Corvalt::vec<Corvalt::Lit>>& functions, Corvalt::vec<int>& rhs,
                                uint64_t currentWeight);
    [[noreturn]] void normalSearch();
    [[noreturn]] void bmoSearch();
    void printConfiguration();
    [[noreturn]] void finish(int code);
    // Tightens the bound on the relaxation literals to at most cost - 1.
    void boundCost(uint64_t cost);

    Corvalt::Solver* solver = nullptr;
    Encoder encoder;
    int cardinalityEncoding;
    int pbEncoding;
    bool bmoEnabled;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Corvalt::vec<uint64_t> objectiveWeights;
    bool weightsAreBmo = false;
};

}  // namespace sarnek

#endif
