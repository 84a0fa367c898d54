// Formula partitioning and partitioned MSU3: the graph weights of the three
// graph types, the size limit, where clauses land, the guide tree (shapes,
// ties, ownership of its nodes), the orders of the sequential strategies,
// sizes of 10^5 partitions, and the refusals of the search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Alg_PartMSU3.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;
using namespace harness;

namespace {

using Formula = FormulaTable;

using TreeNode = PartMSU3::TreeNode;

struct Probe : PartMSU3 {
    explicit Probe(const Formula& in, int graph = 2, int strategy = 2, int card = 1)
: PartMSU3([=] {
              AlgorithmSettings s;
              s.graphType = graph;
              s.partitionStrategy = strategy;
              s.cardinality = card;
              return s;
          }()) {
        Zuzi* z = Zuzi::Instance();
        z->print_every_model = 0;
        z->conservative = false;
        z->conservative_use_all_vars = false;
        problem = build(in);
        upperBound = problem->getSumWeights();
        printModelAtEnd = true;
    }
    // Partitions given by their sizes, with the community graph's edges.
    struct Shape {
        int softs, hards, vars;
    };
    Probe(const std::vector<Shape>& shapes, const std::vector<std::tuple<int, int, double>>& edges)
        : Probe(Formula{}) {
        nPartitions = (int)shapes.size();
        partitions.growTo(nPartitions);
        int soft = 0;
        for (int p = 0; p < nPartitions; p++) {
            for (int i = 0; i < shapes[p].softs; i++) partitions[p].softs.push(soft++);
            for (int i = 0; i < shapes[p].hards; i++) partitions[p].hards.push(i);
            for (int i = 0; i < shapes[p].vars; i++) partitions[p].vars.push(i);
        }
        Graph* g = new Graph(nPartitions);
        for (const auto& e : edges) {
            g->addEdge(std::get<0>(e), std::get<1>(e), std::get<2>(e));
            if (std::get<0>(e) != std::get<1>(e)) g->addEdge(std::get<1>(e), std::get<0>(e), std::get<2>(e));
        }
        g->mergeDuplicatedEdges();
        communities.currentGraph = g;
    }
    using PartMSU3::bringInNext;
    using PartMSU3::broughtIn;
    using PartMSU3::order;
    using PartMSU3::sequentialPos;
};

Formula unitSofts(int n) {
    Formula f;
    f.vars = n;
    for (int i = 1; i <= n; i++) f.soft.push_back({1, {i}});
    return f;
}

template <class T>
std::vector<T> toStd(const vec<T>& v) {
    return std::vector<T>(v.begin(), v.end());
}

double weight(const Graph& g, int from, int to) {
    double w = 0;
    for (int i = 0; i < g.adjacency[from].size(); i++)
        if (g.adjacency[from][i] == to) w += g.edgeWeights[from][i];
    return w;
}

void expectFinite(const Graph& g) {
    for (int v = 0; v < g.nVertices; v++)
        for (int i = 0; i < g.edgeWeights[v].size(); i++) {
            EXPECT_TRUE(std::isfinite(g.edgeWeights[v][i]));
            EXPECT_GT(g.edgeWeights[v][i], 0);
        }
    EXPECT_TRUE(std::isfinite(g.totalWeight));
}

// Checks the guide tree hanging off the queue's leaves, and frees every node
// exactly once. Returns the root's parts (empty without a root).
std::vector<int> checkAndFreeTree(const PartMSU3& alg, std::deque<TreeNode*>& queue) {
    std::set<TreeNode*> leaves(queue.begin(), queue.end());
    EXPECT_EQ(leaves.size(), queue.size()) << "a leaf queued twice";
    std::map<TreeNode*, std::vector<TreeNode*>> children;
    std::set<TreeNode*> all(leaves);
    for (TreeNode* leaf : leaves)
        for (TreeNode* n = leaf; n->parent != nullptr; n = n->parent) {
            if (all.insert(n->parent).second || true) {
                auto& c = children[n->parent];
                if (std::find(c.begin(), c.end(), n) == c.end()) c.push_back(n);
            }
        }
    std::vector<TreeNode*> roots;
    for (TreeNode* n : all) {
        if (n->parent == nullptr) roots.push_back(n);
        if (leaves.count(n)) {
            EXPECT_EQ(children.count(n), 0u) << "a leaf with children";
            continue;
        }
        auto& c = children[n];
        EXPECT_EQ(c.size(), 2u) << "an inner node without two children";
        if (c.size() == 2) {
            std::vector<int> a = toStd(c[0]->parts), b = toStd(c[1]->parts), ab = a, ba = b;
            ab.insert(ab.end(), b.begin(), b.end());
            ba.insert(ba.end(), a.begin(), a.end());
            std::vector<int> p = toStd(n->parts);
            EXPECT_TRUE(p == ab || p == ba) << "a parent's parts are not its children's";
        }
    }
    std::vector<int> rootParts;
    if (!all.empty()) {
        EXPECT_EQ(roots.size(), 1u);
        if (!roots.empty()) rootParts = toStd(roots[0]->parts);
    }
    // The leaves partition exactly the partitions with soft clauses.
    std::vector<int> seen(alg.nPartitions, 0);
    for (TreeNode* leaf : leaves)
        for (int p : leaf->parts) seen[p]++;
    for (int p = 0; p < alg.nPartitions; p++) {
        const int expected = alg.nPartitions == 1 || alg.partitions[p].softs.size() > 0 ? 1 : 0;
        EXPECT_EQ(seen[p], expected) << "partition " << p;
    }
    for (TreeNode* n : all) delete n;
    queue.clear();
    return rootParts;
}

std::vector<std::vector<int>> leafParts(const std::deque<TreeNode*>& queue) {
    std::vector<std::vector<int>> out;
    for (TreeNode* n : queue) out.push_back(toStd(n->parts));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Graphs of a formula.

// Soft (1 2 3) and hard (1 2): the variables weigh 1 + 1/3 each, plus 1 for
// x3 from the soft (-4 3), live with its one free literal (x4 is fixed),
// which joins nothing. The hard pair gets the product of the weights, each
// soft pair a third of it; pairs met twice are one edge.
TEST(PartitionGraphs, VariableInteractionWeights) {
    Formula f;
    f.vars = 4;
    f.hard = {{1, 2}, {4}};
    f.soft = {{1, {1, 2, 3}}, {1, {-4, 3}}};
    Probe p(f);
    p.init();
    Graph* g = p.buildVIGGraph(true);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->nVertices, 3);  // variable 4 is fixed
    const double vw = 1 + 1.0 / 3, vw3 = vw + 1;
    EXPECT_DOUBLE_EQ(weight(*g, 0, 1), vw * vw + vw * vw / 3);
    EXPECT_DOUBLE_EQ(weight(*g, 1, 0), vw * vw + vw * vw / 3);
    EXPECT_DOUBLE_EQ(weight(*g, 0, 2), vw * vw3 / 3);
    EXPECT_DOUBLE_EQ(weight(*g, 2, 1), vw * vw3 / 3);
    EXPECT_EQ(g->adjacency[0].size(), 2);
    EXPECT_EQ(g->adjacency[2].size(), 2);
    EXPECT_DOUBLE_EQ(g->totalWeight, 2 * (vw * vw + vw * vw / 3 + 2 * vw * vw3 / 3));
    expectFinite(*g);
    EXPECT_EQ(p.varPartition[3], -1);
    delete g;
}

// Variables 0..F-1, then live soft clauses, then live hard clauses; each
// clause is joined to its free variables with the variable's weight shared
// among the clause's free literals.
TEST(PartitionGraphs, ClauseVariableWeights) {
    Formula f;
    f.vars = 3;
    f.hard = {{1, -2}, {3}};
    f.soft = {{1, {1, 2, -3}}, {1, {-3}}};
    Probe p(f);
    p.init();
    Graph* g = p.buildCVIGGraph(true);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->nVertices, 2 + 1 + 1);  // x1, x2, soft 0, hard 0
    EXPECT_EQ(p.softPartition[0], 2);
    EXPECT_EQ(p.softPartition[1], -1);
    EXPECT_EQ(p.hardPartition[0], 3);
    EXPECT_EQ(p.hardPartition[1], -1);
    const double vw = 1 + 0.5;  // soft 0 has two free literals
    EXPECT_DOUBLE_EQ(weight(*g, 0, 2), vw / 2);
    EXPECT_DOUBLE_EQ(weight(*g, 2, 1), vw / 2);
    EXPECT_DOUBLE_EQ(weight(*g, 0, 3), vw / 2);
    EXPECT_DOUBLE_EQ(weight(*g, 3, 1), vw / 2);
    EXPECT_DOUBLE_EQ(weight(*g, 2, 3), 0.0);
    expectFinite(*g);
    delete g;
}

