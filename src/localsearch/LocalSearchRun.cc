#include "LocalSearchRun.h"

#include <cstdio>
#include <new>
#include <vector>

#include "System.h"
#include "Tavik.h"

using namespace Corvalt;

namespace sarnek {

// The instance handed from the builder to the engine: one pool of clause
// literals, a pointer per clause into it, literal counts and weights. Hard
// clauses come first. The engine takes the arrays over; the pointers are
// cleared at hand-over and not used again.
static int tavik_nvars = 0;
static int tavik_nclauses = 0;
static int tavik_nhard = 0;
static uint64_t tavik_topclauseweight = 0;
static clauselit* tavik_clause_pool = nullptr;
static clauselit** tavik_clause_lit = nullptr;
static int* tavik_clause_lit_count = nullptr;
static uint64_t* tavik_clause_weight = nullptr;
// An empty hard clause: no assignment can be a model, so there is nothing
// to search.
static bool tavik_empty_hard = false;

// CPU time (user plus system) at the start of the current try.
static double start_time = 0;

static double get_runtime() { return Corvalt::cpuTime() - start_time; }

static void release_instance() {
    delete[] tavik_clause_pool;
    delete[] tavik_clause_lit;
    delete[] tavik_clause_lit_count;
    delete[] tavik_clause_weight;
    tavik_clause_pool = nullptr;
    tavik_clause_lit = nullptr;
    tavik_clause_lit_count = nullptr;
    tavik_clause_weight = nullptr;
    tavik_nvars = tavik_nclauses = tavik_nhard = 0;
}

void buildTavikInstance(MaxSATFormula& formula) { buildTavikInstance(formula, formula.getHardWeight()); }

// Hard clauses, then soft clauses, each with its own literals only. A
// repeated literal is dropped and a clause with both signs of a variable
// (always satisfied) is left out. Empty clauses are left out too: an empty
// soft clause is falsified by every assignment, so it only adds a constant
// to every cost (the caller's cost function still counts it), and the
// engine's moves need a literal in every falsified clause.
void buildTavikInstance(MaxSATFormula& formula, uint64_t topWeight) {
    release_instance();
    tavik_empty_hard = false;
    MaxSATFormula* f = &formula;
    const int nclauses = f->nHard() + f->nSoft();
    int64_t total = 0;
    for (int i = 0; i < f->nHard(); i++) total += f->getHardClause(i).clause.size();
    for (int i = 0; i < f->nSoft(); i++) total += f->getSoftClause(i).clause.size();

    tavik_clause_pool = new clauselit[(size_t)(total + nclauses + 10)];
    tavik_clause_lit = new clauselit*[(size_t)nclauses + 10];
    tavik_clause_lit_count = new int[(size_t)nclauses + 10];
    tavik_clause_weight = new uint64_t[(size_t)nclauses + 10];
    std::vector<unsigned char> mark((size_t)f->nVars() + 10, 0);  // 1 positive, 2 negative

    int kept = 0, maxVar = 0;
    int64_t pos = 0;
    auto add = [&](ClauseView clause, uint64_t weight, bool hard) {
        const int64_t begin = pos;
        bool tautology = false;
        for (int k = 0; k < clause.size(); k++) {
            const int x = var(clause[k]);
            const unsigned char s = sign(clause[k]) ? 0 : 1;
            const unsigned char want = s ? 1 : 2;
            if ((size_t)x >= mark.size()) mark.resize((size_t)x + 10, 0);
            if (mark[x] == want) continue;
            if (mark[x] != 0) {
                tautology = true;
                break;
            }
            mark[x] = want;
            tavik_clause_pool[pos].number = x + 1;
            tavik_clause_pool[pos].sense = s;
            pos++;
        }
        for (int64_t p = begin; p < pos; p++) mark[tavik_clause_pool[p].number - 1] = 0;
        if (tautology || pos == begin) {
            if (!tautology && hard) tavik_empty_hard = true;
            pos = begin;
            return;
        }
        for (int64_t p = begin; p < pos; p++)
            if (tavik_clause_pool[p].number > maxVar) maxVar = tavik_clause_pool[p].number;
        tavik_clause_lit[kept] = tavik_clause_pool + begin;
        tavik_clause_lit_count[kept] = (int)(pos - begin);
        tavik_clause_weight[kept] = weight;
        tavik_clause_pool[pos].number = 0;
        tavik_clause_pool[pos].sense = 0;
        pos++;
        kept++;
    };
    for (int i = 0; i < f->nHard(); i++) add(f->getHardClause(i).clause, topWeight, true);
    tavik_nhard = kept;
    for (int i = 0; i < f->nSoft(); i++) add(f->getSoftClause(i).clause, f->getSoftClause(i).weight, false);
    tavik_nclauses = kept;
    // The input variables; relaxation variables (one per soft clause) come
    // after them and never occur in the clauses themselves.
    tavik_nvars = f->nVars() - f->nSoft();
    if (tavik_nvars < maxVar) tavik_nvars = maxVar;
    if (tavik_nvars < 0) tavik_nvars = 0;
    tavik_topclauseweight = topWeight;
}

bool takeTavikInstance(TAVIK& engine) {
    if (tavik_empty_hard) {
        release_instance();
        return false;
    }
    // The engine owns the arrays from its first step on, before any of its
    // own allocations can fail: clear the file-scope pointers first, so that
    // the out-of-memory path frees each array once.
    clauselit* pool = tavik_clause_pool;
    clauselit** lits = tavik_clause_lit;
    int* counts = tavik_clause_lit_count;
    uint64_t* weights = tavik_clause_weight;
    tavik_clause_pool = nullptr;
    tavik_clause_lit = nullptr;
    tavik_clause_lit_count = nullptr;
    tavik_clause_weight = nullptr;
    engine.build_instance(tavik_nvars, tavik_nclauses, tavik_nhard, tavik_topclauseweight, pool, lits, counts,
                          weights);
    return true;
}

namespace {

// The steps of one run, with the caller's differences.
class Run {
  public:
    Run(MaxSAT& a, vec<lbool>& m, const LocalSearchCaller& c) : alg(a), model(m), caller(c) {
        result.bestCost = caller.bestCost;
    }

