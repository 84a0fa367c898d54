// Weighted graphs and community detection: merged parallel edges, the
// pinned results on graphs whose communities do not depend on the random
// vertex order, and the invariants of the community graph on random graphs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Graph.h"
#include "Graph_Communities.h"

using namespace sarnek;

namespace {

// An undirected edge is stored once in each direction, so it adds 2 * w to the total weight of the
// graph.
void connect(Graph& g, int a, int b, double w) {
    g.addEdge(a, b, w);
    g.addEdge(b, a, w);
}

// Adds up parallel entries, so the result is the same before and after merging; it is 0 if there
// is no edge.
double edgeWeight(const Graph& g, int from, int to) {
    double w = 0;
    for (int i = 0; i < g.adjacency[from].size(); i++)
        if (g.adjacency[from][i] == to) w += g.edgeWeights[from][i];
    return w;
}

}  // namespace

TEST(Graph, RepeatedTargetsMergeAtTheirFirstOccurrence) {
    Graph g(3);
    g.addEdge(0, 2, 1.5);
    g.addEdge(0, 1, 1.0);
    g.addEdge(0, 2, 2.0);
    g.addEdge(0, 0, 0.25);
    g.addEdge(0, 1, 3.0);
    g.addEdge(0, 0, 0.25);
    // Merging adds the weights of equal targets and keeps the order of first occurrence: 1.5 + 2.0
    // for target 2, 1.0 + 3.0 for target 1 and 0.25 + 0.25 for the self-loop. A self-loop counts
    // once in the degree, so vertex 0 has 3.5 + 4.0 + 0.5 = 8.
    g.mergeDuplicatedEdges();
    ASSERT_EQ(g.adjacency[0].size(), 3);
    EXPECT_EQ(g.adjacency[0][0], 2);
    EXPECT_EQ(g.adjacency[0][1], 1);
    EXPECT_EQ(g.adjacency[0][2], 0);
    EXPECT_DOUBLE_EQ(g.edgeWeights[0][0], 3.5);
    EXPECT_DOUBLE_EQ(g.edgeWeights[0][1], 4.0);
    EXPECT_DOUBLE_EQ(g.edgeWeights[0][2], 0.5);
    EXPECT_DOUBLE_EQ(g.weightedDegree[0], 8.0);
    EXPECT_DOUBLE_EQ(g.selfLoopWeight[0], 0.5);
    EXPECT_DOUBLE_EQ(g.totalWeight, 8.0);
    EXPECT_EQ(g.adjacency[1].size(), 0);
}

TEST(Communities, EmptyAndEdgelessGraphs) {
    for (int n : {0, 1, 5}) {
        Graph g(n);
        Graph_Communities c;
        EXPECT_EQ(c.findCommunities(1, &g), n);
        ASSERT_NE(c.currentGraph, nullptr);
        EXPECT_EQ(c.currentGraph->nVertices, n);
        EXPECT_EQ(c.currentGraph->totalWeight, 0.0);
        for (int v = 0; v < n; v++) EXPECT_EQ(c.vertexCommunity[v], v);
        // Modularity divides by the total weight, which is 0 here, so this case must give a plain
        // 0 and not NaN.
        EXPECT_EQ(c.modularityScore, 0.0);
    }
}

TEST(Communities, TwoJoinedVerticesBecomeOne) {
    for (double w : {1.0, 0.125, 7.5}) {
        Graph g(2);
        connect(g, 0, 1, w);
        Graph_Communities c;
        EXPECT_EQ(c.findCommunities(1, &g), 1);
        EXPECT_EQ(c.vertexCommunity[0], 0);
        EXPECT_EQ(c.vertexCommunity[1], 0);
        // The single community holds all the weight: 2w / 2w - (2w / 2w)^2 = 0.
        EXPECT_NEAR(c.modularityScore, 0.0, 1e-12);
        const Graph& cg = *c.currentGraph;
        ASSERT_EQ(cg.nVertices, 1);
        // Both directions of the edge now fall inside the community and become one self-loop,
        // which keeps the total weight.
        EXPECT_DOUBLE_EQ(cg.selfLoopWeight[0], 2 * w);
        EXPECT_DOUBLE_EQ(cg.totalWeight, 2 * w);
        // The input graph is the caller's and stays as it was.
        EXPECT_EQ(g.adjacency[0].size(), 1);
        EXPECT_DOUBLE_EQ(g.totalWeight, 2 * w);
    }
}