// Soft clauses meet only hard ones; a pair clashing on one literal weighs
// 1 / |resolvent|, two clashes give nothing, and the unit (4) against the
// tautology (-4 4) has an empty resolvent and gets no (infinite) edge.
TEST(PartitionGraphs, ResolutionWeights) {
    Formula f;
    f.vars = 5;
    f.hard = {{1, 2}, {-1, 3}, {-1, -2}, {4, 5}, {-4, 4}};
    f.soft = {{1, {-2, 4}}, {1, {-3}}, {1, {2}}, {1, {4}}};
    Probe p(f);
    p.init();
    Graph* g = p.buildRESGraph(true);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->nVertices, 4 + 5);  // softs 0..3, then hards as 4..8
    const int h0 = 4, h1 = 5, h2 = 6, h3 = 7, h4 = 8;
    struct Case {
        int a, b;
        double w;
    } cases[] = {
        {h0, h1, 1.0 / 2},  // resolvent (2 3)
        {h0, h2, 0.0},      // two clashes
        {h1, h2, 0.0},      // no clash
        {h3, h4, 1.0},      // resolvent (5)
        {0, h0, 1.0 / 2},   // resolvent (4 1)
        {0, h4, 1.0},       // resolvent (-2)
        {1, h1, 1.0},       // resolvent (-1)
        {2, h2, 1.0},       // resolvent (-1)
        {3, h4, 0.0},       // empty resolvent
        {0, 1, 0.0},        // soft with soft never
        {0, 2, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(weight(*g, c.a, c.b), c.w) << c.a << "-" << c.b;
        EXPECT_DOUBLE_EQ(weight(*g, c.b, c.a), c.w) << c.b << "-" << c.a;
    }
    expectFinite(*g);
    for (int v = 0; v < 5; v++) EXPECT_EQ(p.varPartition[v], -1);
    delete g;
}

