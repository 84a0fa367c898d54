#include "Alg_PartMSU3.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

using namespace Corvalt;

namespace sarnek {

PartMSU3::PartMSU3(const AlgorithmSettings& s)
    : graphType(s.graphType), partitionStrategy(s.partitionStrategy), cardinalityEncoding(s.cardinality) {
    verbosityLevel = s.verbosity;
}

PartMSU3::~PartMSU3() { delete solver; }

void PartMSU3::finish(int code) { endRun(code); }

void PartMSU3::search() {
    const char* error = nullptr;
    if (problem->getProblemType() == 1)
        error = "Error: Currently algorithm MSU3 does not support weighted MaxSAT instances.\n";
    else if (incrementalStrategy != INCREMENTAL_ITERATIVE)
        error = "Error: No incremental strategy.\n";
    else if (!cardinalityIsIterative(cardinalityEncoding))
        error = "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding.\n";
    else if (partitionStrategy == 0 || partitionStrategy == 1)
        PartMSU3_sequential();
    else if (partitionStrategy == 2)
        PartMSU3_binary();
    else
        error = "Error: No partition merging strategy.\n";
    endWithError(error);
}

// clang-format off
void PartMSU3::printConfiguration() {
    printf("c ==========================================[ Solver Settings ]============================================\n");
    printf("c |                                                                                                       |\n");
    printf("c |  Algorithm: %23s                                                                   |\n", "PartMSU3");
    if (partitionStrategy == 0)
        printf("c |  Partition Strategy: %14s                                                             |\n", "Sequential");
    else if (partitionStrategy == 1 || partitionStrategy == 2)
        printf("c |  Partition Strategy: %14s                                                                   |\n",
               partitionStrategy == 1 ? "Seq-Sorted" : "Binary");
    static const char* graphNames[] = {"VIG", "CVIG", "Resolution"};
    if (graphType >= 0 && graphType <= 2)
        printf("c |  Graph Type: %22s                                                                   |\n", graphNames[graphType]);
    printf("c |  Number of partitions: %12d                                                                   |\n", nPartitions);
    const float ratio = (float)nPartitions / (float)problem->nSoft();
    printf("c |  Soft partition ratio: %12.5f                                                                   |\n", (double)ratio);
    print_Card_configuration(cardinalityEncoding);
}
// clang-format on

void PartMSU3::initRelaxation() {
    relaxSoftClausesWithAssumptions(&objectiveLits);
}

Solver* PartMSU3::rebuildSolver() {
    return buildRelaxedSolver(0, false);
}

void PartMSU3::commonStart() {
    // The partitions are computed over the input variables only.
    if (nPartitions == 0) split(1, graphType);
    printConfiguration();
}

void PartMSU3::setupSearch() {
    initRelaxation();
    solver = rebuildSolver();
    relaxedSoft.growTo(problem->nSoft(), false);
    indexAssumptionLits(assumptionToSoft);
    assumptions.clear();
}

int PartMSU3::softOfLit(Lit l) const {
    int c = toInt(l);
    return c >= 0 && c < assumptionToSoft.size() ? assumptionToSoft[c] : -1;
}

lbool PartMSU3::solve() {
    for (;;) {
        lbool res = searchSATSolver(solver, assumptions);
        if (res != l_Undef) return res;
    }
}

void PartMSU3::onModel() {
    nbSatCalls++;
    const uint64_t cost = computeCostModel(solver->model);
    if (nbSatCalls == 1 || cost < upperBound) {
        reportModel(solver->model, cost, CostLine::Plain, false);
        upperBound = cost;
    }
}

void PartMSU3::onCore(vec<Lit>& core, TreeNode* node) {
    solver->conflict.copyTo(core);
    nbUnsatCalls++;
    lowerBound++;
    if (node != nullptr) node->localLowerBound++;
    if (verbosityLevel > 0) printf("c LB : %-12lu\n", (unsigned long)lowerBound);
    if (nbSatCalls == 0) finish(ANSWER_UNSATISFIABLE);
    if (lowerBound == upperBound) {
        if (verbosityLevel > 0) printf("c LB = UB\n");
        finish(ANSWER_OPTIMUM);
    }
    sumCoreSizes += core.size();
    if (core.size() == 0) {
        // The hard clauses had a model and the totalizers only add
        // definitions, so this cannot be a proof of unsatisfiability.
        printf("c Error: empty core after a model; reporting the best model found.\n");
        finish(ANSWER_SATISFIABLE);
    }
}

// The totalizer is built once more literals are relaxed than the bound
// allows to be true (before that the bound holds by itself). The facade
// returns no assumption for a bound at or beyond the number of outputs,
// which a core made only of the bound assumption can reach.
void PartMSU3::relaxAndBound(const vec<Lit>& core, const vec<int>& in, Encoder& E, vec<Lit>& B, uint64_t k,
                             bool tree) {
    newlyRelaxed.clear();
    for (int i = 0; i < core.size(); i++) {
        const int s = softOfLit(core[i]);
        if (s < 0) continue;  // a bound assumption
        relaxedSoft[s] = true;
        newlyRelaxed.push(objectiveLits[s]);
        nRelaxed++;
    }
    relaxedLits.clear();
    assumptions.clear();
    for (int i = 0; i < in.size(); i++) {
        const int s = in[i];
        if (relaxedSoft[s])
            relaxedLits.push(objectiveLits[s]);
        else
            assumptions.push(~objectiveLits[s]);
    }
    if (verbosityLevel > 0)
        printf("c Relaxed soft clauses %d / %d\n", tree ? nRelaxed : relaxedLits.size(),
               objectiveLits.size());

    const int64_t bound = (int64_t)k;
    vec<Lit> noJoin;
    if (!E.hasCardEncoding()) {
        if (relaxedLits.size() != bound) {
            E.buildCardinality(solver, relaxedLits, bound);
            B.clear();
            E.incUpdateCardinality(solver, noJoin, relaxedLits, bound, B);
        }
    } else if (!tree) {
        E.incUpdateCardinality(solver, newlyRelaxed, relaxedLits, bound, B);
    } else {
        if (newlyRelaxed.size() > 0) E.joinEncoding(solver, newlyRelaxed, bound);
        B.clear();
        E.incUpdateCardinality(solver, noJoin, relaxedLits, bound, B);
    }
    for (int i = 0; i < B.size(); i++) assumptions.push(B[i]);
}

// ---------------------------------------------------------------------------
// Sequential strategies.

void PartMSU3::bringIn(int soft) {
    broughtIn.push(soft);
    assumptions.push(~objectiveLits[soft]);
}

bool PartMSU3::bringInNext() {
    if (partitionStrategy == 0) {
        // Partitions with several soft clauses in index order; single-soft
        // ones are deferred to one last step, empty ones skipped.
        while (sequentialPos < nPartitions) {
            const Partition& p = partitions[sequentialPos++];
            if (p.softs.size() > 1) {
                for (int i = 0; i < p.softs.size(); i++) bringIn(p.softs[i]);
                return true;
            }
            if (p.softs.size() == 1) deferred.push(sequentialPos - 1);
        }
        if (deferredIn) return false;
        for (int i = 0; i < deferred.size(); i++) bringIn(partitions[deferred[i]].softs[0]);
        deferredIn = true;
        return true;
    }
    if (sequentialPos >= order.size()) return false;
    const Partition& p = partitions[order[sequentialPos]];
    if (p.softs.size() == 1) {
        // The single-soft partitions close the order: all of them at once.
        for (int i = sequentialPos; i < order.size(); i++) bringIn(partitions[order[i]].softs[0]);
        sequentialPos = order.size();
    } else {
        for (int i = 0; i < p.softs.size(); i++) bringIn(p.softs[i]);
        sequentialPos++;
    }
    return true;
}

// The order grows from the densest unchosen partition (soft plus hard clauses
// per variable) along the community graph: each chosen partition adds its
// edge weights to the scores of its unchosen neighbours, and the best score
// is taken next; a seed without edges to unchosen partitions, or a choice
// with score 0, is followed by a new seed. Seeds come from a list sorted
// once and scores from an ordered set, so the order costs O((P + E) log P)
// for P partitions and E edges; ties go to the lower index throughout.
void PartMSU3::sortPartitions(vec<int>& out) {
    out.clear();
    const int n = nPartitions;
    if (n == 0) return;
    const Graph* G = communities.currentGraph;
    if (G != nullptr && G->nVertices != n) G = nullptr;  // no graph: no edges

    std::vector<int> seeds;
    std::vector<int64_t> density(n);
    for (int p = 0; p < n; p++) {
        const Partition& q = partitions[p];
        density[p] = (int64_t)(q.softs.size() + q.hards.size()) / std::max(1, q.vars.size());
        if (q.softs.size() > 0) seeds.push_back(p);
    }
    std::stable_sort(seeds.begin(), seeds.end(), [&](int a, int b) { return density[a] > density[b]; });
    size_t nextSeed = 0;

    std::vector<double> score(n, 0.0);
    std::set<std::pair<double, int>> byScore;  // (-score, index) of the unchosen
    for (int p = 0; p < n; p++) byScore.insert(std::make_pair(-0.0, p));

    vec<int> singles;
    double key = 0;
    int last = -1;
    for (;;) {
        int chosen;
        if (key == 0) {
            while (nextSeed < seeds.size() && score[seeds[nextSeed]] < 0) nextSeed++;
            if (nextSeed == seeds.size()) break;
            chosen = seeds[nextSeed];
            if (G != nullptr)
                for (int i = 0; i < G->adjacency[chosen].size(); i++) {
                    const int t = G->adjacency[chosen][i];
                    if (score[t] >= 0 && G->edgeWeights[chosen][i] > key) key = G->edgeWeights[chosen][i];
                }
        } else {
            if (G != nullptr)
                for (int i = 0; i < G->adjacency[last].size(); i++) {
                    const int t = G->adjacency[last][i];
                    if (score[t] < 0) continue;
                    byScore.erase(std::make_pair(-score[t], t));
                    score[t] += G->edgeWeights[last][i];
                    byScore.insert(std::make_pair(-score[t], t));
                }
            if (byScore.empty()) break;
            chosen = byScore.begin()->second;
            key = score[chosen];
        }
        const int softs = partitions[chosen].softs.size();
        if (softs == 1)
            singles.push(chosen);
        else if (softs > 1)
            out.push(chosen);
        byScore.erase(std::make_pair(-score[chosen], chosen));
        score[chosen] = -1;
        last = chosen;
    }
    for (int i = 0; i < singles.size(); i++) out.push(singles[i]);
}

void PartMSU3::PartMSU3_sequential() {
    commonStart();
    if (partitionStrategy == 1) sortPartitions(order);
    setupSearch();
    Encoder* encoder = new Encoder(incrementalStrategy, CARD_TOTALIZER, AMO_LADDER, PB_SWC);
    vec<Lit> boundAssumptions;
    vec<Lit> core;
    for (;;) {
        if (solve() == l_True) {
            onModel();
            if (!bringInNext()) finish(ANSWER_OPTIMUM);
            continue;
        }
        onCore(core, nullptr);
        relaxAndBound(core, broughtIn, *encoder, boundAssumptions, lowerBound, false);
    }
}

}  // namespace sarnek
