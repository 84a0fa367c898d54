// Verered: the polarity-driven improvement phase around one SAT call.
//
// After a satisfiable call the phase tries, epoch by epoch, to satisfy the
// soft clauses that the epoch's starting model falsifies, one target at a
// time, with short conflict-limited SAT calls that follow the best model's
// polarities. Targets already passed can be fixed to their value in the best
// model (the OBV-like strategies), so that each call explores close to it.
// Every improving model is saved at once; the variables in which it differs
// from the epoch's starting model form a "mutation", and pairs of mutations
// applied together to a model give candidates that are kept when they are
// models of the whole formula. The phase switches itself off for the rest of
// the run when improving models come too slowly. The first satisfiable call
// of the process also runs the local search once.
#include "Verered.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "LocalSearchRun.h"
#include "Mutation.h"
#include "Zuzi.h"

using namespace Corvalt;

bool using_tavik = false;

namespace sarnek {

namespace {

// The variables in which m differs from the epoch's starting model.
// Positions beyond the shorter of the two count as equal: the solver's
// model may hold more variables than the saved one, and the difference
// there is not one the candidate can carry.
Mutation mutationOf(const vec<lbool>& m, const vec<lbool>& reference) {
    Mutation diff;
    const int n = std::min(m.size(), reference.size());
    for (int v = 0; v < n; v++)
        if (!(m[v] == reference[v])) diff.push_back(v);
    return diff;
}

// One run of the phase: its options, the best model over every variable,
// the epoch's state and the counters of the rate test and the progress
// lines. run() is the phase; each step reads its options where the phase
// always read them, so that SAT calls, saves and lines keep their order
// under every setting.
class Phase {
  public:
    Phase(MaxSAT& a, Solver* s, vec<Lit>& assume, const vec<Lit>& targetsIn, VereredStop stopTest)
        : alg(a), S(s), assumptions(assume), stop(stopTest), zuzi(Zuzi::Instance()), msv(zuzi->ms_verbosity) {
        targetsIn.copyTo(targets);
        bestAtEntry = alg.hasModel() ? alg.computeCostModel(alg.model) : UINT64_MAX;
    }

    lbool run() {
        const lbool r = alg.searchSATSolver(S, assumptions);
        if (r != l_True) return r;
        const bool localSearchRan = runLocalSearchOnce();
        enter(localSearchRan);
        // Nothing is cheaper than cost 0: such a model ends the phase.
        while (epoch < zuzi->ms_max_epochs && improved && epochBestCost > 0) {
            if (rateTooLow() || stopRequested()) break;
            startEpoch();
            tryBadTargets();
            combineMutations();
            endEpoch();
        }
        leave();
        return l_True;
    }

  private:
    MaxSAT& alg;
    Solver* const S;
    vec<Lit>& assumptions;
    const VereredStop stop;
    Zuzi* const zuzi;
    const int msv;
    vec<Lit> targets;
    uint64_t bestAtEntry = UINT64_MAX;

    bool conservativeWasOn = false;
    Solver* blockIn = nullptr;
    // The best model over the formula's variables, relaxation variables
    // included, kept in step with every save made here (the saved model may
    // hold the input variables only).
    vec<lbool> bestFull;

    // The rate test: improving models since the phase started (the model
    // it starts from counts).
    bool throttle = false;
    uint32_t models = 1;
    Clock::time_point phaseStart;

    // The epoch.
    int epoch = 0;
    bool improved = true;
    vec<lbool> epochStartModel;
    uint64_t epochBestCost = UINT64_MAX;
    int baseSize = 0;
    int obvStrat = 0;
    vec<Lit> badTargets;
    // Position in targets of the last target not yet fixed (OBV strategies).
    int fixPos = 0;
    int nSat = 0, nUnsat = 0, nBudget = 0;
    int h = 0;  // SAT calls of the epoch
    vec<Lit> retry;
    std::vector<Mutation> mutations;
    std::vector<Mutation> nextMutations;
    vec<lbool> candidate;
    vec<lbool> asidePolarity;

    bool stopRequested() const { return stop && stop(); }

    double rate() const {
        double seconds = secondsSince(phaseStart);
        return seconds > 0 ? (double)models / seconds : (double)models * 1e300;
    }

    bool rateTooLow() const { return throttle && zuzi->ms_model_per_sec_thr > rate(); }

    // Saves and reports an improving model and brings the full best model
    // up to date.
    void keep(const vec<lbool>& m, uint64_t cost, Solver* blocking) {
        alg.reportModel(m, cost, CostLine::Anytime, true, blocking);
        alg.fullBestModel(bestFull);
    }

    // The first satisfiable call of the process hands its model to the local
    // search, after saving it as it is (the local search saves only what
    // improves on it). Returns whether the local search ran.
    bool runLocalSearchOnce() {
        if (using_tavik) return false;
        uint64_t cost = alg.computeCostModel(S->model);
        alg.reportModel(S->model, cost, CostLine::Plain, true);
        using_tavik = true;
        runLocalSearch(alg, S->model);
        return true;
    }

