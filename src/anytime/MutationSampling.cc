// Mutation sampling: the improvement phase after an improving model of the
// lexicographic clustered search.
//
// Each epoch tries, for one falsified soft clause of the current or a
// lighter level at a time, a short SAT call that assumes its relaxation
// literal false. Improving models are saved at once, and the variables in
// which each differs from the epoch's reference model are kept as a
// mutation. Pairs of mutations are then combined and applied to a model;
// cheaper combinations are kept when the result satisfies the whole formula
// (or a one-conflict SAT call guided by it finds an improving model).
// Epochs repeat while they improve; when improving models come too slowly
// the phase switches itself off for the rest of the run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "Alg_LinearSU_Clustering.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

namespace {

// A mutation: the sorted variables whose value differs from the reference.
typedef std::vector<int> Mutation;

Mutation mutationOf(const vec<lbool>& m, const vec<lbool>& reference) {
    Mutation diff;
    int n = std::max(m.size(), reference.size());
    for (int v = 0; v < n; v++) {
        lbool a = v < m.size() ? m[v] : l_Undef;
        lbool b = v < reference.size() ? reference[v] : l_Undef;
        if (!(a == b)) diff.push_back(v);
    }
    return diff;
}

Mutation unionOf(const Mutation& a, const Mutation& b) {
    Mutation u;
    u.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
}

}  // namespace

