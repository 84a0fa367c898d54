// Incremental generalized totalizer: a GTE whose bound can be raised as well
// as lowered, enforced through assumption literals.
//
// Only the shell is here so far: the encoder facade holds one and reports
// its built flag, and none of the facade's encode, update or predict
// operations reaches it. The encoding itself is still to be written.
#ifndef SARNEK_ENC_GTEINCREMENTAL_H
#define SARNEK_ENC_GTEINCREMENTAL_H

#include <cstdint>

#include "Enc_GTE.h"

namespace sarnek {

class GTEIncremental : public Encodings {
  public:
    uint64_t currentBound = 0;
    GTEOutputs rootOutputs;
    int incrementalStrategy = 0;
};

}  // namespace sarnek

#endif
