// Sequential weight counter: the weighted sum of the true literals is at
// most k, through a table of counters s(i, j) meaning "the weighted sum of
// the first i inputs is at least j", for j up to k. Overflow clauses forbid
// reaching k + 1; the last row stays as the outputs that later, tighter
// bounds forbid by units. The table has n·k literals, so this only suits
// small bounds (weights and bounds up to 2147483646).
#ifndef SARNEK_ENC_SWC_H
#define SARNEK_ENC_SWC_H

#include <cstdint>

#include "Encodings.h"

namespace sarnek {

const uint64_t SWC_LIMIT = 2147483646ULL;

class SWC : public Encodings {
  public:
    SWC() : currentRhs(-1) {}

    void encode(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t k);
    void update(Corvalt::Solver* S, uint64_t k);

    Corvalt::vec<Corvalt::Lit>& outputs() { return outputLits; }

  private:
    Corvalt::vec<Corvalt::Lit> outputLits;  // s(n, 1..k)
    int64_t currentRhs;
};

}  // namespace sarnek

#endif
