// Partitioned MSU3: core-guided search for unweighted MaxSAT that brings the
// soft clauses in partition by partition.
//
// The formula is split along the communities of one of its graphs first.
// Then, as in MSU3, every soft clause gets one fresh literal that is both its
// relaxation literal and its assumption, one SAT solver serves the whole run,
// every core raises the lower bound by one and relaxes its soft clauses, and
// the relaxed literals are bounded by iterative totalizers. Instead of
// demanding every soft clause after the first model, the search demands one
// more part of the formula after each model:
//   0 sequential         partitions in index order, single-soft ones last;
//   1 sequential-sorted  an order grown along the community graph from the
//                        densest partition, single-soft ones last;
//   2 tree               the leaves of a guide tree one at a time, each with
//                        its own totalizer and lower bound; when both
//                        children of a node are solved their totalizers are
//                        merged and the node is solved, up to the root.
// Cores of one part of the formula are cores of the whole formula and the
// parts solved side by side are disjoint, so the global lower bound stays
// valid, and a model of the last part (everything brought in) is optimal.
#ifndef SARNEK_ALG_PARTMSU3_H
#define SARNEK_ALG_PARTMSU3_H

#include <cstdint>
#include <deque>

#include "Encoder.h"
#include "MaxSAT_Partition.h"

namespace sarnek {

class PartMSU3 : public MaxSAT_Partition {
  public:
    explicit PartMSU3(const AlgorithmSettings& s);
    ~PartMSU3() override;

    [[noreturn]] void search() override;

    // One node of the guide tree. It owns its encoder and bound vector.
    struct TreeNode {
        Corvalt::vec<int> parts;
        TreeNode* parent = nullptr;
        uint64_t localLowerBound = 0;
        Encoder* encoder = nullptr;
        Corvalt::vec<Corvalt::Lit>* boundAssumptions = nullptr;

        TreeNode() = default;
        ~TreeNode() {
            delete encoder;
            delete boundAssumptions;
        }
        TreeNode(const TreeNode&) = delete;
        TreeNode& operator=(const TreeNode&) = delete;
    };

    void printConfiguration();
    void initRelaxation();
    Corvalt::Solver* rebuildSolver();

    [[noreturn]] void PartMSU3_sequential();
    void sortPartitions(Corvalt::vec<int>& order);
    [[noreturn]] void PartMSU3_binary();
    // Fills the queue with the leaves of the guide tree, in partition index
    // order; the inner nodes hang off their parent pointers.
    void computeGuideTree(std::deque<TreeNode*>& queue);

    Corvalt::Solver* solver = nullptr;
    int graphType;
    int partitionStrategy;
    int incrementalStrategy = INCREMENTAL_ITERATIVE;
    int cardinalityEncoding;
    Corvalt::vec<Corvalt::Lit> objectiveLits;
    Corvalt::vec<int> assumptionToSoft;  // literal code -> soft clause, -1 if none
    Corvalt::vec<bool> relaxedSoft;

  protected:
    // Split (once), settings box; then relaxation, solver and maps.
    void commonStart();
    void setupSearch();
    Corvalt::lbool solve();
    // Counts a model, and saves and reports it when it is the first or an
    // improvement.
    void onModel();
    // The part of a core shared by every strategy: bounds, counters and the
    // ends. Returns with the core in `core` when the search goes on.
    void onCore(Corvalt::vec<Corvalt::Lit>& core, TreeNode* current);
    // Relaxes the core's soft clauses, rebuilds the assumptions from the soft
    // clauses brought in and bounds the relaxed ones to at most k true with
    // encoder E, whose bound assumptions are B.
    void relaxAndBound(const Corvalt::vec<Corvalt::Lit>& core, const Corvalt::vec<int>& broughtIn, Encoder& E,
                       Corvalt::vec<Corvalt::Lit>& B, uint64_t k, bool tree);
    int softOfLit(Corvalt::Lit l) const;
    [[noreturn]] void finish(int code);

    // Sequential strategies: demands the next part after a model; false
    // when everything is in.
    bool bringInNext();
    void bringIn(int soft);
    int sequentialPos = 0;
    Corvalt::vec<int> deferred;
    bool deferredIn = false;
    Corvalt::vec<int> order;
    Corvalt::vec<int> broughtIn;  // soft clauses demanded so far, in order

    // Tree search.
    void makeCurrent(TreeNode* node);
    // The current node's part is solved: merges it into its parent and
    // makes the next node current; ends the run at the root.
    void nodeSolved(std::deque<TreeNode*>& queue);
    void softsOf(const TreeNode* node, Corvalt::vec<int>& out) const;
    void relaxedOfParts(const Corvalt::vec<int>& parts, int from, int to,
                        Corvalt::vec<Corvalt::Lit>& out) const;
    TreeNode* current = nullptr;
    Corvalt::vec<int> currentSofts;
    int nRelaxed = 0;

    Corvalt::vec<Corvalt::Lit> assumptions;
    Corvalt::vec<Corvalt::Lit> newlyRelaxed;
    Corvalt::vec<Corvalt::Lit> relaxedLits;
};

}  // namespace sarnek

#endif
