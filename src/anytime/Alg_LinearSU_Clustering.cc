/*
 * Searches for cheap models after grouping the soft weights into clusters, with one level for each
 * distinct clustered weight, heaviest first. A single solver serves the whole run: level bounds
 * are passed as assumptions, so they can be replaced or dropped without rebuilding it. Models are
 * compared and reported by their cost in the original weights, while levels count falsified
 * clauses by clustered weight. After the last level, a final phase may bound the total original
 * cost with a pseudo-Boolean encoding. searchAssumptions starts with frozenPrefix literals for
 * finished levels, followed by those of level cur, and code that changes it must keep that layout.
 */
#include "Alg_LinearSU_Clustering.h"

#include <map>
#include <cstdio>
#include <cstdlib>

#include "Cluster_DivisiveMaxSeparate.h"
#include "LocalSearchRun.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

LinearSUClustering::LinearSUClustering(const AlgorithmSettings& s)
    : encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC),
      cardinalityEncoding(s.cardinality),
      pbEncoding(s.pb),
      weightStatistic(s.roundingStrategy),
      bmoEnabled(s.bmo),
      clusterCount((int64_t)s.clusters) {
    verbosityLevel = s.verbosity;
    encoder.cardinalitySetting = s.cardinality;
    encoder.pbSetting = s.pb;
}

LinearSUClustering::~LinearSUClustering() {
    delete solver;
    delete finalEncoder;
    for (Encoder* e : levelEncoders) delete e;
}

// Must run before search(), which calls through cluster without a test.
void LinearSUClustering::initializeCluster() {
    if (clusterAlgorithm == 0)
        cluster = new Cluster_DivisiveMaxSeparate(static_cast<MaxSATFormulaExtended*>(problem),
                                                  (Statistics)weightStatistic);
}

// Adds up the original weights of the falsified soft clauses. It evaluates the clauses themselves,
// not their relaxation literals, which may be true although the clause holds. A variable beyond
// the end of the model satisfies nothing. The weight argument filters by clustered weight, and
// UINT64_MAX takes every clause: a falsified clause of original weight 9 in cluster 10 passes the
// filter for 10 and adds 9.
uint64_t LinearSUClustering::computeOriginalCost(const vec<lbool>& m, uint64_t weight) {
    uint64_t cost = 0;
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        if (weight != UINT64_MAX && s.weight != weight) continue;
        bool sat = false;
        for (int j = 0; j < s.clause.size() && !sat; j++) {
            Lit p = s.clause[j];
            int v = var(p);
            if (v < m.size()) sat = sign(p) ? m[v] == l_False : m[v] == l_True;
        }
        if (!sat) cost += cluster->getOriginalWeight(i);
    }
    return cost;
}

// With no model yet there is no rate to judge, so the answer is false. Otherwise 3 models in 10
// seconds give 0.3, which is too low for a threshold of 0.5.
bool LinearSUClustering::modelRateTooLow(bool flag, uint64_t models, Clock::time_point start) {
    if (!flag || models == 0) return false;
    double seconds = secondsSince(start);
    return Zuzi::Instance()->ms_model_per_sec_thr > (double)models / seconds;
}

uint64_t LinearSUClustering::currentLevelCost(const vec<lbool>& m) {
    uint64_t w = weightLevels[cur];
    return computeCostModel(m, w) / w;
}

void LinearSUClustering::initRelaxation() { relaxSoftClauses(objectiveLits, objectiveWeights); }

Solver* LinearSUClustering::rebuildSolver(uint64_t minWeight) { return buildRelaxedSolver(minWeight, true); }

void LinearSUClustering::search() {
    cluster->clusterWeights(static_cast<MaxSATFormulaExtended*>(problem), (uint64_t)clusterCount);
    std::set<uint64_t> originalWeights;
    for (int i = 0; i < problem->nSoft(); i++) {
        clusteredWeights.insert(problem->getSoftClause(i).weight);
        originalWeights.insert(cluster->getOriginalWeight(i));
    }
    weightLevels.clear();
    // The set is sorted upwards, so walking it backwards puts the heaviest weight at level 0.
    for (auto it = clusteredWeights.rbegin(); it != clusteredWeights.rend(); ++it) weightLevels.push(*it);
    // Equal counts are taken to mean that no two weights were merged. The final phase then uses
    // weightLevels as its coefficients and keeps bounds on the levels. If 2, 9 and 10 become two
    // values, the counts are 2 and 3 and the flag is not set here.
    if (clusteredWeights.size() == originalWeights.size()) {
        all_weights = true;
        printf("c all_weights = true;\n");
    } else {
        printf("c all_weights = false;\n");
    }
    printf("c #Diff Weights= %lu | #Modified Weights= %lu\n", (unsigned long)originalWeights.size(),
           (unsigned long)weightLevels.size());
    bmoSearch();
}

