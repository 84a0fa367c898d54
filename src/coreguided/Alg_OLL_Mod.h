// Clustered OLL: the OLL search run on clustered soft weights.
//
// Before the search, weight clustering replaces each soft clause's weight by
// a representative of its cluster; cores, the lower bound, stratification
// and splitting all work on those weights, which have few distinct values
// and so give the stratified loop few levels. Every model the loop accepts
// is also costed in the weights as read, and only that cost decides whether
// the model is kept and what its "o" line says.
//
// A proof in clustered weights says nothing certain about the weights as
// read. So when clustering changed any weight, the run ends with
// "s SATISFIABLE" (status 10) where OLL would claim an optimum; when every
// weight kept its value the two problems are the same and the optimum claim
// stands.
#ifndef SARNEK_ALG_OLL_MOD_H
#define SARNEK_ALG_OLL_MOD_H

#include <cstdint>

#include "Alg_OLL.h"
#include "Cluster.h"

namespace sarnek {

class OLLMod : public OLL {
  public:
    explicit OLLMod(const AlgorithmSettings& s);

    [[noreturn]] void search() override;

    // Builds the clustering object, which sorts the soft clauses by
    // ascending weight; called once the formula has been handed over.
    void initializeCluster();

  protected:
    // Cost of m in the weights as read, over the soft clauses present when
    // the clustering object was built (split parts added by the search do
    // not count: their weight belongs to the clause they were split from).
    uint64_t computeOriginalCost(const Corvalt::vec<Corvalt::lbool>& m) const;

    void acceptModel(const Corvalt::vec<Corvalt::lbool>& m, uint64_t cost) override;
    [[noreturn]] void finish(int code) override;

    Cluster* cluster = nullptr;  // owned, lives until the process ends
    int clusterAlgorithm = 0;    // 0: divisive clustering at the largest gaps
    int weightStatistic;         // 0 mean, 1 median, 2 min
    int64_t clusterCount;
    uint64_t bestOriginalCost = UINT64_MAX;
    // Some soft weight differs from its value as read.
    bool weightsChanged = false;
};

}  // namespace sarnek

#endif
