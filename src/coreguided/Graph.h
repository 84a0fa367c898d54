// A weighted graph as adjacency lists of directed edges.
//
// The formula partitioning builds one from a formula (every undirected
// connection is stored as two directed edges of equal weight) and the
// community detection aggregates it level by level. Weights are positive and
// finite; degrees and the total weight are kept up to date by addEdge so the
// modularity computations never have to walk the lists.
#ifndef SARNEK_GRAPH_H
#define SARNEK_GRAPH_H

#include "Vec.h"

namespace sarnek {

class Graph {
  public:
    // n isolated vertices 0 .. n-1 (none when n <= 0).
    explicit Graph(int n);
    ~Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // One directed edge; the reverse edge is a second call.
    void addEdge(int from, int to, double w);
    // Repeated targets of a vertex become one edge carrying their summed
    // weight, at the place of the first occurrence. Degrees, self loops and
    // the total weight do not change.
    void mergeDuplicatedEdges();

    int nVertices;
    Corvalt::vec<Corvalt::vec<int>> adjacency;
    Corvalt::vec<Corvalt::vec<double>> edgeWeights;
    Corvalt::vec<double> weightedDegree;
    double totalWeight;
    Corvalt::vec<double> selfLoopWeight;
};

}  // namespace sarnek

#endif
