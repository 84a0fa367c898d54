// The instance builder and whole local-search runs: every model a run saves
// must be a model of the whole formula (hard clauses, cardinality and
// pseudo-Boolean constraints) with the cost it was saved with, on random
// instances of the test-side generator and on real instances.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LocalSearchRun.h"
#include "MaxSAT.h"
#include "ParserPB.h"
#include "ParserWCNF.h"
#include "Tavik.h"
#include "Zuzi.h"
#include "test_harness.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

using harness::clause;

void resetZuzi() {
    Zuzi* z = Zuzi::Instance();
    z->print_every_model = 0;
    z->conservative_use_all_vars = true;
}

// An algorithm object over a formula, handed over as the driver does, with
// one relaxation variable per soft clause.
struct Fixture {
    MaxSAT alg;
    vec<Lit> relax;
    vec<uint64_t> weights;

    Fixture() {
        resetZuzi();
        alg.problem = new MaxSATFormula();
    }
    explicit Fixture(int nvars) : Fixture() {
        for (int i = 0; i < nvars; i++) alg.problem->newVar();
    }

    void handOver() {
        MaxSATFormula* f = alg.problem;
        f->setInitialVars(f->nVars());
        if (f->getObjectiveFunction() != nullptr) {
            alg.costOffset = f->getObjectiveConstant();
            f->convertPBtoMaxSAT();
        }
        alg.upperBound = f->getSumWeights();
        alg.relaxSoftClauses(relax, weights);
    }

    // The SAT solver's first model over every formula variable; false when
    // the hard constraints are unsatisfiable.
    bool firstModel(vec<lbool>& m) {
        std::unique_ptr<Solver> S(alg.buildRelaxedSolver(1, false));
        if (alg.searchSATSolver(S.get()) != l_True) return false;
        S->model.copyTo(m);
        return true;
    }
};

bool loadFile(Fixture& fx, const std::string& path, bool opb) {
    testing::internal::CaptureStdout();
    bool ok = true;
    if (opb) {
        static std::vector<std::unique_ptr<ParserPB>> keep;  // the parser outlives its formula's names
        keep.emplace_back(new ParserPB(fx.alg.problem));
        ok = keep.back()->parse(path.c_str()) == 0 || fx.alg.problem->nVars() > 0;
        fx.alg.problem->setInputFormat(1);
    } else {
        gzFile in = gzopen(path.c_str(), "rb");
        if (in == nullptr) ok = false;
        if (ok) {
            parseMaxSATFormula(in, fx.alg.problem, path.c_str());
            gzclose(in);
        }
    }
    testing::internal::GetCapturedStdout();
    if (ok) fx.handOver();
    return ok;
}

struct Saved {
    std::vector<lbool> m;
    uint64_t cost;
};

// Runs the local search from m and checks every saved model: a model of the
// whole formula, saved with its true cost, each better than the one before,
// and printed as one "o" line in the order of the saves.
void runAndCheck(Fixture& fx, vec<lbool>& m, LocalSearchCaller caller, const std::string& label,
                 LocalSearchResult* out = nullptr, std::string* printed = nullptr) {
    std::vector<Saved> saved;
    auto userBefore = caller.beforeSave;
    caller.beforeSave = [&](const vec<lbool>& model, uint64_t cost) {
        if (userBefore) userBefore(model, cost);
        Saved s;
        for (int i = 0; i < model.size(); i++) s.m.push_back(model[i]);
        s.cost = cost;
        saved.push_back(s);
    };
    testing::internal::CaptureStdout();
    LocalSearchResult r = runLocalSearch(fx.alg, m, caller);
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = r;
    if (printed) *printed = text;

    EXPECT_NE(text.find("c build Tavik instance done!\nc changing to Tavik solver!!!\n"), std::string::npos)
        << label;
    EXPECT_NE(text.find("c tavik-fps search done!\n"), std::string::npos) << label;
    EXPECT_EQ(r.saved, (int)saved.size()) << label;
    std::vector<long> oLines;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("o ", 0) == 0) oLines.push_back(std::stol(line.substr(2)));
    ASSERT_EQ(oLines.size(), saved.size()) << label;

    uint64_t previous = caller.bestCost;
    for (size_t i = 0; i < saved.size(); i++) {
        vec<lbool> model;
        for (lbool v : saved[i].m) model.push(v);
        EXPECT_TRUE(fx.alg.isRealModel(model)) << label << " save " << i;
        EXPECT_TRUE(fx.alg.isFeasibleModel(model)) << label << " save " << i;
        const uint64_t truth = caller.cost ? caller.cost(model) : fx.alg.computeCostModel(model);
        EXPECT_EQ(saved[i].cost, truth) << label << " save " << i;
        EXPECT_LT(saved[i].cost, previous) << label << " save " << i;
        EXPECT_EQ(oLines[i], (long)fx.alg.reportedCost(saved[i].cost)) << label << " save " << i;
        previous = saved[i].cost;
    }
    if (!saved.empty()) {
        EXPECT_EQ(fx.alg.savedModelCost, saved.back().cost) << label;
        EXPECT_EQ(r.bestCost, saved.back().cost) << label;
        // The caller's model vector holds the last improvement.
        for (int i = 0; i < fx.alg.problem->nInitialVars(); i++)
            EXPECT_TRUE(m[i] == saved.back().m[i]) << label << " variable " << i;
    }
}

