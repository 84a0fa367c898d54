// Adder network: the weighted sum of the true literals is at most k.
//
// The inputs are summed in binary by a tree of full and half adders, one
// bucket of literals per bit position: three literals of a bucket become a
// sum bit in the same bucket and a carry in the next, until one literal is
// left as the bit of the total. The total's bits are then compared with the
// bits of k. The size grows with the number of set coefficient bits, not with
// k, and every 64-bit weight and bound is accepted.
#ifndef SARNEK_ENC_ADDER_H
#define SARNEK_ENC_ADDER_H

#include <cstdint>
#include <deque>
#include <vector>

#include "Encodings.h"

namespace sarnek {

class Adder : public Encodings {
  public:
    void encode(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& coeffs,
                uint64_t k);
    void update(Corvalt::Solver* S, uint64_t k);

    // Bits of the total, least significant first; lit_Undef is a bit that is
    // always 0.
    Corvalt::vec<Corvalt::Lit>& sum() { return sumBits; }

    static void numToBits(std::vector<uint64_t>& bits, int n, uint64_t k);

  private:
    Corvalt::vec<Corvalt::Lit> sumBits;
    std::vector<std::deque<Corvalt::Lit>> buckets;

    void adderTree(Corvalt::Solver* S);
    void lessThanOrEqual(Corvalt::Solver* S, const std::vector<uint64_t>& bits);

    Corvalt::Lit FA_sum(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b, Corvalt::Lit c);
    Corvalt::Lit FA_carry(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b, Corvalt::Lit c);
    void FA_extra(Corvalt::Solver* S, Corvalt::Lit carry, Corvalt::Lit sum, Corvalt::Lit a, Corvalt::Lit b,
                  Corvalt::Lit c);
    Corvalt::Lit HA_sum(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b);
    Corvalt::Lit HA_carry(Corvalt::Solver* S, Corvalt::Lit a, Corvalt::Lit b);
};

}  // namespace sarnek

#endif
