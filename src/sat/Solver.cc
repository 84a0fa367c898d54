// Solver construction, variables, the clause database and its maintenance:
// adding clauses, learnt-clause reduction, level-0 simplification and
// garbage collection. The search itself is in SolverSearch.cc.
#include "Solver.h"

#include <climits>

#include "Sort.h"
#include "SolverOptions.h"

namespace Corvalt {

namespace {

// Interval arithmetic saturates: the increments come from options that may
// be as large as INT32_MAX, and a wrapped interval would make every decision
// trigger a reduction.
int32_t saturatingAdd(int32_t a, int32_t b) {
    int64_t s = int64_t(a) + int64_t(b);
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return int32_t(s);
}

int32_t saturatingTrunc(double d) {
    if (!(d < 2147483647.0)) return INT32_MAX;
    if (d < -2147483648.0) return INT32_MIN;
    return int32_t(d);
}

}  // namespace

Solver::Solver()
    : longWatches(WatcherDeleted(clauseArena)),
      binaryWatches(WatcherDeleted(clauseArena)),
      clauseArena(ClauseAllocator::kInitialWords) {
    restartMargin = opt_K;
    blockingMargin = opt_R;
    lbdWindow = opt_szLBDQueue;
    trailWindow = opt_szTrailQueue;
    firstReduce = opt_firstReduceDB;
    chanseokMode = opt_chanseok;
    reduceIncrement = chanseokMode ? 0 : int32_t(opt_incReduceDB);
    reduceBonus = chanseokMode ? 0 : int32_t(opt_specialIncReduceDB);
    protectedLbdBound = opt_minLBDFrozenClause;
    permanentLbd = opt_co;
    varDecay = opt_var_decay;
    maxVarDecay = opt_max_var_decay;
    clauseDecay = opt_cla_decay;
    randomVarFreq = opt_rnd_freq;
    randomSeed = opt_rnd_seed;
    minimizeMode = opt_ccmin_mode;
    phaseSaving = opt_phase_saving;
    randomInitialActivity = opt_rnd_init;
    garbageFraction = opt_gc_frac;
    chronoConflictThreshold = opt_confl_to_chrono;
    chronoLevelThreshold = opt_chrono;
    scheduledReduce = opt_gr;
    restartBase = saturatingTrunc(opt_rinc);
    lubyRestarts = opt_luby;
    adaptAt = opt_adapt_confs;
    lubyFactor = opt_luby_factor;
    phaseRestart = int32_t(opt_phase_restart) != 0;
    fixedPhaseRestart = opt_fix_phas_rest;
    forceUnsat = opt_forceunsat;

    recentLbds.initSize(int(lbdWindow));
    recentTrailSizes.initSize(int(trailWindow));
    reduceInterval = firstReduce;
}

Solver::~Solver() {}

Var Solver::newVar(bool polarity, bool decision) {
    Var v = nVars();
    checkNewVariable(v);
    longWatches.init(mkLit(v, false));
    longWatches.init(mkLit(v, true));
    binaryWatches.init(mkLit(v, false));
    binaryWatches.init(mkLit(v, true));
    assignment.push(l_Undef);
    VarInfo info;
    info.reason = ClauseRef_Undef;
    info.level = 0;
    varInfo.push(info);
    activity.push(randomInitialActivity ? nextRandom() * 0.00001 : 0.0);
    seenMark.push(0);
    levelStamps.push(0);
    savedPolarity.push(char(polarity));
    forcedPhase.push(0);
    isDecisionVar.push(0);
    trail.capacity(int64_t(v) + 1);
    if (decision) {
        isDecisionVar[v] = 1;
        if (!orderHeap.contains(v)) orderHeap.insert(v);
    }
    return v;
}

bool Solver::addClause_(vec<Lit>& ps) {
    assert(decisionLevel() == 0);
    if (!consistent) return false;

    // Sort, then drop false and repeated literals; a true literal or a
    // complementary pair means the clause adds nothing.
    sort(ps);
    Lit p = lit_Undef;
    int i, j;
    for (i = j = 0; i < ps.size(); i++) {
        if (value(ps[i]) == l_True || ps[i] == ~p) return true;
        if (value(ps[i]) != l_False && ps[i] != p) ps[j++] = p = ps[i];
    }
    ps.shrink(i - j);

    if (ps.size() == 0) {
        consistent = false;
        return false;
    }
    if (ps.size() == 1) {
        uncheckedEnqueue(ps[0], 0, ClauseRef_Undef);
        consistent = propagate() == ClauseRef_Undef;
        return consistent;
    }
    ClauseRef cr = clauseArena.alloc(ps, false);
    problemClauses.push(cr);
    attachClause(cr);
    return true;
}

void Solver::attachClause(ClauseRef cr) {
    const Clause& c = clauseArena[cr];
    assert(c.size() > 1);
    Watcher w0, w1;
    w0.cref = w1.cref = cr;
    w0.blocker = c[1];
    w1.blocker = c[0];
    auto& lists = c.size() == 2 ? binaryWatches : longWatches;
    lists[~c[0]].push(w0);
    lists[~c[1]].push(w1);
    if (c.learnt())
        learntLiterals += c.size();
    else
        problemLiterals += c.size();
}

// Detaching is lazy: the two watcher lists are only marked, and cleaned in
// bulk before the next propagation.
void Solver::detachClause(ClauseRef cr) {
    const Clause& c = clauseArena[cr];
    auto& lists = c.size() == 2 ? binaryWatches : longWatches;
    lists.markDirty(~c[0]);
    lists.markDirty(~c[1]);
    if (c.learnt())
        learntLiterals -= c.size();
    else
        problemLiterals -= c.size();
}

// A clause is locked while it is the reason of an assignment. Binary reasons
// may hold their implied literal in either position.
bool Solver::isLocked(ClauseRef cr) const {
    const Clause& c = clauseArena[cr];
    if (value(c[0]) == l_True && reason(var(c[0])) == cr) return true;
    return c.size() == 2 && value(c[1]) == l_True && reason(var(c[1])) == cr;
}

void Solver::removeClause(ClauseRef cr) {
    Clause& c = clauseArena[cr];
    detachClause(cr);
    for (int k = 0; k < (c.size() == 2 ? 2 : 1); k++)
        if (value(c[k]) == l_True && reason(var(c[k])) == cr) varInfo[var(c[k])].reason = ClauseRef_Undef;
    c.mark(1);
    clauseArena.free(cr);
}

bool Solver::satisfied(const Clause& c) const {
    for (int i = 0; i < c.size(); i++)
        if (value(c[i]) == l_True) return true;
    return false;
}

void Solver::bumpClauseActivity(Clause& c) {
    float act = float(double(c.activity()) + clauseActivityInc);
    c.setActivity(act);
    if (act > 1e20) {
        for (int i = 0; i < learntClauses.size(); i++) {
            Clause& d = clauseArena[learntClauses[i]];
            d.setActivity(float(double(d.activity()) * 1e-20));
        }
        clauseActivityInc *= 1e-20;
        // A clause that the adaptation made permanent keeps its learnt flag
        // but is no longer in the learnt list; scale it too, or it would stay
        // above the limit and rescale the whole list at every bump.
        if (c.activity() > 1e20) c.setActivity(float(double(c.activity()) * 1e-20));
    }
}

// Learnt-clause reduction: sort the learnt list so the least useful clauses
// come first (high LBD, then low activity; binary clauses last) and delete
// about half of it, sparing glue clauses, binary clauses, reasons and the
// clauses whose LBD improved since the last reduction.
namespace {

struct ReduceDBLt {
    const ClauseAllocator& ca;
    explicit ReduceDBLt(const ClauseAllocator& a) : ca(a) {}
    bool operator()(ClauseRef x, ClauseRef y) const {
        const Clause& a = ca[x];
        const Clause& b = ca[y];
        if (a.size() > 2 && b.size() == 2) return true;
        if (b.size() > 2 && a.size() == 2) return false;
        if (a.size() == 2 && b.size() == 2) return false;
        if (a.lbd() > b.lbd()) return true;
        if (a.lbd() < b.lbd()) return false;
        return a.activity() < b.activity();
    }
};

struct ReduceDBActLt {
    const ClauseAllocator& ca;
    explicit ReduceDBActLt(const ClauseAllocator& a) : ca(a) {}
    bool operator()(ClauseRef x, ClauseRef y) const {
        const Clause& a = ca[x];
        const Clause& b = ca[y];
        if (a.size() > 2 && b.size() == 2) return true;
        if (b.size() > 2 && a.size() == 2) return false;
        if (a.size() == 2 && b.size() == 2) return false;
        return a.activity() < b.activity();
    }
};

}  // namespace

void Solver::reduceDB() {
    vec<ClauseRef>& ls = learntClauses;
    if (chanseokMode)
        sort(ls, ReduceDBActLt(clauseArena));
    else
        sort(ls, ReduceDBLt(clauseArena));

    // Many good clauses: wait longer before the next reduction.
    if (!chanseokMode && ls.size() > 0) {
        if (clauseArena[ls[ls.size() / 2]].lbd() <= 3) reduceInterval = saturatingAdd(reduceInterval, reduceBonus);
        if (clauseArena[ls.last()].lbd() <= 5) reduceInterval = saturatingAdd(reduceInterval, reduceBonus);
    }

    int limit = ls.size() / 2;
    int i, j;
    for (i = j = 0; i < ls.size(); i++) {
        ClauseRef cr = ls[i];
        Clause& c = clauseArena[cr];
        if (c.lbd() > 2 && c.size() > 2 && c.canBeDeleted() && !isLocked(cr) && i < limit) {
            removeClause(cr);
        } else {
            if (!c.canBeDeleted()) limit++;
            c.setCanBeDeleted(true);
            c.setListPosition(uint32_t(j));
            ls[j++] = cr;
        }
    }
    ls.shrink(i - j);
    collectGarbageIfWasteful();
}

void Solver::removeSatisfied(vec<ClauseRef>& cs) {
    int i, j;
    for (i = j = 0; i < cs.size(); i++) {
        if (satisfied(clauseArena[cs[i]]))
            removeClause(cs[i]);
        else
            cs[j++] = cs[i];
    }
    cs.shrink(i - j);
}

void Solver::rebuildOrderHeap() {
    heapScratch.clear();
    for (Var v = 0; v < nVars(); v++)
        if (isDecisionVar[v] && value(v) == l_Undef) heapScratch.push(v);
    orderHeap.rebuild(heapScratch);
}

// Level-0 simplification: drop the clauses satisfied by top-level facts.
// It only pays off when new facts exist and enough propagation has happened
// since the last run, so both are tested first.
bool Solver::simplify() {
    assert(decisionLevel() == 0);
    if (!consistent) return false;
    if (propagate() != ClauseRef_Undef) {
        consistent = false;
        return false;
    }
    if (nAssigns() == lastSimplifyAssigns || simplifyPropagationBudget > 0) return true;

    removeSatisfied(learntClauses);
    for (int i = 0; i < learntClauses.size(); i++) clauseArena[learntClauses[i]].setListPosition(uint32_t(i));
    removeSatisfied(permanentClauses);
    removeSatisfied(problemClauses);
    collectGarbageIfWasteful();
    rebuildOrderHeap();

    lastSimplifyAssigns = nAssigns();
    simplifyPropagationBudget = int64_t(problemLiterals + learntLiterals);
    return true;
}

void Solver::collectGarbageIfWasteful() {
    if (double(clauseArena.wasted()) > double(clauseArena.size()) * garbageFraction) garbageCollect();
}

void Solver::garbageCollect() {
    uint32_t live = clauseArena.size() >= clauseArena.wasted() ? clauseArena.size() - clauseArena.wasted() : 0;
    ClauseAllocator to(live);
    relocAll(to);
    to.moveTo(clauseArena);
}

void Solver::relocAll(ClauseAllocator& to) {
    longWatches.cleanAll();
    binaryWatches.cleanAll();

    for (Var v = 0; v < nVars(); v++) {
        for (int s = 0; s < 2; s++) {
            Lit p = mkLit(v, s);
            vec<Watcher>& ws = longWatches[p];
            for (int k = 0; k < ws.size(); k++) clauseArena.reloc(ws[k].cref, to);
            vec<Watcher>& bs = binaryWatches[p];
            for (int k = 0; k < bs.size(); k++) clauseArena.reloc(bs[k].cref, to);
        }
    }

    // Reasons: every live reason is locked. A reason that is neither moved
    // nor locked would name a clause that no longer exists; it is dropped
    // rather than left pointing into freed memory.
    for (int i = 0; i < trail.size(); i++) {
        Var v = var(trail[i]);
        ClauseRef& r = varInfo[v].reason;
        if (r == ClauseRef_Undef) continue;
        if (clauseArena[r].relocated() || isLocked(r))
            clauseArena.reloc(r, to);
        else
            r = ClauseRef_Undef;
    }

    for (int i = 0; i < learntClauses.size(); i++) clauseArena.reloc(learntClauses[i], to);
    for (int i = 0; i < permanentClauses.size(); i++) clauseArena.reloc(permanentClauses[i], to);
    for (int i = 0; i < problemClauses.size(); i++) clauseArena.reloc(problemClauses[i], to);
}

void Solver::raiseActivity(Var v, double amount) {
    activity[v] = amount + activity[v];
    if (activity[v] > 1e100) {
        for (int j = 0; j < nVars(); j++) activity[j] *= 1e-100;
        varActivityInc *= 1e-100;
    }
    if (orderHeap.contains(v)) orderHeap.raise(v);
}

}  // namespace Corvalt
