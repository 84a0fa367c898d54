// Totalizer: at most k of n literals, counted in unary by a binary tree.
//
// Each node has one output per input below it; output j is forced true once
// j + 1 of those inputs are true. Only that direction is encoded, and only up
// to the count k + 1, so a tree built for a small bound stays small. The bound
// itself is "root output k is false", given as a unit clause or returned as
// an assumption literal depending on the incremental strategy:
//   0 none          units on the root outputs; bounds only tighten
//   1 blocking      every tree carries a blocking literal; an update switches
//                   the old tree off and lays out a new one
//   2 assumptions   the negated outputs are returned as assumptions
//   3 iterative     every node is recorded, so a larger bound later adds only
//                   the missing clauses; the bound is one assumption literal,
//                   and further literals (join) or a whole second tree (add)
//                   can be merged under a new root
#ifndef SARNEK_ENC_TOTALIZER_H
#define SARNEK_ENC_TOTALIZER_H

#include <cstdint>

#include "Encodings.h"

namespace sarnek {

class Totalizer : public Encodings {
  public:
    explicit Totalizer(int strategy = 0)
        : blockingLit(Corvalt::lit_Undef), strategy(strategy), currentRhs(-1), builtOnce(false) {}

    void build(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t rhs);
    void update(Corvalt::Solver* S, int64_t rhs, const Corvalt::vec<Corvalt::Lit>& lits,
                Corvalt::vec<Corvalt::Lit>& assumptions);
    void join(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t rhs);
    void add(Corvalt::Solver* S, Totalizer& other, int64_t rhs);

    // Enforces the bound rhs for good (unit clauses), whatever the strategy;
    // this is what a caller gets that never looks at assumptions.
    void updateUnits(Corvalt::Solver* S, int64_t rhs);

    void setStrategy(int s) { strategy = s; }
    int getStrategy() const { return strategy; }

    Corvalt::vec<Corvalt::Lit>& lits() { return inputLits; }
    Corvalt::vec<Corvalt::Lit>& outputs() { return outputLits; }
    int64_t getCurrentRhs() const { return currentRhs; }
    int recordedNodes() const { return recordedOutputs.size(); }

    void toCNF(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& outs);
    void adder(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& left,
               const Corvalt::vec<Corvalt::Lit>& right, const Corvalt::vec<Corvalt::Lit>& outs);
    void incremental(Corvalt::Solver* S, int64_t rhs);

  private:
    // Recorded nodes (strategy 3), index-aligned, children before parents.
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> recordedLeft;
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> recordedRight;
    Corvalt::vec<Corvalt::vec<Corvalt::Lit>> recordedOutputs;
    Corvalt::vec<int64_t> recordedBounds;

    Corvalt::Lit blockingLit;  // strategy 1: appended to every clause of the current tree
    Corvalt::vec<Corvalt::Lit> inputLits;
    Corvalt::vec<Corvalt::Lit> pendingInputs;  // consumed from the end while laying out a tree
    Corvalt::vec<Corvalt::Lit> outputLits;
    int strategy;
    int64_t currentRhs;  // the count up to which node clauses are being generated
    Corvalt::vec<Corvalt::Lit> disabledBlockingLits;
    bool builtOnce;

    void layOut(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t rhs);
    void nodeClauses(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& left,
                     const Corvalt::vec<Corvalt::Lit>& right, const Corvalt::vec<Corvalt::Lit>& outs,
                     int64_t lowCount, int64_t highCount);
};

}  // namespace sarnek

#endif