// A VIG connection count beyond the limit is detected before the clause's
// edges exist, so one long clause costs no memory; the whole live formula
// then becomes one partition, without a message.
TEST(PartitionGraphs, LongClauseExceedsTheVigLimitAtOnce) {
    Formula f;
    const int n = 20000;
    f.vars = n + 1;
    std::vector<int> big;
    for (int i = 1; i <= n; i++) big.push_back(i);
    f.hard = {big, {n + 1}};
    f.soft = {{1, {1, 2}}, {1, {-(n + 1)}}};
    Probe p(f, 0);
    p.init();
    EXPECT_EQ(p.buildVIGGraph(true), nullptr);
    testing::internal::CaptureStdout();
    p.split(1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(p.graph, nullptr);
    ASSERT_EQ(p.nPartitions, 1);
    EXPECT_EQ(p.partitions[0].vars.size(), n);
    EXPECT_EQ(toStd(p.partitions[0].softs), std::vector<int>{0});
    EXPECT_EQ(toStd(p.partitions[0].hards), std::vector<int>{0});
    // The other graphs of the same formula stay small and are built.
    for (int type : {1, 2}) {
        p.split(1, type);
        EXPECT_NE(p.graph, nullptr);
        EXPECT_GE(p.nPartitions, 1);
    }
}

// ---------------------------------------------------------------------------
// Partitions.

TEST(Partitioning, ContradictoryHardClausesGiveNoPartitions) {
    Formula f;
    f.vars = 2;
    f.hard = {{1}, {-1, 2}, {-2}};
    f.soft = {{1, {1, 2}}};
    for (int type : {0, 1, 2}) {
        Probe p(f, type);
        p.split(1, type);
        EXPECT_EQ(p.nPartitions, 0);
        EXPECT_EQ(p.graph, nullptr);
        EXPECT_EQ(p.workingSolver, nullptr);
    }
}

// Soft units only under VIG: no edges, every free variable its own
// partition, each soft clause with its variable; a unit hard clause takes its
// variable and the clauses it decides out.
TEST(Partitioning, SoftUnitsUnderVig) {
    Formula f = unitSofts(4);
    f.vars = 6;
    f.hard = {{5}};
    f.soft.push_back({1, {-5}});
    f.soft.push_back({1, {5, 6}});
    Probe p(f, 0);
    p.split(1, 0);
    ASSERT_NE(p.graph, nullptr);
    EXPECT_EQ(p.graph->totalWeight, 0.0);
    ASSERT_EQ(p.nPartitions, 5);  // variables 1-4 and 6
    for (int v = 0; v < 4; v++) {
        const int q = p.varPartition[v];
        ASSERT_GE(q, 0);
        EXPECT_EQ(toStd(p.partitions[q].vars), std::vector<int>{v});
        EXPECT_EQ(toStd(p.partitions[q].softs), std::vector<int>{v});
        EXPECT_EQ(p.softPartition[v], q);
    }
    EXPECT_EQ(p.varPartition[4], -1);
    EXPECT_EQ(p.softPartition[4], -1);  // falsified at level 0
    EXPECT_EQ(p.softPartition[5], -1);  // satisfied at level 0
    EXPECT_EQ(p.hardPartition[0], -1);
    const int q6 = p.varPartition[5];
    EXPECT_EQ(p.partitions[q6].softs.size(), 0);
    EXPECT_EQ(p.partitions[q6].hards.size(), 0);
}

// A clause goes to the partition holding most of its free literals, the
// first to reach the count on ties.
TEST(Partitioning, VigPluralityAndTies) {
    struct Case {
        std::vector<int> clause;
        int expected;
    } cases[] = {
        {{1, 3, 4, 2}, 1},   // A B B A -> B
        {{1, 3, 2, 4}, 0},   // A B A B -> A
        {{3, -1, 5, 2}, 0},  // B A C A -> A
        {{5, 3, 4, 1}, 1},   // C B B A -> B
        {{5}, 2},
    };
    for (const Case& c : cases) {
        Formula f;
        f.vars = 5;
        f.soft = {{1, c.clause}};
        Probe p(f, 0);
        p.init();
        for (int v = 0; v < 5; v++) p.varPartition[v] = v;
        p.communities.vertexCommunity.clear();
        for (int part : {0, 0, 1, 1, 2})
            p.communities.vertexCommunity.push(part);  // A: x1 x2, B: x3 x4, C: x5
        p.nPartitions = 3;
        p.partitions.growTo(3);
        p.buildVIGPartitions();
        EXPECT_EQ(p.softPartition[0], c.expected) << c.clause.size();
        EXPECT_EQ(toStd(p.partitions[c.expected].softs), std::vector<int>{0});
        delete p.workingSolver;
        p.workingSolver = nullptr;
    }
}

TEST(Partitioning, ResolutionGraphOfSoftClausesOnly) {
    Formula f;
    f.vars = 3;
    f.soft = {{1, {1, 2}}, {1, {-1, 3}}, {1, {-2}}};
    Probe p(f, 2);
    p.split(1, 2);
    ASSERT_EQ(p.nPartitions, 3);
    for (int s = 0; s < 3; s++) {
        const Partition& q = p.partitions[p.softPartition[s]];
        EXPECT_EQ(toStd(q.softs), std::vector<int>{s});
        EXPECT_EQ(q.vars.size(), 0);
    }
}

// Random formulas under every graph type: every live clause and (except
// under RES) every free variable is in exactly one partition, the lists are
// ascending, the maps agree, and the community graph has one vertex per
// partition.
TEST(Partitioning, RandomFormulasAreCoveredExactlyOnce) {
    std::mt19937 rng(11);
    for (int round = 0; round < 90; round++) {
        const int type = round % 3;
        Formula f;
        f.vars = 4 + (int)(rng() % 20);
        auto clause = [&](int maxLen) {
            std::vector<int> c;
            const int len = 1 + (int)(rng() % maxLen);
            for (int i = 0; i < len; i++) {
                const int v = 1 + (int)(rng() % f.vars);
                c.push_back(rng() % 2 ? v : -v);
            }
            return c;
        };
        for (int i = (int)(rng() % (2 * f.vars)); i > 0; i--) f.hard.push_back(clause(i % 7 == 0 ? 1 : 4));
        for (int i = 1 + (int)(rng() % (2 * f.vars)); i > 0; i--) f.soft.push_back({1, clause(3)});
        Probe p(f, type);
        p.split(1, type);
        if (p.nPartitions == 0) continue;
        ASSERT_EQ(p.partitions.size(), p.nPartitions);
        if (p.graph != nullptr) {
            ASSERT_NE(p.communities.currentGraph, nullptr);
            EXPECT_EQ(p.communities.currentGraph->nVertices, p.nPartitions);
            expectFinite(*p.graph);
        }
        std::vector<int> varSeen(f.vars, 0), softSeen(f.soft.size(), 0), hardSeen(f.hard.size(), 0);
        for (int q = 0; q < p.nPartitions; q++) {
            const Partition& part = p.partitions[q];
            for (int i = 0; i < part.vars.size(); i++) {
                varSeen[part.vars[i]]++;
                EXPECT_EQ(p.varPartition[part.vars[i]], q);
                if (i > 0) {
                    EXPECT_LT(part.vars[i - 1], part.vars[i]);
                }
            }
            for (int i = 0; i < part.softs.size(); i++) {
                softSeen[part.softs[i]]++;
                EXPECT_EQ(p.softPartition[part.softs[i]], q);
                if (i > 0) {
                    EXPECT_LT(part.softs[i - 1], part.softs[i]);
                }
            }
            for (int i = 0; i < part.hards.size(); i++) {
                hardSeen[part.hards[i]]++;
                EXPECT_EQ(p.hardPartition[part.hards[i]], q);
                if (i > 0) {
                    EXPECT_LT(part.hards[i - 1], part.hards[i]);
                }
            }
        }
        // What is live, from a solver of the hard clauses alone.
        Solver S;
        for (int v = 0; v < f.vars; v++) S.newVar();
        for (const auto& h : f.hard) {
            harness::clause(h).copyTo(S.scratchClause);
            S.addClause_(S.scratchClause);
        }
        auto live = [&](const std::vector<int>& c) {
            bool open = false;
            for (Lit l : toStd(harness::clause(c))) {
                if (S.value(l) == l_True) return false;
                if (S.value(l) == l_Undef) open = true;
            }
            return open;
        };
        for (int v = 0; v < f.vars; v++) {
            const int expected = type != 2 && S.value(v) == l_Undef ? 1 : 0;
            EXPECT_EQ(varSeen[v], expected) << "variable " << v;
            if (varSeen[v] == 0) {
                EXPECT_EQ(p.varPartition[v], -1);
            }
        }
        for (size_t s = 0; s < f.soft.size(); s++) {
            EXPECT_EQ(softSeen[s], live(f.soft[s].lits) ? 1 : 0) << "soft " << s;
            if (softSeen[s] == 0) {
                EXPECT_EQ(p.softPartition[s], -1);
            }
        }
        for (size_t h = 0; h < f.hard.size(); h++) {
            EXPECT_EQ(hardSeen[h], live(f.hard[h]) ? 1 : 0) << "hard " << h;
            if (hardSeen[h] == 0) {
                EXPECT_EQ(p.hardPartition[h], -1);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Guide tree.

using Shape = Probe::Shape;

TEST(GuideTree, NoPartitionAndOnePartition) {
    Probe none(std::vector<Shape>{}, {});
    std::deque<TreeNode*> q;
    none.computeGuideTree(q);
    EXPECT_TRUE(q.empty());

    for (int softs : {0, 1, 3}) {
        Probe one(std::vector<Shape>{{softs, 0, 1}}, {});
        one.computeGuideTree(q);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0]->parent, nullptr);
        EXPECT_EQ(toStd(q[0]->parts), std::vector<int>{0});
        delete q[0];
        q.clear();
    }
}

TEST(GuideTree, PinnedShapes) {
    using Edges = std::vector<std::tuple<int, int, double>>;
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
        Edges edges;
        std::vector<std::vector<int>> leaves;
        std::vector<int> root;
    } cases[] = {
        {"two joined partitions", {{2, 0, 1}, {3, 0, 1}}, {{0, 1, 1.0}}, {{0}, {1}}, {0, 1}},
        {"lone singles grouped",
         {{2, 0, 1}, {1, 0, 1}, {1, 0, 1}, {2, 0, 1}},
         {},
         {{0}, {1, 2}, {3}},
         {0, 3, 1, 2}},
        {"one lone single joins the first node",
         {{2, 0, 1}, {1, 0, 1}, {2, 0, 1}},
         {},
         {{0, 1}, {2}},
         {0, 1, 2}},
        {"a partition without softs hands on its edges",
         {{2, 0, 1}, {0, 0, 1}, {2, 0, 1}},
         {{0, 1, 3.0}, {1, 2, 2.0}},
         {{0}, {2}},
         {0, 2}},
        {"a single folds into its heaviest neighbour",
         {{2, 0, 1}, {1, 0, 1}, {2, 0, 1}},
         {{1, 0, 1.0}, {1, 2, 5.0}},
         {{0}, {1, 2}},
         {0, 1, 2}},
        {"singles fold in a chain",
         {{1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 0, 1}},
         {{0, 1, 1.0}, {1, 2, 1.0}, {2, 3, 1.0}},
         {{0, 1, 2}, {3}},
         {0, 1, 2, 3}},
        // 1 leaves 0 for the heavier 2; 0 then takes the free 3 although
        // they share no edge.
        {"a heavier edge takes the mate",
         {{2, 0, 1}, {2, 0, 1}, {2, 0, 1}, {2, 0, 1}},
         {{0, 1, 1.0}, {1, 2, 5.0}, {2, 3, 1.0}},
         {{0}, {1}, {2}, {3}},
         {0, 3, 1, 2}},
        {"only empty partitions", {{0, 0, 1}, {0, 0, 1}}, {{0, 1, 1.0}}, {}, {}},
    };
    for (const Case& c : cases) {
        Probe p(c.shapes, c.edges);
        std::deque<TreeNode*> q;
        p.computeGuideTree(q);
        EXPECT_EQ(leafParts(q), c.leaves) << c.name;
        EXPECT_EQ(checkAndFreeTree(p, q), c.root) << c.name;
    }
}

// Many equal weights: the matching must end (ties keep the current mate)
// and every node must be queued or linked once, and freed once.
TEST(GuideTree, RandomGraphsWithEqualWeights) {
    std::mt19937 rng(5);
    for (int round = 0; round < 1000; round++) {
        const int n = 2 + (int)(rng() % 40);
        std::vector<Shape> shapes;
        for (int i = 0; i < n; i++) shapes.push_back({(int)(rng() % 4), 0, 1});
        std::vector<std::tuple<int, int, double>> edges;
        const int m = (int)(rng() % (3 * n));
        for (int e = 0; e < m; e++)
            edges.emplace_back((int)(rng() % n), (int)(rng() % n), 1.0 + (double)(rng() % 2));
        Probe p(shapes, edges);
        std::deque<TreeNode*> q;
        p.computeGuideTree(q);
        std::vector<int> root = checkAndFreeTree(p, q);
        std::vector<int> expected;
        for (int i = 0; i < n; i++)
            if (shapes[i].softs > 0) expected.push_back(i);
        std::sort(root.begin(), root.end());
        EXPECT_EQ(root, expected);
    }
}

// ---------------------------------------------------------------------------
// Orders of the sequential strategies.

// The densest partition seeds (its self loop sets the key), the order then
// follows the strongest pull; a growth choice of score 0 ends the growth.
TEST(SortPartitions, GrowsAlongTheCommunityGraph) {
    Probe p(std::vector<Shape>{{2, 0, 2}, {2, 4, 2}, {1, 0, 1}, {3, 0, 3}, {0, 0, 1}, {2, 0, 1}},
            {{1, 3, 2.0}, {3, 0, 1.0}, {0, 2, 5.0}, {1, 1, 4.0}});
    vec<int> order;
    p.sortPartitions(order);
    // 1 (density 3), 3, 0, then 2 (single, kept for the end), then 4 with
    // score 0 (no softs: nowhere), then the seed 5.
    EXPECT_EQ(toStd(order), (std::vector<int>{1, 3, 0, 5, 2}));
}

TEST(SortPartitions, WithoutGraphOrWithoutPartitions) {
    Probe none(std::vector<Shape>{}, {});
    vec<int> order;
    none.sortPartitions(order);
    EXPECT_EQ(order.size(), 0);

    Probe one(std::vector<Shape>{{3, 1, 2}}, {});
    delete one.communities.currentGraph;
    one.communities.currentGraph = nullptr;  // the split built no graph
    one.sortPartitions(order);
    EXPECT_EQ(toStd(order), std::vector<int>{0});
}

// Soft-clause counts 3, 1, 0, 2, 1: partition 0, then 3 (1 deferred, 2
// skipped), then 1 and 4 together; then everything is in.
TEST(Sequential, BringInOrderOfStrategy0) {
    Probe p(unitSofts(7), 0, 0);
    p.initRelaxation();
    p.nPartitions = 5;
    p.partitions.growTo(5);
    const std::vector<std::vector<int>> softs = {{0, 1, 2}, {3}, {}, {4, 5}, {6}};
    for (int q = 0; q < 5; q++)
        for (int s : softs[q]) p.partitions[q].softs.push(s);
    const std::vector<std::vector<int>> steps = {{0, 1, 2}, {0, 1, 2, 4, 5}, {0, 1, 2, 4, 5, 3, 6}};
    for (const auto& step : steps) {
        ASSERT_TRUE(p.bringInNext());
        EXPECT_EQ(toStd(p.broughtIn), step);
    }
    EXPECT_FALSE(p.bringInNext());
}

TEST(Sequential, Strategy1BringsAllSinglesAtOnce) {
    Probe p(unitSofts(6), 0, 1);
    p.initRelaxation();
    p.nPartitions = 4;
    p.partitions.growTo(4);
    const std::vector<std::vector<int>> softs = {{0}, {1, 2, 3}, {4}, {5}};
    for (int q = 0; q < 4; q++)
        for (int s : softs[q]) p.partitions[q].softs.push(s);
    for (int q : {1, 2, 0, 3}) p.order.push(q);
    ASSERT_TRUE(p.bringInNext());
    EXPECT_EQ(toStd(p.broughtIn), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(p.bringInNext());
    EXPECT_EQ(toStd(p.broughtIn), (std::vector<int>{1, 2, 3, 4, 0, 5}));
    EXPECT_FALSE(p.bringInNext());
}

// ---------------------------------------------------------------------------
// 10^5 partitions: 10^5 free variables each with a soft unit clause, and a
// chain of 10^5 multi-soft partitions. Correctness at that size; every pass
// involved is linear up to logarithms, so these run in well under a second.

TEST(LargeSplits, HundredThousandPartitions) {
    const int n = 100000;
    Probe p(unitSofts(n), 0, 2);
    p.split(1, 0);
    ASSERT_EQ(p.nPartitions, n);
    for (int s = 0; s < n; s += 997)
        EXPECT_EQ(toStd(p.partitions[p.softPartition[s]].softs), std::vector<int>{s});

    vec<int> order;
    p.sortPartitions(order);
    ASSERT_EQ(order.size(), n);
    std::vector<int> seen(n, 0);
    for (int i = 0; i < n; i++) seen[order[i]]++;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n);

    // All single-soft and unconnected: one leaf holds them all.
    std::deque<TreeNode*> q;
    p.computeGuideTree(q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]->parts.size(), n);
    EXPECT_EQ(checkAndFreeTree(p, q).size(), (size_t)n);
}

TEST(LargeSplits, HundredThousandMultiSoftPartitions) {
    const int n = 100000;
    for (bool chain : {false, true}) {
        std::vector<Shape> shapes(n, Shape{2, 1, 1});
        std::vector<std::tuple<int, int, double>> edges;
        if (chain)
            for (int i = 0; i + 1 < n; i++) edges.emplace_back(i, i + 1, 1.0 + (i % 3));
        Probe p(shapes, edges);
        vec<int> order;
        p.sortPartitions(order);
        ASSERT_EQ(order.size(), n);
        std::vector<int> seen(n, 0);
        for (int i = 0; i < n; i++) seen[order[i]]++;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n);
        if (!chain) {
            for (int i = 0; i < n; i++) ASSERT_EQ(order[i], i);
        }

        std::deque<TreeNode*> q;
        p.computeGuideTree(q);
        EXPECT_EQ(q.size(), (size_t)n);
        EXPECT_EQ(checkAndFreeTree(p, q).size(), (size_t)n);
    }
}

