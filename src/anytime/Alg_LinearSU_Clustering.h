// Lexicographic clustered search: the default search for weighted input.
//
// The soft weights are clustered into a few levels, and the number of
// falsified soft clauses is minimised level by level, heaviest first, with
// one incremental SAT solver: each level's relaxation literals are counted by
// an iterative totalizer whose bound enters the solver as an assumption, and
// a finished level is frozen at its best count. Every model is costed in the
// weights as read; improvements are reported at once and may be followed by
// mutation sampling or, once, by a weighted OBV-BS pass. The first model also
// seeds the local search. A final linear search bounds the weighted sum of
// all relaxation literals with one pseudo-Boolean encoding until the solver
// answers unsatisfiable. The run always ends with "s SATISFIABLE".
#ifndef SARNEK_ALG_LINEARSU_CLUSTERING_H
#define SARNEK_ALG_LINEARSU_CLUSTERING_H

#include <set>
#include <vector>

#include "Cluster.h"
#include "Encoder.h"
#include "MaxSAT.h"
#include "Mutation.h"

namespace sarnek {

class LinearSUClustering : public MaxSAT {
  public:
    explicit LinearSUClustering(const AlgorithmSettings& s);
    ~LinearSUClustering() override;

    void search() override;
    void initializeCluster();

    // Cost of m in the weights as read (before clustering).
    uint64_t computeOriginalCost(const Corvalt::vec<Corvalt::lbool>& m, uint64_t weight = UINT64_MAX);

    // True when the improving models of a phase come at fewer than
    // ms_model_per_sec_thr per second since start.
    static bool modelRateTooLow(bool flag, uint64_t models, Clock::time_point start);

  protected:
    [[noreturn]] void bmoSearch();
    void initRelaxation();
    Corvalt::Solver* rebuildSolver(uint64_t minWeight);

    // Steps of the level search.
    void setUpLevels();
    [[noreturn]] void searchWithoutSoftClauses();
    void runLocalSearchOnce();
    void handleLevelModel();
    void boundCurrentLevel();
    void finishLevel();
    void endOfLevels();
    void handleFinalModel();
    // The assumptions that hold level L at most k true literals.
    void setLevelBound(int L, uint64_t k, bool freeze);
    void rebuildSearchAssumptions(bool allLevels);
    void boundLevelsByFinalBound();
    void keepImprovement(const Corvalt::vec<Corvalt::lbool>& m, uint64_t cost);

    // Improvement phases.
    void weightedObvBs();
    void mutationSampling(uint64_t& levelCostRef);
    // One invocation of mutation sampling, its steps and loop state
    // (MutationSampling.cc).
    struct MutationSampler;
    uint64_t currentLevelCost(const Corvalt::vec<Corvalt::lbool>& m);

    Cluster* cluster = nullptr;
    Corvalt::Solver* solver = nullptr;
    Encoder encoder;
    int cardinalityEncoding;
    int pbEncoding;
    int clusterAlgorithm = 0;
    int weightStatistic;
    bool bmoEnabled;
    bool lsuAfterBmo = true;
    bool all_weights = false;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Corvalt::vec<uint64_t> objectiveWeights;
    int64_t clusterCount;
    Corvalt::vec<Corvalt::lbool> bestFullModel;
    uint64_t bestOriginalCost = UINT64_MAX;
    std::set<uint64_t> clusteredWeights;

    // Search state, alive for the whole run.
    std::vector<Corvalt::vec<Corvalt::Lit>> levelLits;
    std::vector<Encoder*> levelEncoders;
    Corvalt::vec<bool> levelEncoderBuilt;
    std::vector<Corvalt::vec<Corvalt::Lit>> levelAssumptions;
    Corvalt::vec<uint64_t> levelBestCost;
    Corvalt::vec<uint64_t> levelBound;
    Corvalt::vec<Corvalt::Lit> searchAssumptions;
    // Length of the frozen levels' part at the front of searchAssumptions.
    int frozenPrefix = 0;
    int cur = 0;
    uint64_t levelCost = 0;
    Encoder* finalEncoder = nullptr;
    Corvalt::vec<Corvalt::Lit> finalPbLits;
    Corvalt::vec<uint64_t> finalPbCoeffs;
    uint64_t pbBound = UINT64_MAX;
    bool lsuMode = false;
    bool obvBsDone = false;
    int msInvocations = 0;
    std::vector<uint64_t> mutationScore;
    int msVerbosity = 0;
    Corvalt::vec<Corvalt::Lit> scratch;
};

}  // namespace sarnek

#endif
