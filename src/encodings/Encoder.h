// The encoder facade: one object through which an algorithm states its
// bounds on sums of literals.
//
// It holds one object of every encoding and forwards each operation to the
// member its settings select, reading the setting at the moment of the call
// (callers switch the PB setting between a prediction and an encode). The
// settings are public:
//   incremental strategy of the totalizer: 0 none, 1 blocking literal,
//                                          2 assumptions, 3 iterative
//   cardinality and PB: the codes of the encoding table (EncodingTable.h),
//                which also says what each encoding supports
//   at-most-one: 0 ladder
// An operation that the selected encoding does not support ends the process
// with status 50 after its error line and "s UNKNOWN".
//
// Calling order: a bound is first built with an encode operation while
// hasCardEncoding / hasPBEncoding answer false, and tightened afterwards with
// the matching update. The iterative totalizer is built with
// buildCardinality and driven by incUpdateCardinality, which hands the bound
// back as assumption literals, and by joinEncoding and addCardinality.
//
// Operations that take vectors never change the caller's vectors. The
// encoder neither keeps nor owns a solver.
#ifndef SARNEK_ENCODER_H
#define SARNEK_ENCODER_H

#include <cstdint>

#include "Enc_Adder.h"
#include "Enc_CNetworks.h"
#include "Enc_GTE.h"
#include "Enc_GTECluster.h"
#include "Enc_GTEIncremental.h"
#include "Enc_Ladder.h"
#include "Enc_MTotalizer.h"
#include "Enc_SWC.h"
#include "Enc_Totalizer.h"
#include "EncodingTable.h"

namespace sarnek {

enum IncrementalStrategy {
    INCREMENTAL_NONE = 0,
    INCREMENTAL_BLOCKING = 1,
    INCREMENTAL_WEAKENING = 2,
    INCREMENTAL_ITERATIVE = 3
};
enum AMOEncoding { AMO_LADDER = 0 };

class Encoder {
  public:
    // Note the argument order: the at-most-one setting comes before the PB
    // setting.
    Encoder(int incremental, int cardinality, int amo, int pb);
    ~Encoder() = default;

    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // At most one of lits is true.
    void encodeAMO(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits);

    // At most k of lits are true, enforced by clauses for good.
    void encodeCardinality(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void updateCardinality(Corvalt::Solver* S, int64_t k);
    // Estimated clause count of encodeCardinality; -1 when the encoding has
    // no estimate. Adds nothing.
    int predictCardinality(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, uint64_t k, int limit);

    // The iterative totalizer: only for the settings the table marks
    // iterative.
    void buildCardinality(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void incUpdateCardinality(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& join,
                              const Corvalt::vec<Corvalt::Lit>& lits, int64_t k,
                              Corvalt::vec<Corvalt::Lit>& assumptions);
    void incUpdateCardinality(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k,
                              Corvalt::vec<Corvalt::Lit>& assumptions);
    void joinEncoding(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits, int64_t k);
    void addCardinality(Corvalt::Solver* S, Encoder& other, int64_t k);

    // The weighted sum of lits (weights coeffs) is at most k.
    void encodePB(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits,
                  const Corvalt::vec<uint64_t>& coeffs, uint64_t k);
    void updatePB(Corvalt::Solver* S, uint64_t k);
    // Clause count of encodePB by a dry run (GTE, the one the table marks as
    // predicting; -1 for the others); capped at about 3,000,000. Adds
    // nothing.
    int predictPB(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits,
                  const Corvalt::vec<uint64_t>& coeffs, uint64_t k);
    // The choice of encoding for a weighted bound that every search and the
    // formula's own constraints make: GTE, whose size can explode with many
    // distinct weights, unless its predicted clause count passes the
    // prediction's limit (GTE_PREDICT_LIMIT); then the adder, whose size
    // grows only with the bits of the weights. Sets the PB setting to the
    // one chosen and returns the predicted count. Adds nothing.
    int selectGTEOrAdder(Corvalt::Solver* S, const Corvalt::vec<Corvalt::Lit>& lits,
                         const Corvalt::vec<uint64_t>& coeffs, uint64_t k);

    bool hasCardEncoding();
    bool hasPBEncoding();

    // The totalizer's counted literals and its root outputs: outputs()[i] is
    // true whenever more than i of lits() are true (within the built range).
    Corvalt::vec<Corvalt::Lit>& lits() { return totalizer.lits(); }
    Corvalt::vec<Corvalt::Lit>& outputs() { return totalizer.outputs(); }

    void setIncremental(int s) {
        incrementalStrategy = s;
        totalizer.setStrategy(s);
    }

    int incrementalStrategy;
    int cardinalitySetting;
    int pbSetting;
    int amoSetting;

    Ladder ladder;
    CNetworks cnetworks;
    MTotalizer mtotalizer;
    Totalizer totalizer;
    SWC swc;
    GTE gte;
    GTECluster gtecluster;
    GTEIncremental gteincremental;
    Adder adder;
};

}  // namespace sarnek

#endif
