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
#include <chrono>
#include <cstdio>
#include <iterator>
#include <vector>

#include "LocalSearchRun.h"
#include "Zuzi.h"

using namespace Corvalt;

bool using_tavik = false;

namespace sarnek {

namespace {

typedef std::chrono::steady_clock Clock;

// A mutation: the sorted variables in which a model differs from the
// epoch's starting model. Positions beyond the shorter of the two count as
// equal.
typedef std::vector<int> Mutation;

Mutation mutationOf(const vec<lbool>& m, const vec<lbool>& reference) {
    Mutation diff;
    const int n = std::min(m.size(), reference.size());
    for (int v = 0; v < n; v++)
        if (!(m[v] == reference[v])) diff.push_back(v);
    return diff;
}

Mutation unionOf(const Mutation& a, const Mutation& b) {
    Mutation u;
    u.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
}

}  // namespace

lbool verered(MaxSAT& alg, Solver* S, vec<Lit>& assumptions, vec<Lit>& targetsIn, VereredStop stop) {
    Zuzi* zuzi = Zuzi::Instance();
    if (zuzi->ms_max_epochs == 0) return alg.searchSATSolver(S, assumptions);

    const int msv = zuzi->ms_verbosity;
    vec<Lit> targets;
    targetsIn.copyTo(targets);
    const uint64_t bestAtEntry = alg.hasModel() ? alg.computeCostModel(alg.model) : UINT64_MAX;

    lbool r = alg.searchSATSolver(S, assumptions);
    if (r != l_True) return r;

    bool localSearchRan = false;
    if (!using_tavik) {
        uint64_t cost = alg.computeCostModel(S->model);
        alg.reportModel(S->model, cost, CostLine::Plain, true);
        using_tavik = true;
        runLocalSearch(alg, S->model);
        localSearchRan = true;
    }

    if (zuzi->ps_turn_off_high_lvl_confthr_for_iters != 0) S->higherLevelConflictBudget = -1;
    const bool conservativeWasOn = zuzi->conservative;
    zuzi->conservative = true;

    Solver* const blockIn = zuzi->block_best_model != 0 ? S : nullptr;
    // The best model over the formula's variables, relaxation variables
    // included, kept in step with every save made here (the saved model may
    // hold the input variables only).
    vec<lbool> bestFull;
    auto keep = [&](const vec<lbool>& m, uint64_t cost, Solver* blocking) {
        alg.reportModel(m, cost, CostLine::Anytime, true, blocking);
        alg.fullBestModel(bestFull);
    };

    {
        uint64_t cost = alg.computeCostModel(S->model);
        // The local search may have changed S's model; it keeps only models
        // of the whole formula, and so must this save.
        if (cost < bestAtEntry && (!localSearchRan || alg.isFeasibleModel(S->model))) keep(S->model, cost, blockIn);
    }
    alg.fullBestModel(bestFull);

    const bool throttle = zuzi->ms_model_per_sec_thr != 0;
    uint32_t models = 1;
    const Clock::time_point phaseStart = Clock::now();
    auto rate = [&]() {
        double seconds = secondsSince(phaseStart);
        return seconds > 0 ? (double)models / seconds : (double)models * 1e300;
    };
    auto rateTooLow = [&]() { return throttle && zuzi->ms_model_per_sec_thr > rate(); };
    if (msv > 2) printf("c Entering verered\n");

    vec<lbool> epochStartModel;
    bestFull.copyTo(epochStartModel);
    uint64_t epochBestCost = alg.computeCostModel(epochStartModel);

    const int baseSize = assumptions.size();
    const int obvStrat = zuzi->ms_obv_strat;
    vec<Lit> badTargets;
    vec<Lit> retry;
    std::vector<Mutation> mutations;
    std::vector<Mutation> nextMutations;
    vec<lbool> candidate;
    vec<lbool> asidePolarity;

    int epoch = 0;
    bool improved = true;
    // Nothing is cheaper than cost 0: such a model ends the phase.
    while (epoch < zuzi->ms_max_epochs && improved && epochBestCost > 0) {
        if (rateTooLow()) break;
        if (stop && stop()) break;

        badTargets.clear();
        badTargets.capacity(alg.problem->nSoft());
        for (int i = 0; i < targets.size(); i++)
            if (trueInModel(epochStartModel, var(targets[i]))) badTargets.push(targets[i]);
        if (msv > 2 || (msv == 2 && epoch > 0))
            printf("c Verered: epoch %d < %d starting with %u remaining literals\n", epoch, zuzi->ms_max_epochs,
                   (unsigned)badTargets.size());

        int nSat = 0, nUnsat = 0, nBudget = 0;
        int h = 0;
        int fixPos = targets.size() - 1;
        improved = false;
        mutations.clear();

        while (badTargets.size() > 0 && epochBestCost > 0) {
            if (rateTooLow()) break;
            Lit t = badTargets.last();
            badTargets.pop();
            S->conflictBudget = (int64_t)S->conflicts + zuzi->ms_conflicts_per_sat_call;
            if (msv > 2)
                printf("c Calling SAT for %d time with %u relaxation variables remaining and %d assumptions\n", h,
                       (unsigned)badTargets.size(), assumptions.size());
            if (obvStrat > 0) {
                // The targets after t keep their value of the best model.
                while (fixPos >= 0 && targets[fixPos] != t) {
                    Lit u = targets[fixPos];
                    assumptions.push(trueInModel(bestFull, var(u)) ? u : ~u);
                    fixPos--;
                }
            }
            assumptions.push(~t);
            r = alg.searchSATSolver(S, assumptions);
            assumptions.pop();
            h++;

            if ((obvStrat == 2 && r != l_True) ||
                (obvStrat == 3 && (r != l_True || alg.computeCostModel(S->model) >= epochBestCost))) {
                S->conflictBudget = (int64_t)S->conflicts + zuzi->ms_conflicts_per_sat_call;
                retry.clear();
                for (int i = 0; i < baseSize; i++) retry.push(assumptions[i]);
                retry.push(~t);
                if (msv > 2)
                    printf("c OBV strategy calling SAT for %d time with %u relaxation variables remaining and %d "
                           "assumptions\n",
                           h, (unsigned)badTargets.size(), retry.size());
                r = alg.searchSATSolver(S, retry);
                h++;
            }

            if (r == l_False) {
                nUnsat++;
                if (msv > 2) printf("c UNSAT\n");
                continue;
            }
            if (r != l_True) {
                nBudget++;
                if (msv > 2) printf("c Conflict threshold reached\n");
                continue;
            }
            nSat++;
            uint64_t cost = alg.computeCostModel(S->model);
            if (msv > 2) printf("c SAT; cost % ld\n", (long)cost);
            if (cost < epochBestCost) {
                keep(S->model, cost, blockIn);
                if (stop && stop()) {
                    epochBestCost = cost;
                    break;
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
        }
        if (obvStrat > 0) assumptions.shrink_(assumptions.size() - baseSize);

        // Mutation combination, class by class while the previous class
        // kept a model.
        bool goOn = true;
        for (int c = 0; c < zuzi->ms_mutation_classes && goOn; c++) {
            if (rateTooLow() || mutations.empty() || (stop && stop())) break;
            if (c == 0 && msv > 1)
                printf("c Created close solutions: (sat,unsat,confthr)=(%d,%d,%d). Moving on to mutation "
                       "combination\n",
                       nSat, nUnsat, nBudget);
            if (msv > 1)
                printf("c Class %d < %d starting. %d mutations.\n", c, zuzi->ms_mutation_classes,
                       (int)mutations.size());
            goOn = false;
            nextMutations.clear();
            for (size_t i = 0; i < mutations.size(); i++) {
                for (size_t j = i + 1; j < mutations.size(); j++) {
                    Mutation combined = unionOf(mutations[i], mutations[j]);
                    (zuzi->ms_mut_comb_best_model ? bestFull : epochStartModel).copyTo(candidate);
                    for (int v : combined) {
                        if (v >= candidate.size()) break;  // sorted: the rest lies beyond too
                        candidate[v] = candidate[v] == l_True ? l_False : l_True;
                    }
                    uint64_t cost = alg.computeCostModel(candidate);
                    if (cost >= epochBestCost) continue;
                    nextMutations.push_back(combined);
                    bool accept = alg.acceptCombination(
                        S, candidate, cost, epochBestCost,
                        [&alg](const vec<lbool>& m) { return alg.computeCostModel(m); }, asidePolarity);
                    if (!accept) continue;
                    epochBestCost = cost;
                    models++;
                    alg.reportModel(candidate, cost, CostLine::Anytime, true);
                    alg.fullBestModel(bestFull);
                    if (msv > 1)
                        printf("c Real model (j,j)=(%d,%d) out of %d\n", (int)i, (int)j, (int)mutations.size());
                    improved = true;
                    goOn = true;
                    if (stop && stop()) break;
                }
            }
            mutations.swap(nextMutations);
        }

        if (improved) bestFull.copyTo(epochStartModel);
        epoch++;
    }

    if (stop && stop()) {
        if (msv > 1) printf("c Stopped Verered per user request\n");
    } else if (throttle && rate() < zuzi->ms_model_per_sec_thr) {
        if (msv > 1)
            printf("c Stopping Verered forever due to low model-per-second threshold. Models = %u; Time passed = %f; "
                   "Model-per-second = %f < user-threshold = %f\n",
                   models, secondsSince(phaseStart), rate(), zuzi->ms_model_per_sec_thr);
        zuzi->ms_max_epochs = 0;
    }

    S->conflictBudget = -1;
    if (!conservativeWasOn) {
        zuzi->conservative = false;
        S->preferredPolarity.clear();
    }
    if (msv > 2) printf("c Verered done\n");
    return l_True;
}

}  // namespace sarnek
