// The guide tree of the partitioned MSU3 tree search.
//
// Partitions with at most one soft clause are too small to be worth a
// totalizer of their own: each is folded into its most strongly connected
// neighbour (one without soft clauses just hands its edges on), and those
// without any neighbour are grouped into one leaf. The remaining groups are
// then paired level by level by a greedy matching on the summed edge weights
// of the community graph, each pair becoming a parent node, until one root
// covers everything.
//
// The matching terminates on any weights: a partition leaves its mate only
// for a strictly heavier edge (on equal weights the current mate is kept)
// and takes a partner from its mate only with a strictly heavier edge, so
// every change replaces matched edges by a strictly heavier one. Ties are
// otherwise broken towards the lower partition index (for the heaviest
// neighbour of a small partition, the lower label: the index of one of the
// partitions that neighbour has absorbed), so the tree does not depend on
// hash-map order.
//
// Every node sits in exactly one slot (the slot of the first partition it
// covers while it is a root), so the leaves are queued once and every node is
// freed once by the search.
#include <cstdio>
#include <set>
#include <unordered_map>
#include <vector>

#include "Alg_PartMSU3.h"

using namespace Corvalt;

namespace sarnek {

namespace {

using TreeNode = PartMSU3::TreeNode;

void appendAll(vec<int>& to, const vec<int>& from) {
    for (int i = 0; i < from.size(); i++) to.push(from[i]);
}

// The guide tree of n > 1 partitions, built in the numbered steps of
// build(). It holds the neighbour maps of the partitions still in play, the
// node each slot carries, and the state of one pairing pass.
class GuideTreeBuilder {
  public:
    GuideTreeBuilder(int partitionCount, const Graph* communityGraph, const vec<Partition>& parts)
        : n(partitionCount),
          G(communityGraph),
          partitions(parts),
          nb(n),
          heavy(n),
          label(n),
          owner(n),
          slot(n, nullptr),
          mate(n, -1),
          posOf(n, -1) {
        for (int p = 0; p < n; p++) label[p] = owner[p] = p;
    }

    void build(std::deque<TreeNode*>& queue) {
        loadNeighbours();                            // 1.
        foldSmallPartitions();                       // 2.
        groupLonePartitions();                       // 3.
        queueLeaves(queue);                          // 4.
        while (remaining.size() > 1) pairingPass();  // 5.
        // 6. The last remaining partition's node is the root (its parent is
        // null).
    }

  private:
    // A map refers to a neighbour by its label; a partition that absorbs a
    // larger neighbourhood than its own takes over that neighbour's label and
    // map, so merging costs the smaller side only. Each map has an ordered
    // copy by descending weight (then label) for the heaviest neighbour.
    // Without both, a hub handed along a chain of small partitions would cost
    // a pass over its neighbourhood per step. The sums are the same either
    // way.
    using Map = std::unordered_map<int, double>;
    using ByWeight = std::set<std::pair<double, int>>;  // (-weight, label)

    const int n;
    const Graph* const G;
    const vec<Partition>& partitions;
    std::vector<Map> nb;
    std::vector<ByWeight> heavy;
    std::vector<int> label, owner;

    // The node of each partition that is a root, at the slot of the first
    // partition it covers; the partitions to pair and those without a
    // neighbour.
    std::vector<TreeNode*> slot;
    std::vector<int> remaining;
    std::vector<int> lone;

    // One pairing pass: each partition's mate (-1 none, -2 merged into its
    // mate this pass), its position in `remaining`, the partitions still to
    // look at, and the positions of the free ones.
    std::vector<int> mate, posOf, stack, next;
    std::set<int> freePos;

    int softCount(int p) const { return partitions[p].softs.size(); }

    void addWeight(int a, int key, double w) {
        auto it = nb[a].find(key);
        if (it == nb[a].end()) {
            nb[a].emplace(key, w);
            heavy[a].emplace(-w, key);
        } else {
            heavy[a].erase(std::make_pair(-it->second, key));
            it->second += w;
            heavy[a].emplace(-it->second, key);
        }
    }

    void removeKey(int a, int key) {
        auto it = nb[a].find(key);
        if (it == nb[a].end()) return;
        heavy[a].erase(std::make_pair(-it->second, key));
        nb[a].erase(it);
    }

