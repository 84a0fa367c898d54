/*
 * Keeps two running sums per community, the weight inside it and the degrees of its members, so a
 * move or a score needs no walk over all edges. findCommunities drives the levels: iterate moves
 * vertices, nextIterationGraph folds communities into a smaller graph, and resetInternalData
 * starts over with one community per vertex. The steps share arrays sized for currentGraph, so a
 * reset has to follow each change of that graph.
 */
#include "Graph_Communities.h"

#include <algorithm>
#include <cstdlib>

using Corvalt::vec;

namespace sarnek {

// Two vertices joined by weight 1 in each direction give m = 2: apart they score 2 * (0 - 1/4) =
// -0.5, together 2/2 - 4/4 = 0. Skipping communities without degree also avoids dividing by zero
// in a graph without edges.
double Graph_Communities::modularity() {
    const double m = currentGraph->totalWeight;
    double q = 0;
    for (int c = 0; c < currentGraph->nVertices; c++)
        if (totalDegree[c] > 0) q += internalWeight[c] / m - totalDegree[c] * totalDegree[c] / (m * m);
    return q;
}

void Graph_Communities::resetInternalData() {
    const int n = currentGraph->nVertices;
    communityOf.clear();
    internalWeight.clear();
    totalDegree.clear();
    neighbourWeight.clear();
    neighbourSeen.clear();
    communityRenumber.clear();
    neighbourCommunities.clear();
    communityOf.growTo(n);
    internalWeight.growTo(n);
    totalDegree.growTo(n);
    neighbourWeight.growTo(n, 0.0);
    neighbourSeen.growTo(n, 0);
    communityRenumber.growTo(n, -1);
    for (int v = 0; v < n; v++) {
        communityOf[v] = v;
        internalWeight[v] = currentGraph->selfLoopWeight[v];
        totalDegree[v] = currentGraph->weightedDegree[v];
    }
}

// w is the weight of v's edges into c, self loop excluded. It counts twice because the reverse
// edges lie inside c as well, while the self loop is stored once. Until insert runs, v belongs to
// community -1, which must not be used as an index.
void Graph_Communities::remove(int v, int c, double w) {
    totalDegree[c] -= currentGraph->weightedDegree[v];
    internalWeight[c] -= 2 * w + currentGraph->selfLoopWeight[v];
    communityOf[v] = -1;
}

void Graph_Communities::insert(int v, int c, double w) {
    totalDegree[c] += currentGraph->weightedDegree[v];
    internalWeight[c] += 2 * w + currentGraph->selfLoopWeight[v];
    communityOf[v] = c;
}

// Only the entries the previous call touched are reset, so one move costs
// the vertex's degree plus its number of neighbouring communities.
void Graph_Communities::computeAdjCommunities(int v) {
    for (int i = 0; i < neighbourCommunities.size(); i++) {
        const int c = neighbourCommunities[i];
        neighbourWeight[c] = 0;
        neighbourSeen[c] = 0;
    }
    neighbourCommunities.clear();
    const int own = communityOf[v];
    // The own community is listed even if no neighbour is in it, so staying is a candidate and its
    // weight is defined.
    neighbourCommunities.push(own);
    neighbourSeen[own] = 1;
    const vec<int>& adj = currentGraph->adjacency[v];
    const vec<double>& ws = currentGraph->edgeWeights[v];
    for (int i = 0; i < adj.size(); i++) {
        const int t = adj[i];
        // A self loop moves along with v, and remove and insert account for it separately.
        if (t == v) continue;
        const int c = communityOf[t];
        if (!neighbourSeen[c]) {
            neighbourSeen[c] = 1;
            neighbourCommunities.push(c);
        }
        neighbourWeight[c] += ws[i];
    }
}

bool Graph_Communities::iterate() {
    const int n = currentGraph->nVertices;
    const double m = currentGraph->totalWeight;
    double qCur = modularity();

    vec<int> order(n);
    for (int i = 0; i < n; i++) order[i] = i;
    for (int i = 0; i < n - 1; i++) {
        const int j = i + rand() % (n - i);
        std::swap(order[i], order[j]);
    }

    // Without edges every gain would be 0/0; nothing can move.
    if (!(m > 0)) return false;

    bool moved = false;
    for (;;) {
        for (int i = 0; i < n; i++) {
            const int v = order[i];
            const int c0 = communityOf[v];
            const double k = currentGraph->weightedDegree[v] / m;
            computeAdjCommunities(v);
            // Taking v out first keeps its own degree out of totalDegree[c0], so staying and
            // leaving are judged alike. The neighbour weights had to be collected before this,
            // while v still had a community.
            remove(v, c0, neighbourWeight[c0]);
            int best = c0;
            double bestGain = 0;
            for (int j = 0; j < neighbourCommunities.size(); j++) {
                const int c = neighbourCommunities[j];
                // This is the modularity gain of joining c without the common factor 2/m. With
                // weight 1, totalDegree 1 and k = 1/2 the value is 0.5. Only a strictly larger
                // gain replaces the best, so ties go to the community listed first, and v returns
                // to c0 when no gain is positive.
                const double gain = neighbourWeight[c] - totalDegree[c] * k;
                if (gain > bestGain) {
                    best = c;
                    bestGain = gain;
                }
            }
            insert(v, best, neighbourWeight[best]);
            if (best != c0) moved = true;
        }
        const double qNew = modularity();
        // A pass below the threshold ends the loop but keeps its moves, and they still count in
        // the result.
        if (qNew - qCur > 0.000001)
            qCur = qNew;
        else
            break;
    }
    return moved;
}

// Parallel edges between two communities are summed with a dense
// accumulator and a list of the targets touched, emitted in ascending order.
Graph* Graph_Communities::nextIterationGraph() {
    const int n = currentGraph->nVertices;
    // The array first counts members, then holds the new dense numbers: communities 0, 2, 2 give
    // counts 1, 0, 2 and numbers 0, -1, 1.
    for (int c = 0; c < n; c++) communityRenumber[c] = 0;
    for (int v = 0; v < n; v++) communityRenumber[communityOf[v]]++;
    nCommunities = 0;
    for (int c = 0; c < n; c++)
        if (communityRenumber[c] != 0)
            communityRenumber[c] = nCommunities++;
        else
            communityRenumber[c] = -1;

    communityMembers.clear(true);
    communityMembers.growTo(nCommunities);
    for (int v = 0; v < n; v++) communityMembers[communityRenumber[communityOf[v]]].push(v);

    Graph* g = new Graph(nCommunities);
    vec<double> sum(nCommunities, 0.0);
    vec<char> touched(nCommunities, 0);
    vec<int> keys;
    for (int ci = 0; ci < nCommunities; ci++) {
        keys.clear();
        const vec<int>& members = communityMembers[ci];
        for (int i = 0; i < members.size(); i++) {
            const int v = members[i];
            const vec<int>& adj = currentGraph->adjacency[v];
            const vec<double>& ws = currentGraph->edgeWeights[v];
            for (int j = 0; j < adj.size(); j++) {
                // Edges within a community get key ci and become its self loop, both directions
                // included: a connection of weight 3 between two members adds 6. That matches
                // internalWeight, and the total weight carries over to the next level.
                const int key = communityRenumber[communityOf[adj[j]]];
                if (!touched[key]) {
                    touched[key] = 1;
                    keys.push(key);
                }
                sum[key] += ws[j];
            }
        }
        std::sort(keys.begin(), keys.end());
        for (int i = 0; i < keys.size(); i++) {
            const int key = keys[i];
            g->addEdge(ci, key, sum[key]);
            sum[key] = 0;
            touched[key] = 0;
        }
    }
    g->mergeDuplicatedEdges();
    return g;
}

int Graph_Communities::findCommunities(int mode, Graph* g) {
    (void)mode;
    if (currentGraph != nullptr && currentGraph != g) delete currentGraph;  // an earlier run's result
    currentGraph = g;
    vertexCommunity.clear();
    vertexCommunity.growTo(g->nVertices);
    for (int u = 0; u < g->nVertices; u++) vertexCommunity[u] = u;
    resetInternalData();
    int level = 0;
    for (;;) {
        const bool moved = iterate();
        modularityScore = modularity();
        level++;
        Graph* next = nextIterationGraph();
        if (level >= 2) delete currentGraph;  // made by the previous aggregation, never g
        // vertexCommunity[u] names u's vertex in the current level. If that is 4, communityOf[4]
        // is 2 and 2 was renumbered to 1, u ends in community 1. This has to precede the reset,
        // which overwrites both lookup arrays.
        for (int u = 0; u < g->nVertices; u++)
            vertexCommunity[u] = communityRenumber[communityOf[vertexCommunity[u]]];
        currentGraph = next;
        resetInternalData();
        if (level >= 2 && !moved) break;
    }
    return nCommunities;
}

}  // namespace sarnek