std::string generate(const std::string& kind, int seed, int vars) {
    std::string path = testing::TempDir() + "ls-" + kind + "-" + std::to_string(seed) +
                       (kind == "opb" ? ".opb" : ".wcnf");
    std::string cmd = std::string(TAVIK_GEN_PATH) + " --seed " + std::to_string(seed) + " --kind " + kind +
                      " --vars " + std::to_string(vars) + " > " + path;
    if (system(cmd.c_str()) != 0) return "";
    return path;
}

// ---------------------------------------------------------------------------

TEST(LocalSearchBuilder, DropsRepeatsTautologiesAndEmptyClauses) {
    Fixture fx(3);
    MaxSATFormula* f = fx.alg.problem;
    f->addHardClause(clause({1, 1, 2}));     // becomes (x1, x2)
    f->addHardClause(clause({1, -1, 3}));    // always true: left out
    f->addHardClause(clause({-3}));
    f->addSoftClause(4, clause({2, -3, 2}));  // becomes (x2, -x3)
    f->addSoftClause(9, clause({}));          // constant cost: left out
    f->addSoftClause(6, clause({-2, 2}));     // left out
    f->addSoftClause(5, clause({3}));
    f->setHardWeight(77);
    fx.handOver();

    buildTavikInstance(*fx.alg.problem);
    TAVIK e;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(takeTavikInstance(e));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(e.num_clauses, 4);
    EXPECT_EQ(e.num_hard, 2);
    EXPECT_EQ(e.num_vars, 3);
    EXPECT_EQ(e.top_weight, 77u);
    struct Expect {
        std::vector<std::pair<int, int>> lits;
        uint64_t weight;
    };
    const std::vector<Expect> want = {
        {{{1, 1}, {2, 1}}, 77}, {{{3, 0}}, 77}, {{{2, 1}, {3, 0}}, 4}, {{{3, 1}}, 5}};
    for (int c = 0; c < 4; c++) {
        ASSERT_EQ(e.clause_lit_count[c], (int)want[c].lits.size()) << c;
        for (int k = 0; k < e.clause_lit_count[c]; k++) {
            EXPECT_EQ(e.clause_lits[c][k].number, want[c].lits[k].first) << c;
            EXPECT_EQ(e.clause_lits[c][k].sense, want[c].lits[k].second) << c;
        }
        EXPECT_EQ(e.clause_lits[c][e.clause_lit_count[c]].number, 0);
        EXPECT_EQ(e.clause_weight_in[c], want[c].weight) << c;
    }

    // The clustered search's builder passes its own top weight.
    buildTavikInstance(*fx.alg.problem, 16);
    TAVIK e2;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(takeTavikInstance(e2));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(e2.top_weight, 16u);
    EXPECT_EQ(e2.clause_weight_in[0], 16u);
}

