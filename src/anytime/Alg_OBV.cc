/*
 * Looks for a cheap model with budgeted passes over the objective literals, then improves it or
 * proves it optimal by linear search under a falling cost bound. normalSearch() builds the solver,
 * runs MrsDozovu() first and then alternates between a search call and boundCost(). MrsDozovu()
 * gets an initial model and hands an order of the outputs to pass(), which tries to make them
 * false one at a time. The stages share the saved best model, its cost and the encoder. Budgets
 * must be reset before the complete stage, where a call without a model counts as proof.
 */
#include "Alg_OBV.h"

#include <cstdio>
#include <cstdlib>

#include "Verered.h"
#include "Zuzi.h"

using namespace Corvalt;

namespace sarnek {

namespace {

// An undefined variable, or one beyond the end of the model, does not count as false, so pass()
// asks the solver about it.
inline bool variableFalse(const vec<lbool>& m, Var v) { return v < m.size() && m[v] == l_False; }

}  // namespace

OBV::OBV(const AlgorithmSettings& s)
    : encoder(INCREMENTAL_NONE, CARD_TOTALIZER, AMO_LADDER, PB_SWC),
      cardinalityEncoding(s.cardinality),
      conflictLimit(s.conflicts),
      iterationLimit(s.iterations),
      localLimit(s.local) {
    verbosityLevel = s.verbosity;
    encoder.cardinalitySetting = s.cardinality;
}

OBV::~OBV() { delete solver; }

void OBV::finish(int code) { endRun(code); }

void OBV::initRelaxation() { relaxSoftClauses(objectiveLits, objectiveWeights); }

Solver* OBV::rebuildSolver(uint64_t minWeight) { return buildRelaxedSolver(minWeight, true); }

bool OBV::IfSkipOutputs() const {
    const uint32_t window = (uint32_t)Zuzi::Instance()->mrs_dozovu_fail_win_size_to_skip_outputs;
    return window != 0 && failedIterations >= window;
}

// The base percentage, growing by one per further failed iteration and
// wrapping back to the base after 100. A base outside 0..100 is taken as the
// nearest of the two, so the modulus is never 0.
uint32_t OBV::SkipPercent() const {
    Zuzi* zuzi = Zuzi::Instance();
    const uint32_t window = (uint32_t)zuzi->mrs_dozovu_fail_win_size_to_skip_outputs;
    if (window == 0 || failedIterations < window) return 0;
    int32_t base = zuzi->mrs_dozovu_fail_skip_percent;
    if (base < 0) base = 0;
    if (base > 100) base = 100;
    const uint32_t b = (uint32_t)base;
    // With base 10 and window 5, 5 failed iterations give 10 percent, 95 give 100 and 96 give 10
    // again. A base of 100 makes the modulus 1 and the result constant.
    return b + (failedIterations - window) % (101 - b);
}

void OBV::search() {
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "OBV");
    print_Card_configuration(cardinalityEncoding);
    printf("c |  Limit number conflicts: %10d                                                                   |\n",
           conflictLimit);
    printf("c |  Limit number iterations: %9d                                                                   |\n",
           iterationLimit);
    if (!localLimit)
        printf("c |  Global limit number conflicts:   T                                                                   |\n");
    else
        printf("c |  Global limit number conflicts:   F                                                                   |\n");
    printf("c |                                                                                                       |\n");
    normalSearch();
}

// Here -1 means no limit. MrsDozovu() calls this on each way out, so that no budget of the
// incomplete stage reaches the final search.
void OBV::resetBudgets(Solver* S) {
    S->propagationBudget = -1;
    S->conflictBudget = -1;
    S->higherLevelConflictBudget = -1;
}

bool OBV::completeBoundBuilt() { return weighted ? encoder.hasPBEncoding() : encoder.hasCardEncoding(); }

// Unweighted: the cardinality encoding's estimate of a bound of cost - 1 on
// the outputs. Weighted: GTE's dry-run count for the weighted bound that the
// complete stage would build.
int OBV::predictCompleteSize(Solver* S) {
    const int limit = Zuzi::Instance()->mrs_dozovu_size_switch_to_complete;
    const uint64_t k = savedModelCost - 1;
    if (!weighted) return encoder.predictCardinality(S, objectiveLits, k, limit);
    // The estimate is made for GTE whatever was set before; boundCost() later makes the actual
    // choice between GTE and the adder.
    encoder.pbSetting = PB_GTE;
    return encoder.predictPB(S, objectiveLits, objectiveWeights, k);
}