// Two 4-cliques joined by one light edge: whatever the order, the cliques are
// the communities, numbered by their lowest vertex.
TEST(Communities, TwoCliquesWithABridge) {
    for (unsigned seed : {0u, 1u, 2u, 3u, 4u}) {
        srandom(seed);
        Graph g(8);
        for (int base : {0, 4})
            for (int i = 0; i < 4; i++)
                for (int j = i + 1; j < 4; j++) connect(g, base + i, base + j, 1.0);
        connect(g, 3, 4, 0.5);
        Graph_Communities c;
        ASSERT_EQ(c.findCommunities(1, &g), 2);
        for (int v = 0; v < 8; v++) EXPECT_EQ(c.vertexCommunity[v], v < 4 ? 0 : 1) << v;
        const Graph& cg = *c.currentGraph;
        // A 4-clique has six edges, each stored twice, hence 12.
        EXPECT_DOUBLE_EQ(cg.selfLoopWeight[0], 12.0);
        EXPECT_DOUBLE_EQ(cg.selfLoopWeight[1], 12.0);
        EXPECT_DOUBLE_EQ(edgeWeight(cg, 0, 1), 0.5);
        EXPECT_DOUBLE_EQ(edgeWeight(cg, 1, 0), 0.5);
        EXPECT_DOUBLE_EQ(cg.totalWeight, g.totalWeight);
        // Here m is 12 + 12 + 2 * 0.5 = 25. Each clique has degree 12.5, half of the total, so the
        // modularity is 2 * (0.48 - 0.25) = 0.46.
        const double m = g.totalWeight;
        EXPECT_NEAR(c.modularityScore, 2 * (12.0 / m - 12.5 * 12.5 / (m * m)), 1e-12);
    }
}

// Random graphs, walked level by level through the steps and then through
// findCommunities: local moving never lowers the modularity, aggregation
// keeps it, and the community graph carries exactly the input's weights.
TEST(Communities, RandomGraphInvariants) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; round++) {
        const int n = 2 + (int)(rng() % 40);
        Graph g(n);
        const int edges = (int)(rng() % (3 * n));
        for (int e = 0; e < edges; e++) {
            const int a = (int)(rng() % n), b = (int)(rng() % n);
            const double w = 1 + (double)(rng() % 3);
            // A self-loop is added once; connect would store it twice and double its weight.
            if (a == b)
                g.addEdge(a, a, w);
            else
                connect(g, a, b, w);
        }
        g.mergeDuplicatedEdges();

        // Without edges the modularity formula would divide by zero, so such graphs go only
        // through findCommunities below.
        if (g.totalWeight > 0) {
            Graph_Communities steps;
            // The graph is only borrowed. Every change of currentGraph has to be followed by
            // resetInternalData, since the community data belongs to the graph it was set up for.
            steps.currentGraph = &g;
            steps.resetInternalData();
            // Holds the latest graph made in the loop, which the test must free. It starts as null
            // so that the borrowed input graph is not deleted.
            Graph* made = nullptr;
            for (int level = 0; level < 20; level++) {
                const double before = steps.modularity();
                const bool moved = steps.iterate();
                const double after = steps.modularity();
                EXPECT_GE(after, before - 1e-9);
                // The next graph is built from the current one, so the previous graph can be
                // deleted only afterwards.
                Graph* next = steps.nextIterationGraph();
                delete made;
                made = next;
                steps.currentGraph = next;
                steps.resetInternalData();
                // After the reset each vertex of the new graph is its own community, which
                // describes the same partition and so must score the same.
                EXPECT_NEAR(steps.modularity(), after, 1e-9);
                if (!moved) break;
            }
            // Cleared first so that steps does not hold a pointer to a deleted graph.
            steps.currentGraph = nullptr;
            delete made;
        }

        Graph_Communities c;
        const int k = c.findCommunities(1, &g);
        ASSERT_EQ(c.vertexCommunity.size(), n);
        const Graph& cg = *c.currentGraph;
        ASSERT_EQ(cg.nVertices, k);
        // Counts the vertices per community, to show that the numbers 0 to k - 1 are all in use.
        std::vector<int> members(k, 0);
        for (int v = 0; v < n; v++) {
            ASSERT_GE(c.vertexCommunity[v], 0);
            ASSERT_LT(c.vertexCommunity[v], k);
            members[c.vertexCommunity[v]]++;
        }
        for (int x : members) EXPECT_GT(x, 0);
        // Recomputes the community graph straight from the input edges. The diagonal collects
        // edges inside a community in both directions, which is what its self-loop must weigh.
        std::vector<std::vector<double>> between(k, std::vector<double>(k, 0.0));
        for (int v = 0; v < n; v++)
            for (int i = 0; i < g.adjacency[v].size(); i++)
                between[c.vertexCommunity[v]][c.vertexCommunity[g.adjacency[v][i]]] += g.edgeWeights[v][i];
        for (int a = 0; a < k; a++) {
            EXPECT_NEAR(cg.selfLoopWeight[a], between[a][a], 1e-9);
            for (int b = 0; b < k; b++) EXPECT_NEAR(edgeWeight(cg, a, b), between[a][b], 1e-9);
        }
        EXPECT_NEAR(cg.totalWeight, g.totalWeight, 1e-9);
        EXPECT_TRUE(std::isfinite(c.modularityScore));
    }
}
