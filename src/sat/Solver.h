// The incremental CDCL SAT solver.
//
// One solver object lives through many solve_ calls of a MaxSAT search: the
// caller adds variables and clauses at decision level 0, sets assumptions and
// budgets, calls solve_, reads model or conflict, and repeats. Learnt
// clauses, activities, phases and counters carry over between calls.
//
// The search is first-UIP CDCL with watched literals (binary clauses in their
// own lists), LBD-driven restarts with trail blocking or Luby restarts,
// chronological backtracking, LBD-based clause-database reduction and a
// one-time adaptation of the strategy after a fixed number of conflicts. The
// decision heuristic consults the run-wide Zuzi switches before its own phase.
#ifndef CORVALT_SOLVER_H
#define CORVALT_SOLVER_H

#include <cstdint>

#include "ClauseArena.h"
#include "Heap.h"
#include "OccLists.h"
#include "SolverTypes.h"
#include "Vec.h"

namespace Corvalt {

// Abstract root of the solver hierarchy.
class Clone {
  public:
    virtual ~Clone() = 0;
};
inline Clone::~Clone() {}

// Fixed-window queue of recent values with a running sum; the restart and
// restart-blocking tests compare its average with long-run averages.
class BoundedQueue {
    vec<uint32_t> elems;
    int first = 0;  // read position
    int last = 0;   // write position
    uint64_t sumOfQueue = 0;
    int maxsize = 0;
    int queuesize = 0;

  public:
    void initSize(int size) {
        elems.growTo(size, 0);
        maxsize = size;
        queuesize = 0;
        first = last = 0;
        sumOfQueue = 0;
    }
    void push(uint32_t x) {
        if (queuesize == maxsize) {
            sumOfQueue -= elems[first];
            if (++first == maxsize) first = 0;
        } else {
            queuesize++;
        }
        sumOfQueue += x;
        elems[last] = x;
        if (++last == maxsize) {
            last = 0;
            first = 0;
        }
    }
    bool isFull() const { return queuesize == maxsize; }
    uint32_t average() const { return uint32_t(sumOfQueue / uint64_t(queuesize)); }
    void clear() {
        queuesize = 0;
        first = last = 0;
        sumOfQueue = 0;
    }
    int size() const { return queuesize; }
};

class Solver : public Clone {
  public:
    // Record of the watcher lists: the clause and a literal of it whose truth
    // makes a visit unnecessary.
    struct Watcher {
        ClauseRef cref;
        Lit blocker;
        bool operator==(const Watcher& w) const { return cref == w.cref; }
    };

    struct WatcherDeleted {
        const ClauseAllocator* ca;
        explicit WatcherDeleted(const ClauseAllocator& a) : ca(&a) {}
        bool operator()(const Watcher& w) const { return (*ca)[w.cref].mark() == 1; }
    };

    struct VarOrderLt {
        const vec<double>* activity;
        explicit VarOrderLt(const vec<double>& act) : activity(&act) {}
        bool operator()(int x, int y) const { return (*activity)[x] > (*activity)[y]; }
    };

    struct VarInfo {
        ClauseRef reason;
        int level;
    };

    Solver();
    ~Solver() override;

    // Interface used by the MaxSAT layer. Virtual slots in this order:
    // destructor, newVar, addClause_, garbageCollect, solve_, reduceDB,
    // relocAll.
    virtual Var newVar(bool polarity = true, bool decision = true);
    virtual bool addClause_(vec<Lit>& ps);
    virtual void garbageCollect();
    virtual lbool solve_(bool doSimp = true, bool turnOffSimp = false);
    virtual void reduceDB();
    virtual void relocAll(ClauseAllocator& to);

    bool addClause(Lit p) {
        scratchClause.clear();
        scratchClause.push(p);
        return addClause_(scratchClause);
    }
    int nVars() const { return varInfo.size(); }
    int nAssigns() const { return trail.size(); }
    int nClauses() const { return problemClauses.size(); }
    int nLearnts() const { return learntClauses.size(); }
    int nPermanent() const { return permanentClauses.size(); }

    lbool value(Var x) const { return assignment[x]; }
    lbool value(Lit p) const { return assignment[var(p)] ^ sign(p); }
    int level(Var x) const { return varInfo[x].level; }
    ClauseRef reason(Var x) const { return varInfo[x].reason; }
    int decisionLevel() const { return levelStarts.size(); }

    // The value of y raised to the x-th element (from 0) of the Luby sequence
    // 1, 1, 2, 1, 1, 2, 4, ...
    static double luby(double y, int64_t x);

    // Raises the decision score of v by amount (added as amount + score),
    // rescaling every score and the increment when it passes 1e100, and
    // moves v up the decision order: the MaxSAT layer's bump of its target
    // variables.
    void raiseActivity(Var v, double amount);