// Also handed to verered() as a test. Once true, the answer sticks until MrsDozovu() clears the
// flag. With a limit of 1000, a prediction of 999 switches, while 1000 or a negative prediction
// does not. A limit of 0, or a complete bound that already exists, turns the size comparison off.
bool OBV::sizeSwitch(Solver* S) {
    if (switchToComplete) return true;
    // A model of cost 0 cannot be improved on.
    if (savedModelCost == 0) {
        switchToComplete = true;
        return true;
    }
    const int limit = Zuzi::Instance()->mrs_dozovu_size_switch_to_complete;
    if (limit == 0 || completeBoundBuilt()) return false;
    int p = predictCompleteSize(S);
    printf("c Predicted size is %d vs. the size-based limit %d\n", p, limit);
    switchToComplete = 0 <= p && p < limit;
    return switchToComplete;
}

// cost must be positive; normalSearch() finishes on 0 before calling. A cost of 8 holds the next
// model to at most 7. The first weighted call settles on GTE or the adder, and later calls only
// update that encoding.
void OBV::boundCost(uint64_t cost) {
    if (!weighted) {
        if (encoder.hasCardEncoding())
            encoder.updateCardinality(solver, (int64_t)cost - 1);
        else
            encoder.encodeCardinality(solver, objectiveLits, (int64_t)cost - 1);
        return;
    }
    if (encoder.hasPBEncoding()) {
        encoder.updatePB(solver, cost - 1);
        return;
    }
    encoder.selectGTEOrAdder(solver, objectiveLits, objectiveWeights, cost - 1);
    if (encoder.pbSetting == PB_ADDER) printf("c Warn: changing to Adder encoding.\n");
    encoder.encodePB(solver, objectiveLits, objectiveWeights, cost - 1);
}

void OBV::normalSearch() {
    Zuzi* zuzi = Zuzi::Instance();
    weighted = problem->getProblemType() != 0;
    initRelaxation();
    solver = rebuildSolver(1);

    markAndBumpTargets(objectiveLits, objectiveWeights, solver);

    vec<Lit> none;
    bool firstPass = true;
    for (;;) {
        // Read before the pass, because the code below may set ms_max_epochs to 0 while e0 must
        // still tell which kind of search produced this pass's model.
        const int e0 = zuzi->ms_max_epochs;
        uint64_t e;
        if (firstPass) {
            firstPass = false;
            printf("c Mrs. Dozovu incomplete stage\n");
            e = MrsDozovu(solver, iterationLimit, conflictLimit);
            printf("c Mrs. Dozovu ub %ld\n", (long)e);
            printf("c Warn: changing to LSU algorithm.\n");
            if (zuzi->mrs_dozovu_verered_regulate_strat == 3 && zuzi->ms_max_epochs != 0) {
                printf("c switched off verered forever before the complete part\n");
                zuzi->ms_max_epochs = 0;
            } else if (zuzi->mrs_dozovu_verered_regulate_strat == 2 && zuzi->ms_obv_strat != 0) {
                printf("c switched off ms_obs_strat\n");
                zuzi->ms_obv_strat = 0;
            }
            // Must come before the test for e == 0: MrsDozovu() also returns 0 when it found no
            // model, which would otherwise end as an optimum.
            if (!hasModel()) finish(ANSWER_UNSATISFIABLE);
            nbSatCalls++;
            // The incomplete stage's best model, whose cost it returned.
            if (e0 == 0) reportSavedCost(CostLine::Timed);
        } else {
            lbool answer = e0 != 0 ? verered(*this, solver, none, objectiveLits) : searchSATSolver(solver, none);
            if (answer != l_True) {
                nbUnsatCalls++;
                finish(ANSWER_OPTIMUM);
            }
            nbSatCalls++;
            if (e0 != 0) {
                e = savedModelCost;
            } else {
                e = computeCostModel(solver->model);
                reportModel(solver->model, e, CostLine::Timed, true, zuzi->block_best_model != 0 ? solver : nullptr);
            }
        }
        if (e == 0) {
            upperBound = 0;
            finish(ANSWER_OPTIMUM);
        }
        boundCost(e);
        upperBound = e;
    }
}

