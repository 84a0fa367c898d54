// Community detection by multi-level modularity optimisation.
//
// Each level moves single vertices to the neighbouring community with the
// best modularity gain (in a random order drawn once per level) until a pass
// no longer raises the modularity noticeably, then aggregates every community
// into one vertex of the next level's graph. The first level is always
// followed by a second; the search stops at the first level (from the second
// on) in which no vertex moves.
//
// Results: the community of every vertex of the input graph, the number of
// communities, and the last aggregated graph, whose vertex c is community c,
// whose edges carry the summed weights between communities and whose self
// loops carry the weight inside them.
//
// The random order comes from the process-wide rand(), so the communities
// depend on what was drawn before (the partitioning seeds it once).
#ifndef SARNEK_GRAPH_COMMUNITIES_H
#define SARNEK_GRAPH_COMMUNITIES_H

#include "Graph.h"

namespace sarnek {

class Graph_Communities {
  public:
    Graph_Communities() = default;
    // The community graph of the last run is owned here.
    ~Graph_Communities() { delete currentGraph; }
    Graph_Communities(const Graph_Communities&) = delete;
    Graph_Communities& operator=(const Graph_Communities&) = delete;

    // Divides g (which stays the caller's and is not changed) into
    // communities; returns their number. mode has no effect.
    int findCommunities(int mode, Graph* g);

    int nCommunities = 0;
    double modularityScore = 0;
    Corvalt::vec<int> vertexCommunity;
    Graph* currentGraph = nullptr;

    // Per vertex / community of the current level.
    Corvalt::vec<int> communityOf;
    Corvalt::vec<Corvalt::vec<int>> communityMembers;
    Corvalt::vec<double> internalWeight;
    Corvalt::vec<double> totalDegree;
    Corvalt::vec<double> neighbourWeight;
    Corvalt::vec<int> neighbourCommunities;
    Corvalt::vec<char> neighbourSeen;
    Corvalt::vec<int> communityRenumber;

    // The steps of findCommunities.
    void resetInternalData();
    bool iterate();
    void computeAdjCommunities(int v);
    Graph* nextIterationGraph();
    double modularity();
    void remove(int v, int c, double w);
    void insert(int v, int c, double w);
};

}  // namespace sarnek

#endif