// Keeps an improving model: reported with its cost in the weights as read,
// the whole solver model kept for the improvement phases.
void LinearSUClustering::keepImprovement(const vec<lbool>& m, uint64_t cost) {
    reportModel(m, cost, CostLine::Anytime, true);
    m.copyTo(bestFullModel);
    bestOriginalCost = cost;
}

// Needs weightLevels filled and the relaxation literals created. UINT64_MAX stands for "no model
// yet" in levelBestCost and for "no bound set yet" in levelBound.
void LinearSUClustering::setUpLevels() {
    const int nLevels = weightLevels.size();
    levelLits.resize(nLevels);
    levelAssumptions.resize(nLevels);
    levelEncoders.resize(nLevels);
    levelEncoderBuilt.growTo(nLevels, false);
    levelBestCost.growTo(nLevels, UINT64_MAX);
    levelBound.growTo(nLevels, UINT64_MAX);
    std::map<uint64_t, int> levelOf;
    for (int L = 0; L < nLevels; L++) levelOf[weightLevels[L]] = L;
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        levelLits[levelOf[s.weight]].push(s.relaxationLits[0]);
    }
    for (int L = 0; L < nLevels; L++) {
        levelEncoders[L] = new Encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC);
        // The bound of a level changes between calls on the same solver, so its totalizer is
        // driven through assumptions by incUpdateCardinality.
        levelEncoders[L]->setIncremental(INCREMENTAL_ITERATIVE);
        levelEncoders[L]->cardinalitySetting = CARD_TOTALIZER;
    }
    finalEncoder = new Encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC);
    // Only the starting choice: selectGTEOrAdder may switch it to the adder in endOfLevels.
    finalEncoder->pbSetting = PB_GTE;
    if (msVerbosity > 2) printf("c objective function %d out of %d\n", 0, nLevels);
}

// Without soft clauses there is no level to search: the first model costs
// nothing and is the answer.
void LinearSUClustering::searchWithoutSoftClauses() {
    lbool res = searchSATSolver(solver, searchAssumptions);
    if (res != l_True) endRun(ANSWER_UNSATISFIABLE);
    nbSatCalls++;
    keepImprovement(solver->model, 0);
    upperBound = 0;
    endRun(ANSWER_SATISFIABLE);
}

void LinearSUClustering::bmoSearch() {
    Zuzi* zuzi = Zuzi::Instance();
    msVerbosity = zuzi->ms_verbosity;
    initRelaxation();
    solver = rebuildSolver(1);

    markAndBumpTargets(objectiveLits, objectiveWeights, solver);

    // This call ends the process, so the code below can rely on at least one level and on
    // weightLevels[cur] being valid.
    if (weightLevels.size() == 0) searchWithoutSoftClauses();
    setUpLevels();

    for (;;) {
        // Each pass reads searchAssumptions afresh. After a model the handlers tighten the bounds
        // in it, and after a failure finishLevel moves on to the next level or phase.
        lbool res = searchSATSolver(solver, searchAssumptions);
        if (res == l_True) {
            runLocalSearchOnce();
            if (lsuMode)
                handleFinalModel();
            else
                handleLevelModel();
            continue;
        }
        // A failure before any model leaves nothing to fall back on. In the final phase it ends
        // the run with the best model, answered as satisfiable and not as optimum; in a level it
        // means that the level cannot get below its best count.
        if (!hasModel()) endRun(ANSWER_UNSATISFIABLE);
        if (lsuMode) endRun(ANSWER_SATISFIABLE);
        finishLevel();
    }
}

// This search's own once-per-process flag; Verered has another.
static bool using_tavik_clustering = false;