TEST(LocalSearchRun, RandomGeneratedInstances) {
    for (const char* kind : {"wcnf-old", "wcnf-new", "wcnf-unweighted", "opb"}) {
        int improvements = 0;  // saves that beat the SAT model
        for (int seed = 1; seed <= 10; seed++) {
            const std::string label = std::string(kind) + " seed " + std::to_string(seed);
            std::string path = generate(kind, seed, 14);
            ASSERT_FALSE(path.empty()) << label;
            Fixture fx;
            ASSERT_TRUE(loadFile(fx, path, std::string(kind) == "opb")) << label;
            vec<lbool> m;
            if (!fx.firstModel(m)) continue;
            srand(seed);
            LocalSearchCaller caller;
            caller.maxFlips = 20000;
            caller.flipExtension = 5000;
            caller.maxTries = 2;
            const uint64_t first = fx.alg.computeCostModel(m);
            caller.bestCost = seed % 2 ? UINT64_MAX : first;
            LocalSearchResult r;
            runAndCheck(fx, m, caller, label, &r);
            if (r.bestCost < first) improvements++;
        }
        EXPECT_GT(improvements, 0) << kind;
    }
}

TEST(LocalSearchRun, RealInstances) {
    struct File {
        const char* path;
        bool opb;
    };
    const std::vector<File> files = {
        {"wcnf/ramsey-ram_k3_n11.ra0.wcnf", false},
        {"wcnf/ramsey_wt-ram_k3_n12.ra1.wcnf", false},
        {"wcnf/mpe_wt-random-net-20-5_network-3.net.wcnf.gz", false},
        {"wcnf/allsoft-uuf250-01.old.wcnf", false},
        {"opb/searistica-n5-oceandata.opb", true},
        {"opb/searistica-n4-euclidean.opb", true},
    };
    for (const File& file : files) {
        const std::string path = std::string(TAVIK_INSTANCES_DIR) + "/" + file.path;
        if (!std::ifstream(path).good()) GTEST_SKIP() << path << " missing";
        Fixture fx;
        ASSERT_TRUE(loadFile(fx, path, file.opb)) << path;
        vec<lbool> m;
        ASSERT_TRUE(fx.firstModel(m)) << path;
        srand(7);
        LocalSearchCaller caller;
        caller.maxFlips = 30000;
        caller.flipExtension = 7500;
        const uint64_t first = fx.alg.computeCostModel(m);
        LocalSearchResult r;
        runAndCheck(fx, m, caller, file.path, &r);
        // The engine does not see pseudo-Boolean constraints, so on these
        // OPB files its moves may all be rejected.
        if (!file.opb) {
            EXPECT_LT(r.bestCost, first) << file.path;
        }
    }
}

// "At least two of x1, x2, x3" with soft clauses preferring all false: the
// engine does not see the constraint, reaches assignments of cost 0 and 1,
// and must not save them.
TEST(LocalSearchRun, CardinalityConstraintsAreRespected) {
    Fixture fx(3);
    MaxSATFormula* f = fx.alg.problem;
    for (int v = 1; v <= 3; v++) f->addSoftClause(1, clause({-v}));
    f->cardConstraints.push(new Card(clause({1, 2, 3}), 2, true));  // at least 2 true
    f->addHardClause(clause({1, 2, 3}));
    fx.handOver();
    vec<lbool> m;
    ASSERT_TRUE(fx.firstModel(m));
    for (int v = 0; v < 3; v++) m[v] = l_True;  // cost 3; the best model costs 2
    srand(3);
    LocalSearchCaller caller;
    caller.maxFlips = 5000;
    caller.flipExtension = 1250;
    LocalSearchResult r;
    runAndCheck(fx, m, caller, "card", &r);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.bestCost, 2u);
}

// An empty soft clause is falsified by every assignment; the run still ends
// as soon as everything else is satisfied, with the constant in the cost.
TEST(LocalSearchRun, EmptySoftClauseDoesNotKeepTheRunGoing) {
    Fixture fx(2);
    MaxSATFormula* f = fx.alg.problem;
    f->addHardClause(clause({1}));
    f->addSoftClause(5, clause({}));
    f->addSoftClause(1, clause({2}));
    f->addSoftClause(1, clause({-1, 2}));
    fx.handOver();
    vec<lbool> m;
    ASSERT_TRUE(fx.firstModel(m));
    m[1] = l_False;  // start away from the optimum
    LocalSearchCaller caller;
    caller.maxFlips = 1000000;  // a safety net only: the run must end far earlier
    LocalSearchResult r;
    runAndCheck(fx, m, caller, "empty soft", &r);
    EXPECT_EQ(r.bestCost, 5u);
    EXPECT_LT(r.flips, 1000);
}

