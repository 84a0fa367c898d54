#include "Enc_Totalizer.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>

using Corvalt::Lit;
using Corvalt::lit_Undef;
using Corvalt::vec;

namespace sarnek {

namespace {

// A literal that is false for good, for assumption-based callers asking for
// a bound that can never hold: assuming it fails without poisoning the
// solver for later, larger bounds.
Lit falseAssumption(Encodings& enc, Corvalt::Solver* S) {
    Lit f = Encodings::freshLit(S);
    enc.addUnitClause(S, ~f);
    return f;
}

// Bounds can be anything a caller passes; counts derived from them saturate.
int64_t plus(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

}  // namespace

// The clauses of one node for the counts lowCount..highCount: i true on the
// left and j on the right give at least i + j. The loops are bounded by the
// counts instead of walking all (|left|+1)(|right|+1) pairs, which matters
// at the root of a large tree with a small bound; i stays the outer loop, so
// the clause order is that of the full walk with the other pairs skipped.
void Totalizer::nodeClauses(Corvalt::Solver* S, const vec<Lit>& left, const vec<Lit>& right,
                            const vec<Lit>& outs, int64_t lowCount, int64_t highCount) {
    if (lowCount < 1) lowCount = 1;
    const int64_t iEnd = std::min<int64_t>(left.size(), highCount);
    for (int64_t i = 0; i <= iEnd; i++) {
        int64_t jFrom = std::max<int64_t>(0, lowCount - i);
        int64_t jTo = std::min<int64_t>(right.size(), highCount - i);
        for (int64_t j = jFrom; j <= jTo; j++) {
            if (i == 0)
                addBinaryClause(S, ~right[j - 1], outs[j - 1], blockingLit);
            else if (j == 0)
                addBinaryClause(S, ~left[i - 1], outs[i - 1], blockingLit);
            else
                addTernaryClause(S, ~left[i - 1], ~right[j - 1], outs[i + j - 1], blockingLit);
        }
    }
}

void Totalizer::adder(Corvalt::Solver* S, const vec<Lit>& left, const vec<Lit>& right, const vec<Lit>& outs) {
    if (strategy == 3) {
        recordedLeft.push();
        left.copyTo(recordedLeft.last());
        recordedRight.push();
        right.copyTo(recordedRight.last());
        recordedOutputs.push();
        outs.copyTo(recordedOutputs.last());
        recordedBounds.push(currentRhs);
    }
    nodeClauses(S, left, right, outs, 1, plus(currentRhs, 1));
}

// Lays out the node over |outs| inputs: a child of one element is the input
// literal itself (taken from the end of the pending list), a larger child a
// list of fresh outputs, left ones created first.
void Totalizer::toCNF(Corvalt::Solver* S, vec<Lit>& outs) {
    const int n = outs.size();
    const int half = n / 2;
    vec<Lit> left, right;
    for (int p = 0; p < n; p++) {
        vec<Lit>& side = p < half ? left : right;
        const int sideSize = p < half ? half : n - half;
        if (sideSize == 1) {
            side.push(pendingInputs.last());
            pendingInputs.pop();
        } else {
            side.push(freshLit(S));
        }
    }
    if (left.size() > 1) toCNF(S, left);
    if (right.size() > 1) toCNF(S, right);
    adder(S, left, right, outs);
}

void Totalizer::layOut(Corvalt::Solver* S, const vec<Lit>& lits, int64_t rhs) {
    outputLits.clear();
    for (int i = 0; i < lits.size(); i++) outputLits.push(freshLit(S));
    lits.copyTo(pendingInputs);
    currentRhs = rhs;
    if (strategy == 1) {
        Lit b = freshLit(S);
        if (blockingLit != lit_Undef) disabledBlockingLits.push(blockingLit);
        blockingLit = b;
    }
    toCNF(S, outputLits);
    builtOnce = true;
    hasEncoding = true;
    lits.copyTo(inputLits);
}

void Totalizer::build(Corvalt::Solver* S, const vec<Lit>& lits, int64_t rhs) {
    outputLits.clear();
    hasEncoding = false;

    if (rhs == 0) {
        for (int i = 0; i < lits.size(); i++) addUnitClause(S, ~lits[i]);
        return;
    }
    if (rhs < 0 || rhs > lits.size()) printf("rhs = %d; lits.size()=%d\n", (int)rhs, lits.size());
    if (rhs < 0) {
        // Fewer than zero true literals: the bound can never hold.
        addEmptyClause(S);
        return;
    }
    if (rhs == lits.size() && (strategy == 0 || !builtOnce)) return;

    layOut(S, lits, rhs);
}

void Totalizer::update(Corvalt::Solver* S, int64_t rhs, const vec<Lit>& lits, vec<Lit>& assumptions) {
    if (rhs < 0 && strategy >= 1 && strategy <= 3) {
        // Never satisfiable, but only for this call: later bounds may be larger.
        assumptions.clear();
        assumptions.push(falseAssumption(*this, S));
        return;
    }
    switch (strategy) {
        case 0:
            if (rhs < 0) {
                addEmptyClause(S);
                return;
            }
            for (int64_t i = rhs; i < outputLits.size(); i++) addUnitClause(S, ~outputLits[(int)i]);
            break;
        case 1:
            assumptions.clear();
            for (int i = 0; i < disabledBlockingLits.size(); i++) addUnitClause(S, disabledBlockingLits[i]);
            if (rhs == 0) {
                // A build would force every literal false for good; this bound
                // has to be undone by the next update like any other.
                if (blockingLit != lit_Undef) disabledBlockingLits.push(blockingLit);
                blockingLit = lit_Undef;
                outputLits.clear();
                for (int i = 0; i < lits.size(); i++) assumptions.push(~lits[i]);
                return;
            }
            build(S, lits, rhs);
            if (blockingLit != lit_Undef) assumptions.push(~blockingLit);
            for (int64_t i = rhs; i < outputLits.size(); i++) addUnitClause(S, ~outputLits[(int)i]);
            break;
        case 2:
            assumptions.clear();
            for (int64_t i = rhs; i < outputLits.size(); i++) assumptions.push(~outputLits[(int)i]);
            break;
        case 3:
            assumptions.clear();
            // At or beyond the number of outputs the bound always holds: nothing
            // to extend and nothing to assume.
            if (rhs >= outputLits.size()) return;
            incremental(S, rhs);
            assumptions.push(~outputLits[(int)rhs]);
            break;
        default:
            encodingError("Error: No incremental strategy.\n");
    }
}

void Totalizer::updateUnits(Corvalt::Solver* S, int64_t rhs) {
    if (rhs < 0) {
        addEmptyClause(S);
        return;
    }
    switch (strategy) {
        case 0:
        case 2:
            for (int64_t i = rhs; i < outputLits.size(); i++) addUnitClause(S, ~outputLits[(int)i]);
            break;
        case 1:
            // Switch the current tree on for good instead of rebuilding it.
            if (blockingLit != lit_Undef) addUnitClause(S, ~blockingLit);
            for (int64_t i = rhs; i < outputLits.size(); i++) addUnitClause(S, ~outputLits[(int)i]);
            break;
        case 3:
            if (rhs >= outputLits.size()) return;
            incremental(S, rhs);
            addUnitClause(S, ~outputLits[(int)rhs]);
            break;
        default:
            encodingError("Error: No incremental strategy.\n");
    }
}

// Raises (or lowers) every recorded node to the bound rhs, adding only the
// clauses for counts the node did not have yet.
void Totalizer::incremental(Corvalt::Solver* S, int64_t rhs) {
    for (int i = 0; i < recordedBounds.size(); i++) {
        nodeClauses(S, recordedLeft[i], recordedRight[i], recordedOutputs[i], plus(recordedBounds[i], 2),
                    plus(rhs, 1));
        recordedBounds[i] = rhs;
    }
}

// Counts further literals: a sub-tree over them (or the literal itself) and
// the old root become the two children of a new root. The sub-tree gets a
// bound of at least 1, so new literals are always counted and never forced
// false, and it is always laid out (no short-cut), so none of them is lost.
void Totalizer::join(Corvalt::Solver* S, const vec<Lit>& lits, int64_t rhs) {
    if (lits.size() == 0) return;
    assert(hasEncoding);

    vec<Lit> left, right, oldInputs;
    outputLits.copyTo(left);
    inputLits.copyTo(oldInputs);
    const int64_t savedRhs = currentRhs;

    if (lits.size() == 1) {
        outputLits.clear();
        outputLits.push(lits[0]);
    } else {
        layOut(S, lits, std::max<int64_t>(1, std::min<int64_t>(rhs, lits.size())));
    }
    outputLits.copyTo(right);

    outputLits.clear();
    for (int i = 0; i < left.size() + right.size(); i++) outputLits.push(freshLit(S));
    currentRhs = rhs;
    adder(S, left, right, outputLits);
    currentRhs = savedRhs;

    oldInputs.moveTo(inputLits);
    for (int i = 0; i < lits.size(); i++) inputLits.push(lits[i]);
    hasEncoding = true;
}

// Merges another iterative totalizer: its recorded nodes are copied over and
// its root and ours become the children of a new root.
void Totalizer::add(Corvalt::Solver* S, Totalizer& other, int64_t rhs) {
    assert(&other != this);
    assert(recordedOutputs.size() > 0 && other.recordedOutputs.size() > 0);
    if (&other == this || recordedOutputs.size() == 0 || other.recordedOutputs.size() == 0) return;

    const int ownRoot = recordedOutputs.size() - 1;
    for (int i = 0; i < other.recordedOutputs.size(); i++) {
        recordedLeft.push();
        other.recordedLeft[i].copyTo(recordedLeft.last());
        recordedRight.push();
        other.recordedRight[i].copyTo(recordedRight.last());
        recordedOutputs.push();
        other.recordedOutputs[i].copyTo(recordedOutputs.last());
        recordedBounds.push(other.recordedBounds[i]);
    }
    vec<Lit> left, right;
    recordedOutputs[ownRoot].copyTo(left);
    recordedOutputs.last().copyTo(right);

    outputLits.clear();
    for (int i = 0; i < left.size() + right.size(); i++) outputLits.push(freshLit(S));
    currentRhs = rhs;
    adder(S, left, right, outputLits);
}

}  // namespace sarnek
