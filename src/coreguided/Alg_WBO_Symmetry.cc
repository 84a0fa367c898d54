// Symmetry breaking between the relaxation literals of intersecting cores.
//
// Two soft clauses that shared an earlier core c and meet again in the core
// just relaxed can pay for those two cores either way round. For the soft
// clauses of core c in the order they were logged (positions i < m), the
// clause (~first's core-c literal | ~second's latest literal) keeps one of
// the two orders. Each variable pair gets at most one clause over the run,
// and the run adds at most symmetryLimit of them.
//
// The pairs are the (i, m > i) pairs of per-core lists that grow by one entry
// per logged soft clause. Only the pairs ending at a new entry are new, so
// each entry is paired with the earlier entries of its cores and nothing is
// scanned twice; the clauses and their order (which decides where the limit
// cuts) are those of a full rescan after every entry.
#include <algorithm>
#include <cassert>

#include "Alg_WBO.h"

using namespace Corvalt;

namespace sarnek {

void WBO::initSymmetry() {
    for (int i = 0; i < problem->nSoft(); i++) {
        coresOfSoft.push();
        relaxLitsOfSoft.push();
    }
}

void WBO::symmetryLog(int soft) {
    if (nbSymmetryClauses >= symmetryLimit) return;
    coresOfSoft.growTo(soft + 1);
    relaxLitsOfSoft.growTo(soft + 1);
    coresOfSoft[soft].push(nbUnsatCalls);
    relaxLitsOfSoft[soft].push(problem->getSoftClause(soft).relaxationLits.last());
    if (coresOfSoft[soft].size() >= 2) multiCoreSofts.push(soft);
}

void WBO::addSymmetryClause(Lit earlier, Lit later) {
    int a = var(earlier), b = var(later);
    if (a > b) std::swap(a, b);
    const uint64_t key = ((uint64_t)(uint32_t)a << 32) | (uint32_t)b;
    if (!emittedSymmetryPairs.insert(key).second) return;
    symmetryClause.clear();
    symmetryClause.push(~earlier);
    symmetryClause.push(~later);
    problem->addHardClause(symmetryClause);
    nbSymmetryClauses++;
}

void WBO::symmetryBreaking() {
    if (multiCoreSofts.size() > 0 && nbSymmetryClauses < symmetryLimit) {
        // Core numbers run from 1 to nbUnsatCalls.
        litsInCore.growTo(nbUnsatCalls + 1);
        coreRank.growTo(nbUnsatCalls + 1, -1);
        assert(coreRank.size() == litsInCore.size());
        touchedCores.clear();
        bool full = false;
        for (int e = 0; e < multiCoreSofts.size() && !full; e++) {
            const int s = multiCoreSofts[e];
            const vec<int>& cores = coresOfSoft[s];
            const vec<Lit>& lits = relaxLitsOfSoft[s];
            const int k = cores.size();
            const Lit latest = lits[k - 1];

            // Every core of s but its last, in the order the cores were first
            // touched in this call: a full rescan visits them in that order,
            // and the order decides where the limit cuts.
            entryPositions.clear();
            for (int j = 0; j < k - 1; j++) {
                const int c = cores[j];
                if (c >= coreRank.size()) {
                    litsInCore.growTo(c + 1);
                    coreRank.growTo(c + 1, -1);
                }
                if (coreRank[c] < 0) {
                    coreRank[c] = touchedCores.size();
                    touchedCores.push(c);
                }
                entryPositions.push(j);
            }
            std::sort(entryPositions.begin(), entryPositions.end(),
                      [&](int x, int y) { return coreRank[cores[x]] < coreRank[cores[y]]; });

            // New pairs: the earlier entries of each core with s's latest
            // literal.
            for (int t = 0; t < entryPositions.size() && !full; t++) {
                const vec<Lit>& earlier = litsInCore[cores[entryPositions[t]]];
                for (int i = 0; i < earlier.size(); i++) {
                    addSymmetryClause(earlier[i], latest);
                    if (nbSymmetryClauses >= symmetryLimit) {
                        full = true;
                        break;
                    }
                }
            }
            for (int j = 0; j < k - 1; j++) litsInCore[cores[j]].push(lits[j]);
        }
        for (int t = 0; t < touchedCores.size(); t++) {
            litsInCore[touchedCores[t]].clear();
            coreRank[touchedCores[t]] = -1;
        }
        touchedCores.clear();
    }
    multiCoreSofts.clear();
}

}  // namespace sarnek