    // Budgets and switches of the phase, the call's own model when it
    // improves, the clock and the first epoch's starting model.
    void enter(bool localSearchRan) {
        if (zuzi->ps_turn_off_high_lvl_confthr_for_iters != 0) S->higherLevelConflictBudget = -1;
        conservativeWasOn = zuzi->conservative;
        zuzi->conservative = true;
        blockIn = zuzi->block_best_model != 0 ? S : nullptr;

        uint64_t cost = alg.computeCostModel(S->model);
        // The local search may have changed S's model; it keeps only models
        // of the whole formula, and so must this save.
        if (cost < bestAtEntry && (!localSearchRan || alg.isFeasibleModel(S->model)))
            keep(S->model, cost, blockIn);
        alg.fullBestModel(bestFull);

        throttle = zuzi->ms_model_per_sec_thr != 0;
        phaseStart = Clock::now();
        if (msv > 2) printf("c Entering verered\n");

        bestFull.copyTo(epochStartModel);
        epochBestCost = alg.computeCostModel(epochStartModel);
        baseSize = assumptions.size();
        obvStrat = zuzi->ms_obv_strat;
    }

    // The epoch's targets: those its starting model falsifies.
    void startEpoch() {
        badTargets.clear();
        badTargets.capacity(alg.problem->nSoft());
        for (int i = 0; i < targets.size(); i++)
            if (trueInModel(epochStartModel, var(targets[i]))) badTargets.push(targets[i]);
        if (msv > 2 || (msv == 2 && epoch > 0))
            printf("c Verered: epoch %d < %d starting with %u remaining literals\n", epoch,
                   zuzi->ms_max_epochs, (unsigned)badTargets.size());
        nSat = nUnsat = nBudget = 0;
        h = 0;
        fixPos = targets.size() - 1;
        improved = false;
        mutations.clear();
    }

    // One short SAT call per target, the last first, while a model may
    // still improve.
    void tryBadTargets() {
        while (badTargets.size() > 0 && epochBestCost > 0) {
            if (rateTooLow()) break;
            Lit t = badTargets.last();
            badTargets.pop();
            lbool r = callForTarget(t);
            if (!countAnswer(r)) continue;
            if (!takeTargetModel()) break;
        }
        if (obvStrat > 0) assumptions.shrink_(assumptions.size() - baseSize);
    }

    // The SAT call that demands target t satisfied, with the targets after
    // it fixed to the best model's values under the OBV strategies, and
    // again without those fixes when strategy 2 or 3 asks for it.
    lbool callForTarget(Lit t) {
        S->conflictBudget = (int64_t)S->conflicts + zuzi->ms_conflicts_per_sat_call;
        if (msv > 2)
            printf("c Calling SAT for %d time with %u relaxation variables remaining and %d assumptions\n", h,
                   (unsigned)badTargets.size(), assumptions.size());
        if (obvStrat > 0) fixTargetsAfter(t);
        assumptions.push(~t);
        lbool r = alg.searchSATSolver(S, assumptions);
        assumptions.pop();
        h++;
        if (!retryUnfixed(r)) return r;

        S->conflictBudget = (int64_t)S->conflicts + zuzi->ms_conflicts_per_sat_call;
        retry.clear();
        for (int i = 0; i < baseSize; i++) retry.push(assumptions[i]);
        retry.push(~t);
        if (msv > 2)
            printf(
                "c OBV strategy calling SAT for %d time with %u relaxation variables remaining "
                "and %d assumptions\n",
                h, (unsigned)badTargets.size(), retry.size());
        r = alg.searchSATSolver(S, retry);
        h++;
        return r;
    }

    // The targets after t keep their value of the best model for the rest
    // of the epoch.
    void fixTargetsAfter(Lit t) {
        while (fixPos >= 0 && targets[fixPos] != t) {
            Lit u = targets[fixPos];
            assumptions.push(trueInModel(bestFull, var(u)) ? u : ~u);
            fixPos--;
        }
    }

    // Strategy 2 retries a call that found no model, strategy 3 also one
    // whose model does not improve.
    bool retryUnfixed(lbool r) {
        if (obvStrat == 2) return r != l_True;
        if (obvStrat == 3) return r != l_True || alg.computeCostModel(S->model) >= epochBestCost;
        return false;
    }

    // Counts a call's answer; true when it found a model.
    bool countAnswer(lbool r) {
        if (r == l_False) {
            nUnsat++;
            if (msv > 2) printf("c UNSAT\n");
            return false;
        }
        if (r != l_True) {
            nBudget++;
            if (msv > 2) printf("c Conflict threshold reached\n");
            return false;
        }
        nSat++;
        return true;
    }