// The first model is handed, once per process, to the local search, which
// works on the clustered weights (hard clauses above the sum of all soft
// weights); what it keeps must improve the cost in the weights as read.
void LinearSUClustering::runLocalSearchOnce() {
    if (using_tavik_clustering || problem->nTotalLitCount() > 349999999) return;
    // The first model is reported before the local search starts. bestOriginalCost changes only in
    // beforeSave, so when nothing is saved, handleLevelModel still compares this same model
    // against the older value.
    uint64_t c = computeOriginalCost(solver->model);
    reportModel(solver->model, c, CostLine::Plain, true);
    upperBound = c;
    using_tavik_clustering = true;

    LocalSearchCaller caller;
    caller.buildInstance = [this] { buildTavikInstance(*problem, problem->getSumWeights() + 1); };
    caller.cost = [this](const vec<lbool>& m) { return computeOriginalCost(m); };
    caller.bestCost = c;
    // Model, cost and upper bound change together, because weightedObvBs starts from bestFullModel
    // and compares new costs with bestOriginalCost.
    caller.beforeSave = [this](const vec<lbool>& m, uint64_t cost) {
        m.copyTo(bestFullModel);
        bestOriginalCost = cost;
        upperBound = cost;
    };
    caller.clusteredRules = true;
    runLocalSearch(*this, solver->model, caller);
}

void LinearSUClustering::handleLevelModel() {
    Zuzi* zuzi = Zuzi::Instance();
    nbSatCalls++;
    const uint64_t w = weightLevels[cur];
    if (msVerbosity > 2) printf("c weight %llu with size %d\n", (unsigned long long)w, levelLits[cur].size());
    // A count, not a weight: a cost of 15 at clustered weight 5 means 3 falsified clauses, and the
    // next bound is 2.
    levelCost = computeCostModel(solver->model, w) / w;
    uint64_t c = computeOriginalCost(solver->model);
    if (msVerbosity > 2) printf("c objective function %d = o %ld \n", cur, (long)levelCost);
    if (c < bestOriginalCost) {
        keepImprovement(solver->model, c);
        upperBound = c;
        // OBV-BS runs at most once, on an improving model; later improvements go to mutation
        // sampling if it is enabled.
        if (zuzi->weighted_obvbs_firstiter_strat != 0 && !obvBsDone)
            weightedObvBs();
        else if (zuzi->ms_max_epochs > 0)
            mutationSampling(levelCost);
    }
    // Comes after the improvement phases, since weightedObvBs may replace levelCost with the count
    // of a better model.
    if (levelCost < levelBestCost[cur]) levelBestCost[cur] = levelCost;
    // A level at 0 cannot improve, and boundCurrentLevel would wrap around on levelCost - 1.
    if (levelCost == 0) {
        finishLevel();
        return;
    }
    boundCurrentLevel();
}

// Bounds the current level to levelCost - 1 true relaxation literals.
void LinearSUClustering::boundCurrentLevel() {
    Encoder* enc = levelEncoders[cur];
    const uint64_t bound = levelCost - 1;
    if (levelEncoderBuilt[cur]) {
        if (msVerbosity > 2) printf("c updating the cost to %llu\n", (unsigned long long)bound);
        setLevelBound(cur, bound, false);
    } else if (levelCost == 1) {
        levelAssumptions[cur].clear();
        for (int i = 0; i < levelLits[cur].size(); i++) levelAssumptions[cur].push(~levelLits[cur][i]);
    } else {
        if (msVerbosity > 2)
            printf("c creating encoder with id = %d and value = %d\n", cur, (int)levelBestCost[cur]);
        (void)enc;
        setLevelBound(cur, bound, false);
    }
    rebuildSearchAssumptions(false);
}

