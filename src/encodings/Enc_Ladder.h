// Ladder: at most one of n literals.
//
// A chain of n - 1 auxiliary literals s[0..n-2]; s[j] is forced true once one
// of x[0..j] is true, and a true x[j] with s[j-1] already true is forbidden.
// All literals false is allowed.
#ifndef SARNEK_ENC_LADDER_H
#define SARNEK_ENC_LADDER_H

#include "Encodings.h"

namespace sarnek {

class Ladder : public Encodings {
  public:
    void encode(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits);
};

}  // namespace sarnek

#endif
