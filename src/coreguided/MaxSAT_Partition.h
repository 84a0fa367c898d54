// Splitting a MaxSAT formula into partitions along the communities of one of
// its graphs.
//
// The hard clauses are first loaded into a working SAT solver; what its
// level-0 propagation fixes takes no part. A clause is live when no literal
// is true at level 0 and at least one is unassigned (its free literals); a
// variable is free when it is unassigned. The graph of the live formula is
// one of
//   0 VIG:  variables, joined when they share a clause;
//   1 CVIG: variables and clauses, a clause joined to its variables;
//   2 RES:  clauses, a hard clause joined to every hard or soft clause it
//           resolves with into a non-tautological resolvent;
// its communities become the partitions (variables, soft and hard clauses).
// A graph past kMaxConnections connections is abandoned and the whole live
// formula becomes one partition. The limit is tested before a clause (VIG,
// CVIG) or a resolution pair (RES) adds its edges, so no single clause can
// exhaust memory.
#ifndef SARNEK_MAXSAT_PARTITION_H
#define SARNEK_MAXSAT_PARTITION_H

#include <cstdint>

#include "Graph.h"
#include "Graph_Communities.h"
#include "MaxSAT.h"

namespace sarnek {

struct Partition {
    Corvalt::vec<int> vars;
    Corvalt::vec<int> softs;
    Corvalt::vec<int> hards;

    Partition() = default;
    Partition(const Partition& o) { o.copyTo(*this); }
    Partition& operator=(const Partition& o) {
        if (this != &o) o.copyTo(*this);
        return *this;
    }
    void copyTo(Partition& out) const {
        vars.copyTo(out.vars);
        softs.copyTo(out.softs);
        hards.copyTo(out.hards);
    }
    // Corvalt::vec runs no element destructors: the owner frees the lists.
    void release() {
        vars.clear(true);
        softs.clear(true);
        hards.clear(true);
    }
};

class MaxSAT_Partition : public MaxSAT {
  public:
    MaxSAT_Partition() = default;
    ~MaxSAT_Partition() override;

    static constexpr int64_t kMaxConnections = 49999999;

    void split(int mode, int graphType);
    void init();

    // New graphs (caller owns), or null when one grew past the limit.
    Graph* buildVIGGraph(bool weighted);
    Graph* buildCVIGGraph(bool weighted);
    Graph* buildRESGraph(bool weighted);

    void buildVIGPartitions();
    void buildCVIGPartitions();
    void buildRESPartitions();
    void buildSinglePartition();

    // 0 when a literal is true in the working solver, else the number of
    // unassigned literals.
    int unassignedLiterals(ClauseView clause);

    Corvalt::Solver* workingSolver = nullptr;
    Corvalt::vec<int> varPartition;
    Corvalt::vec<int> hardPartition;
    Corvalt::vec<int> softPartition;
    int randomSeed = 0;
    int nPartitions = 0;
    Corvalt::vec<Partition> partitions;
    Graph* graph = nullptr;
    Graph_Communities communities;

  protected:
    bool isFree(Corvalt::Lit l) const { return workingSolver->value(l) == Corvalt::l_Undef; }
    // Free variables get vertices 0 .. F-1 in index order (in varPartition,
    // -1 for fixed ones); returns F.
    int numberFreeVariables();
    // Per vertex of a free variable: 1 plus, for every free occurrence in a
    // live soft clause, that clause's weight shared among its free literals.
    void vertexWeights(Corvalt::vec<double>& weights);
    void freePartitions();
};

}  // namespace sarnek

#endif
