// Base class of every algorithm: the best model with its cost, the bounds,
// the counters, and the services all algorithms share (SAT calls with
// polarity seeding, model costs, model saving, the answer lines).
//
// The answer must come out whole even when SIGTERM or SIGXCPU arrives at any
// moment. Every saved model therefore also refreshes a prepared copy of its
// "o" and "v" lines; the signal path only writes prepared bytes with
// write(2) and formats a few numbers itself, so it never allocates and never
// touches the stdio buffers the interrupted code may be using.
//
// Two steps carry the answer. reportModel is the only way a search shows an
// improved model: it stores the model and prints its "o" line with the
// answer signals blocked, so the last "o" line on standard output is always
// the cost of the model an interruption would print. endRun (and
// endWithError) is the only way a search ends: the signals are blocked
// before the status line, so every run prints exactly one.
#ifndef SARNEK_MAXSAT_H
#define SARNEK_MAXSAT_H

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AlgorithmSettings.h"
#include "MaxSATFormula.h"
#include "Solver.h"
#include "SolverTypes.h"
#include "Vec.h"

namespace sarnek {

// Variable v has the value true in m (a short model makes it not true).
inline bool trueInModel(const Corvalt::vec<Corvalt::lbool>& m, int v) { return v < m.size() && m[v] == Corvalt::l_True; }

enum AnswerCode { ANSWER_SATISFIABLE = 10, ANSWER_UNSATISFIABLE = 20, ANSWER_OPTIMUM = 30, ANSWER_UNKNOWN = 40 };

// How reportModel prints the cost of an improved model.
enum class CostLine {
    // Nothing: a satisfiability-only OPB file has no cost to show.
    None,
    // "o <cost>".
    Plain,
    // "o <cost>" (unless the save printed the model with its cost already,
    // print_every_model), then "c timeo <seconds> <cost> ".
    Timed,
    // With ms_verbosity > 0: "o <cost> " (unless print_every_model) and
    // "c timeo <seconds> <cost> "; then always "o <cost>".
    Anytime,
};

// Blocks SIGTERM and SIGXCPU for the lifetime of the object and restores the
// previous mask afterwards.
class SignalBlock {
    sigset_t previous;

  public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
};

class MaxSAT {
  public:
    MaxSAT() = default;
    virtual ~MaxSAT();
    MaxSAT(const MaxSAT&) = delete;
    MaxSAT& operator=(const MaxSAT&) = delete;

    // Every algorithm overrides it and ends the process itself.
    virtual void search();

    // Solver services.
    Corvalt::Solver* newSATSolver();
    int newSATVariable(Corvalt::Solver* S);
    Corvalt::lbool searchSATSolver(Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& assumptions,
                                   bool pre = false);
    Corvalt::lbool searchSATSolver(Corvalt::Solver* S, bool pre = false);

    // Models.
    uint64_t computeCostModel(const Corvalt::vec<Corvalt::lbool>& m, uint64_t weight = UINT64_MAX);
    bool isRealModel(const Corvalt::vec<Corvalt::lbool>& m);
    // isRealModel plus the formula's cardinality and pseudo-Boolean
    // constraints: what a model built outside the SAT solver (by local
    // search or by combining mutations) must pass before it is kept.
    bool isFeasibleModel(const Corvalt::vec<Corvalt::lbool>& m);
    // Stores m as the best model with cost as its saved cost (UINT64_MAX:
    // none) and adds the blocking clause to S when given. Searches do not
    // call it directly: reportModel does, together with the "o" line.
    void saveModel(const Corvalt::vec<Corvalt::lbool>& m, uint64_t cost, Corvalt::Solver* S = nullptr);
    // Reports an improved model: stores it, prepares its "o" and "v" lines
    // and prints its cost (offset added for OPB) in the given form, all with
    // SIGTERM and SIGXCPU blocked. With keepCost the cost is also the saved
    // cost, which the final answer repeats before the model line. S, when
    // given, gets the clause that blocks this model's relaxation.
    void reportModel(const Corvalt::vec<Corvalt::lbool>& m, uint64_t cost, CostLine line, bool keepCost,
                     Corvalt::Solver* S = nullptr);
    // Prints the cost lines of the saved model, with its saved cost, again.
    void reportSavedCost(CostLine line);
    // Whether a model has been saved (a model over no variables counts).
    bool hasModel() const { return modelCounter > 0; }
    // The best model over at least the formula's variables: the saved model,
    // and where it holds the input variables only, each relaxation variable
    // true exactly when its soft clause is falsified (any other variable
    // undefined).
    void fullBestModel(Corvalt::vec<Corvalt::lbool>& out);

    // Output.
    void printModel();
    void printAnswer(int type);
    // Ends the run: the answer of printAnswer(code), then the process exits
    // with code (with 1 when the answer could not be written).
    [[noreturn]] void endRun(int code);
    // Ends the run with an error: message, "s UNKNOWN", status 50.
    [[noreturn]] static void endWithError(const char* message);
    void printStats();
    void print_Card_configuration(int encoding);
    void print_PB_configuration(int encoding);
    void printFormulaStats(Corvalt::Solver*) {}

    // The interrupted run's answer (code 40), written from signal context.
    void printAnswerFromSignal();

    // Lexicographic weights: every weight is at least the total weight of all
    // lighter soft clauses.
    bool isBMO(bool cache = true);

    // Raises the decision activity of the target variables.
    void BumpTargets(const Corvalt::vec<Corvalt::Lit>& targets, const Corvalt::vec<uint64_t>& weights,
                     Corvalt::Solver* S);

    void setInitialTime(double t) { initialTime = t; }

