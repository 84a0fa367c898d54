// Modulo totalizer: at most k of n literals, every node counting in two unary
// digits, a quotient and a remainder modulo m = ceil(sqrt(k + 1)).
//
// A node over s inputs needs about s / m + m literals instead of s, which
// makes the encoding roughly n·sqrt(k) clauses where the plain totalizer
// takes n·k. Only the direction from inputs to digits is encoded; the bound
// forbids the digit pattern of k + 1 and above. The modulo is chosen at the
// first real encode and kept for every later encode of the same object.
#ifndef SARNEK_ENC_MTOTALIZER_H
#define SARNEK_ENC_MTOTALIZER_H

#include <cstdint>

#include "Encodings.h"

namespace sarnek {

class MTotalizer : public Encodings {
  public:
    MTotalizer() : placeholderLit(Corvalt::lit_Undef), modulo(-1), boundPlusOne(-1) {}

    void encode(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void update(Corvalt::Solver* S, int64_t k);
    // A cheap size estimate (2·n·k, capped to fit an int); adds nothing.
    int predict(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, uint64_t k, int limit);

    int getModulo() const { return modulo; }

  private:
    const Corvalt::Lit placeholderLit;  // stands for a missing quotient digit
    int modulo;
    Corvalt::vec<Corvalt::Lit> pendingInputs;
    Corvalt::vec<Corvalt::Lit> upperOutputs;  // root quotient digit
    Corvalt::vec<Corvalt::Lit> lowerOutputs;  // root remainder digit
    int64_t boundPlusOne;
    int inputCount = 0;  // inputs of the current encoding

    void toCNF(Corvalt::Solver* S, int m, Corvalt::vec<Corvalt::Lit>& upper,
               Corvalt::vec<Corvalt::Lit>& lower, int n);
    void adder(Corvalt::Solver* S, int m, const Corvalt::vec<Corvalt::Lit>& upper,
               const Corvalt::vec<Corvalt::Lit>& lower, const Corvalt::vec<Corvalt::Lit>& secondUpper,
               const Corvalt::vec<Corvalt::Lit>& secondLower, const Corvalt::vec<Corvalt::Lit>& firstUpper,
               const Corvalt::vec<Corvalt::Lit>& firstLower);
    void encode_output(Corvalt::Solver* S, int64_t k);
    void makeDigits(Corvalt::Solver* S, int m, int size, Corvalt::vec<Corvalt::Lit>& upper,
                    Corvalt::vec<Corvalt::Lit>& lower);
};

}  // namespace sarnek

#endif
