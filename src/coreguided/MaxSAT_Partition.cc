/*
 * Runs in stages driven by split(): init() loads a fresh solver and resets the three index arrays,
 * a graph builder writes vertex numbers into them, the community search groups the vertices, and a
 * partition builder replaces vertex numbers by community numbers while filling the partition
 * lists. The arrays thus change meaning halfway, with -1 standing for "no vertex" and then "no
 * partition". Literal values are read from workingSolver, which split() deletes before returning,
 * so the graph builders work only after init() and before that point.
 */
#include "MaxSAT_Partition.h"

#include <cstdio>
#include <cstdlib>

using namespace Corvalt;

namespace sarnek {

MaxSAT_Partition::~MaxSAT_Partition() {
    delete workingSolver;  // null unless a split was cut short
    delete graph;
    freePartitions();
}

// Use this instead of a bare partitions.clear(), which would drop the elements and leak their
// inner lists. It is harmless on an empty vector, so callers need no check.
void MaxSAT_Partition::freePartitions() {
    for (int i = 0; i < partitions.size(); i++) partitions[i].release();
    partitions.clear(true);
    nPartitions = 0;
}

// A true literal ends the count at once, whatever was counted before: with x unassigned and y
// true, (x or y) gives 0. A clause with all literals false gives 0 too, which can happen to a soft
// clause because soft clauses are not loaded into the solver. Callers treat both cases as not
// live.
int MaxSAT_Partition::unassignedLiterals(ClauseView clause) {
    int n = 0;
    for (int i = 0; i < clause.size(); i++) {
        const lbool v = workingSolver->value(clause[i]);
        if (v == l_True) return 0;
        if (v == l_Undef) n++;
    }
    return n;
}

void MaxSAT_Partition::init() {
    // The flag is shared by all objects, so the generator is seeded once per process with the seed
    // of the first object to get here; later splits continue the same random sequence.
    static bool executed = false;
    if (!executed) {
        srandom(randomSeed);
        executed = true;
    }
    // The null matters beyond cleanup: when graphType selects no builder, split() takes a null
    // graph as the sign to fall back to a single partition.
    delete graph;
    graph = nullptr;
    delete workingSolver;
    workingSolver = newSATSolver();
    // One solver variable per problem variable, created before the clauses, so problem literals
    // and indices are used on the solver unchanged.
    for (int i = 0; i < problem->nVars(); i++) newSATVariable(workingSolver);
    for (int i = 0; i < problem->nHard(); i++) {
        problem->getHardClause(i).clause.copyTo(workingSolver->scratchClause);
        workingSolver->addClause_(workingSolver->scratchClause);
    }
    varPartition.clear(true);
    hardPartition.clear(true);
    softPartition.clear(true);
    varPartition.growTo(problem->nVars(), -1);
    hardPartition.growTo(problem->nHard(), -1);
    softPartition.growTo(problem->nSoft(), -1);
    freePartitions();
}

void MaxSAT_Partition::split(int mode, int graphType) {
    init();
    // Contradictory hard clauses end the split with zero partitions and every index still at -1.
    if (!workingSolver->consistent) {
        delete workingSolver;
        workingSolver = nullptr;
        return;
    }
    if (graphType == 0)
        graph = buildVIGGraph(true);
    else if (graphType == 1)
        graph = buildCVIGGraph(true);
    else if (graphType == 2)
        graph = buildRESGraph(true);

    // Null means that the builder hit the connection limit or that graphType was none of 0, 1 and
    // 2.
    if (graph == nullptr) {
        buildSinglePartition();
    } else {
        // Community numbers index partitions directly, and buildVIGPartitions() sizes its counters
        // by nPartitions, so the count must be stored before either is used.
        nPartitions = communities.findCommunities(mode, graph);
        partitions.growTo(nPartitions);
        if (graphType == 0)
            buildVIGPartitions();
        else if (graphType == 1)
            buildCVIGPartitions();
        else
            buildRESPartitions();
    }
    delete workingSolver;
    workingSolver = nullptr;
}

// Values unassigned, false, unassigned give the entries 0, -1, 1 and the result 2.
int MaxSAT_Partition::numberFreeVariables() {
    int f = 0;
    for (int v = 0; v < problem->nVars(); v++)
        varPartition[v] = workingSolver->value(v) == l_Undef ? f++ : -1;
    return f;
}

// Needs the vertex numbers of numberFreeVariables() still in varPartition. A soft clause of weight
// 6 with 3 free literals adds 2 to each of their vertices, so a variable in no other soft clause
// ends at 3.
void MaxSAT_Partition::vertexWeights(vec<double>& weights) {
    int f = 0;
    for (int v = 0; v < problem->nVars(); v++)
        if (varPartition[v] >= 0) f++;
    weights.clear();
    // Starting at 1 keeps a variable found only in hard clauses from giving its edges weight zero.
    weights.growTo(f, 1.0);
    for (int i = 0; i < problem->nSoft(); i++) {
        const Soft& s = problem->getSoftClause(i);
        const int free = unassignedLiterals(s.clause);
        // Skips clauses that are not live and keeps the division below from dividing by zero.
        if (free == 0) continue;
        const double share = (double)s.weight / free;
        for (int j = 0; j < s.clause.size(); j++)
            if (isFree(s.clause[j])) weights[varPartition[var(s.clause[j])]] += share;
    }
}

// Each clause with b free literals joins every pair of them with the product
// of their vertex weights, scaled by 2 / (b (b - 1)) so that a long clause
// weighs as much in total as a binary one. A clause with fewer than two free
// literals joins nothing.
Graph* MaxSAT_Partition::buildVIGGraph(bool weighted) {
    const int nFree = numberFreeVariables();
    vec<double> vw;
    vertexWeights(vw);
    Graph* g = new Graph(nFree);
    int64_t connections = 0;
    vec<int> freeVars;

    const int nClauses = problem->nHard() + problem->nSoft();
    for (int ci = 0; ci < nClauses; ci++) {
        ClauseView c = ci < problem->nHard() ? problem->getHardClause(ci).clause
                                             : problem->getSoftClause(ci - problem->nHard()).clause;
        const int b = unassignedLiterals(c);
        if (b < 2) continue;
        // Computed in 64 bits because b * (b - 1) can exceed an int. On its own, a clause of 10000
        // free literals gives 49995000 pairs and fits; one of 10001 gives 50005000 and the graph
        // is abandoned.
        const int64_t pairs = (int64_t)b * (b - 1) / 2;
        if (connections + pairs > kMaxConnections) {
            delete g;
            return nullptr;
        }
        connections += pairs;
        freeVars.clear();
        for (int i = 0; i < c.size(); i++)
            if (isFree(c[i])) freeVars.push(varPartition[var(c[i])]);
        // With b = 3 the factor is 1/3, so vertices weighing 3, 1 and 1 get edges of 1, 1 and 1/3.
        // Each pair is added in both directions but counts once towards the limit.
        const double h = 2.0 / ((double)b * (double)(b - 1));
        for (int i = 0; i < freeVars.size(); i++)
            for (int j = i + 1; j < freeVars.size(); j++) {
                const int a = freeVars[i], d = freeVars[j];
                const double w = weighted ? vw[a] * vw[d] * h : 1.0;
                g->addEdge(a, d, w);
                g->addEdge(d, a, w);
            }
    }
    g->mergeDuplicatedEdges();
    return g;
}

Graph* MaxSAT_Partition::buildCVIGGraph(bool weighted) {
    const int nFree = numberFreeVariables();
    vec<double> vw;
    vertexWeights(vw);
    // Clause vertices follow the variables, soft before hard: with 4 free variables, 2 live soft
    // and 3 live hard clauses, the soft ones get 4 and 5, the hard ones 6 to 8, and n ends at 9.
    int n = nFree;
    for (int i = 0; i < problem->nSoft(); i++)
        softPartition[i] = unassignedLiterals(problem->getSoftClause(i).clause) > 0 ? n++ : -1;
    for (int i = 0; i < problem->nHard(); i++)
        hardPartition[i] = unassignedLiterals(problem->getHardClause(i).clause) > 0 ? n++ : -1;

    Graph* g = new Graph(n);
    int64_t connections = 0;
    const int nClauses = problem->nHard() + problem->nSoft();
    for (int ci = 0; ci < nClauses; ci++) {
        const bool hard = ci < problem->nHard();
        const int idx = hard ? ci : ci - problem->nHard();
        const int vertex = hard ? hardPartition[idx] : softPartition[idx];
        if (vertex < 0) continue;
        ClauseView c = hard ? problem->getHardClause(idx).clause : problem->getSoftClause(idx).clause;
        const int f = unassignedLiterals(c);
        if (connections + f > kMaxConnections) {
            printf("c Graph is too large.\n");
            delete g;
            return nullptr;
        }
        connections += f;
        for (int i = 0; i < c.size(); i++) {
            if (!isFree(c[i])) continue;
            const int v = varPartition[var(c[i])];
            // Dividing by f makes the edges of a clause add up to the average weight of its
            // variables, whatever its length: weights 3 and 1 in a binary clause give 1.5 and 0.5.
            const double w = weighted ? vw[v] / f : 1.0;
            g->addEdge(v, vertex, w);
            g->addEdge(vertex, v, w);
        }
    }
    g->mergeDuplicatedEdges();
    return g;
}

// Two clauses are joined when they clash on exactly one free literal, with
// weight 1 / (size of the resolvent over free literals). Partners are found
// through occurrence lists of the live hard clauses and literal marks, so
// soft clauses only ever meet hard ones. A resolvent without free literals
// (a tautological hard clause) joins nothing.
Graph* MaxSAT_Partition::buildRESGraph(bool weighted) {
    // Variables are not vertices of this graph, so they keep -1 and the vars lists of the
    // partitions stay empty in this mode.
    for (int v = 0; v < problem->nVars(); v++) varPartition[v] = -1;
    int n = 0;
    for (int i = 0; i < problem->nSoft(); i++)
        softPartition[i] = unassignedLiterals(problem->getSoftClause(i).clause) > 0 ? n++ : -1;
    for (int i = 0; i < problem->nHard(); i++)
        hardPartition[i] = unassignedLiterals(problem->getHardClause(i).clause) > 0 ? n++ : -1;

    vec<vec<int>> occurs(2 * problem->nVars());
    for (int i = 0; i < problem->nHard(); i++) {
        if (hardPartition[i] < 0) continue;
        ClauseView c = problem->getHardClause(i).clause;
        for (int j = 0; j < c.size(); j++)
            if (isFree(c[j])) occurs[toInt(c[j])].push(i);
    }
    vec<char> mark(2 * problem->nVars(), 0);

    Graph* g = new Graph(n);
    int64_t connections = 0;
    // Joins the clause a (vertex va, fa free literals, marked) with the hard
    // clauses listed under the complements of its literals; hardOnly keeps
    // each hard pair once. False when the graph grew too large.
    auto joinPartners = [&](ClauseView a, int va, int fa, int aIndex, bool hardOnly) {
        for (int i = 0; i < a.size(); i++) {
            if (!isFree(a[i])) continue;
            const vec<int>& list = occurs[toInt(~a[i])];
            for (int k = 0; k < list.size(); k++) {
                const int bIndex = list[k];
                // Skips a itself and the partners with a lower index, which met a when they were
                // the marked clause. Soft clauses pass hardOnly as false: their index counts
                // another list and must not be compared with bIndex.
                if (hardOnly && bIndex <= aIndex) continue;
                ClauseView b = problem->getHardClause(bIndex).clause;
                int clashes = 0, others = 0;
                // For a = (x or y) and b = (not x or y or z), not x clashes, y is shared and
                // already counted in fa, and z is the one other, so the resolvent has 2 - 1 + 1 =
                // 2 literals and the edge weighs 1/2.
                for (int j = 0; j < b.size(); j++) {
                    if (!isFree(b[j])) continue;
                    if (mark[toInt(~b[j])])
                        clashes++;
                    else if (!mark[toInt(b[j])])
                        others++;
                }
                if (clashes == 0) {
                    printf("No way!! There must be at least one!!\n");
                    continue;
                }
                const int resolvent = fa - 1 + others;
                // Two or more clashes make the resolvent a tautology. A resolvent of 0 has to be
                // dropped before the division below.
                if (clashes != 1 || resolvent == 0) continue;
                if (connections + 1 > kMaxConnections) return false;
                connections++;
                const double w = weighted ? 1.0 / resolvent : 1.0;
                const int vb = hardPartition[bIndex];
                g->addEdge(va, vb, w);
                g->addEdge(vb, va, w);
            }
        }
        return true;
    };
    // Marks must be cleared with the clause that set them before the next one is marked, or
    // leftovers would count as clashes or shared literals. The solver's values do not change in
    // between, so both calls touch the same entries.
    auto setMarks = [&](ClauseView c, char value) {
        for (int j = 0; j < c.size(); j++)
            if (isFree(c[j])) mark[toInt(c[j])] = value;
    };

    bool ok = true;
    for (int i = 0; ok && i < problem->nHard(); i++) {
        if (hardPartition[i] < 0) continue;
        ClauseView a = problem->getHardClause(i).clause;
        setMarks(a, 1);
        ok = joinPartners(a, hardPartition[i], unassignedLiterals(a), i, true);
        setMarks(a, 0);
    }
    for (int i = 0; ok && i < problem->nSoft(); i++) {
        if (softPartition[i] < 0) continue;
        ClauseView s = problem->getSoftClause(i).clause;
        setMarks(s, 1);
        ok = joinPartners(s, softPartition[i], unassignedLiterals(s), i, false);
        setMarks(s, 0);
    }
    if (!ok) {
        printf("c Graph is too large.\n");
        delete g;
        return nullptr;
    }
    g->mergeDuplicatedEdges();
    return g;
}

// A clause goes to the partition holding most of its free literals, the
// first to reach that count on ties. Only the counters a clause touched are
// reset, so the pass is linear in the formula whatever the partition count.
void MaxSAT_Partition::buildVIGPartitions() {
    const vec<int>& community = communities.vertexCommunity;
    // Must come before place(), which expects partition numbers in varPartition, and must not be
    // repeated, since a community number would then be looked up as a vertex.
    for (int v = 0; v < problem->nVars(); v++) {
        if (varPartition[v] < 0) continue;
        varPartition[v] = community[varPartition[v]];
        partitions[varPartition[v]].vars.push(v);
    }
    vec<int> count(nPartitions, 0);
    auto place = [&](ClauseView c) {
        // Free literals in partitions 2, 0, 0, 2 give partition 0: it reaches a count of 2 first,
        // and the later tie does not replace it.
        int best = -1, bestCount = 0;
        for (int i = 0; i < c.size(); i++) {
            if (!isFree(c[i])) continue;
            const int p = varPartition[var(c[i])];
            if (++count[p] > bestCount) {
                bestCount = count[p];
                best = p;
            }
        }
        for (int i = 0; i < c.size(); i++)
            if (isFree(c[i])) count[varPartition[var(c[i])]] = 0;
        return best;
    };
    for (int i = 0; i < problem->nSoft(); i++) {
        ClauseView c = problem->getSoftClause(i).clause;
        // Without a free literal place() would return -1, which is no valid index into partitions.
        if (unassignedLiterals(c) == 0) continue;
        softPartition[i] = place(c);
        partitions[softPartition[i]].softs.push(i);
    }
    for (int i = 0; i < problem->nHard(); i++) {
        ClauseView c = problem->getHardClause(i).clause;
        if (unassignedLiterals(c) == 0) continue;
        hardPartition[i] = place(c);
        partitions[hardPartition[i]].hards.push(i);
    }
}

void MaxSAT_Partition::buildCVIGPartitions() {
    const vec<int>& community = communities.vertexCommunity;
    for (int v = 0; v < varPartition.size(); v++)
        if (varPartition[v] >= 0) {
            varPartition[v] = community[varPartition[v]];
            partitions[varPartition[v]].vars.push(v);
        }
    // Clauses are vertices of this graph too, so the same community array covers them and the
    // clause step is shared with the RES case.
    buildRESPartitions();
}

// Expects vertex numbers in both clause arrays and overwrites them, so it can run once per graph.
void MaxSAT_Partition::buildRESPartitions() {
    const vec<int>& community = communities.vertexCommunity;
    for (int i = 0; i < softPartition.size(); i++)
        if (softPartition[i] >= 0) {
            softPartition[i] = community[softPartition[i]];
            partitions[softPartition[i]].softs.push(i);
        }
    for (int i = 0; i < hardPartition.size(); i++)
        if (hardPartition[i] >= 0) {
            hardPartition[i] = community[hardPartition[i]];
            partitions[hardPartition[i]].hards.push(i);
        }
}

// Replaces the vertex numbers that an abandoned graph builder may have left in the arrays. Unlike
// RES partitions, this one lists the free variables as well, and it exists even when nothing is
// live.
void MaxSAT_Partition::buildSinglePartition() {
    freePartitions();
    nPartitions = 1;
    partitions.growTo(1);
    Partition& p = partitions[0];
    for (int v = 0; v < problem->nVars(); v++) {
        varPartition[v] = workingSolver->value(v) == l_Undef ? 0 : -1;
        if (varPartition[v] == 0) p.vars.push(v);
    }
    for (int i = 0; i < problem->nSoft(); i++) {
        softPartition[i] = unassignedLiterals(problem->getSoftClause(i).clause) > 0 ? 0 : -1;
        if (softPartition[i] == 0) p.softs.push(i);
    }
    for (int i = 0; i < problem->nHard(); i++) {
        hardPartition[i] = unassignedLiterals(problem->getHardClause(i).clause) > 0 ? 0 : -1;
        if (hardPartition[i] == 0) p.hards.push(i);
    }
}

}  // namespace sarnek
