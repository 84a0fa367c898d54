// Cardinality networks: at most k of n literals through sorting networks.
//
// The inputs are padded with false literals to a multiple of p, the smallest
// power of two above k, and cut into blocks of p. Each block is sorted by a
// half sorter; the blocks are then folded from the last one forwards with
// simplified mergers that keep only the top p outputs (anything above p true
// inputs already violates the bound). The outputs are unary: output i is
// forced true once i + 1 inputs are true. The bound is a unit on every output
// from k on.
#ifndef SARNEK_ENC_CNETWORKS_H
#define SARNEK_ENC_CNETWORKS_H

#include <cstdint>

#include "Encodings.h"

namespace sarnek {

class CNetworks : public Encodings {
  public:
    CNetworks() : currentRhs(-1) {}

    void encode(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void update(Corvalt::Solver* S, int64_t k);

    Corvalt::vec<Corvalt::Lit>& outputs() { return outputLits; }

  private:
    int64_t currentRhs;
    Corvalt::vec<Corvalt::Lit> outputLits;

    void CN_encode(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& inputs,
                   Corvalt::vec<Corvalt::Lit>& outputs, int k);
    void CN_hsort(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& a,
                  const Corvalt::vec<Corvalt::Lit>& c);
    void CN_hmerge(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& a,
                   const Corvalt::vec<Corvalt::Lit>& b, const Corvalt::vec<Corvalt::Lit>& c);
    void CN_smerge(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& a,
                   const Corvalt::vec<Corvalt::Lit>& b, const Corvalt::vec<Corvalt::Lit>& c);
    void mergeBase(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b, const Corvalt::vec<Corvalt::Lit>& c);
};

}  // namespace sarnek

#endif