    // The model of a target call: kept (with its mutation) when it improves,
    // and the targets it satisfies leave the epoch. False when the stop
    // test asks to end the phase after keeping it.
    bool takeTargetModel() {
        uint64_t cost = alg.computeCostModel(S->model);
        if (msv > 2) printf("c SAT; cost % ld\n", (long)cost);
        if (cost < epochBestCost) {
            keep(S->model, cost, blockIn);
            if (stopRequested()) {
                epochBestCost = cost;
                return false;
            }
            models++;
            improved = true;
            if (zuzi->ms_mutation_classes > 0) mutations.push_back(mutationOf(S->model, epochStartModel));
        }
        int kept = 0;
        for (int i = 0; i < badTargets.size(); i++)
            if (trueInModel(S->model, var(badTargets[i]))) badTargets[kept++] = badTargets[i];
        badTargets.shrink_(badTargets.size() - kept);
        if (cost < epochBestCost) epochBestCost = cost;
        return true;
    }

    // Mutation combination, class by class while the previous class kept a
    // model: class c + 1 combines the unions that class c found cheaper.
    void combineMutations() {
        bool goOn = true;
        for (int c = 0; c < zuzi->ms_mutation_classes && goOn; c++) {
            if (rateTooLow() || mutations.empty() || stopRequested()) break;
            if (c == 0 && msv > 1)
                printf(
                    "c Created close solutions: (sat,unsat,confthr)=(%d,%d,%d). Moving on to "
                    "mutation combination\n",
                    nSat, nUnsat, nBudget);
            if (msv > 1)
                printf("c Class %d < %d starting. %d mutations.\n", c, zuzi->ms_mutation_classes,
                       (int)mutations.size());
            goOn = combineClass();
            mutations.swap(nextMutations);
        }
    }

    // Every pair of the class's mutations; true when one gave a kept model.
    // A stop request after a kept model ends the pairs of its first
    // mutation only; the pairs of the later ones are still tried.
    bool combineClass() {
        bool kept = false;
        nextMutations.clear();
        for (size_t i = 0; i < mutations.size(); i++) {
            for (size_t j = i + 1; j < mutations.size(); j++) {
                if (!keepCombination(i, j)) continue;
                kept = true;
                if (stopRequested()) break;
            }
        }
        return kept;
    }

    // Mutations i and j applied together to the reference model: a cheaper
    // candidate goes on to the next class, and is kept when it is accepted
    // (a model of the whole formula, or a near model the solver finds).
    bool keepCombination(size_t i, size_t j) {
        Mutation combined = unionOf(mutations[i], mutations[j]);
        (zuzi->ms_mut_comb_best_model ? bestFull : epochStartModel).copyTo(candidate);
        for (int v : combined) {
            if (v >= candidate.size()) break;  // sorted: the rest lies beyond too
            candidate[v] = candidate[v] == l_True ? l_False : l_True;
        }
        uint64_t cost = alg.computeCostModel(candidate);
        if (cost >= epochBestCost) return false;
        nextMutations.push_back(combined);
        bool accept = alg.acceptCombination(
            S, candidate, cost, epochBestCost,
            [this](const vec<lbool>& m) { return alg.computeCostModel(m); }, asidePolarity);
        if (!accept) return false;
        epochBestCost = cost;
        models++;
        keep(candidate, cost, nullptr);
        if (msv > 1) printf("c Real model (j,j)=(%d,%d) out of %d\n", (int)i, (int)j, (int)mutations.size());
        improved = true;
        return true;
    }

    // An improving epoch hands its best model on as the next one's start.
    void endEpoch() {
        if (improved) bestFull.copyTo(epochStartModel);
        epoch++;
    }

    // The closing lines, the switch-off when models came too slowly, and the
    // solver and switches as the phase found them.
    void leave() {
        if (stopRequested()) {
            if (msv > 1) printf("c Stopped Verered per user request\n");
        } else if (throttle && rate() < zuzi->ms_model_per_sec_thr) {
            if (msv > 1)
                printf(
                    "c Stopping Verered forever due to low model-per-second threshold. Models = %u; "
                    "Time passed = %f; Model-per-second = %f < user-threshold = %f\n",
                    models, secondsSince(phaseStart), rate(), zuzi->ms_model_per_sec_thr);
            zuzi->ms_max_epochs = 0;
        }

        S->conflictBudget = -1;
        if (!conservativeWasOn) {
            zuzi->conservative = false;
            S->preferredPolarity.clear();
        }
        if (msv > 2) printf("c Verered done\n");
    }
};

}  // namespace

lbool verered(MaxSAT& alg, Solver* S, vec<Lit>& assumptions, vec<Lit>& targets, VereredStop stop) {
    if (Zuzi::Instance()->ms_max_epochs == 0) return alg.searchSATSolver(S, assumptions);
    Phase phase(alg, S, assumptions, targets, stop);
    return phase.run();
}

}  // namespace sarnek