uint64_t OBV::MrsDozovu(Solver* S, int iterations, int conflicts) {
    Zuzi* zuzi = Zuzi::Instance();
    // The fixed seed makes the rand() draws of the shuffles and of skipDraw repeatable with the
    // same C library.
    srand(1971603567);
    // The iterations reorder a copy, because objectiveWeights is matched to objectiveLits by
    // position.
    objectiveLits.copyTo(outputOrder);
    switchToComplete = false;
    const int e0 = zuzi->ms_max_epochs;

    vec<Lit> none;
    lbool answer;
    if (e0 == 0) {
        answer = searchSATSolver(S, none);
    } else if (zuzi->mrs_dozovu_apply_size_thr_during_initial_verered != 0) {
        auto test = [this, S]() { return sizeSwitch(S); };
        answer = verered(*this, S, none, objectiveLits, test);
    } else {
        answer = verered(*this, S, none, objectiveLits);
    }
    if (answer != l_True) {
        resetBudgets(S);
        return 0;
    }

    if (zuzi->mrs_dozovu_verered_regulate_strat == 1 && zuzi->ms_obv_strat != 0) {
        printf("c switched off ms_obs_strat\n");
        zuzi->ms_obv_strat = 0;
    }

    uint64_t ub;
    if (e0 == 0) {
        ub = computeCostModel(S->model);
        reportModel(S->model, ub, CostLine::Timed, true, zuzi->block_best_model != 0 ? S : nullptr);
    } else {
        ub = savedModelCost;
    }

    fullBestModel(initialModel);
    failedIterations = 0;

    if (iterations > 0) {
        // Nothing is cheaper than cost 0.
        if (switchToComplete || ub == 0) {
            printf("c Turning Mrs. Dozovu off\n");
            resetBudgets(S);
            return ub;
        }
        for (int j = 0; j < iterations; j++) {
            const int limit = zuzi->mrs_dozovu_size_switch_to_complete;
            if (limit != 0 && !completeBoundBuilt()) {
                int p = predictCompleteSize(S);
                printf("c Predicted size is %d vs. the size-based limit %d\n", p, limit);
                if (0 <= p && p < limit) {
                    printf("c Turning Mrs. Dozovu off\n");
                    resetBudgets(S);
                    return ub;
                }
            }
            printf("c Iteration #%d\n", j + 1);
            if (zuzi->mrs_dozovu_each_iter_start_best_model != 0)
                fullBestModel(startModel);
            else
                initialModel.copyTo(startModel);

            // Iterations come in groups of four: j = 0 and 1 use the UMS pass, 2 and 3 the plain
            // one, 4 and 5 UMS again.
            uint64_t next = (j % 4 <= 1) ? ums_obv_bs(S, outputOrder, ub, conflicts)
                                         : obv_bs(S, outputOrder, ub, conflicts);
            failedIterations = next == ub ? failedIterations + 1 : 0;
            ub = next;
            if (ub == 0) {
                printf("c Turning Mrs. Dozovu off\n");
                break;
            }

            const int n = outputOrder.size();
            // The order is reversed after j = 0 to 3 and 5 to 7, and shuffled after 4 and 8. The
            // shuffle swaps entry i with a random one from 0 to i.
            if (j == 0 || j % 4 != 0) {
                for (int a = 0, b = n - 1; a < b; a++, b--) {
                    Lit t = outputOrder[a];
                    outputOrder[a] = outputOrder[b];
                    outputOrder[b] = t;
                }
            } else {
                for (int i = 1; i < n; i++) {
                    int k = rand() % (i + 1);
                    Lit t = outputOrder[i];
                    outputOrder[i] = outputOrder[k];
                    outputOrder[k] = t;
                }
            }
        }
    }
    resetBudgets(S);
    return ub;
}

uint64_t OBV::obv_bs(Solver* S, vec<Lit>& order, uint64_t ub, int conflicts) {
    return pass(false, S, order, ub, conflicts);
}

uint64_t OBV::ums_obv_bs(Solver* S, vec<Lit>& order, uint64_t ub, int conflicts) {
    return pass(true, S, order, ub, conflicts);
}