// Without soft clauses the first assignment has cost 0: it is handed back at
// the first step and ends the run; the unweighted parameters are used.
TEST(LocalSearchRun, NoSoftClauses) {
    Fixture fx(3);
    fx.alg.problem->addHardClause(clause({1, -2}));
    fx.alg.problem->addHardClause(clause({2, 3}));
    fx.handOver();
    vec<lbool> m;
    ASSERT_TRUE(fx.firstModel(m));
    LocalSearchCaller caller;
    LocalSearchResult r;
    std::string text;
    runAndCheck(fx, m, caller, "no soft", &r, &text);
    EXPECT_NE(text.find("c problem weighted = 0\n"), std::string::npos);
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(r.bestCost, 0u);
    EXPECT_EQ(r.flips, 0);
}

// The clustered search's use: the engine works on clustered weights while
// the saved cost is the cost in the weights as read. A model is saved only
// when that cost improves, and the progress lines of that caller appear.
TEST(LocalSearchRun, ClusteredCallerSavesOnlyTrueImprovements) {
    for (int seed = 1; seed <= 6; seed++) {
        std::string path = generate("wcnf-new", 100 + seed, 16);
        Fixture fx;
        ASSERT_TRUE(loadFile(fx, path, false));
        vec<lbool> m;
        if (!fx.firstModel(m)) continue;
        MaxSATFormula* f = fx.alg.problem;
        std::vector<uint64_t> original;
        for (int i = 0; i < f->nSoft(); i++) {
            original.push_back(f->getSoftClause(i).weight);
            f->getSoftClause(i).weight = 1 + (i % 2) * 100;  // clustered weights that disagree
        }
        auto originalCost = [&](const vec<lbool>& model) {
            uint64_t sum = 0;
            for (int i = 0; i < f->nSoft(); i++) {
                const Soft& s = f->getSoftClause(i);
                bool sat = false;
                for (int k = 0; k < s.clause.size() && !sat; k++) {
                    Lit p = s.clause[k];
                    sat = var(p) < model.size() && model[var(p)] == (sign(p) ? l_False : l_True);
                }
                if (!sat) sum += original[i];
            }
            return sum;
        };
        uint64_t kept = UINT64_MAX;
        LocalSearchCaller caller;
        caller.clusteredRules = true;
        caller.buildInstance = [&] { buildTavikInstance(*f, f->getSumWeights() + 1); };
        caller.cost = originalCost;
        caller.bestCost = originalCost(m);
        caller.beforeSave = [&](const vec<lbool>&, uint64_t cost) { kept = cost; };
        caller.maxFlips = 20000;
        caller.flipExtension = 5000;
        srand(seed);
        LocalSearchResult r;
        std::string text;
        runAndCheck(fx, m, caller, "clustered seed " + std::to_string(seed), &r, &text);
        if (r.saved > 0) {
            EXPECT_EQ(kept, r.bestCost);
        }
        EXPECT_NE(text.find("c step "), std::string::npos);
        EXPECT_NE(text.find(" get_runtime "), std::string::npos);
        EXPECT_NE(text.find(" time_limit_for_ls"), std::string::npos);
    }
}

// OPB objectives: the "o" lines show the objective value (cost plus the
// objective's constant); runAndCheck compares them with reportedCost.
TEST(LocalSearchRun, OpbLinesShowObjectiveValues) {
    const std::string opb =
        "* #variable= 3 #constraint= 1\n"
        "min: -2 x1 +3 x2 -1 x3 ;\n"
        "+1 x1 +1 x2 +1 x3 >= 1 ;\n";
    std::string path = testing::TempDir() + "ls-objective.opb";
    std::ofstream(path) << opb;
    Fixture fx;
    ASSERT_TRUE(loadFile(fx, path, true));
    ASSERT_NE(fx.alg.costOffset, 0);
    vec<lbool> m;
    ASSERT_TRUE(fx.firstModel(m));
    for (int i = 0; i < 3; i++) m[i] = i == 1 ? l_True : l_False;  // x2 only: far from the best
    LocalSearchCaller caller;
    caller.maxFlips = 5000;
    caller.flipExtension = 1250;
    LocalSearchResult r;
    runAndCheck(fx, m, caller, "opb objective", &r);
    EXPECT_GE(r.saved, 1);
    EXPECT_EQ(fx.alg.reportedCost(r.bestCost), -3);
}

}  // namespace