    // Fields read or written by the MaxSAT layer.
    vec<lbool> preferredPolarity;  // phase under the run-wide conservative switch
    vec<lbool> model;              // after l_True: one value per variable
    vec<Lit> conflict;             // after l_False: negations of responsible assumptions
    vec<Lit> assumptions;          // literals assumed by the next solve_
    vec<Lit> scratchClause;        // clause under construction; also backtracking scratch
    vec<double> activity;          // decision score per variable
    double varActivityInc = 1.0;
    Heap<VarOrderLt> orderHeap{VarOrderLt(activity)};  // decision order
    double randomVarFreq;
    int32_t protectedLbdBound;
    int32_t chronoConflictThreshold;  // chrono allowed once conflicts reaches it; < 0: always
    int32_t chronoLevelThreshold;     // chrono when a backjump undoes this many levels; < 0: never
    bool consistent = true;
    vec<lbool> assignment;

    // Budgets, tested when the search returns at a restart; negative: off.
    int64_t conflictBudget = -1;
    int64_t higherLevelConflictBudget = -1;
    int64_t propagationBudget = -1;

    // Statistics.
    uint64_t decisions = 0;
    uint64_t propagations = 0;
    uint64_t conflicts = 0;

  protected:
    // Parameters, from the solver options at construction.
    double restartMargin;
    double blockingMargin;
    double lbdWindow;
    double trailWindow;
    int32_t firstReduce;
    int32_t reduceIncrement;
    int32_t reduceBonus;
    bool chanseokMode;
    int32_t permanentLbd;
    double varDecay;
    double maxVarDecay;
    double clauseDecay;
    double randomSeed;
    int32_t minimizeMode;
    int32_t phaseSaving;
    bool randomInitialActivity;
    double garbageFraction;
    bool scheduledReduce;
    int32_t restartBase;
    bool lubyRestarts;
    int32_t adaptAt;
    int32_t lubyFactor;
    bool phaseRestart;
    bool fixedPhaseRestart;
    bool forceUnsat;

    // Counters with an effect on the search.
    uint64_t restartConflicts = 0;
    uint64_t reduceRound = 1;
    uint64_t noDecisionConflicts = 0;
    uint64_t lowLbdLearnts = 0;
    uint64_t binaryLearnts = 0;
    uint64_t problemLiterals = 0;  // modular: only the sum with learntLiterals is used
    uint64_t learntLiterals = 0;

    // Search state.
    bool forcedPhaseActive = false;
    double clauseActivityInc = 1.0;
    OccLists<Lit, vec<Watcher>, WatcherDeleted> longWatches;
    OccLists<Lit, vec<Watcher>, WatcherDeleted> binaryWatches;
    vec<ClauseRef> problemClauses;
    vec<ClauseRef> learntClauses;
    vec<ClauseRef> permanentClauses;
    vec<char> savedPolarity;      // 1: negative phase
    vec<signed char> forcedPhase;  // +1, -1 or 0
    vec<char> isDecisionVar;
    vec<Lit> trail;
    vec<int> levelStarts;
    vec<VarInfo> varInfo;
    int propagationHead = 0;
    int lastSimplifyAssigns = -1;
    int64_t simplifyPropagationBudget = 0;
    vec<uint32_t> levelStamps;
    vec<Lit> conflictLevelReasonLits;
    ClauseAllocator clauseArena;
    int32_t reduceInterval;
    BoundedQueue recentTrailSizes;
    BoundedQueue recentLbds;
    float lbdSum = 0.0f;
    vec<char> seenMark;
    vec<Lit> redundancyStack;
    vec<Lit> marksToClear;
    uint32_t levelStamp = 0;
    vec<int> heapScratch;

    // Clause database.
    void attachClause(ClauseRef cr);
    void detachClause(ClauseRef cr);
    void removeClause(ClauseRef cr);
    bool isLocked(ClauseRef cr) const;
    bool satisfied(const Clause& c) const;
    void removeSatisfied(vec<ClauseRef>& cs);
    bool simplify();
    void rebuildOrderHeap();
    void collectGarbageIfWasteful();
    void bumpClauseActivity(Clause& c);

    // Search.
    lbool search(int nofConflicts);
    ClauseRef propagate();
    void analyze(ClauseRef confl, vec<Lit>& outLearnt, int& outBtLevel, unsigned& outLbd);
    bool litRedundant(Lit p, uint32_t abstractLevels);
    void analyzeFinal(Lit p, vec<Lit>& outConflict);
    void cancelUntil(int level);
    Lit pickBranchLit();
    void adaptSolver();
    double nextRandom();
    unsigned computeLbd(const Lit* lits, int n);
    void bumpVarActivity(Var v);
    bool conflictLevelOf(ClauseRef confl, int& conflictLevel);
    void newDecisionLevel() { levelStarts.push(trail.size()); }
    void uncheckedEnqueue(Lit p, int lvl, ClauseRef from) {
        Var x = var(p);
        assignment[x] = lbool(!sign(p));
        varInfo[x].reason = from;
        varInfo[x].level = lvl;
        trail.push_(p);
    }
    uint32_t abstractLevel(Var x) const { return 1u << (uint32_t(level(x)) & 31u); }

    vec<Lit> learntScratch;
};

}  // namespace Corvalt

#endif