// An output that is false in the reference model is assumed false without a SAT call. Any other is
// tried as false under the assumptions so far, and the answer decides which polarity is kept. A
// model found becomes the new reference, so later outputs profit from it. The result is ub or a
// cheaper cost; MrsDozovu() counts a result equal to ub as a failed iteration.
uint64_t OBV::pass(bool ums, Solver* S, vec<Lit>& callerOrder, uint64_t ub, int conflicts) {
    Zuzi* zuzi = Zuzi::Instance();
    const char* name = ums ? "UMS-OBV-BS" : "OBV-BS";
    // The reference model covers the relaxation variables even when the
    // saved model holds the input variables only.
    if (ums)
        fullBestModel(reference);
    else
        startModel.copyTo(reference);
    vec<Lit>* orderPtr = &callerOrder;
    // UMS reorders during the pass, so it works on passOrder and leaves the caller's order as it
    // was.
    if (ums) {
        callerOrder.copyTo(passOrder);
        orderPtr = &passOrder;
    }
    vec<Lit>& order = *orderPtr;
    const int msv = zuzi->ms_verbosity;

    const bool skip = IfSkipOutputs();
    const uint32_t pct = SkipPercent();
    if (msv > 1 && skip)
        printf("c %s will skip %u percent of the outputs, because there are %u >= %u consequent failed iterations\n",
               name, pct, failedIterations, (uint32_t)zuzi->mrs_dozovu_fail_win_size_to_skip_outputs);
    // A skipped output gets no assumption, which leaves the solver free to choose its value in
    // later calls. Testing skip first means that rand() is not consumed while skipping is off.
    auto skipDraw = [&]() { return skip && (uint32_t)(rand() % 100) < pct; };

    vec<Lit>& A = passAssumptions;
    A.clear();
    uint64_t forced = 0;
    const int n = order.size();
    for (int i = 0; i < n; i++) {
        const Lit o = order[i];
        if (variableFalse(reference, var(o))) {
            if (!skipDraw()) A.push(~o);
            continue;
        }

        const int e = zuzi->ms_max_epochs;
        A.push(~o);
        // The budget is an absolute conflict count: with 5000 conflicts so far and a limit of
        // 1000, it is set to 6000.
        S->higherLevelConflictBudget = (int64_t)S->conflicts + conflicts;
        lbool answer;
        if (e != 0) {
            laterOutputs.clear();
            for (int k = i + 1; k < n; k++) laterOutputs.push(order[k]);
            answer = verered(*this, S, A, laterOutputs);
        } else {
            answer = searchSATSolver(S, A);
        }
        S->higherLevelConflictBudget = -1;
        A.pop();

        if (answer != l_True) {
            if (!skipDraw()) A.push(o);
            // Counts outputs, not weights, and includes those whose call ran out of budget, so it
            // is an estimate. With a saved cost of 3, the third such output ends the pass.
            forced++;
            if (forced >= savedModelCost) {
                if (msv > 2)
                    printf("c Stopping %s, since the still-reachable-cost %ld is greater than the cost of the best "
                           "model %ld\n",
                           name, (long)forced, (long)savedModelCost);
                return ub;
            }
            continue;
        }

        // Verered's last SAT call may have ended without a model; the best
        // model then stands for the solver's.
        const vec<lbool>* m = &S->model;
        if (S->model.size() == 0) {
            fullBestModel(reference);
            m = &reference;
        }
        // Moves the outputs that the new model makes false to just behind position i, where the
        // next rounds can fix them without a SAT call. With order a, b, c, d, i = 0 and only b
        // true among the later ones, c swaps with b, then d swaps with b, giving a, c, d, b.
        if (ums) {
            int w = i + 1;
            for (int k = i + 1; k < n; k++) {
                if (variableFalse(*m, var(order[k]))) {
                    if (k != w) {
                        Lit t = order[k];
                        order[k] = order[w];
                        order[w] = t;
                    }
                    w++;
                }
            }
        }
        if (!skipDraw()) A.push(~o);
        // With verered() in use the cost comes from the saved model, otherwise from this one. A
        // model found here may cost more than ub, since the pass follows the output order and not
        // the total; it still serves as the next reference.
        const uint64_t c = e != 0 ? savedModelCost : computeCostModel(*m);
        if (msv > 2) printf("c %s new cost = %ld\n", name, (long)c);
        if (c < ub) {
            ub = c;
            if (e == 0) {
                reportModel(*m, c, CostLine::Timed, true, zuzi->block_best_model != 0 ? S : nullptr);
            }
        }
        if (m != &reference) m->copyTo(reference);
        // Nothing is cheaper than cost 0.
        if (ub == 0) return ub;
    }
    return ub;
}

}  // namespace sarnek
