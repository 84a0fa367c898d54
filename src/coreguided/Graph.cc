/*
 * Stores each edge as entry i of two parallel lists, target and weight, while addEdge keeps the
 * running sums, and folds repeated targets together in place.
 */
#include "Graph.h"

using Corvalt::vec;

namespace sarnek {

Graph::Graph(int n) : nVertices(n > 0 ? n : 0), totalWeight(0) {
    adjacency.growTo(nVertices);
    edgeWeights.growTo(nVertices);
    weightedDegree.growTo(nVertices, 0.0);
    selfLoopWeight.growTo(nVertices, 0.0);
}

void Graph::addEdge(int from, int to, double w) {
    adjacency[from].push(to);
    edgeWeights[from].push(w);
    weightedDegree[from] += w;
    totalWeight += w;
    // A self loop enters the degree once: addEdge(2, 2, 3.0) raises degree, total and self loop by
    // 3 each.
    if (from == to) selfLoopWeight[from] += w;
}

void Graph::mergeDuplicatedEdges() {
    vec<double> sum(nVertices, 0.0);
    vec<char> seen(nVertices, 0);
    vec<int> targets;
    for (int v = 0; v < nVertices; v++) {
        vec<int>& adj = adjacency[v];
        vec<double>& ws = edgeWeights[v];
        targets.clear();
        for (int i = 0; i < adj.size(); i++) {
            const int t = adj[i];
            if (!seen[t]) {
                seen[t] = 1;
                targets.push(t);
            }
            sum[t] += ws[i];
        }
        // Targets 5, 7, 5 with weights 1, 2, 3 become 5, 7 with 4, 2. The sums are complete before
        // anything is overwritten, and zeroing here readies both arrays for the next vertex.
        for (int i = 0; i < targets.size(); i++) {
            const int t = targets[i];
            adj[i] = t;
            ws[i] = sum[t];
            sum[t] = 0;
            seen[t] = 0;
        }
        adj.shrink(adj.size() - targets.size());
        ws.shrink(ws.size() - targets.size());
    }
}

}  // namespace sarnek