    // Folds from's edges into into's; from is forgotten by everybody.
    void mergeMaps(int from, int into) {
        const int fromLabel = label[from];
        int intoLabel = label[into];
        if (nb[from].size() > nb[into].size()) {
            // into takes over from's label and map; its own old neighbours
            // are moved instead.
            std::swap(nb[from], nb[into]);
            std::swap(heavy[from], heavy[into]);
            removeKey(into, intoLabel);
            const int oldLabel = intoLabel;
            intoLabel = fromLabel;
            label[into] = intoLabel;
            owner[intoLabel] = into;
            for (const auto& e : nb[from]) {
                if (e.first == fromLabel) continue;
                const int t = owner[e.first];
                addWeight(into, e.first, e.second);
                addWeight(t, intoLabel, e.second);
                removeKey(t, oldLabel);
            }
        } else {
            for (const auto& e : nb[from]) {
                if (e.first == intoLabel) continue;
                const int t = owner[e.first];
                addWeight(into, e.first, e.second);
                addWeight(t, intoLabel, e.second);
                removeKey(t, fromLabel);
            }
            removeKey(into, fromLabel);
        }
        Map().swap(nb[from]);
        ByWeight().swap(heavy[from]);
    }

    // 1. Neighbour maps from the community graph, self loops left out.
    void loadNeighbours() {
        if (G == nullptr || G->nVertices != n) return;
        for (int p = 0; p < n; p++)
            for (int i = 0; i < G->adjacency[p].size(); i++) {
                const int t = G->adjacency[p][i];
                if (t != p) addWeight(p, t, G->edgeWeights[p][i]);
            }
    }

    // 2. Small partitions go into their heaviest neighbour; one without a
    // neighbour becomes lone, with every small partition it had absorbed.
    void foldSmallPartitions() {
        for (int p = 0; p < n; p++) {
            if (softCount(p) > 1) {
                keepAsLeaf(p);
                continue;
            }
            const int h = heavy[p].empty() ? -1 : owner[heavy[p].begin()->second];
            if (h < 0)
                makeLone(p);
            else
                foldInto(p, h);
        }
    }

    void keepAsLeaf(int p) {
        if (slot[p] == nullptr) slot[p] = new TreeNode;
        slot[p]->parts.push(p);
        remaining.push_back(p);
    }

    void makeLone(int p) {
        if (softCount(p) == 1) lone.push_back(p);
        if (slot[p] != nullptr) {
            for (int i = 0; i < slot[p]->parts.size(); i++) lone.push_back(slot[p]->parts[i]);
            delete slot[p];
            slot[p] = nullptr;
        }
    }

    // Small partition p (and what it absorbed) goes into neighbour h.
    void foldInto(int p, int h) {
        mergeMaps(p, h);
        if (slot[p] != nullptr) {
            if (slot[h] != nullptr) {
                appendAll(slot[h]->parts, slot[p]->parts);
                delete slot[p];
            } else {
                slot[h] = slot[p];
            }
            slot[p] = nullptr;
        }
        if (softCount(p) == 1) {
            if (slot[h] == nullptr) slot[h] = new TreeNode;
            slot[h]->parts.push(p);
        }
    }

    // 3. Lone partitions: one joins the first remaining node, several form a
    // leaf of their own.
    void groupLonePartitions() {
        if (lone.size() == 1 && !remaining.empty()) {
            slot[remaining[0]]->parts.push(lone[0]);
        } else if (!lone.empty()) {
            TreeNode* node = new TreeNode;
            for (int p : lone) node->parts.push(p);
            slot[lone[0]] = node;
            remaining.push_back(lone[0]);
        }
    }

    // 4. The leaves.
    void queueLeaves(std::deque<TreeNode*>& queue) {
        for (int p = 0; p < n; p++)
            if (slot[p] != nullptr) queue.push_back(slot[p]);
    }

    // 5. One pairing pass: a greedy matching of the remaining partitions on
    // their edge weights, every matched pair then joined under a parent.
    void pairingPass() {
        startPass();
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            matchFrom(p);
        }
        joinPairs();
    }