void LinearSUClustering::mutationSampling(uint64_t& levelCostRef) {
    Zuzi* zuzi = Zuzi::Instance();

    // Entry.
    const double savedRandomFreq = solver->randomVarFreq;
    const int32_t savedProtectedLbd = solver->protectedLbdBound;
    solver->randomVarFreq = zuzi->ms_rnd_freq;
    solver->protectedLbdBound = zuzi->ms_min_lbd_frozen_clause;
    const Clock::time_point start = Clock::now();
    const int obvStrat = zuzi->ms_obv_strat;
    const int baseSize = searchAssumptions.size();
    const bool rateTestOn =
        zuzi->ms_model_per_sec_thr != 0 && (msInvocations == 0 || !zuzi->ms_model_per_sec_only_for_first_inv);
    if (msVerbosity > 1) printf("c Entering mutation sampling\n");
    const bool savedOptimistic = zuzi->optimistic;
    if (zuzi->ms_disable_zuzi) zuzi->optimistic = false;

    vec<lbool> epochStartModel;
    bestFullModel.copyTo(epochStartModel);
    if (zuzi->ms_sort_lits_strategy > 1 && mutationScore.empty()) mutationScore.assign(bestFullModel.size(), 0);
    auto score = [&](Lit p) -> uint64_t& {
        size_t v = (size_t)var(p);
        if (v >= mutationScore.size()) mutationScore.resize(v + 1, 0);
        return mutationScore[v];
    };

    std::vector<Lit> candidateLits;
    for (int L = (int)levelLits.size() - 1; L >= cur; L--) {
        size_t segment = candidateLits.size();
        for (int i = levelLits[L].size() - 1; i >= 0; i--) candidateLits.push_back(levelLits[L][i]);
        if (zuzi->ms_sort_lits_strategy > 0) {
            for (size_t k = segment + 1; k < candidateLits.size(); k++) {
                size_t pos = k - segment;
                size_t other = segment + (size_t)rand() % (pos + 1);
                std::swap(candidateLits[k], candidateLits[other]);
            }
            if (zuzi->ms_sort_lits_strategy == 2)
                std::sort(candidateLits.begin() + segment, candidateLits.end(),
                          [&](Lit a, Lit b) { return score(a) > score(b); });
            else if (zuzi->ms_sort_lits_strategy == 3)
                std::sort(candidateLits.begin() + segment, candidateLits.end(),
                          [&](Lit a, Lit b) { return score(a) < score(b); });
        }
    }

    std::vector<Lit> badLits;
    std::vector<Lit> remainingLits;
    std::vector<Mutation> mutations;
    vec<lbool> asidePolarity;
    uint32_t improvingModels = 0;
    bool improved = true;
    int epoch = 0;
    const uint64_t w = weightLevels[cur];

    auto rateTooLow = [&]() { return rateTestOn && modelRateTooLow(true, improvingModels, start); };
    auto setBudget = [&]() {
        solver->conflictBudget = (int64_t)solver->conflicts + zuzi->ms_conflicts_per_sat_call;
    };
    auto improve = [&](const vec<lbool>& m, uint64_t c) {
        improvingModels++;
        keepImprovement(m, c);
        upperBound = c;
        levelCostRef = computeCostModel(bestFullModel, w) / w;
    };

    bool rateStop = false;
    while (epoch < zuzi->ms_max_epochs && improved) {
        if (rateTooLow()) {
            rateStop = true;
            break;
        }
        mutations.clear();
        if (zuzi->ms_init_bad_strat != 0 || epoch == 0) {
            remainingLits.clear();
            const vec<lbool>& ref = zuzi->ms_init_bad_strat == 2 ? epochStartModel : bestFullModel;
            for (Lit p : candidateLits)
                if (trueInModel(ref, var(p))) remainingLits.push_back(p);
            if (zuzi->ms_init_bad_strat == 0) badLits = remainingLits;
        } else {
            remainingLits = badLits;
        }
        if (msVerbosity > 1)
            printf("c Mutation sampling: epoch %d < %d starting with %u remaining literals\n", epoch,
                   zuzi->ms_max_epochs, (unsigned)remainingLits.size());

        int sat = 0, unsat = 0, confthr = 0, calls = 0;
        improved = false;
        int walk = (int)candidateLits.size() - 1;

        while (!remainingLits.empty() && (calls < zuzi->ms_sat_calls_per_iteration || rateTestOn)) {
            if (rateTooLow()) break;
            Lit lit = remainingLits.back();
            remainingLits.pop_back();
            setBudget();
            if (msVerbosity > 2)
                printf("c Calling SAT for %d time (out of %d allowed in one epoch) with %u relaxation variables "
                       "remaining\n",
                       calls, zuzi->ms_sat_calls_per_iteration, (unsigned)remainingLits.size());
            if (zuzi->ms_stay_near_starting_model) zuzi->skipPolaritySeeding = true;
            if (obvStrat > 0) {
                // Literals tried before lit keep their value of the best model
                // (relaxation variables included) for the rest of the epoch.
                while (walk >= 0 && candidateLits[walk] != lit) {
                    Lit q = candidateLits[walk];
                    searchAssumptions.push(trueInModel(bestFullModel, var(q)) ? q : ~q);
                    walk--;
                }
            }
            searchAssumptions.push(~lit);
            lbool res = searchSATSolver(solver, searchAssumptions);
            searchAssumptions.pop();
            if ((obvStrat == 2 && res != l_True) ||
                (obvStrat == 3 && (res != l_True || computeOriginalCost(solver->model) >= bestOriginalCost))) {
                setBudget();
                vec<Lit> aside;
                searchAssumptions.copyTo(aside);
                searchAssumptions.shrink_(searchAssumptions.size() - baseSize);
                searchAssumptions.push(~lit);
                res = searchSATSolver(solver, searchAssumptions);
                aside.copyTo(searchAssumptions);
            }
            zuzi->skipPolaritySeeding = false;

            if (res == l_True) {
                sat++;
                uint64_t c = computeOriginalCost(solver->model);
                if (msVerbosity > 2) printf("c SAT; cost % ld\n", (long)c);
                bool improving = c < bestOriginalCost;
                if (improving) {
                    improve(solver->model, c);
                    if (msVerbosity > 2) printf("c newCost % ld\n", (long)levelCostRef);
                    if (zuzi->ms_mutation_classes > 0) mutations.push_back(mutationOf(solver->model, epochStartModel));
                    if (zuzi->ms_sort_lits_strategy > 1) score(lit) += 8;
                    improved = true;
                }
                if (zuzi->ms_sift_remaining && (improving || !zuzi->ms_sift_remaining_only_when_optimized)) {
                    auto notTrue = [&](Lit p) { return !trueInModel(solver->model, var(p)); };
                    remainingLits.erase(std::remove_if(remainingLits.begin(), remainingLits.end(), notTrue),
                                        remainingLits.end());
                    if (zuzi->ms_init_bad_strat == 0)
                        badLits.erase(std::remove_if(badLits.begin(), badLits.end(), notTrue), badLits.end());
                }
            } else if (res == l_False) {
                if (zuzi->ms_sort_lits_strategy > 1) score(lit) += 1;
                unsat++;
                if (msVerbosity > 2) printf("c UNSAT\n");
            } else {
                if (zuzi->ms_sort_lits_strategy > 1) score(lit) += 1;
                confthr++;
                if (msVerbosity > 2) printf("c Conflict threshold reached\n");
            }
            calls++;
        }
        if (obvStrat > 0) searchAssumptions.shrink_(searchAssumptions.size() - baseSize);
        solver->conflictBudget = -1;
        if (msVerbosity > 1)
            printf("c Created close solutions: (sat,unsat,confthr)=(%d,%d,%d). Creating mutation combination "
                   "classes\n",
                   sat, unsat, confthr);

        // Combination classes.
        bool more = true;
        for (int cls = 0; cls < zuzi->ms_mutation_classes && more; cls++) {
            if (rateTooLow()) break;
            if (msVerbosity > 1)
                printf("c Class %d < %d starting. %d mutations.\n", cls, zuzi->ms_mutation_classes,
                       (int)mutations.size());
            more = false;
            std::vector<Mutation> next;
            for (size_t i = 0; i < mutations.size(); i++) {
                for (size_t j = i + 1; j < mutations.size(); j++) {
                    Mutation combined = unionOf(mutations[i], mutations[j]);
                    vec<lbool> candidate;
                    (zuzi->ms_mut_comb_best_model ? bestFullModel : epochStartModel).copyTo(candidate);
                    for (int v : combined) {
                        if (v >= candidate.size()) candidate.growTo(v + 1, l_Undef);
                        candidate[v] = candidate[v] == l_True ? l_False : l_True;
                    }
                    uint64_t c = computeOriginalCost(candidate);
                    if (c >= bestOriginalCost) continue;
                    next.push_back(combined);
                    bool accept = acceptCombination(
                        solver, candidate, c, bestOriginalCost,
                        [this](const vec<lbool>& m) { return computeOriginalCost(m); }, asidePolarity);
                    solver->conflictBudget = -1;
                    if (!accept) continue;
                    improve(candidate, c);
                    if (msVerbosity > 1)
                        printf("c Real model (j,j)=(%d,%d) out of %d\n", (int)i, (int)j, (int)mutations.size());
                    more = true;
                    improved = true;
                }
            }
            mutations.swap(next);
        }

        if (improved) {
            bestFullModel.copyTo(epochStartModel);
            bestFullModel.copyTo(solver->preferredPolarity);
        }
        epoch++;
    }

    if (rateStop || (rateTestOn && improvingModels > 0)) {
        if (modelRateTooLow(true, improvingModels, start)) {
            double seconds = secondsSince(start);
            if (msVerbosity > 1)
                printf("c Stopping mutation-optimization forever due to low model-per-second threshold. Models = %u; "
                       "Time passed = %f; Model-per-second = %f < user-threshold = %f\n",
                       improvingModels, seconds, (double)improvingModels / seconds, zuzi->ms_model_per_sec_thr);
            zuzi->ms_max_epochs = 0;
        }
    }

    // Exit.
    zuzi->optimistic = savedOptimistic;
    solver->propagationBudget = -1;
    solver->conflictBudget = -1;
    solver->higherLevelConflictBudget = -1;
    msInvocations++;
    if (msVerbosity > 1) printf("c Mutation sampling done\n");
    solver->protectedLbdBound = savedProtectedLbd;
    solver->randomVarFreq = savedRandomFreq;
}

}  // namespace sarnek