// Sets levelAssumptions[L] to what holds level L at most k true literals:
// the negations of all its literals for k = 0 (when freezing or when its
// totalizer exists), nothing for k at least its size, else the totalizer
// output for k, building the totalizer when needed.
void LinearSUClustering::setLevelBound(int L, uint64_t k, bool freeze) {
    vec<Lit>& lits = levelLits[L];
    Encoder* enc = levelEncoders[L];
    levelAssumptions[L].clear();
    const uint64_t size = (uint64_t)lits.size();
    // The old assumptions are already cleared, so a bound that cannot be exceeded leaves the level
    // free.
    if (k >= size) return;
    if (k == 0 && (freeze || levelEncoderBuilt[L])) {
        for (int i = 0; i < lits.size(); i++) levelAssumptions[L].push(~lits[i]);
        return;
    }
    if (!levelEncoderBuilt[L]) {
        enc->buildCardinality(solver, lits, (int64_t)k);
        // Without an encoding the level stays unbounded, and as levelEncoderBuilt remains false, a
        // later call tries to build again.
        if (!enc->hasCardEncoding()) return;
        levelEncoderBuilt[L] = true;
    }
    scratch.clear();
    enc->incUpdateCardinality(solver, lits, (int64_t)k, scratch);
    for (int i = 0; i < scratch.size(); i++) levelAssumptions[L].push(scratch[i]);
}

// The assumptions of the next call: the frozen levels' prefix, then the
// current level (allLevels: every level, as the final phase keeps them).
void LinearSUClustering::rebuildSearchAssumptions(bool allLevels) {
    if (allLevels) {
        searchAssumptions.clear();
        for (size_t L = 0; L < levelAssumptions.size(); L++)
            for (int i = 0; i < levelAssumptions[L].size(); i++) searchAssumptions.push(levelAssumptions[L][i]);
        frozenPrefix = searchAssumptions.size();
        return;
    }
    // Drops the previous literals of the current level and keeps the finished ones. With a prefix
    // of 5 and 6 assumptions in all, one literal goes before the new ones are added.
    searchAssumptions.shrink_(searchAssumptions.size() - frozenPrefix);
    for (int i = 0; i < levelAssumptions[cur].size(); i++) searchAssumptions.push(levelAssumptions[cur][i]);
}

void LinearSUClustering::finishLevel() {
    if (cur == (int)weightLevels.size() - 1) {
        endOfLevels();
        return;
    }
    // A level that never had a model under the current assumptions keeps no
    // bound (its best count is then unknown).
    uint64_t k = levelBestCost[cur];
    if (k > (uint64_t)levelLits[cur].size()) k = (uint64_t)levelLits[cur].size();
    // The failed call was made with a tighter bound, which is replaced here by the best count
    // reached. If 3 was reached and 2 failed, the level is held at 3 from now on. An unknown count
    // was cut to the level's size above and so sets no assumption.
    setLevelBound(cur, k, true);
    rebuildSearchAssumptions(false);
    // Takes the finished level into the prefix. This has to happen before cur moves, because
    // rebuildSearchAssumptions reads the level at cur.
    frozenPrefix = searchAssumptions.size();
    cur++;
}

// While the final phase keeps the levels, each level may hold at most
// pbBound / its weight true literals (at most all of them). A level whose
// bound did not change keeps its assumption.
void LinearSUClustering::boundLevelsByFinalBound() {
    for (size_t L = 0; L < levelLits.size(); L++) {
        // With pbBound 25 and weight 10 the level may hold 2 true literals, since 3 would already
        // cost 30.
        uint64_t k = pbBound / weightLevels[(int)L];
        if (k > (uint64_t)levelLits[L].size()) k = (uint64_t)levelLits[L].size();
        // levelBound starts at UINT64_MAX, which k never reaches after the cut to the level's
        // size. The first call therefore sets every level anew and replaces the bounds frozen
        // during the level search.
        if (k == levelBound[(int)L]) continue;
        levelBound[(int)L] = k;
        setLevelBound((int)L, k, false);
    }
    rebuildSearchAssumptions(true);
}

