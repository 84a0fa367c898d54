// The engine on hand-built instances: its incremental state against a
// recomputation after random moves and weighting steps, the parameter
// classes, the neighbour-list threshold, and single weighting and pick steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "Tavik.h"

namespace {

// Runs the TAVIK engine on small clause lists and reads its public fields directly. A vector of Cl
// goes through build, which flattens it into the engine's pooled arrays, loads it and lets the
// engine choose its parameters. A test then overrides single parameters, sets an assignment with
// init_try and applies flips, picks or weighting steps. check_state compares the incremental
// bookkeeping with a recomputation and explains a mismatch in a string. The order build,
// overrides, init_try, moves matters, because choosing parameters inside build can replace values
// set earlier.
struct Cl {
    bool hard;
    // Ignored for hard clauses, for which build passes top instead.
    uint64_t weight;
    std::vector<int> lits;  // DIMACS literals
};

// Builds the engine from clauses (hard ones first) in the hand-over format.
void build(TAVIK& e, int nvars, const std::vector<Cl>& cls, uint64_t top = UINT64_MAX) {
    size_t total = 0;
    int nhard = 0;
    for (const Cl& c : cls) {
        // One extra slot per clause holds the terminator: the clauses (1 2) and (-1) need 3 + 2 =
        // 5 slots.
        total += c.lits.size() + 1;
        if (c.hard) nhard++;
    }
    clauselit* pool = new clauselit[total + 1];
    clauselit** lits = new clauselit*[cls.size() + 10];
    int* counts = new int[cls.size() + 10];
    uint64_t* weights = new uint64_t[cls.size() + 10];
    size_t pos = 0;
    for (size_t i = 0; i < cls.size(); i++) {
        // Each entry points into the shared pool, so the pool is sized in full beforehand and
        // never reallocated.
        lits[i] = pool + pos;
        // A DIMACS literal splits into variable and polarity: 3 becomes {3, 1} and -3 becomes {3,
        // 0}.
        for (int d : cls[i].lits) pool[pos++] = clauselit{d > 0 ? d : -d, (unsigned char)(d > 0 ? 1 : 0)};
        // Variable 0 ends the clause; it cannot clash with a literal because DIMACS variables
        // start at 1.
        pool[pos++] = clauselit{0, 0};
        counts[i] = (int)cls[i].lits.size();
        // A clause counts as hard by carrying exactly the weight top, so a soft weight has to stay
        // below it.
        weights[i] = cls[i].hard ? top : cls[i].weight;
    }
    // Both engine calls below print; the capture keeps that out of the test log and must be closed
    // again before another one starts.
    testing::internal::CaptureStdout();
    e.build_instance(nvars, (int)cls.size(), nhard, top, pool, lits, counts, weights);
    e.choose_parameters();
    testing::internal::GetCapturedStdout();
}

// Seeds the global rand(), from which randomStart and the move loop of the test go on drawing
// without seeding again, so one seed stands for a whole run.
std::vector<Cl> randomInstance(unsigned seed, int nvars, int nhard, int nsoft, bool weighted) {
    srand(seed);
    std::vector<Cl> cls;
    for (int i = 0; i < nhard + nsoft; i++) {
        Cl c;
        // Puts the hard clauses at the front, the order that build relies on when it passes only
        // their number.
        c.hard = i < nhard;
        c.weight = weighted ? 1 + rand() % 20 : 1;
        int len = 1 + rand() % 4;
        std::vector<bool> used(nvars + 1, false);
        for (int k = 0; k < len; k++) {
            int v = 1 + rand() % nvars;
            // A repeated variable is dropped, not redrawn, so a clause may end up shorter than
            // len. It never holds a variable twice or in both polarities, and it is never empty,
            // since the first draw is always kept.
            if (used[v]) continue;
            used[v] = true;
            c.lits.push_back(rand() % 2 ? v : -v);
        }
        cls.push_back(c);
    }
    return cls;
}

// Entry 0 is unused because variables count from 1; the entries past nvars are spare and stay 0.
std::vector<int> randomStart(int nvars) {
    std::vector<int> s(nvars + 5, 0);
    for (int v = 1; v <= nvars; v++) s[v] = rand() % 2;
    return s;
}

struct StateCase {
    // Becomes the suffix of the test name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    int nhard, nsoft;
    bool weighted;
    bool neighbours;  // flip2 / FPS2, else flip / FPS
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// StateCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const StateCase& k, std::ostream* os) { *os << k.name; }

class EngineState : public testing::TestWithParam<StateCase> {};

// After every move, pick and weighting step the counts, the stacks, the
// scores and the falsified soft weight equal a recomputation.
TEST_P(EngineState, MatchesRecomputation) {
    const StateCase& k = GetParam();
    for (unsigned seed = 1; seed <= 6; seed++) {
        // Ranges from 13 variables for seed 1 to 28 for seed 6.
        const int nvars = 10 + (int)seed * 3;
        TAVIK e;
        build(e, nvars, randomInstance(seed, nvars, k.nhard, k.nsoft, k.weighted));
        // The instance must come out with neighbour lists on, so that the override on the next
        // line can only switch them off, never on without a list behind them.
        ASSERT_TRUE(e.use_neighbours);
        e.use_neighbours = k.neighbours;
        // Smoothing is rare at the run's probabilities; make every branch of
        // the weighting occur.
        e.hard_smooth_prob = 0.3f;
        e.soft_smooth_prob = 0.3f;
        std::vector<int> start = randomStart(nvars);
        e.init_try(start.data());
        std::string why;
        ASSERT_TRUE(e.check_state(&why)) << "after init: " << why;
        for (int it = 0; it < 3000; it++) {
            // Out of ten draws on average six pick and flip, two adjust the clause weights and two
            // flip an arbitrary variable.
            const int op = rand() % 10;
            const char* what = "";
            if (op < 6) {
                // The pick and the flip must come from the same family: FPS2 goes with flip2, FPS
                // with flip.
                int v = k.neighbours ? e.pick_var_FPS2() : e.pick_var_FPS();
                ASSERT_GE(v, 1);
                ASSERT_LE(v, nvars);
                if (k.neighbours)
                    e.flip2(v);
                else
                    e.flip(v);
                // The pick only names a variable; flipping it and stamping it with the current
                // step is left to the caller, a role this loop plays.
                e.time_stamp[v] = e.step;
                what = "pick and flip";
            } else if (op < 8) {
                e.hard_smoothing_allowed = rand() % 2;
                // With the best cost equal to the current cost the assignment no longer beats it,
                // which opens the branch where soft weights may move.
                if (rand() % 4 == 0) e.best_soft_cost = e.soft_unsat_weight;
                e.update_clause_weights();
                what = "weighting";
            } else {
                // Reaches states that the pick would not steer to, since the variable is drawn
                // without looking at its score.
                int v = 1 + rand() % nvars;
                if (k.neighbours)
                    e.flip2(v);
                else
                    e.flip(v);
                what = "flip";
            }
            ASSERT_TRUE(e.check_state(&why)) << k.name << " seed " << seed << " step " << it << " (" << what
                                             << "): " << why;
        }
    }
}

// The closing lambda names each instance after its case, as in
// Classes/EngineState.MatchesRecomputation/WeightedHardFlip.
INSTANTIATE_TEST_SUITE_P(
    Classes, EngineState,
    testing::Values(StateCase{"WeightedHardFlip", 25, 30, true, false},
                    StateCase{"WeightedHardFlip2", 25, 30, true, true},
                    StateCase{"WeightedSoftOnlyFlip", 0, 40, true, false},
                    StateCase{"WeightedSoftOnlyFlip2", 0, 40, true, true},
                    StateCase{"UnweightedHardFlip", 25, 30, false, false},
                    StateCase{"UnweightedHardFlip2", 25, 30, false, true},
                    StateCase{"UnweightedSoftOnlyFlip2", 0, 40, false, true}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// Soft weights near 2^64: the falsified soft weight and the best cost are
// exact, not wrapped.
TEST(Engine, HugeSoftWeightsDoNotWrap) {
    // This is 2^64 - 2, one below the default top of 2^64 - 1, so the clauses still count as soft.
    const uint64_t w = UINT64_MAX - 1;
    TAVIK e;
    build(e, 3, {{true, 0, {1, 2}}, {false, w, {-1}}, {false, w, {-2}}, {false, w, {3}}});
    // The cast comes before the product; in 64 bits three times w would wrap to 2^64 - 6.
    EXPECT_EQ(e.total_soft_weight, (tavik_uint128)w * 3);
    // The best cost starts one above the total, so even an assignment that falsifies every soft
    // clause improves on it.
    EXPECT_EQ(e.best_soft_cost, (tavik_uint128)w * 3 + 1);
    // x1 = x2 = 1 and x3 = 0 satisfy the hard clause and falsify all three soft ones; entry 0 is
    // unused.
    std::vector<int> start = {0, 1, 1, 0, 0, 0};
    e.init_try(start.data());
    EXPECT_EQ(e.soft_unsat_weight, (tavik_uint128)w * 3);
    std::string why;
    EXPECT_TRUE(e.check_state(&why)) << why;
    // Setting x3 to 1 satisfies the third soft clause, which leaves exactly two weights.
    e.flip(3);
    EXPECT_EQ(e.soft_unsat_weight, (tavik_uint128)w * 2);
}

struct ParamCase {
    const char* name;
    std::vector<Cl> clauses;
    int nvars;
    uint64_t top;
    int maxTries, timeLimit, weighted;
    double hardIncrement, softIncrement;
    int improvingSamples;
};

std::vector<Cl> manyShortClauses() {
    std::vector<Cl> cls;
    // For example i = 1 gives (2 -8). When i is a multiple of 10 both literals name the same
    // variable, as in (1 -1) for i = 0.
    for (int i = 0; i < 500; i++) cls.push_back({true, 0, {1 + i % 20, -(1 + (i * 7) % 20)}});
    for (int i = 0; i < 500; i++) cls.push_back({false, (uint64_t)(1 + i % 5), {1 + (i * 3) % 20}});
    return cls;
}

std::vector<Cl> longSoftClauses() {
    std::vector<Cl> cls = {{true, 0, {1, 2}}};
    std::vector<int> lits;
    // A single soft clause of 150 literals puts the average soft length at 150, which selects the
    // 300 and 100 increments in the table below.
    for (int v = 1; v <= 150; v++) lits.push_back(v);
    cls.push_back({false, 2, lits});
    return cls;
}

std::vector<Cl> longHardClause() {
    std::vector<int> lits;
    for (int v = 1; v <= 1001; v++) lits.push_back(v);
    return {{true, 0, lits}, {false, 2, {1}}};
}

TEST(Engine, ParameterClasses) {
    // Values follow the field order of ParamCase: name, clauses, variable count and top, then the
    // expected tries, time limit, weighted flag, hard and soft increments and sample count.
    const std::vector<ParamCase> cases = {
        {"weighted, hard, short", manyShortClauses(), 20, UINT64_MAX, 1, 15, 1, 10.0, 3.0, 50},
        {"weighted, hard, long softs", longSoftClauses(), 150, UINT64_MAX, 1, 15, 1, 300.0, 100.0, 50},
        {"weighted, hard, long hard clause", longHardClause(), 1001, UINT64_MAX, 100000000, 300, 1, 10.0, 3.0,
         50},
        {"smallest soft weight 1e11", {{true, 0, {1}}, {false, 100000000000ULL, {-1}}}, 1, UINT64_MAX, 100000000,
         300, 1, 10.0, 3.0, 50},
        {"weighted, soft only", {{false, 3, {1}}, {false, 1, {-1}}}, 1, UINT64_MAX, 1, 15, 1, 10.0, 1.0, 22},
        {"unweighted, hard", {{true, 0, {1}}, {false, 1, {-1}}}, 1, UINT64_MAX, 1, 15, 0, 1.0, 1.0, 50},
        {"unweighted, soft only", {{false, 1, {1}}, {false, 1, {-1}}}, 1, UINT64_MAX, 1, 15, 0, 1.0, 1.0, 94},
        {"no soft clause", {{true, 0, {1, 2}}}, 2, UINT64_MAX, 100000000, 300, 0, 1.0, 1.0, 50},
    };
    for (const ParamCase& k : cases) {
        TAVIK e;
        e.hard_increment = 10.0;  // the soft-only classes leave it alone
        build(e, k.nvars, k.clauses, k.top);
        EXPECT_EQ(e.max_tries, k.maxTries) << k.name;
        EXPECT_EQ(e.time_limit, k.timeLimit) << k.name;
        EXPECT_EQ(e.weighted, k.weighted) << k.name;
        EXPECT_EQ(e.max_flips, 200000000) << k.name;
        EXPECT_EQ(e.flip_extension, 10000000) << k.name;
        EXPECT_DOUBLE_EQ(e.hard_increment, k.hardIncrement) << k.name;
        EXPECT_DOUBLE_EQ(e.soft_increment, k.softIncrement) << k.name;
        EXPECT_EQ(e.improving_samples, k.improvingSamples) << k.name;
    }
}

TEST(Engine, BuildLinesAndNeighbourThreshold) {
    // The two lengths sit on either side of the limit: 10000 still gets neighbour lists, 10001
    // does not.
    for (int len : {10000, 10001}) {
        std::vector<int> lits;
        for (int v = 1; v <= len; v++) lits.push_back(v);
        size_t total = lits.size() + 1;
        clauselit* pool = new clauselit[total];
        for (int i = 0; i < len; i++) pool[i] = clauselit{i + 1, 1};
        pool[len] = clauselit{0, 0};
        // Eleven entries are the one clause plus the ten spare ones that build allocates too; the
        // entries without an initialiser are zero.
        clauselit** cl = new clauselit*[11]{pool};
        int* counts = new int[11]{len};
        uint64_t* weights = new uint64_t[11]{7};
        TAVIK e;
        testing::internal::CaptureStdout();
        // No hard clause is announced, and the weight 7 lies below the top of 8, so the clause is
        // soft.
        e.build_instance(len, 1, 0, 8, pool, cl, counts, weights);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("c total_lit_count " + std::to_string(2 * len) + "\n"), std::string::npos);
        EXPECT_NE(out.find("c before build neighbor\n"), std::string::npos);
        EXPECT_NE(out.find("c build instime is "), std::string::npos);
        // Only this line depends on the length; the lines checked above appear for both sizes.
        EXPECT_EQ(out.find("c using neighbor \n") != std::string::npos, len <= 10000) << len;
        EXPECT_EQ(e.use_neighbours, len <= 10000);
        if (len <= 10000) {
            // All variables share the one clause, so variable 1 neighbours every other one: 9999
            // for length 10000.
            EXPECT_EQ(e.neighbour_count[1], len - 1);
        }
    }
}

// Hard raising with increment 10 takes a falsified hard clause from 1 to 11
// and onto the raised list; smoothing brings it back to exactly 1 and off
// the list. Soft weights stay put while the assignment beats the best cost.
TEST(Engine, HardRaiseAndSmooth) {
    TAVIK e;
    // With all variables 0 the hard clause (x1) and the soft clause (x2) are falsified, while
    // (-x2) holds, so the soft cost is 4.
    build(e, 2, {{true, 0, {1}}, {false, 4, {2}}, {false, 2, {-2}}});
    ASSERT_DOUBLE_EQ(e.hard_increment, 10.0);
    std::vector<int> start = {0, 0, 0, 0};
    e.init_try(start.data());
    e.best_soft_cost = 0;  // not beaten: soft weights may move
    e.soft_smooth_prob = 0;
    e.hard_smoothing_allowed = 0;
    e.update_clause_weights();
    EXPECT_DOUBLE_EQ(e.clause_weight[0], 11.0);
    EXPECT_EQ(e.hard_raised_size, 1);
    EXPECT_DOUBLE_EQ(e.clause_weight[1], 1.0);  // a hard clause is falsified: no soft raising
    // Satisfies the hard clause, yet its weight stays 11 until a smoothing step lowers it.
    e.flip(1);
    // The cost is still 4 and the best becomes 5, so the current assignment counts as better.
    e.best_soft_cost = e.soft_unsat_weight + 1;  // beaten: soft weights frozen
    e.hard_smoothing_allowed = 1;
    // Probability 1 takes chance out of the smoothing, so the step below must bring 11 back to 1.
    e.hard_smooth_prob = 1.0f;
    e.update_clause_weights();
    EXPECT_DOUBLE_EQ(e.clause_weight[0], 1.0);
    EXPECT_EQ(e.hard_raised_size, 0);
    EXPECT_DOUBLE_EQ(e.clause_weight[1], 1.0);
    std::string why;
    EXPECT_TRUE(e.check_state(&why)) << why;
}

// Nothing improves and the only falsified clause is (x1): every sample
// names x1, so the pick is x1 after one weighting step.
TEST(Engine, SingleCandidatePick) {
    for (bool nb : {false, true}) {
        TAVIK e;
        // Setting x1 to 1 repairs (x1) but breaks (-x1 x2) while x2 is 0, so at equal weights the
        // flip gains nothing. Flipping x2 repairs nothing and breaks the soft clause.
        build(e, 2, {{true, 0, {1}}, {true, 0, {-1, 2}}, {true, 0, {-1, -2}}, {false, 3, {-2}}});
        e.use_neighbours = nb;
        // A random walk step could choose without comparing scores; turning it off makes the
        // outcome certain.
        e.random_walk_prob = 0;
        std::vector<int> start = {0, 0, 0, 0};
        e.init_try(start.data());
        // Guards the premise of the test: with an improving variable at hand the pick would have
        // no cause to raise weights.
        ASSERT_EQ(e.improving_size, 0);
        int v = nb ? e.pick_var_FPS2() : e.pick_var_FPS();
        EXPECT_EQ(v, 1);
        EXPECT_EQ(e.step, 1);
        EXPECT_DOUBLE_EQ(e.clause_weight[0], 11.0);  // one hard raising step
        EXPECT_EQ(e.assignment[1], 0);               // not flipped by the pick
    }
}

}  // namespace
