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
#include <vector>

#include "Alg_LinearSU_Clustering.h"
#include "Mutation.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

namespace {

// The variables whose value differs from the reference, over the longer of
// the two (a missing value counts as undefined): a combination applied to
// a model grows it to every variable a mutation names.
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

}  // namespace

// One invocation of the phase: the solver settings it replaces for its
// length, the candidate literals in the order they are tried, and the
// epoch's state. run() is the phase; each step reads its options where the
// phase always read them, so that SAT calls, random draws, saves and lines
// keep their order under every setting.
struct LinearSUClustering::MutationSampler {
    MutationSampler(LinearSUClustering& search, uint64_t& levelCost)
        : alg(search), levelCostRef(levelCost), zuzi(Zuzi::Instance()), solver(search.solver) {}

    void run() {
        enter();
        orderCandidates();
        bool rateStop = false;
        while (epoch < zuzi->ms_max_epochs && improved) {
            if (rateTooLow()) {
                rateStop = true;
                break;
            }
            startEpoch();
            sampleCloseModels();
            combineMutations();
            endEpoch();
        }
        switchOffWhenSlow(rateStop);
        leave();
    }

  private:
    LinearSUClustering& alg;
    uint64_t& levelCostRef;
    Zuzi* const zuzi;
    Solver* const solver;

    double savedRandomFreq = 0;
    int32_t savedProtectedLbd = 0;
    bool savedOptimistic = false;
    Clock::time_point start;
    int obvStrat = 0;
    int baseSize = 0;
    bool rateTestOn = false;
    uint64_t w = 0;  // the current level's weight

    // The relaxation literals of the current and the lighter levels, in the
    // reverse of the order they are tried.
    std::vector<Lit> candidateLits;
    // Strategy 0 of ms_init_bad_strat: the literals falsified at the first
    // epoch, sifted as models satisfy them, are every later epoch's.
    std::vector<Lit> badLits;
    std::vector<Lit> remainingLits;
    vec<lbool> epochStartModel;
    std::vector<Mutation> mutations;
    vec<lbool> asidePolarity;
    uint32_t improvingModels = 0;
    bool improved = true;
    int epoch = 0;
    int sat = 0, unsat = 0, confthr = 0, calls = 0;
    // Position in candidateLits of the last literal not yet fixed (OBV
    // strategies).
    int walk = 0;

    bool rateTooLow() const { return rateTestOn && modelRateTooLow(true, improvingModels, start); }

    void setBudget() {
        solver->conflictBudget = (int64_t)solver->conflicts + zuzi->ms_conflicts_per_sat_call;
    }

    // The score of a literal's variable for the sorting strategies 2 and 3.
    uint64_t& score(Lit p) {
        size_t v = (size_t)var(p);
        if (v >= alg.mutationScore.size()) alg.mutationScore.resize(v + 1, 0);
        return alg.mutationScore[v];
    }

    // Keeps an improving model, with the search's bounds that follow it.
    void improve(const vec<lbool>& m, uint64_t c) {
        improvingModels++;
        alg.keepImprovement(m, c);
        alg.upperBound = c;
        levelCostRef = alg.computeCostModel(alg.bestFullModel, w) / w;
    }

    // The phase's solver settings, the clock, the rate test's switch and the
    // first epoch's starting model.
    void enter() {
        savedRandomFreq = solver->randomVarFreq;
        savedProtectedLbd = solver->protectedLbdBound;
        solver->randomVarFreq = zuzi->ms_rnd_freq;
        solver->protectedLbdBound = zuzi->ms_min_lbd_frozen_clause;
        start = Clock::now();
        obvStrat = zuzi->ms_obv_strat;
        baseSize = alg.searchAssumptions.size();
        rateTestOn = zuzi->ms_model_per_sec_thr != 0 &&
                     (alg.msInvocations == 0 || !zuzi->ms_model_per_sec_only_for_first_inv);
        if (alg.msVerbosity > 1) printf("c Entering mutation sampling\n");
        savedOptimistic = zuzi->optimistic;
        if (zuzi->ms_disable_zuzi) zuzi->optimistic = false;

        alg.bestFullModel.copyTo(epochStartModel);
        if (zuzi->ms_sort_lits_strategy > 1 && alg.mutationScore.empty())
            alg.mutationScore.assign(alg.bestFullModel.size(), 0);
    }