// A star of single-soft partitions: the centre's whole neighbourhood is
// handed from one small partition to the next, which must not cost a pass
// over the neighbourhood each time. Everything ends in one leaf.
TEST(LargeSplits, HubHandedAlongSingles) {
    const int n = 100000;
    std::vector<Shape> shapes(n, Shape{1, 0, 1});
    std::vector<std::tuple<int, int, double>> edges;
    for (int i = 1; i < n; i++) edges.emplace_back(0, i, 1.0);
    Probe p(shapes, edges);
    std::deque<TreeNode*> q;
    p.computeGuideTree(q);
    ASSERT_EQ(q.size(), 1u);
    std::vector<int> expected;
    expected.push_back(n - 1);
    for (int i = 0; i + 1 < n; i++) expected.push_back(i);
    EXPECT_EQ(toStd(q[0]->parts), expected);
    EXPECT_EQ(checkAndFreeTree(p, q).size(), (size_t)n);
}

// ---------------------------------------------------------------------------
// Whole searches.

TEST(PartMSU3Run, RefusalsBeforeAnythingIsPrinted) {
    Formula weighted = unitSofts(2);
    weighted.soft[1].weight = 3;
    Formula noSoft;
    noSoft.vars = 1;
    noSoft.hard.push_back({1});
    const std::string w =
        "^Error: Currently algorithm MSU3 does not support weighted MaxSAT instances.\ns UNKNOWN\n$";
    struct Case {
        const Formula* f;
        int strategy, card;
        std::string expected;
    } cases[] = {
        {&weighted, 2, 1, w},
        {&noSoft, 0, 1, w},
        {&noSoft, 2, 2, w},
        {nullptr, 1, 0,
         "^Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding.\ns "
         "UNKNOWN\n$"},
        {nullptr, 3, 1, "^Error: No partition merging strategy.\ns UNKNOWN\n$"},
    };
    const Formula unweighted = unitSofts(2);
    for (const Case& c : cases) {
        Probe alg(c.f ? *c.f : unweighted, 2, c.strategy, c.card);
        EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(50), c.expected);
    }
}