    // Marks the target variables for the optimistic polarity (once per run)
    // and raises their decision activity.
    void markAndBumpTargets(const Corvalt::vec<Corvalt::Lit>& targets, const Corvalt::vec<uint64_t>& weights,
                            Corvalt::Solver* S);

    // Decides whether a combination of mutations, a candidate assignment that
    // never went through the solver and costs less than bound, is kept. With
    // the look-near switch on, one SAT call of one conflict guided by the
    // candidate decides: its model replaces the candidate (cost recomputed)
    // when it is cheaper than bound, else the solver's polarity is put back.
    // Otherwise the candidate must satisfy every constraint of the formula.
    template <class CostFn>
    bool acceptCombination(Corvalt::Solver* S, Corvalt::vec<Corvalt::lbool>& candidate, uint64_t& cost,
                           uint64_t bound, CostFn costOf, Corvalt::vec<Corvalt::lbool>& aside);

    // Adds the formula's own cardinality and pseudo-Boolean constraints to a
    // freshly built solver: the ladder for "at most one", the modulo
    // totalizer for other cardinality bounds, GTE for weighted ones, or the
    // adder where GTE's predicted size is too large (said once per
    // constraint in a comment line). A constraint that cannot hold adds the
    // empty clause; one that always holds adds nothing.
    void loadFormulaConstraints(Corvalt::Solver* S);

    // Gives every soft clause a fresh relaxation literal (true: the clause
    // may be falsified), appended to its relaxation literals and to lits,
    // with its weight appended to weights.
    void relaxSoftClauses(Corvalt::vec<Corvalt::Lit>& lits, Corvalt::vec<uint64_t>& weights);
    // The same for the core-guided searches: the fresh literal is also the
    // soft clause's assumption literal; lits, when given, collects them.
    void relaxSoftClausesWithAssumptions(Corvalt::vec<Corvalt::Lit>* lits = nullptr);
    // Per literal code, the soft clause whose assumption literal it is (-1
    // for none), so that a core's literals lead back to their soft clauses.
    void indexAssumptionLits(Corvalt::vec<int>& softOfLit);
    // A new solver (owned by the caller) with every formula variable, the
    // hard clauses, the formula's own constraints and the relaxed soft
    // clauses of weight at least minWeight. With chronoFromZuzi the
    // chronological-backtracking thresholds come from the run-wide
    // parameters instead of the solver's options.
    Corvalt::Solver* buildRelaxedSolver(uint64_t minWeight, bool chronoFromZuzi);

    // The printed value of a cost: OPB costs are shown as objective values.
    int64_t reportedCost(uint64_t cost) const { return (int64_t)cost + costOffset; }

    // Best model: input variables first, then (with conservative_use_all_vars)
    // every other variable of the saved model.
    Corvalt::vec<Corvalt::lbool> model;
    uint64_t savedModelCost = UINT64_MAX;

    int nbUnsatCalls = 0;
    int nbSymmetryClauses = 0;
    uint64_t sumCoreSizes = 0;
    int nbSatCalls = 0;
    uint64_t upperBound = 0;
    uint64_t lowerBound = 0;
    int64_t costOffset = 0;
    MaxSATFormula* problem = nullptr;
    double initialTime = 0;
    int verbosityLevel = 0;
    bool printModelAtEnd = false;
    Corvalt::vec<uint64_t> weightLevels;
    uint64_t modelCounter = 0;
    uint64_t polaritySeedStamp = 0;

  protected:
    static bool lookNearMutations();
    int nInitialVars() const { return problem->nInitialVars(); }

    // Rebuilds the prepared "o"/"v" text of the saved model into the spare
    // buffer and makes it the current one.
    void prepareModelLines();
    // The cost lines of reportModel; keepCost: cost is the saved cost.
    void printCostLines(uint64_t cost, CostLine line, bool keepCost);

    // The correction-set search keeps every variable of the formula in its
    // model and shows it as signed variable numbers ("v 1 -2 3 "), whatever
    // the input format; it prints no statistics, no per-model lines, and its
    // answers always carry the model line.
    bool signedModelLine = false;

  private:
    // Two buffers: the one the signal path may read and the one being built.
    std::string modelLines[2];
    // The encoding of each of the formula's pseudo-Boolean constraints,
    // chosen when the first solver loads it (-1: not chosen yet): every
    // rebuild then encodes it alike without predicting its size again.
    std::vector<int> formulaPBEncoding;
    volatile int currentModelLines = -1;  // -1: nothing prepared
    bool statusPrinted = false;
};

template <class CostFn>
bool MaxSAT::acceptCombination(Corvalt::Solver* S, Corvalt::vec<Corvalt::lbool>& candidate, uint64_t& cost,
                               uint64_t bound, CostFn costOf, Corvalt::vec<Corvalt::lbool>& aside) {
    if (!lookNearMutations()) return isFeasibleModel(candidate);
    S->preferredPolarity.copyTo(aside);
    candidate.copyTo(S->preferredPolarity);
    S->conflictBudget = (int64_t)S->conflicts + 1;
    Corvalt::lbool res = searchSATSolver(S);
    if (res == Corvalt::l_True && costOf(S->model) < bound) {
        S->model.copyTo(candidate);
        cost = costOf(candidate);
        return true;
    }
    aside.copyTo(S->preferredPolarity);
    return false;
}

// Small async-signal-safe writers for the interruption path.
namespace sigsafe {
void writeText(const char* text);
void writeBytes(const char* data, size_t len);
void writeStats(uint64_t best, bool haveModel, double seconds, int satCalls, int unsatCalls, float avgCore,
                int symmetryClauses);
// Whether a write of the writers above failed (the answer is incomplete).
bool writeFailed();
// "c Error: cannot write the answer: REASON" on standard error.
void reportWriteFailure();
}  // namespace sigsafe

}  // namespace sarnek

#endif
