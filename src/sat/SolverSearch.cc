// The search of the solver: solve_ under assumptions and budgets, the CDCL
// loop, propagation, conflict analysis, backtracking, decisions, restarts and
// the one-time adaptation of the strategy.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Solver.h"
#include "Zuzi.h"

namespace Corvalt {

// Park-Miller style generator, private to each solver. The quotient is
// truncated in double: for every state the integer version handles this is
// bit-identical, and for the states it cannot (huge seeds) the state is put
// back into [0, M) instead of drifting out of range.
double Solver::nextRandom() {
    const double M = 2147483647.0;
    double s = randomSeed * 1389796.0;
    s -= std::trunc(s / M) * M;
    if (!(s >= 0.0 && s < M)) {
        if (!std::isfinite(s)) {
            s = 91648253.0;
        } else {
            s = std::fmod(s, M);
            if (s < 0.0) s += M;
            if (s >= M) s = 0.0;
        }
    }
    randomSeed = s;
    return s / M;
}

double Solver::luby(double y, int64_t x) {
    int64_t size = 1;
    int seq = 0;
    while (size < x + 1) {
        seq++;
        size = 2 * size + 1;
    }
    while (size - 1 != x) {
        size = (size - 1) >> 1;
        seq--;
        x = x % size;
    }
    return std::pow(y, seq);
}

void Solver::bumpVarActivity(Var v) {
    if ((activity[v] += varActivityInc) > 1e100) {
        for (int i = 0; i < nVars(); i++) activity[i] *= 1e-100;
        varActivityInc *= 1e-100;
    }
    if (orderHeap.contains(v)) orderHeap.raise(v);
}

// Distinct decision levels among the literals, counted with a fresh stamp so
// the per-level array never needs clearing. On wrap-around of the stamp the
// array is cleared once.
unsigned Solver::computeLbd(const Lit* lits, int n) {
    if (++levelStamp == 0) {
        for (int i = 0; i < levelStamps.size(); i++) levelStamps[i] = 0;
        levelStamp = 1;
    }
    unsigned nb = 0;
    for (int i = 0; i < n; i++) {
        int l = level(var(lits[i]));
        if (levelStamps[l] != levelStamp) {
            levelStamps[l] = levelStamp;
            nb++;
        }
    }
    return nb;
}

// Backtracking keeps the literals whose level is at or below the target even
// when they sit above higher levels on the trail (units learnt under
// chronological backtracking, implications at a lower level); they are put
// back in their old order and propagated again.
void Solver::cancelUntil(int lvl) {
    if (decisionLevel() <= lvl) return;
    scratchClause.clear();
    const int start = levelStarts[lvl];
    const int topStart = levelStarts.last();
    for (int c = trail.size() - 1; c >= start; c--) {
        Lit p = trail[c];
        Var x = var(p);
        if (varInfo[x].level <= lvl) {
            scratchClause.push(p);
        } else {
            assignment[x] = l_Undef;
            if (phaseSaving > 1 || (phaseSaving == 1 && c > topStart)) savedPolarity[x] = char(sign(p));
            if (isDecisionVar[x] && !orderHeap.contains(x)) orderHeap.insert(x);
        }
    }
    propagationHead = start;
    trail.shrink_(trail.size() - start);
    levelStarts.shrink_(levelStarts.size() - lvl);
    for (int k = scratchClause.size() - 1; k >= 0; k--) trail.push_(scratchClause[k]);
    scratchClause.clear();
}

// Unit propagation. Binary clauses are handled from their own lists through
// the blocker alone. Long clauses keep the two watched literals in positions
// 0 and 1; a true blocker skips the clause without touching the arena.
// Below the current decision level (chronological backtracking) an implied
// literal takes the highest level of the clause's false literals, and the
// watch moves to the literal holding it, so the clause is revisited when that
// level is undone.
ClauseRef Solver::propagate() {
    ClauseRef confl = ClauseRef_Undef;
    int numProps = 0;
    longWatches.cleanAll();
    binaryWatches.cleanAll();

    // Neither the arena nor the assignment array moves during propagation;
    // holding their addresses locally spares reloads after every store.
    uint32_t* const arena = clauseArena.base();
    lbool* const assigns = assignment.data();
    VarInfo* const info = varInfo.data();
    auto val = [assigns](Lit p) { return assigns[var(p)] ^ sign(p); };
    const int dl = decisionLevel();

    while (propagationHead < trail.size()) {
        const Lit p = trail[propagationHead++];
        const int pLevel = info[var(p)].level;
        numProps++;

        {
            vec<Watcher>& bs = binaryWatches[p];
            const Watcher* b = bs.begin();
            const Watcher* bend = bs.end();
            for (; b != bend; b++) {
                const Lit imp = b->blocker;
                const lbool v = val(imp);
                if (v == l_False) return b->cref;
                if (v == l_Undef) uncheckedEnqueue(imp, pLevel, b->cref);
            }
        }

        vec<Watcher>& ws = longWatches[p];
        const Lit falseLit = ~p;
        Watcher* i = ws.begin();
        Watcher* j = i;
        Watcher* const end = ws.end();
        while (i != end) {
            const Lit blocker = i->blocker;
            if (val(blocker) == l_True) {
                *j++ = *i++;
                continue;
            }
            const ClauseRef cr = i->cref;
            Clause& c = ClauseAllocator::at(arena, cr);
            Lit* lits = c.lits();
            if (lits[0] == falseLit) {
                lits[0] = lits[1];
                lits[1] = falseLit;
            }
            i++;
            const Lit first = lits[0];
            Watcher w;
            w.cref = cr;
            w.blocker = first;
            if (first != blocker && val(first) == l_True) {
                *j++ = w;
                continue;
            }

            const int sz = c.size();
            int k = 2;
            while (k < sz && val(lits[k]) == l_False) k++;
            if (k < sz) {
                lits[1] = lits[k];
                lits[k] = falseLit;
                longWatches[~lits[1]].push(w);
                continue;
            }

            if (val(first) == l_False) {
                *j++ = w;
                confl = cr;
                propagationHead = trail.size();
                while (i != end) *j++ = *i++;
                break;
            }

            if (pLevel == dl) {
                *j++ = w;
                uncheckedEnqueue(first, pLevel, cr);
                continue;
            }
            int maxLevel = pLevel;
            int maxIdx = 1;
            for (int m = 2; m < sz; m++) {
                int l = info[var(lits[m])].level;
                if (l > maxLevel) {
                    maxLevel = l;
                    maxIdx = m;
                }
            }
            if (maxIdx != 1) {
                lits[1] = lits[maxIdx];
                lits[maxIdx] = falseLit;
                longWatches[~lits[1]].push(w);
            } else {
                *j++ = w;
            }
            uncheckedEnqueue(first, maxLevel, cr);
        }
        ws.shrink_(int(end - j));
    }
    propagations += numProps;
    simplifyPropagationBudget -= numProps;
    return confl;
}

// First-UIP analysis at the conflict level. Learnt reasons met on the way
// have their LBD recomputed; a clause whose LBD drops is protected from the
// next reduction or, in Chanseok mode, made permanent. The phase each
// variable had in the conflict is recorded for the forced phase after the
// next restart. It stays one long function: it is a hot loop of the search.
void Solver::analyze(ClauseRef confl, vec<Lit>& out, int& outBt, unsigned& outLbd) {
    int pathC = 0;
    Lit p = lit_Undef;
    out.clear();
    out.push(lit_Undef);
    int index = trail.size() - 1;
    const int conflictLevel = level(var(clauseArena[confl][0]));

    for (;;) {
        Clause& c = clauseArena[confl];
        if (c.learnt()) {
            bumpClauseActivity(c);
            if (c.lbd() > 2) {
                unsigned nb = computeLbd(c.lits(), c.size());
                if (nb + 1 < c.lbd()) {
                    if (int64_t(c.lbd()) <= int64_t(protectedLbdBound)) c.setCanBeDeleted(false);
                    if (chanseokMode && int64_t(nb) <= int64_t(permanentLbd)) {
                        // A clause the adaptation already moved to the
                        // permanent list is not in the learnt list any more;
                        // it only loses its flag.
                        const uint32_t k = c.listPosition();
                        if (k != Clause::kNotListed) {
                            assert(learntClauses[int(k)] == confl);
                            const ClauseRef moved = learntClauses.last();
                            learntClauses[int(k)] = moved;
                            clauseArena[moved].setListPosition(k);
                            learntClauses.pop();
                            permanentClauses.push(confl);
                            c.setListPosition(Clause::kNotListed);
                        }
                        c.setLearnt(false);
                    } else {
                        c.setLbd(nb);
                    }
                }
            }
        }

        for (int j = (p == lit_Undef) ? 0 : 1; j < c.size(); j++) {
            const Lit q = c[j];
            const Var v = var(q);
            if (seenMark[v] || level(v) == 0) continue;
            bumpVarActivity(v);
            forcedPhase[v] = sign(q) ? 1 : -1;
            seenMark[v] = 1;
            if (level(v) >= conflictLevel) {
                pathC++;
                ClauseRef r = reason(v);
                if (r != ClauseRef_Undef && clauseArena[r].learnt()) conflictLevelReasonLits.push(q);
            } else {
                out.push(q);
            }
        }

        while (!(seenMark[var(trail[index])] && level(var(trail[index])) >= conflictLevel)) index--;
        p = trail[index];
        index--;
        pathC--;
        seenMark[var(p)] = 0;
        confl = reason(var(p));
        if (pathC <= 0) break;
        Clause& r = clauseArena[confl];
        if (r.size() == 2 && value(r[0]) == l_False) {
            Lit t = r[0];
            r[0] = r[1];
            r[1] = t;
        }
    }
    out[0] = ~p;

    // Minimisation of the literals below the conflict level.
    out.copyTo(marksToClear);
    int i, j;
    if (minimizeMode == 2) {
        uint32_t levelsMask = 0;
        for (i = 1; i < out.size(); i++) levelsMask |= abstractLevel(var(out[i]));
        for (i = j = 1; i < out.size(); i++)
            if (reason(var(out[i])) == ClauseRef_Undef || !litRedundant(out[i], levelsMask)) out[j++] = out[i];
    } else if (minimizeMode == 1) {
        for (i = j = 1; i < out.size(); i++) {
            Var x = var(out[i]);
            if (reason(x) == ClauseRef_Undef) {
                out[j++] = out[i];
                continue;
            }
            const Clause& c = clauseArena[reason(x)];
            for (int k = c.size() == 2 ? 0 : 1; k < c.size(); k++) {
                Var y = var(c[k]);
                if (!seenMark[y] && level(y) > 0) {
                    out[j++] = out[i];
                    break;
                }
            }
        }
    } else {
        i = j = out.size();
    }
    out.shrink(i - j);

    if (out.size() == 1) {
        outBt = 0;
    } else {
        int maxI = 1;
        for (int k = 2; k < out.size(); k++)
            if (level(var(out[k])) > level(var(out[maxI]))) maxI = k;
        Lit t = out[maxI];
        out[maxI] = out[1];
        out[1] = t;
        outBt = level(var(t));
    }

    outLbd = computeLbd(out.data(), out.size());

    // Variables implied at the conflict level by clauses of better LBD than
    // the new one get a second bump.
    for (int k = 0; k < conflictLevelReasonLits.size(); k++) {
        Var v = var(conflictLevelReasonLits[k]);
        if (clauseArena[reason(v)].lbd() < outLbd) bumpVarActivity(v);
    }
    conflictLevelReasonLits.clear();

    for (int k = 0; k < marksToClear.size(); k++) seenMark[var(marksToClear[k])] = 0;
}

// Whether p is implied by the other marked literals, exploring reasons
// depth-first but only through levels that occur in the learnt clause.
//
// The order of this search, and with it the set of reasons it visits, is
// part of the solver's behaviour: visiting a binary reason puts its true
// literal first, and when that clause later is a conflict with both literals
// on one level, that order decides which variable analyze bumps first (and so
// the heap order among equal activities). A search that remembers verdicts
// across the calls of one analysis returns the same answers but visits other
// reasons: after a failure this search explores the same subtrees again,
// under other marks, and can reach reasons it did not reach the first time.
// The runs then diverge within a few thousand conflicts.
bool Solver::litRedundant(Lit p, uint32_t levelsMask) {
    redundancyStack.clear();
    redundancyStack.push(p);
    const int top = marksToClear.size();
    while (redundancyStack.size() > 0) {
        Lit q = redundancyStack.last();
        redundancyStack.pop();
        Clause& c = clauseArena[reason(var(q))];
        if (c.size() == 2 && value(c[0]) == l_False) {
            Lit t = c[0];
            c[0] = c[1];
            c[1] = t;
        }
        for (int i = 1; i < c.size(); i++) {
            const Lit l = c[i];
            const Var v = var(l);
            if (seenMark[v] || level(v) == 0) continue;
            if (reason(v) != ClauseRef_Undef && (abstractLevel(v) & levelsMask) != 0) {
                seenMark[v] = 1;
                redundancyStack.push(l);
                marksToClear.push(l);
            } else {
                for (int k = top; k < marksToClear.size(); k++) seenMark[var(marksToClear[k])] = 0;
                marksToClear.shrink(marksToClear.size() - top);
                return false;
            }
        }
    }
    return true;
}

// The assumptions responsible for p being false. Facts of level 0 (which
// chronological backtracking can leave above level 1 on the trail) are
// consequences of the clauses alone and contribute no assumption.
void Solver::analyzeFinal(Lit p, vec<Lit>& out) {
    out.clear();
    out.push(p);
    if (decisionLevel() == 0) return;
    seenMark[var(p)] = 1;
    for (int i = trail.size() - 1; i >= levelStarts[0]; i--) {
        Var x = var(trail[i]);
        if (!seenMark[x]) continue;
        if (level(x) > 0) {
            if (reason(x) == ClauseRef_Undef) {
                out.push(~trail[i]);
            } else {
                const Clause& c = clauseArena[reason(x)];
                for (int j = c.size() == 2 ? 0 : 1; j < c.size(); j++)
                    if (level(var(c[j])) > 0) seenMark[var(c[j])] = 1;
            }
        }
        seenMark[x] = 0;
    }
    seenMark[var(p)] = 0;
}

// Decision: an occasional random variable, else the most active one. The
// phase follows, in this order, the run-wide optimistic target marks, the
// preferred polarity under the conservative switch, the forced phase of the
// first descent after a restart, and the saved phase.
//
// The draw is made even when random decisions are off: the generator also
// gives the initial activity of variables added later, the draw at phase
// restarts and the random decisions of later calls with a nonzero frequency
// (mutation sampling raises it for a while), which all must see the same
// values whatever the frequency was before.
Lit Solver::pickBranchLit() {
    Var next = var_Undef;
    double r = nextRandom();
    if (randomVarFreq > r && !orderHeap.empty()) {
        int idx = int(nextRandom() * orderHeap.size());
        if (idx >= orderHeap.size()) idx = orderHeap.size() - 1;
        next = orderHeap[idx];
    }
    while (next == var_Undef || value(next) != l_Undef || !isDecisionVar[next]) {
        if (orderHeap.empty()) return lit_Undef;
        next = orderHeap.removeBest();
    }

    Zuzi* zuzi = Zuzi::Instance();
    if (zuzi->optimistic && next < zuzi->targetVarMarks.size() && zuzi->targetVarMarks[next]) return mkLit(next, true);
    if (zuzi->conservative && next < preferredPolarity.size()) return mkLit(next, !(preferredPolarity[next] == l_True));
    if (forceUnsat && forcedPhaseActive && forcedPhase[next] != 0) return mkLit(next, forcedPhase[next] < 0);
    return mkLit(next, savedPolarity[next] != 0);
}

// After adapt-confs conflicts the solver looks at how the search went and
// switches strategy once: few decisions per conflict point to a problem that
// wants aggressive clause keeping; few conflicts without decisions favour
// Luby restarts with slow decay; many suggest a permanent-clause strategy.
void Solver::adaptSolver() {
    float decPerConf = float(decisions) / float(conflicts);
    bool reinit = decPerConf <= 1.2;
    if (reinit) {
        chanseokMode = true;
        permanentLbd = 4;
        scheduledReduce = true;
        reduceInterval = 2000;
        firstReduce = 2000;
        reduceIncrement = 0;
        reduceRound = conflicts / 2000 + 1;
    }
    uint64_t d = lowLbdLearnts - binaryLearnts;
    bool adjusted = reinit;
    if (noDecisionConflicts < 30000) {
        lubyRestarts = true;
        lubyFactor = 100;
        varDecay = maxVarDecay = 0.999;
        adjusted = true;
    } else if (noDecisionConflicts >= 54401) {
        chanseokMode = true;
        scheduledReduce = true;
        permanentLbd = 3;
        firstReduce = 30000;
        varDecay = maxVarDecay = 0.99;
        phaseRestart = true;
        adjusted = true;
    }
    if (d > 20000) {
        varDecay = maxVarDecay = 0.91;
        adjusted = true;
    }
    if (adjusted) {
        recentLbds.clear();
        lbdSum = 0.0f;
        restartConflicts = 0;
        if (chanseokMode) {
            int i, j;
            for (i = j = 0; i < learntClauses.size(); i++) {
                ClauseRef cr = learntClauses[i];
                Clause& c = clauseArena[cr];
                if (int64_t(c.lbd()) <= int64_t(permanentLbd)) {
                    c.setListPosition(Clause::kNotListed);
                    permanentClauses.push(cr);
                } else {
                    c.setListPosition(uint32_t(j));
                    learntClauses[j++] = cr;
                }
            }
            learntClauses.shrink(i - j);
        }
    }
    if (reinit) {
        for (int i = 0; i < learntClauses.size(); i++) removeClause(learntClauses[i]);
        learntClauses.clear();
        collectGarbageIfWasteful();
    }
}

// Finds the level of a conflict. Returns false when the conflict needs no
// analysis: the clause is false at level 0 (conflictLevel is set to -1), or
// its highest level is held by one literal, so undoing that level lets the
// clause propagate without learning (conflictLevel holds that level).
bool Solver::conflictLevelOf(ClauseRef confl, int& conflictLevel) {
    Clause& c = clauseArena[confl];
    const int dl = decisionLevel();
    if (level(var(c[0])) == dl && level(var(c[1])) == dl) {
        conflictLevel = dl == 0 ? -1 : dl;
        return dl != 0;
    }
    int maxLevel = level(var(c[0]));
    int maxIdx = 0;
    int count = 1;
    for (int k = 1; k < c.size(); k++) {
        int l = level(var(c[k]));
        if (l > maxLevel) {
            maxLevel = l;
            maxIdx = k;
            count = 1;
        } else if (l == maxLevel) {
            count++;
        }
    }
    if (maxIdx != 0) {
        const Lit old0 = c[0];
        c[0] = c[maxIdx];
        c[maxIdx] = old0;
        if (maxIdx >= 2) {
            // The new first literal takes over the watch of the old one.
            // The erase keeps the order of the other watchers, which is the
            // order propagation visits them in. Only conflicts whose highest
            // level is on no watched literal get here (chronological
            // backtracking leaves lower-level literals to propagate): a few
            // hundred per 100,000 conflicts with it on, rarely if ever
            // without it.
            vec<Watcher>& ws = longWatches[~old0];
            int i = 0;
            while (i < ws.size() && ws[i].cref != confl) i++;
            assert(i < ws.size());
            for (; i + 1 < ws.size(); i++) ws[i] = ws[i + 1];
            ws.pop();
            Watcher w;
            w.cref = confl;
            w.blocker = c[1];
            longWatches[~c[0]].push(w);
        }
    }
    if (maxLevel == 0) {
        conflictLevel = -1;
        return false;
    }
    conflictLevel = maxLevel;
    return count != 1;
}

// The CDCL loop; it stays one long function, as the solver's hottest path.
lbool Solver::search(int nofConflicts) {
    int64_t conflictsThisSearch = 0;
    bool decidedSinceConflict = false;
    vec<Lit>& learnt = learntScratch;

    for (;;) {
        ClauseRef confl = propagate();
        if (confl != ClauseRef_Undef) {
            forcedPhaseActive = false;
            if (!decidedSinceConflict) noDecisionConflicts++;
            conflicts++;
            restartConflicts++;
            conflictsThisSearch++;
            if (conflicts % 5000 == 0 && varDecay < maxVarDecay) varDecay += 0.01;

            int conflictLevel;
            if (!conflictLevelOf(confl, conflictLevel)) {
                if (conflictLevel < 0) return l_False;
                if (conflictLevel - 1 < decisionLevel()) cancelUntil(conflictLevel - 1);
                decidedSinceConflict = false;
                continue;
            }

            if (adaptAt > 0 && conflicts == uint64_t(adaptAt)) {
                cancelUntil(0);
                adaptSolver();
                adaptAt = 0;
                return l_Undef;
            }

            recentTrailSizes.push(uint32_t(trail.size()));
            if (restartConflicts > 10000 && recentLbds.isFull() &&
                double(trail.size()) > blockingMargin * double(recentTrailSizes.average()))
                recentLbds.clear();

            int bt;
            unsigned lbd;
            analyze(confl, learnt, bt, lbd);

            recentLbds.push(lbd);
            lbdSum += float(lbd);

            int target = bt;
            if ((chronoConflictThreshold < 0 || conflicts >= uint64_t(chronoConflictThreshold)) &&
                chronoLevelThreshold >= 0 && decisionLevel() - bt >= chronoLevelThreshold)
                target = conflictLevel - 1;
            if (target < decisionLevel()) cancelUntil(target);

            if (learnt.size() == 1) {
                uncheckedEnqueue(learnt[0], 0, ClauseRef_Undef);
            } else {
                ClauseRef cr;
                if (chanseokMode && int64_t(lbd) <= int64_t(permanentLbd)) {
                    cr = clauseArena.alloc(learnt, false);
                    permanentClauses.push(cr);
                } else {
                    cr = clauseArena.alloc(learnt, true);
                    clauseArena[cr].setLbd(lbd);
                    clauseArena[cr].setListPosition(uint32_t(learntClauses.size()));
                    learntClauses.push(cr);
                    bumpClauseActivity(clauseArena[cr]);
                }
                if (lbd <= 2) lowLbdLearnts++;
                if (learnt.size() == 2) binaryLearnts++;
                attachClause(cr);
                uncheckedEnqueue(learnt[0], bt, cr);
            }

            varActivityInc *= 1 / varDecay;
            clauseActivityInc *= 1 / clauseDecay;
            decidedSinceConflict = false;
            continue;
        }

        // Restart test.
        bool restart;
        if (lubyRestarts)
            restart = conflictsThisSearch >= nofConflicts;
        else
            restart = recentLbds.isFull() &&
                      double(recentLbds.average()) * restartMargin > double(lbdSum / float(restartConflicts));
        if (restart) {
            recentLbds.clear();
            forcedPhaseActive = true;
            if (phaseRestart || fixedPhaseRestart) nextRandom();
            cancelUntil(0);
            return l_Undef;
        }

        if (decisionLevel() == 0 && !simplify()) return l_False;

        // Reduction schedule. With an interval of 0 (firstReduceDB=0) there
        // is no round to compute; the schedule then fires whenever learnt
        // clauses exist, until the interval grows.
        bool reduce;
        if (scheduledReduce)
            reduce = conflicts >= uint64_t(reduceInterval > 0 ? reduceInterval : 0) * reduceRound &&
                     learntClauses.size() > 0;
        else
            reduce = chanseokMode && learntClauses.size() > firstReduce;
        if (reduce) {
            reduceRound = reduceInterval > 0 ? conflicts / uint64_t(reduceInterval) + 1 : 1;
            reduceDB();
            reduceInterval = int32_t(std::min<int64_t>(INT32_MAX, int64_t(reduceInterval) + reduceIncrement));
        }

        Lit next = lit_Undef;
        while (decisionLevel() < assumptions.size()) {
            Lit p = assumptions[decisionLevel()];
            if (value(p) == l_True) {
                newDecisionLevel();
            } else if (value(p) == l_False) {
                analyzeFinal(~p, conflict);
                return l_False;
            } else {
                next = p;
                break;
            }
        }
        if (next == lit_Undef) {
            decisions++;
            next = pickBranchLit();
            if (next == lit_Undef) return l_True;
        }
        newDecisionLevel();
        uncheckedEnqueue(next, decisionLevel(), ClauseRef_Undef);
        decidedSinceConflict = true;
    }
}

lbool Solver::solve_(bool, bool) {
    model.clear();
    conflict.clear();
    if (!consistent) return l_False;

    // Levels are indexed up to the number of assumptions plus the number of
    // variables (true assumptions open empty levels, duplicates included).
    levelStamps.growTo(nVars() + assumptions.size() + 1, 0);

    lbool status = l_Undef;
    int64_t restarts = 0;
    for (;;) {
        int nofConflicts = 0;
        if (lubyRestarts) {
            double n = luby(restartBase, restarts) * lubyFactor;
            nofConflicts = n < 2147483647.0 ? int(n) : INT_MAX;
        }
        status = search(nofConflicts);
        if (status != l_Undef) break;
        if (conflictBudget >= 0 && int64_t(conflicts) >= conflictBudget) break;
        if (higherLevelConflictBudget >= 0 && int64_t(conflicts) >= higherLevelConflictBudget) break;
        if (propagationBudget >= 0 && int64_t(propagations) >= propagationBudget) break;
        restarts++;
    }

    if (status == l_True) {
        model.growTo(nVars());
        for (int i = 0; i < nVars(); i++) model[i] = value(i);
    } else if (status == l_False && conflict.size() == 0) {
        consistent = false;
    }
    cancelUntil(0);
    return status;
}

}  // namespace Corvalt