void LinearSUClustering::endOfLevels() {
    if (lsuMode || !lsuAfterBmo) endRun(ANSWER_SATISFIABLE);
    if (msVerbosity > 1) printf("c Warn: changing to LSU algorithm.\n");
    if (bestOriginalCost < pbBound) pbBound = bestOriginalCost;
    // Cost 0 cannot be beaten, and pbBound - 1 below would wrap around.
    if (pbBound == 0) endRun(ANSWER_SATISFIABLE);
    lsuMode = true;
    finalPbLits.clear();
    finalPbCoeffs.clear();
    if (all_weights) {
        for (size_t L = 0; L < levelLits.size(); L++) {
            for (int i = 0; i < levelLits[L].size(); i++) {
                finalPbLits.push(levelLits[L][i]);
                finalPbCoeffs.push(weightLevels[(int)L]);
            }
        }
        boundLevelsByFinalBound();
    } else {
        // Bounds found on merged weights could exclude models that are cheaper in the original
        // weights, so they are all dropped and the sum over original weights alone limits the
        // cost.
        searchAssumptions.clear();
        frozenPrefix = 0;
        for (int i = 0; i < problem->nSoft(); i++) {
            finalPbLits.push(problem->getSoftClause(i).relaxationLits[0]);
            finalPbCoeffs.push(cluster->getOriginalWeight(i));
        }
    }
    // Must precede encodePB, as it settles which encoding pbSetting names. pbBound still holds the
    // best cost here, hence the - 1; handleFinalModel later stores the bound itself in it.
    int n = finalEncoder->selectGTEOrAdder(solver, finalPbLits, finalPbCoeffs, pbBound - 1);
    if (msVerbosity > 1) printf("c GTE auxiliary #clauses = %d\n", n);
    if (finalEncoder->pbSetting == PB_ADDER && msVerbosity > 1)
        printf(all_weights ? "c Warn: changing to Adder encoding.\n" : "c Warn: changing to Adder encoding\n");
    finalEncoder->encodePB(solver, finalPbLits, finalPbCoeffs, pbBound - 1);
}

void LinearSUClustering::handleFinalModel() {
    Zuzi* zuzi = Zuzi::Instance();
    const uint64_t w = weightLevels.last();
    uint64_t t = computeCostModel(solver->model, w) / w;
    uint64_t c = computeOriginalCost(solver->model);
    // Lowers the bound even when the model is no improvement, so the same bound is not tried
    // again. An improving model overrides this: from 20, a model of cost 17 sets the bound to 16.
    if (pbBound > 0) pbBound--;
    if (c < bestOriginalCost) {
        keepImprovement(solver->model, c);
        upperBound = c;
        if (c > 0) {
            pbBound = c - 1;
            if (zuzi->ms_max_epochs > 0 && zuzi->ms_after_repair) mutationSampling(t);
        }
    }
    // Nothing is cheaper than cost 0: the bound c - 1 would not exist.
    if (bestOriginalCost == 0) endRun(ANSWER_SATISFIABLE);
    if (finalEncoder->hasPBEncoding())
        finalEncoder->updatePB(solver, pbBound);
    else
        finalEncoder->encodePB(solver, finalPbLits, finalPbCoeffs, pbBound);
    if (all_weights) {
        boundLevelsByFinalBound();
    } else {
        searchAssumptions.clear();
        frozenPrefix = 0;
    }
}