    void startPass() {
        freePos.clear();
        stack.clear();
        for (size_t i = 0; i < remaining.size(); i++) {
            mate[remaining[i]] = -1;
            posOf[remaining[i]] = (int)i;
            freePos.insert((int)i);
        }
        for (size_t i = remaining.size(); i-- > 0;) stack.push_back(remaining[i]);
    }

    void release(int q) {
        mate[q] = -1;
        freePos.insert(posOf[q]);
        stack.push_back(q);
    }

    void pair(int a, int b) {
        mate[a] = b;
        mate[b] = a;
        freePos.erase(posOf[a]);
        freePos.erase(posOf[b]);
    }

    // p takes its best eligible neighbour as its mate, releasing both old
    // mates; without one, a free p takes the first other free partition.
    void matchFrom(int p) {
        const int best = bestNeighbour(p);
        if (best < 0) {
            if (mate[p] != -1) return;
            auto it = freePos.begin();
            if (it != freePos.end() && *it == posOf[p]) ++it;
            if (it != freePos.end()) pair(p, remaining[*it]);
        } else if (best != mate[p]) {
            if (mate[best] >= 0) release(mate[best]);
            if (mate[p] >= 0) release(mate[p]);
            pair(p, best);
        }
    }

    // The heaviest neighbour p may take: a free one, its own mate, or one
    // whose mate's edge is strictly lighter. On equal weights the current
    // mate stays, else the lower index wins; -1 for none.
    int bestNeighbour(int p) const {
        int best = -1;
        double bestW = -1;
        for (const auto& e : nb[p]) {
            const int t = owner[e.first];
            const double w = e.second;
            bool eligible = mate[t] == -1 || mate[t] == p;
            if (!eligible) {
                auto it = nb[t].find(label[mate[t]]);
                eligible = it == nb[t].end() || it->second < w;
            }
            if (!eligible) continue;
            bool better;
            if (w != bestW)
                better = w > bestW;
            else if (best == mate[p])
                better = false;
            else
                better = t == mate[p] || t < best;
            if (better) {
                best = t;
                bestW = w;
            }
        }
        return best;
    }

    // Every matched pair becomes a parent node in the slot of its first
    // partition; the pass's survivors are the next pass's partitions.
    void joinPairs() {
        next.clear();
        for (int p : remaining) {
            if (mate[p] == -2) continue;
            if (mate[p] >= 0) {
                const int m = mate[p];
                mate[m] = -2;
                mergeMaps(m, p);
                TreeNode* parent = new TreeNode;
                appendAll(parent->parts, slot[p]->parts);
                appendAll(parent->parts, slot[m]->parts);
                slot[p]->parent = parent;
                slot[m]->parent = parent;
                slot[p] = parent;
                slot[m] = nullptr;
            }
            next.push_back(p);
        }
        remaining.swap(next);
    }
};

}  // namespace

void PartMSU3::computeGuideTree(std::deque<TreeNode*>& queue) {
    queue.clear();
    const int n = nPartitions;
    if (n == 0) return;
    if (n == 1) {
        TreeNode* node = new TreeNode;
        node->parts.push(0);
        queue.push_back(node);
        return;
    }
    GuideTreeBuilder builder(n, communities.currentGraph, partitions);
    builder.build(queue);
}

void PartMSU3::softsOf(const TreeNode* node, vec<int>& out) const {
    out.clear();
    for (int i = 0; i < node->parts.size(); i++) {
        const Partition& p = partitions[node->parts[i]];
        for (int j = 0; j < p.softs.size(); j++) out.push(p.softs[j]);
    }
}

void PartMSU3::relaxedOfParts(const vec<int>& parts, int from, int to, vec<Lit>& out) const {
    out.clear();
    for (int i = from; i < to; i++) {
        const Partition& p = partitions[parts[i]];
        for (int j = 0; j < p.softs.size(); j++)
            if (relaxedSoft[p.softs[j]]) out.push(objectiveLits[p.softs[j]]);
    }
}

