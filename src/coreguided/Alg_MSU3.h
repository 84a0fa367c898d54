// MSU3: core-guided search for unweighted MaxSAT with one incremental SAT
// solver and one iterative totalizer.
//
// Every soft clause has one fresh literal that is both its relaxation
// literal (added to the clause) and its assumption (assumed false). Each
// unsatisfiable core raises the lower bound by one and relaxes the soft
// clauses in it for good; the relaxed literals are counted by a single
// totalizer whose bound "at most lowerBound of them are true" is one
// assumption literal. Newly relaxed literals are joined into the existing
// tree instead of rebuilding it, so learnt clauses survive every call. The
// first model after the first one meets the lower bound and is optimal.
#ifndef SARNEK_ALG_MSU3_H
#define SARNEK_ALG_MSU3_H

#include "Encoder.h"
#include "MaxSAT.h"

namespace sarnek {

class MSU3 : public MaxSAT {
  public:
    explicit MSU3(const AlgorithmSettings& s);
    ~MSU3() override;

    [[noreturn]] void search() override;

  protected:
    [[noreturn]] void MSU3_iterative();
    void initRelaxation();
    Corvalt::Solver* rebuildSolver();
    void setupSearch();
    // Relaxes the soft clauses of one core, rebuilds the assumptions and
    // bounds the relaxed literals to at most lowerBound true.
    void relaxCore(const Corvalt::vec<Corvalt::Lit>& core);
    void boundRelaxed();
    int softOfLit(Corvalt::Lit l) const;
    [[noreturn]] void finish(int code);

    Corvalt::Solver* solver = nullptr;
    Encoder encoder;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Corvalt::vec<int> assumptionToSoft;  // literal code -> soft clause, -1 if none
    Corvalt::vec<bool> relaxedSoft;

    Corvalt::vec<Corvalt::Lit> assumptions;
    Corvalt::vec<Corvalt::Lit> newlyRelaxed;
    Corvalt::vec<Corvalt::Lit> relaxedLits;
    Corvalt::vec<Corvalt::Lit> boundAssumptions;
};

}  // namespace sarnek

#endif
