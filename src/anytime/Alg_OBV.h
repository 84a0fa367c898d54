// Bit-vector search: the default search for unweighted input.
//
// The relaxation literals of the soft clauses are the bits of the objective
// ("outputs"). An incomplete stage (Mrs. Dozovu) walks the outputs in
// changing orders and tries to fix each one to false with a short SAT call
// under the outputs fixed so far (OBV-BS), or starts from the best model and
// moves the outputs each new model already satisfies to the front
// (UMS-OBV-BS). As soon as a cardinality bound on the outputs below the best
// cost would be small enough, a complete linear SAT-UNSAT search takes over
// on the same solver and tightens that bound after every model until the
// solver answers unsatisfiable. While the Verered phase is on, SAT calls go
// through it.
//
// Weighted input is searched the same way, but its complete stage bounds the
// weighted sum of the outputs (GTE, or the adder when GTE would be too
// large), so an unsatisfiable answer proves the optimum there too.
#ifndef SARNEK_ALG_OBV_H
#define SARNEK_ALG_OBV_H

#include <cstdint>

#include "Encoder.h"
#include "MaxSAT.h"

namespace sarnek {

class OBV : public MaxSAT {
  public:
    explicit OBV(const AlgorithmSettings& s);
    ~OBV() override;

    void search() override;

    // Skipping outputs after failed iterations.
    bool IfSkipOutputs() const;
    uint32_t SkipPercent() const;

  protected:
    [[noreturn]] void normalSearch();
    uint64_t MrsDozovu(Corvalt::Solver* S, int iterations, int conflicts);
    uint64_t obv_bs(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& order, uint64_t ub, int conflicts);
    uint64_t ums_obv_bs(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& order, uint64_t ub, int conflicts);
    // One pass of either kind.
    uint64_t pass(bool ums, Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& order, uint64_t ub, int conflicts);

    void initRelaxation();
    Corvalt::Solver* rebuildSolver(uint64_t minWeight);

    // The size-based switch: true once the complete stage's bound below the
    // best cost would be small enough (or the best cost is 0).
    bool sizeSwitch(Corvalt::Solver* S);
    // Predicted clause count of the complete stage's bound below the best
    // cost; -1 when the encoding has no estimate.
    int predictCompleteSize(Corvalt::Solver* S);
    bool completeBoundBuilt();
    // The complete stage's bound: at most cost - 1.
    void boundCost(uint64_t cost);
    void resetBudgets(Corvalt::Solver* S);
    [[noreturn]] void finish(int code);

    Corvalt::Solver* solver = nullptr;
    Encoder encoder;
    int cardinalityEncoding;
    int conflictLimit;
    int iterationLimit;
    bool localLimit;
    Corvalt::vec<Corvalt::lbool> startModel;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Corvalt::vec<uint64_t> objectiveWeights;
    uint32_t failedIterations = 0;

    // Mrs. Dozovu's state.
    Corvalt::vec<Corvalt::Lit> outputOrder;
    bool switchToComplete = false;
    Corvalt::vec<Corvalt::lbool> initialModel;
    bool weighted = false;

    // Scratch of the passes, kept to avoid allocations per pass.
    Corvalt::vec<Corvalt::Lit> passAssumptions;
    Corvalt::vec<Corvalt::Lit> laterOutputs;
    Corvalt::vec<Corvalt::Lit> passOrder;
    Corvalt::vec<Corvalt::lbool> reference;
};

}  // namespace sarnek

#endif