// Every soft clause decided by the hard clauses: no partition; each strategy
// still ends with the optimum.
TEST(PartMSU3Run, NoPartitionEndsWithTheOptimum) {
    Formula f;
    f.vars = 2;
    f.hard = {{1}, {-2}};
    f.soft = {{1, {-1}}, {1, {1, 2}}, {1, {2}}};
    for (int strategy : {0, 1, 2})
        for (int graph : {0, 1, 2}) {
            Probe alg(f, graph, strategy);
            EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(30),
                        "Number of partitions: +0 [^\n]*\n.*\no 2\ns OPTIMUM FOUND\n");
        }
}

// Two dense groups of soft clauses joined by a hard clause; every strategy
// and graph finds the optimum of 2.
TEST(PartMSU3Run, TwoCommunities) {
    Formula f;
    f.vars = 6;
    f.hard = {{1, 2}, {2, 3}, {4, 5}, {5, 6}, {-3, -4}};
    f.soft = {{1, {-1}}, {1, {-2}}, {1, {-3}}, {1, {-4}}, {1, {-5}}, {1, {-6}}, {1, {-1, -2}}, {1, {-5, -6}}};
    for (int strategy : {0, 1, 2})
        for (int graph : {0, 1, 2}) {
            Probe alg(f, graph, strategy);
            EXPECT_EXIT(searchInDeathTest(&alg), testing::ExitedWithCode(30), "\no 2\ns OPTIMUM FOUND\n")
                << strategy << " " << graph;
        }
}