// A node becomes current: its unrelaxed soft clauses are demanded and its
// bound assumptions added. A leaf gets its encoder here, the first time it is
// needed; a parent always holds one handed over by its first solved child.
void PartMSU3::makeCurrent(TreeNode* node) {
    current = node;
    if (node->encoder == nullptr) {
        node->encoder = new Encoder(incrementalStrategy, cardinalityEncoding, AMO_LADDER, PB_SWC);
        node->boundAssumptions = new vec<Lit>();
    }
    softsOf(node, currentSofts);
    assumptions.clear();
    for (int i = 0; i < currentSofts.size(); i++)
        if (!relaxedSoft[currentSofts[i]]) assumptions.push(~objectiveLits[currentSofts[i]]);
    for (int i = 0; i < node->boundAssumptions->size(); i++) assumptions.push((*node->boundAssumptions)[i]);
}

void PartMSU3::nodeSolved(std::deque<TreeNode*>& queue) {
    TreeNode* N = current;
    TreeNode* R = N->parent;
    if (R == nullptr) finish(ANSWER_OPTIMUM);

    if (R->encoder == nullptr) {
        // The first child solved: the parent waits for the second.
        R->encoder = N->encoder;
        R->boundAssumptions = N->boundAssumptions;
        N->encoder = nullptr;
        N->boundAssumptions = nullptr;
    } else {
        queue.push_back(R);
        const int64_t k = (int64_t)(N->localLowerBound + R->localLowerBound);
        relaxedOfParts(R->parts, 0, R->parts.size(), relaxedLits);
        const bool nHas = N->encoder->hasCardEncoding();
        const bool rHas = R->encoder->hasCardEncoding();
        if (nHas && rHas) {
            R->encoder->addCardinality(solver, *N->encoder, k);
            R->boundAssumptions->clear();
            R->encoder->incUpdateCardinality(solver, relaxedLits, k, *R->boundAssumptions);
        } else if (nHas || rHas) {
            // The child without an encoding joins its relaxed literals into
            // the other's totalizer. N is the left child when both lists
            // start with the same partition.
            const bool nLeft = N->parts[0] == R->parts[0];
            const int nSize = N->parts.size(), rSize = R->parts.size();
            if (nHas) {
                delete R->encoder;
                delete R->boundAssumptions;
                R->encoder = N->encoder;
                R->boundAssumptions = N->boundAssumptions;
                N->encoder = nullptr;
                N->boundAssumptions = nullptr;
                // The first solved child is the one without an encoding.
                if (nLeft)
                    relaxedOfParts(R->parts, nSize, rSize, newlyRelaxed);
                else
                    relaxedOfParts(R->parts, 0, rSize - nSize, newlyRelaxed);
            } else {
                relaxedOfParts(N->parts, 0, nSize, newlyRelaxed);
            }
            if (newlyRelaxed.size() > 0) {
                R->boundAssumptions->clear();
                R->encoder->joinEncoding(solver, newlyRelaxed, k);
                R->encoder->incUpdateCardinality(solver, relaxedLits, k, *R->boundAssumptions);
            }
        }
        // Neither encoded: the parent keeps its own; N's goes with N.
    }
    R->localLowerBound += N->localLowerBound;
    delete N;
    current = nullptr;
    assumptions.clear();
    if (queue.empty()) {
        // Every unsolved node has a queued descendant, so this cannot
        // happen; the saved model is still a valid answer.
        printf("c Error: guide tree exhausted before its root.\n");
        finish(ANSWER_SATISFIABLE);
    }
    TreeNode* nextNode = queue.front();
    queue.pop_front();
    makeCurrent(nextNode);
}

void PartMSU3::PartMSU3_binary() {
    commonStart();
    std::deque<TreeNode*> queue;
    computeGuideTree(queue);
    setupSearch();
    vec<Lit> core;
    for (;;) {
        if (solve() == l_True) {
            onModel();
            if (current != nullptr) {
                nodeSolved(queue);
            } else {
                if (queue.empty()) finish(ANSWER_OPTIMUM);
                TreeNode* node = queue.front();
                queue.pop_front();
                makeCurrent(node);
            }
            continue;
        }
        onCore(core, current);
        if (current == nullptr) {
            // Only the first call runs without a node, and a core there
            // ended the run above.
            printf("c Error: core without a current node.\n");
            finish(ANSWER_SATISFIABLE);
        }
        relaxAndBound(core, currentSofts, *current->encoder, *current->boundAssumptions,
                      current->localLowerBound, true);
    }
}

}  // namespace sarnek
