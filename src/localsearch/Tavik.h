// TAVIK: a weighted dynamic local search for partial MaxSAT.
//
// The engine keeps a complete assignment of the input variables, a dynamic
// weight per clause and a score per variable: the change of the weighted
// falsified sum if the variable were flipped (make minus break). Moves are
// chosen by farsighted probabilistic sampling: a few falsified clauses are
// sampled, a random literal of each gives a candidate flip, and every
// candidate is judged together with its best follow-up flip. When no move
// improves, the weights of falsified clauses are raised (hard clauses first),
// and raised weights are smoothed back with small probabilities.
//
// Hard clauses come first in the instance (clauses 0 .. num_hard-1); the
// hard/soft split is positional rather than "weight equal to the top
// weight", so soft weights up to 2^64-1 and their sums stay exact (the
// falsified soft weight is kept in 128 bits).
//
// The hot path works on flat arrays: clause literals, occurrences and
// neighbour lists are slices of one pool each, the falsified-clause and
// improving-variable stacks have index arrays for constant-time removal, and
// nothing is allocated per flip.
#ifndef TAVIK_LOCALSEARCH_TAVIK_H
#define TAVIK_LOCALSEARCH_TAVIK_H

#include <cstdint>
#include <string>

// A literal of a clause (number = variable, 1-based; ended by number 0) or
// an occurrence of a variable (number = clause index; ended by -1). sense is
// 1 for a positive literal, 0 for a negated one.
struct clauselit {
    int number;
    unsigned char sense;
};

typedef unsigned __int128 tavik_uint128;

class TAVIK {
  public:
    TAVIK() = default;
    ~TAVIK() { free_memory(); }
    TAVIK(const TAVIK&) = delete;
    TAVIK& operator=(const TAVIK&) = delete;

    // Takes over the clause arrays: lits[c] points into pool, counts[c]
    // literals followed by an end record; clauses 0 .. nhard-1 are hard.
    // Prints the build lines on standard output.
    void build_instance(int nvars, int nclauses, int nhard, uint64_t top, clauselit* pool, clauselit** lits,
                        int* lit_counts, uint64_t* weights);

    // Parameters by instance class (weighted or not, with or without hard
    // clauses, ordinary or big).
    void choose_parameters();

    // Start of a try from the given assignment (start[v] for v in
    // 1..num_vars, 0 or 1): clause weights, counts, stacks and scores.
    void init_try(const int* start);

    void flip(int v);
    // As flip, but repairs the improving stack from the neighbour lists.
    void flip2(int v);

    // Next variable to flip (may already have flipped one itself); 0 only
    // when the instance has no variable at all.
    int pick_before_lookahead(int& best);
    void consider_pair(int i, int best, int& best_pair, double& best_pair_score);
    int finish_pick(int best, int best_pair, bool fps2);
    int pick_var_FPS();
    int pick_var_FPS2();

    void update_clause_weights();

    void free_memory();

    // Compares the incremental state with a recomputation from the current
    // assignment and clause weights; on a difference returns false and says
    // why. For tests.
    bool check_state(std::string* why) const;

    // Clauses of the instance.
    int clause_length(int c) const { return clause_lit_count[c]; }
    bool is_hard(int c) const { return c < num_hard; }

    // ---- state ----
    int sample_count = 10;
    int followup_samples = 50;
    int candidate_count = 0;
    int64_t step = 0;
    double* sim_score = nullptr;
    int* followup_pool = nullptr;
    int followup_pool_size = 0;
    int* candidate_mark = nullptr;
    int candidates[100];
    int sampled[100];
    int followup[100];
    double pair_score[100];
    double avg_hard_length = 0;
    int time_limit = 15;
    uint64_t min_soft_weight = 100000000000ULL;
    int weighted = 0;
    int max_clause_length = 0;
    int num_vars = 0, num_clauses = 0, num_hard = 0, num_soft = 0;
    int max_tries = 1;
    int64_t max_flips = 200000000;
    int64_t flip_extension = 10000000;
    clauselit** var_lits = nullptr;
    int* var_lit_count = nullptr;
    clauselit** clause_lits = nullptr;
    int* clause_lit_count = nullptr;
    double* score = nullptr;
    int64_t* time_stamp = nullptr;
    int** neighbours = nullptr;
    int* neighbour_count = nullptr;
    bool use_neighbours = false;
    uint64_t top_weight = 0;
    uint64_t* clause_weight_in = nullptr;
    tavik_uint128 total_soft_weight = 0;
    double* clause_weight = nullptr;
    int* sat_count = nullptr;
    int* sat_var = nullptr;
    int* hard_unsat = nullptr;
    int* hard_unsat_index = nullptr;
    int hard_unsat_size = 0;
    int* soft_unsat = nullptr;
    int* soft_unsat_index = nullptr;
    int soft_unsat_size = 0;
    int* improving_vars = nullptr;
    int improving_size = 0;
    int* improving_index = nullptr;
    int* assignment = nullptr;
    int hard_smoothing_allowed = 0;
    int falsified_hard = 0;
    tavik_uint128 soft_unsat_weight = 0;
    tavik_uint128 best_soft_cost = 0;
    int* hard_raised = nullptr;
    int hard_raised_size = 0;
    int hard_raised_threshold = 0;
    int* soft_raised = nullptr;
    int* soft_raised_mark = nullptr;
    int soft_raised_size = 0;
    int soft_raised_threshold = 0;
    float random_walk_prob = 0;
    float random_improving_prob = 0;
    float hard_smooth_prob = 0;
    int improving_samples = 50;
    double hard_increment = 1.0;
    double soft_cap_offset = 0;
    int initial_soft_weight = 1;
    double* tuned_weight = nullptr;
    double tuning_factor = 1.0;
    float soft_smooth_prob = 0;
    double soft_increment = 1.0;
    int64_t total_soft_length = 0;

  private:
    // Pools the per-clause, per-variable and neighbour arrays point into.
    clauselit* clause_pool = nullptr;
    clauselit* occurrence_pool = nullptr;
    int* neighbour_pool = nullptr;

    bool chance(float p) const;
    // The better of two variables: higher score, then flipped longer ago.
    bool better(int a, int b) const {
        return score[a] > score[b] || (score[a] == score[b] && time_stamp[a] < time_stamp[b]);
    }
    void push_improving(int v) {
        improving_index[v] = improving_size;
        improving_vars[improving_size++] = v;
    }
    void remove_improving(int v) {
        int i = improving_index[v];
        int last = improving_vars[--improving_size];
        improving_vars[i] = last;
        improving_index[last] = i;
        improving_index[v] = -1;
    }
    void join_if_positive(int v) {
        if (score[v] > 0 && improving_index[v] == -1) push_improving(v);
    }
    void leave_if_not_positive(int v) {
        if (score[v] <= 0 && improving_index[v] != -1) remove_improving(v);
    }
    void falsify(int c);
    void satisfy(int c);
    // The clause-side part of a flip; improving stack kept only when asked.
    void flip_clauses(int v, bool keep_improving);

    int best_improving(int samples);
    int random_walk_var();
    // Fills candidates[]; returns false when no clause is falsified.
    bool sample_candidates();
    void hard_smooth();
    void hard_raise();
    void soft_smooth();
    void soft_raise();
    void build_neighbours();
};

#endif