    // Level by level from the lightest up to the current one, each level's
    // literals reversed, then (with a sorting strategy) shuffled and, for
    // strategies 2 and 3, sorted by score, descending or ascending.
    void orderCandidates() {
        for (int L = (int)alg.levelLits.size() - 1; L >= alg.cur; L--) {
            size_t segment = candidateLits.size();
            for (int i = alg.levelLits[L].size() - 1; i >= 0; i--)
                candidateLits.push_back(alg.levelLits[L][i]);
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
        w = alg.weightLevels[alg.cur];
    }

    // The epoch's literals: those its reference model falsifies (strategy
    // 2: the epoch's starting model, else the best model), or for strategy
    // 0 after the first epoch the first epoch's, as sifted since.
    void startEpoch() {
        mutations.clear();
        if (zuzi->ms_init_bad_strat != 0 || epoch == 0) {
            remainingLits.clear();
            const vec<lbool>& ref = zuzi->ms_init_bad_strat == 2 ? epochStartModel : alg.bestFullModel;
            for (Lit p : candidateLits)
                if (trueInModel(ref, var(p))) remainingLits.push_back(p);
            if (zuzi->ms_init_bad_strat == 0) badLits = remainingLits;
        } else {
            remainingLits = badLits;
        }
        if (alg.msVerbosity > 1)
            printf("c Mutation sampling: epoch %d < %d starting with %u remaining literals\n", epoch,
                   zuzi->ms_max_epochs, (unsigned)remainingLits.size());
        sat = unsat = confthr = calls = 0;
        improved = false;
        walk = (int)candidateLits.size() - 1;
    }

    // One short SAT call per remaining literal, the last first, up to the
    // epoch's call limit (none while the rate test is on).
    void sampleCloseModels() {
        while (!remainingLits.empty() && (calls < zuzi->ms_sat_calls_per_iteration || rateTestOn)) {
            if (rateTooLow()) break;
            Lit lit = remainingLits.back();
            remainingLits.pop_back();
            lbool res = callForLiteral(lit);
            if (res == l_True) {
                takeModel(lit);
            } else if (res == l_False) {
                if (zuzi->ms_sort_lits_strategy > 1) score(lit) += 1;
                unsat++;
                if (alg.msVerbosity > 2) printf("c UNSAT\n");
            } else {
                if (zuzi->ms_sort_lits_strategy > 1) score(lit) += 1;
                confthr++;
                if (alg.msVerbosity > 2) printf("c Conflict threshold reached\n");
            }
            calls++;
        }
        if (obvStrat > 0) alg.searchAssumptions.shrink_(alg.searchAssumptions.size() - baseSize);
        solver->conflictBudget = -1;
        if (alg.msVerbosity > 1)
            printf(
                "c Created close solutions: (sat,unsat,confthr)=(%d,%d,%d). Creating mutation "
                "combination classes\n",
                sat, unsat, confthr);
    }

    // The SAT call that demands lit's soft clause satisfied, with the
    // literals tried before it fixed under the OBV strategies, and again
    // without those fixes when strategy 2 or 3 asks for it.
    lbool callForLiteral(Lit lit) {
        vec<Lit>& assumptions = alg.searchAssumptions;
        setBudget();
        if (alg.msVerbosity > 2)
            printf(
                "c Calling SAT for %d time (out of %d allowed in one epoch) with %u relaxation "
                "variables remaining\n",
                calls, zuzi->ms_sat_calls_per_iteration, (unsigned)remainingLits.size());
        if (zuzi->ms_stay_near_starting_model) zuzi->skipPolaritySeeding = true;
        if (obvStrat > 0) fixLiteralsBefore(lit);
        assumptions.push(~lit);
        lbool res = alg.searchSATSolver(solver, assumptions);
        assumptions.pop();
        if (retryUnfixed(res)) {
            setBudget();
            vec<Lit> aside;
            assumptions.copyTo(aside);
            assumptions.shrink_(assumptions.size() - baseSize);
            assumptions.push(~lit);
            res = alg.searchSATSolver(solver, assumptions);
            aside.copyTo(assumptions);
        }
        zuzi->skipPolaritySeeding = false;
        return res;
    }

    // Literals tried before lit keep their value of the best model
    // (relaxation variables included) for the rest of the epoch.
    void fixLiteralsBefore(Lit lit) {
        while (walk >= 0 && candidateLits[walk] != lit) {
            Lit q = candidateLits[walk];
            alg.searchAssumptions.push(trueInModel(alg.bestFullModel, var(q)) ? q : ~q);
            walk--;
        }
    }

    // Strategy 2 retries a call that found no model, strategy 3 also one
    // whose model does not improve.
    bool retryUnfixed(lbool res) {
        if (obvStrat == 2) return res != l_True;
        if (obvStrat == 3)
            return res != l_True || alg.computeOriginalCost(solver->model) >= alg.bestOriginalCost;
        return false;
    }

    // A model of a literal's call: kept with its mutation when it improves;
    // with ms_sift_remaining the literals it satisfies leave the epoch.
    void takeModel(Lit lit) {
        sat++;
        uint64_t c = alg.computeOriginalCost(solver->model);
        if (alg.msVerbosity > 2) printf("c SAT; cost % ld\n", (long)c);
        bool improving = c < alg.bestOriginalCost;
        if (improving) {
            improve(solver->model, c);
            if (alg.msVerbosity > 2) printf("c newCost % ld\n", (long)levelCostRef);
            if (zuzi->ms_mutation_classes > 0)
                mutations.push_back(mutationOf(solver->model, epochStartModel));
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
    }

    // Combination classes while the previous class kept a model: class
    // cls + 1 combines the unions that class cls found cheaper.
    void combineMutations() {
        bool more = true;
        for (int cls = 0; cls < zuzi->ms_mutation_classes && more; cls++) {
            if (rateTooLow()) break;
            if (alg.msVerbosity > 1)
                printf("c Class %d < %d starting. %d mutations.\n", cls, zuzi->ms_mutation_classes,
                       (int)mutations.size());
            more = false;
            std::vector<Mutation> next;
            for (size_t i = 0; i < mutations.size(); i++)
                for (size_t j = i + 1; j < mutations.size(); j++)
                    if (keepCombination(i, j, next)) more = true;
            mutations.swap(next);
        }
    }

    // Mutations i and j applied together to the reference model: a cheaper
    // candidate goes on to the next class, and is kept when it is accepted
    // (a model of the whole formula, or a near model the solver finds).
    bool keepCombination(size_t i, size_t j, std::vector<Mutation>& next) {
        Mutation combined = unionOf(mutations[i], mutations[j]);
        vec<lbool> candidate;
        (zuzi->ms_mut_comb_best_model ? alg.bestFullModel : epochStartModel).copyTo(candidate);
        for (int v : combined) {
            if (v >= candidate.size()) candidate.growTo(v + 1, l_Undef);
            candidate[v] = candidate[v] == l_True ? l_False : l_True;
        }
        uint64_t c = alg.computeOriginalCost(candidate);
        if (c >= alg.bestOriginalCost) return false;
        next.push_back(combined);
        bool accept = alg.acceptCombination(
            solver, candidate, c, alg.bestOriginalCost,
            [this](const vec<lbool>& m) { return alg.computeOriginalCost(m); }, asidePolarity);
        solver->conflictBudget = -1;
        if (!accept) return false;
        improve(candidate, c);
        if (alg.msVerbosity > 1)
            printf("c Real model (j,j)=(%d,%d) out of %d\n", (int)i, (int)j, (int)mutations.size());
        improved = true;
        return true;
    }

    // An improving epoch hands its best model on as the next one's start
    // and as the solver's preferred polarity.
    void endEpoch() {
        if (improved) {
            alg.bestFullModel.copyTo(epochStartModel);
            alg.bestFullModel.copyTo(solver->preferredPolarity);
        }
        epoch++;
    }

    // The phase is off for the rest of the run when its improving models
    // came too slowly.
    void switchOffWhenSlow(bool rateStop) {
        if (!rateStop && !(rateTestOn && improvingModels > 0)) return;
        if (!modelRateTooLow(true, improvingModels, start)) return;
        double seconds = secondsSince(start);
        if (alg.msVerbosity > 1)
            printf(
                "c Stopping mutation-optimization forever due to low model-per-second threshold. "
                "Models = %u; Time passed = %f; Model-per-second = %f < user-threshold = %f\n",
                improvingModels, seconds, (double)improvingModels / seconds, zuzi->ms_model_per_sec_thr);
        zuzi->ms_max_epochs = 0;
    }

    // The solver's settings and the switches as the phase found them.
    void leave() {
        zuzi->optimistic = savedOptimistic;
        solver->propagationBudget = -1;
        solver->conflictBudget = -1;
        solver->higherLevelConflictBudget = -1;
        alg.msInvocations++;
        if (alg.msVerbosity > 1) printf("c Mutation sampling done\n");
        solver->protectedLbdBound = savedProtectedLbd;
        solver->randomVarFreq = savedRandomFreq;
    }
};

void LinearSUClustering::mutationSampling(uint64_t& levelCostRef) {
    MutationSampler sampler(*this, levelCostRef);
    sampler.run();
}

}  // namespace sarnek
