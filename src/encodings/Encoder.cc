#include "Encoder.h"

#include <cassert>

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

namespace {
[[noreturn]] void invalidCardinality() { encodingError("Error: Invalid cardinality encoding.\n"); }
[[noreturn]] void noIncrementality() {
    encodingError("Error: Cardinality encoding does not support incrementality.\n");
}
[[noreturn]] void invalidPB() { encodingError("Error: Invalid PB encoding.\n"); }
[[noreturn]] void invalidAMO() { encodingError("Error: Invalid at-most-one encoding.\n"); }

// The table says which settings may use the iterative operations; the
// totalizer member is the one that implements them.
void requireIterative(int cardinality) {
    if (!cardinalityIsIterative(cardinality) || cardinality != CARD_TOTALIZER) noIncrementality();
}

const EncodingRow& cardinalityRow(int code) {
    const EncodingRow* row = findCardinalityEncoding(code);
    if (row == nullptr || !row->facade) invalidCardinality();
    return *row;
}

const EncodingRow& pbRow(int code) {
    const EncodingRow* row = findPBEncoding(code);
    if (row == nullptr || !row->facade) invalidPB();
    return *row;
}
}  // namespace

Encoder::Encoder(int incremental, int cardinality, int amo, int pb)
    : incrementalStrategy(incremental),
      cardinalitySetting(cardinality),
      pbSetting(pb),
      amoSetting(amo),
      totalizer(incremental) {}

void Encoder::encodeAMO(Corvalt::Solver* S, const vec<Lit>& lits) {
    if (amoSetting != AMO_LADDER) invalidAMO();
    ladder.encode(S, lits);
}

// The encodings below take their literals by constant reference and copy
// what they keep, so the caller's vectors are never touched.

void Encoder::encodeCardinality(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k) {
    switch (cardinalitySetting) {
        case CARD_CNETWORKS:
            cnetworks.encode(S, lits, k);
            break;
        case CARD_TOTALIZER:
            // A trivial bound (0: units on every literal; the literal count:
            // nothing) leaves the totalizer unbuilt; only a real tree needs the
            // bound asserted. It is asserted by clauses whatever the strategy,
            // since this caller takes no assumptions.
            totalizer.build(S, lits, k);
            if (totalizer.hasEncoding) totalizer.updateUnits(S, k);
            break;
        case CARD_MTOTALIZER:
            mtotalizer.encode(S, lits, k);
            break;
        default:
            invalidCardinality();
    }
}

void Encoder::updateCardinality(Corvalt::Solver* S, int64_t k) {
    switch (cardinalitySetting) {
        case CARD_CNETWORKS:
            cnetworks.update(S, k);
            break;
        case CARD_TOTALIZER:
            totalizer.updateUnits(S, k);
            break;
        case CARD_MTOTALIZER:
            mtotalizer.update(S, k);
            break;
        default:
            invalidCardinality();
    }
}

int Encoder::predictCardinality(Corvalt::Solver* S, const vec<Lit>& lits, uint64_t k, int limit) {
    if (!cardinalityRow(cardinalitySetting).predicts) return -1;
    switch (cardinalitySetting) {
        case CARD_MTOTALIZER:
            return mtotalizer.predict(S, lits, k, limit);
        default:  // a row that claims a prediction the dispatch lacks
            invalidCardinality();
    }
}

void Encoder::buildCardinality(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k) {
    requireIterative(cardinalitySetting);
    totalizer.build(S, lits, k);
}

void Encoder::incUpdateCardinality(Corvalt::Solver* S, const vec<Lit>& join, const vec<Lit>& lits, int64_t k,
                                   vec<Lit>& assumptions) {
    requireIterative(cardinalitySetting);
    if (join.size() > 0) totalizer.join(S, join, k);
    totalizer.update(S, k, lits, assumptions);
}

void Encoder::incUpdateCardinality(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k,
                                   vec<Lit>& assumptions) {
    vec<Lit> noJoin;
    incUpdateCardinality(S, noJoin, lits, k, assumptions);
}

void Encoder::joinEncoding(Corvalt::Solver* S, const vec<Lit>& lits, int64_t k) {
    requireIterative(cardinalitySetting);
    totalizer.join(S, lits, k);
}

void Encoder::addCardinality(Corvalt::Solver* S, Encoder& other, int64_t k) {
    requireIterative(cardinalitySetting);
    requireIterative(other.cardinalitySetting);
    totalizer.add(S, other.totalizer, k);
}

bool Encoder::hasCardEncoding() {
    switch (cardinalitySetting) {
        case CARD_CNETWORKS:
            return cnetworks.hasEncoding;
        case CARD_TOTALIZER:
            return totalizer.hasEncoding;
        case CARD_MTOTALIZER:
            return mtotalizer.hasEncoding;
        default:
            return false;
    }
}

// The PB encodings filter the vectors they are given in place, so they work
// on private copies.

void Encoder::encodePB(Corvalt::Solver* S, const vec<Lit>& lits, const vec<uint64_t>& coeffs, uint64_t k) {
    assert(lits.size() == coeffs.size());
    vec<Lit> l;
    vec<uint64_t> c;
    switch (pbSetting) {
        case PB_SWC:
            lits.copyTo(l);
            coeffs.copyTo(c);
            swc.encode(S, l, c, k);
            break;
        case PB_GTE:
            lits.copyTo(l);
            coeffs.copyTo(c);
            gte.encode(S, l, c, k);
            break;
        case PB_GTECLUSTER:
            lits.copyTo(l);
            coeffs.copyTo(c);
            gtecluster.encode(S, l, c, k);
            break;
        case PB_ADDER:
            lits.copyTo(l);
            coeffs.copyTo(c);
            adder.encode(S, l, c, k);
            break;
        default:  // no encoding, or one the table keeps from the facade
            invalidPB();
    }
}

void Encoder::updatePB(Corvalt::Solver* S, uint64_t k) {
    switch (pbSetting) {
        case PB_SWC:
            swc.update(S, k);
            break;
        case PB_GTE:
            gte.update(S, k);
            break;
        case PB_GTECLUSTER:
            gtecluster.update(S, k);
            break;
        case PB_ADDER:
            adder.update(S, k);
            break;
        default:
            invalidPB();
    }
}

int Encoder::predictPB(Corvalt::Solver* S, const vec<Lit>& lits, const vec<uint64_t>& coeffs, uint64_t k) {
    if (!pbRow(pbSetting).predicts) return -1;
    assert(lits.size() == coeffs.size());
    vec<Lit> l;
    vec<uint64_t> c;
    lits.copyTo(l);
    coeffs.copyTo(c);
    switch (pbSetting) {
        case PB_GTE:
            return gte.predict(S, l, c, k);
        default:  // a row that claims a prediction the dispatch lacks
            invalidPB();
    }
}

int Encoder::selectGTEOrAdder(Corvalt::Solver* S, const vec<Lit>& lits, const vec<uint64_t>& coeffs,
                              uint64_t k) {
    pbSetting = PB_GTE;
    int n = predictPB(S, lits, coeffs, k);
    if (n > gte.predictLimit) pbSetting = PB_ADDER;  // the prediction gave up
    return n;
}

bool Encoder::hasPBEncoding() {
    switch (pbSetting) {
        case PB_SWC:
            return swc.hasEncoding;
        case PB_GTE:
            return gte.hasEncoding;
        case PB_GTECLUSTER:
            return gtecluster.hasEncoding;
        case PB_GTEINCREMENTAL:
            return gteincremental.hasEncoding;
        case PB_ADDER:
            return adder.hasEncoding;
        default:
            return false;
    }
}

}  // namespace sarnek