// Weighted OBV-BS: the relaxation literals of the current and lighter levels
// are fixed to false one by one where the solver allows it within a small
// conflict budget, heaviest first; a failed output stays true.
void LinearSUClustering::weightedObvBs() {
    Zuzi* zuzi = Zuzi::Instance();
    const bool rateTest = zuzi->ms_model_per_sec_thr != 0;
    const Clock::time_point start = Clock::now();
    uint64_t models = 0;
    uint64_t forced = 0;
    double rate = 0;
    if (msVerbosity > 1) printf("c Entered OBV-BS\n");

    vec<Lit> outputs;
    vec<uint64_t> outputWeights;
    // Levels run from heavy to light, so starting at cur gives the order wanted. Finished levels
    // are left out because the frozen prefix already holds them.
    for (int L = cur; L < (int)levelLits.size(); L++)
        for (int i = 0; i < levelLits[L].size(); i++) {
            outputs.push(levelLits[L][i]);
            outputWeights.push(weightLevels[L]);
        }
    // The whole best model, relaxation variables included.
    vec<lbool> reference;
    bestFullModel.copyTo(reference);
    vec<Lit> savedAssumptions;
    // The loop adds one literal for each output it handles. The copy is put back at the end, so
    // that frozenPrefix again matches the layout.
    searchAssumptions.copyTo(savedAssumptions);

    for (int k = 0; k < outputs.size(); k++) {
        Lit o = outputs[k];
        // reference agrees with every literal the loop has added so far, so an output that is
        // false in it can be fixed to false without a solver call.
        if (var(o) < reference.size() && reference[var(o)] == l_False) {
            searchAssumptions.push(~o);
            continue;
        }
        searchAssumptions.push(~o);
        // The conflict counter runs on over all calls, so the limit is set relative to it: 5000
        // conflicts so far and 1000 allowed give 5000 + 1000 = 6000. The -1 after the call lifts
        // the limit for the main search.
        solver->conflictBudget = (int64_t)solver->conflicts + zuzi->ms_conflicts_per_sat_call;
        lbool res = searchSATSolver(solver, searchAssumptions);
        searchAssumptions.pop();
        solver->conflictBudget = -1;
        // Running out of budget counts as a failure too, so a forced output is not proven to be
        // true in every model.
        if (res != l_True) {
            forced += outputWeights[k];
            searchAssumptions.push(o);
        } else {
            solver->model.copyTo(reference);
            uint64_t c = computeOriginalCost(solver->model);
            if (c < bestOriginalCost) {
                models++;
                keepImprovement(solver->model, c);
                upperBound = c;
                // handleLevelModel goes on with this count after the return and bounds the level
                // by it.
                levelCost = currentLevelCost(solver->model);
                if (msVerbosity > 2) printf("c newCost % ld\n", (long)levelCost);
            }
            searchAssumptions.push(~o);
        }
        if (msVerbosity > 2)
            printf("c still-reachable-cost %ld; the cost of the best model %ld\n", (long)forced,
                   (long)bestOriginalCost);
        // The outputs given up as true already weigh as much as the best model costs: two of
        // weight 10 reach 20 and stop the loop when the best cost is 18.
        if (forced >= bestOriginalCost) {
            if (msVerbosity > 0)
                printf("c Stopping OBV-BS, since the still-reachable-cost %ld is greater than or equal than the cost "
                       "of the best model %ld\n",
                       (long)forced, (long)bestOriginalCost);
            break;
        }
        if (models > 0 && rateTest) {
            double seconds = secondsSince(start);
            rate = (double)models / seconds;
            if (zuzi->ms_model_per_sec_thr > rate) {
                if (zuzi->wobs_adaptive_stopped_stop_ms == 1 && zuzi->ms_max_epochs != 0) {
                    // Zuzi is shared, so this also turns off the mutation sampling that
                    // handleLevelModel and handleFinalModel would start later.
                    zuzi->ms_max_epochs = 0;
                    if (msVerbosity > 1)
                        printf("c Stopping OBV-BS and mutation-optimization (the last part was requested by the user, "
                               "since wobs_adaptive_stopped_stop_ms=%d and ms_max_epochs!=0) forever due to low "
                               "model-per-second threshold. Models = %u; Time passed = %f; Model-per-second = %f < "
                               "user-threshold = %f\n",
                               zuzi->wobs_adaptive_stopped_stop_ms, (unsigned)models, seconds, rate,
                               zuzi->ms_model_per_sec_thr);
                } else if (msVerbosity > 1) {
                    printf("c Stopping OBV-BS due to low model-per-second threshold. Models = %u; Time passed = %f; "
                           "Model-per-second = %f < user-threshold = %f\n",
                           (unsigned)models, seconds, rate, zuzi->ms_model_per_sec_thr);
                }
                break;
            }
        }
    }

    const double threshold = zuzi->ms_model_per_sec_thr;
    const double mult = zuzi->wobs_adaptive_not_stopped_ms_thr_mult;
    // The rate is measured again here, and a run without improving models does not count as too
    // slow, so it changes the threshold as well. A threshold of 0.5 with a multiplier of 2 becomes
    // 1.0 for later phases.
    if (zuzi->ms_max_epochs != 0 && threshold != 0 && mult != 1.0 && !modelRateTooLow(rateTest, models, start)) {
        double updated = threshold * mult;
        if (msVerbosity > 1)
            printf("c Changing the threshold of the adaptive strategy for MS from %f to %f (by multiplying by "
                   "wobs_adaptive_not_stopped_ms_thr_mult=%f), since OBV-BS wasn't stopped by it\n",
                   threshold, updated, mult);
        zuzi->ms_model_per_sec_thr = updated;
    }
    savedAssumptions.copyTo(searchAssumptions);
    if (msVerbosity > 1) printf("c Finished OBV-BS\n");
    obvBsDone = true;
}

}  // namespace sarnek