    LocalSearchResult execute() {
        try {
            if (caller.buildInstance)
                caller.buildInstance();
            else
                buildTavikInstance(*alg.problem);
            if (!takeTavikInstance(engine)) return result;
            printf("c build Tavik instance done!\n");
            printf("c changing to Tavik solver!!!\n");
            fflush(stdout);
            chooseParameters();
            prepareStart();
            result.ran = true;
            for (int t = 0; t < engine.max_tries && !finished; t++) oneTry();
        } catch (std::bad_alloc&) {
            engine.free_memory();
            release_instance();
            throw OutOfMemoryException();
        }
        engine.free_memory();
        printf("c tavik-fps search done!\n");
        if (caller.clusteredRules)
            printf("c step %lld get_runtime %g time_limit_for_ls%d\n", (long long)lastStep, lastRuntime, deadline);
        fflush(stdout);
        return result;
    }

  private:
    MaxSAT& alg;
    vec<lbool>& model;
    const LocalSearchCaller& caller;
    LocalSearchResult result;
    TAVIK engine;
    std::vector<int> start;
    // Copy of the caller's model with the engine's assignment written in:
    // what is checked, costed and, when it improves, copied back.
    vec<lbool> work;
    bool checkConstraints = false;
    bool finished = false;
    int deadline = 0;
    int64_t lastStep = 0;
    double lastRuntime = 0;
    // Rejected candidates (models of the clauses that violate a cardinality
    // or pseudo-Boolean constraint) are checked again only after a growing
    // number of flips, so that the full check stays a small share of the
    // search.
    int64_t nextCheck = 0;
    int64_t backoff = 16;

    void chooseParameters() {
        engine.choose_parameters();
        if (caller.maxFlips > 0) engine.max_flips = caller.maxFlips;
        if (caller.flipExtension > 0) engine.flip_extension = caller.flipExtension;
        if (caller.maxTries > 0) engine.max_tries = caller.maxTries;
        if (caller.timeLimit > 0) engine.time_limit = caller.timeLimit;
        checkConstraints = alg.problem->nCard() > 0 || alg.problem->nPB() > 0;
    }

    // Undefined values start as true.
    void prepareStart() {
        const int n = engine.num_vars;
        start.assign((size_t)n + 5, 1);
        for (int v = 1; v <= n; v++) start[v] = (v - 1 < model.size() && model[v - 1] == l_False) ? 0 : 1;
        if (model.size() < n) model.growTo(n, l_Undef);
        model.copyTo(work);
    }

    void oneTry() {
        engine.init_try(start.data());
        start_time = Corvalt::cpuTime();
        deadline = engine.time_limit;
        const bool fps2 = engine.use_neighbours;
        for (int64_t s = 1; s < engine.max_flips; s++) {
            if (engine.falsified_hard == 0) {
                if (!caller.clusteredRules) engine.hard_smoothing_allowed = 1;
                if (engine.soft_unsat_weight < engine.best_soft_cost && s >= nextCheck) {
                    handBack(s);
                    if (engine.best_soft_cost == 0) {
                        finished = true;
                        break;
                    }
                }
            }
            const int v = fps2 ? engine.pick_var_FPS2() : engine.pick_var_FPS();
            if (v == 0) break;
            if (fps2)
                engine.flip2(v);
            else
                engine.flip(v);
            engine.time_stamp[v] = s;
            result.flips++;
            if (s % 1000 == 0 && get_runtime() > deadline) {
                if (caller.clusteredRules) printf("c %g\n", get_runtime());
                break;
            }
        }
        lastStep = engine.step;
        lastRuntime = get_runtime();
    }

    void handBack(int64_t s) {
        for (int v = 1; v <= engine.num_vars; v++) work[v - 1] = engine.assignment[v] ? l_True : l_False;
        if (checkConstraints && !alg.isFeasibleModel(work)) {
            nextCheck = s + backoff;
            if (backoff < 65536) backoff *= 2;
            return;
        }
        backoff = 16;
        engine.max_flips = s + engine.flip_extension;
        deadline = (int)(get_runtime() + engine.time_limit);
        if (caller.clusteredRules) engine.hard_smoothing_allowed = 1;
        engine.best_soft_cost = engine.soft_unsat_weight;

        const uint64_t cost = caller.cost ? caller.cost(work) : alg.computeCostModel(work);
        if (cost >= result.bestCost) return;
        result.bestCost = cost;
        for (int v = 1; v <= engine.num_vars; v++) model[v - 1] = work[v - 1];
        if (caller.beforeSave) caller.beforeSave(model, cost);
        alg.reportModel(model, cost, CostLine::Plain, true);
        result.saved++;
    }
};

}  // namespace

LocalSearchResult runLocalSearch(MaxSAT& alg, vec<lbool>& model, const LocalSearchCaller& caller) {
    Run run(alg, model, caller);
    return run.execute();
}

}  // namespace sarnek
