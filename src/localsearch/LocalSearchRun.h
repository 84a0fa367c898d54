// The local-search run: the first model a search gets from its SAT solver is
// handed to the TAVIK engine, which tries to improve it within a CPU-time
// budget. Every improvement is written into the caller's model vector (the
// input variables; every other entry keeps its value) and reported through
// the base class as "o <cost>".
//
// Two searches start a run, each at most once per process, right after
// their first satisfiable SAT call: Verered and the lexicographic clustered
// search (each keeps its own flag).
// They differ in the instance builder, the cost function, when hard-weight
// smoothing may start and a few progress lines; LocalSearchCaller carries
// those differences.
//
// An assignment the engine finds is kept only when it is a model of the
// whole formula (the engine sees only hard and soft clauses, not the
// cardinality and pseudo-Boolean constraints of OPB input) and when its cost
// in the caller's cost function is below the caller's best cost. That keeps
// a clustered search from saving models that are better in clustered
// weights but worse in the weights as read.
#ifndef SARNEK_LOCALSEARCHRUN_H
#define SARNEK_LOCALSEARCHRUN_H

#include <cstdint>
#include <functional>

#include "MaxSAT.h"
#include "SolverTypes.h"
#include "Vec.h"

class TAVIK;

namespace sarnek {

struct LocalSearchCaller {
    // Fills the engine's instance; empty: buildTavikInstance on the
    // caller's formula (top weight = the formula's hard weight). The
    // clustered search passes its own builder.
    std::function<void()> buildInstance;

    // Cost of a model, saved with it and printed; empty: computeCostModel.
    std::function<uint64_t(const Corvalt::vec<Corvalt::lbool>&)> cost;

    // Best cost the caller knows: an improvement is saved and printed only
    // when its cost is below it (UINT64_MAX: every feasible engine
    // improvement, the first being the start model itself).
    uint64_t bestCost = UINT64_MAX;

    // Called with the model and its cost right before each save (the
    // clustered search keeps its best cost and full model there).
    std::function<void(const Corvalt::vec<Corvalt::lbool>&, uint64_t)> beforeSave;

    // The clustered search's rules: hard-weight smoothing allowed from an
    // improvement on (instead of from every step without a falsified hard
    // clause), "c <seconds>" when a try times out, and the closing
    // "c step ... get_runtime ... time_limit_for_ls..." line.
    bool clusteredRules = false;

    // Limits that replace the run's own when not 0 (tests keep runs short).
    int64_t maxFlips = 0;
    int64_t flipExtension = 0;
    int maxTries = 0;
    int timeLimit = 0;
};

struct LocalSearchResult {
    bool ran = false;         // an instance was built and searched
    int saved = 0;            // improvements reported through reportModel
    uint64_t bestCost = UINT64_MAX;  // caller's best cost after the run
    int64_t flips = 0;        // flips made over all tries
};

// One run on `model` (the SAT solver's model vector of the caller). Prints
// "c build Tavik instance done!", "c changing to Tavik solver!!!", the
// engine's lines, one "o " line per saved improvement (the objective value
// for OPB input) and "c tavik-fps search done!". A model of cost 0 (in the
// engine's weights) ends the run. The caller sets its own flag first.
LocalSearchResult runLocalSearch(MaxSAT& alg, Corvalt::vec<Corvalt::lbool>& model,
                                 const LocalSearchCaller& caller = LocalSearchCaller());

// Fills the local-search instance (the file-scope arrays of the engine)
// from the formula's hard and soft clauses, without relaxation literals;
// the top weight is the formula's hard weight, or the given one.
void buildTavikInstance(MaxSATFormula& formula);
void buildTavikInstance(MaxSATFormula& formula, uint64_t topWeight);

// Hands the instance that buildTavikInstance filled last to
// engine.build_instance (which takes it over); false when there is nothing
// to search (an empty hard clause). For callers that drive the engine
// themselves, and for tests.
bool takeTavikInstance(TAVIK& engine);

}  // namespace sarnek

#endif
