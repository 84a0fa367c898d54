// Clustered linear search. The linear SAT-UNSAT search runs first on
// clustered soft weights, which have few distinct values and so give small
// bound encodings, while every model is judged and reported by its cost in
// the weights as read. When the clustered search has no better model, it
// switches once to the weights as read: the solver is rebuilt without the
// clustered bounds and the search goes on below the best cost found, so
// that its final unsatisfiable answer proves that cost optimal.
#ifndef SARNEK_ALG_LINEARSU_MOD_H
#define SARNEK_ALG_LINEARSU_MOD_H

#include <cstdint>

#include "Alg_LinearSU.h"
#include "Cluster.h"
#include "Encoder.h"

namespace sarnek {

class LinearSUMod : public LinearSU {
  public:
    explicit LinearSUMod(const AlgorithmSettings& s);
    ~LinearSUMod() override;

    void search() override;

    // Builds the clustering object, which sorts the soft clauses by weight;
    // called once the formula has been handed over.
    void initializeCluster();

  protected:
    // The cost of m in the weights as read.
    uint64_t computeOriginalCost(const Corvalt::vec<Corvalt::lbool>& m);
    [[noreturn]] void clusteredSearch();
    void printClusterConfiguration();
    // Tightens the bound to a cost of at most cost - 1 in the current
    // objective weights.
    void boundClusteredCost(uint64_t cost);
    // GTE's predicted size for a bound of k on the objective: beyond its
    // limit the bound encoder switches to the adder.
    void useAdderWhenGTEIsLarge(uint64_t k);
    // Rebuilds the solver and bounds the cost in the weights as read.
    void switchToOriginalWeights();

    Cluster* cluster = nullptr;
    // The bound encoder of the current phase (the base class's encoder
    // member is not used by this search).
    Encoder* boundEncoder;
    int clusterAlgorithm = 0;
    int weightStatistic;
    bool inOriginalPhase = false;
    int64_t clusterCount;
    uint64_t bestOriginalCost = UINT64_MAX;
};

}  // namespace sarnek

#endif
