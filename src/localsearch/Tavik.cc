/*
 * Keeps one complete assignment and moves it towards lower cost by flipping variables, guided by
 * clause weights that change during the search. build_instance comes first, then
 * choose_parameters, which needs its statistics, then init_try, which needs the weights chosen
 * there. After that a picker returns a variable for the caller to flip, and may already have
 * flipped another one itself. All steps share one incremental state: true-literal counts per
 * clause, stacks of falsified clauses, a score per variable and a stack of variables with positive
 * score. Each flip or weight change must update all of these together; check_state recomputes them
 * from the clauses.
 */
#include "Tavik.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "System.h"

namespace {

// The trailing parentheses zero every element, and the code relies on it: the occurrence counts
// and fill cursors are incremented without being set first. A request for 0 elements still yields
// an array of one.
template <typename T>
T* alloc_array(int64_t n) {
    return new T[(size_t)(n < 1 ? 1 : n)]();
}

// Takes the pointer by reference so that it becomes null after the delete; releasing it again then
// does nothing.
template <typename T>
void release(T*& p) {
    delete[] p;
    p = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Instance

void TAVIK::build_instance(int nvars, int nclauses, int nhard, uint64_t top, clauselit* pool, clauselit** lits,
                           int* lit_counts, uint64_t* weights) {
    const double build_start = Corvalt::cpuTime();
    num_vars = nvars;
    num_clauses = nclauses;
    num_hard = nhard;
    top_weight = top;
    // The engine owns these four arrays from here on and free_memory deletes them with delete[],
    // so they must come from new[]. Hard clauses take the indices below nhard, variables count
    // from 1, and each clause's literal list ends with an entry whose number is 0, which the flip
    // loops use as their stop.
    clause_pool = pool;
    clause_lits = lits;
    clause_lit_count = lit_counts;
    clause_weight_in = weights;

    // Variables are indexed from 1, so at least one extra slot is needed. The sizes are computed
    // in 64 bits so that the addition cannot overflow an int.
    const int64_t nv = (int64_t)num_vars + 5, nc = (int64_t)num_clauses + 5;
    sim_score = alloc_array<double>(nv);
    followup_pool = alloc_array<int>(nv);
    candidate_mark = alloc_array<int>(nv);
    var_lits = alloc_array<clauselit*>(nv);
    var_lit_count = alloc_array<int>(nv);
    score = alloc_array<double>(nv);
    time_stamp = alloc_array<int64_t>(nv);
    neighbours = alloc_array<int*>(nv);
    neighbour_count = alloc_array<int>(nv);
    improving_vars = alloc_array<int>(nv);
    improving_index = alloc_array<int>(nv);
    assignment = alloc_array<int>(nv);
    clause_weight = alloc_array<double>(nc);
    sat_count = alloc_array<int>(nc);
    sat_var = alloc_array<int>(nc);
    hard_unsat = alloc_array<int>(nc);
    hard_unsat_index = alloc_array<int>(nc);
    soft_unsat = alloc_array<int>(nc);
    soft_unsat_index = alloc_array<int>(nc);
    hard_raised = alloc_array<int>(nc);
    soft_raised = alloc_array<int>(nc);
    soft_raised_mark = alloc_array<int>(nc);
    tuned_weight = alloc_array<double>(nc);

    num_soft = 0;
    // This start value is also the largest the minimum can take. Without soft clauses, or when all
    // of them weigh more, it stays here and exceeds the 99999999999 limit in choose_parameters,
    // which then selects the long time limit.
    min_soft_weight = 100000000000ULL;
    weighted = 0;
    total_soft_weight = 0;
    total_soft_length = 0;
    max_clause_length = 0;
    int64_t hard_length = 0;
    for (int c = 0; c < num_clauses; c++) {
        const int len = clause_lit_count[c];
        // Counts literals, not clauses: a variable that occurs twice in a clause gets two entries
        // in its occurrence list.
        for (int k = 0; k < len; k++) var_lit_count[clause_lits[c][k].number]++;
        if (c < num_hard) {
            hard_length += len;
        } else {
            num_soft++;
            if (clause_weight_in[c] < min_soft_weight) min_soft_weight = clause_weight_in[c];
            if (clause_weight_in[c] != 1) weighted = 1;
            total_soft_weight += clause_weight_in[c];
            total_soft_length += len;
        }
        if (len > max_clause_length) max_clause_length = len;
    }

    int64_t total_lit_count = 0;
    // The extra entry per variable holds the end marker. Two variables with 2 and 1 occurrences
    // take 3 + 2 = 5 entries of the pool.
    for (int v = 1; v <= num_vars; v++) total_lit_count += var_lit_count[v] + 1;
    occurrence_pool = alloc_array<clauselit>(total_lit_count);
    int64_t offset = 0;
    for (int v = 1; v <= num_vars; v++) {
        // Each list is a slice of the one pool, so only the pool is ever deleted, never
        // var_lits[v].
        var_lits[v] = occurrence_pool + offset;
        offset += var_lit_count[v] + 1;
    }
    printf("c total_lit_count %lld\n", (long long)total_lit_count);
    int* filled = alloc_array<int>(nv);
    for (int c = 0; c < num_clauses; c++)
        for (int k = 0; k < clause_lit_count[c]; k++) {
            const clauselit& l = clause_lits[c][k];
            clauselit& o = var_lits[l.number][filled[l.number]++];
            // In an occurrence list the number field holds a clause index, while in a clause's
            // literal list the same field holds a variable.
            o.number = c;
            o.sense = l.sense;
        }
    release(filled);
    printf("c before build neighbor\n");
    for (int v = 1; v <= num_vars; v++) {
        // The end marker is -1 because 0 is a valid clause index; literal lists can end with 0
        // because no variable has that number.
        var_lits[v][var_lit_count[v]].number = -1;
        var_lits[v][var_lit_count[v]].sense = 0;
    }
    printf("c build instime is %g\n", Corvalt::cpuTime() - build_start);

    // Without hard clauses the average stays 0: never above any limit.
    avg_hard_length = num_hard > 0 ? (double)hard_length / (double)num_hard : 0.0;

    // A clause of n distinct variables can add n * (n - 1) neighbour entries, about 100 million at
    // the length limit of 10000. Beyond these limits no lists exist, so flip2 and pick_var_FPS2,
    // which read them, must not be used; flip and pick_var_FPS work without them.
    if (max_clause_length <= 10000 && num_clauses <= 100000000) {
        printf("c using neighbor \n");
        use_neighbours = true;
        build_neighbours();
    } else {
        use_neighbours = false;
    }
    // One more than the cost of falsifying every soft clause. While it keeps this value and there
    // are hard clauses, update_clause_weights leaves the soft weights alone, since the current
    // cost cannot reach it.
    best_soft_cost = total_soft_weight + 1;
    fflush(stdout);
}

// Each variable's neighbours, in the order of its occurrences and of the
// clauses' literals, each once. Counted first so the pool is allocated at
// its exact size.
void TAVIK::build_neighbours() {
    const int64_t nv = (int64_t)num_vars + 5;
    int* seen = alloc_array<int>(nv);  // variable stamp: last v that listed it
    int64_t total = 0;
    for (int v = 1; v <= num_vars; v++) {
        int count = 0;
        // Stamping v with itself keeps it out of its own list; flip2 and pick_var_FPS2 depend on
        // that.
        seen[v] = v;
        for (const clauselit* o = var_lits[v]; o->number != -1; ++o) {
            const int c = o->number;
            for (int k = 0; k < clause_lit_count[c]; k++) {
                const int u = clause_lits[c][k].number;
                if (seen[u] != v) {
                    seen[u] = v;
                    count++;
                }
            }
        }
        neighbour_count[v] = count;
        total += count;
    }
    neighbour_pool = alloc_array<int>(total);
    for (int v = 0; v < nv; v++) seen[v] = 0;
    int64_t offset = 0;
    for (int v = 1; v <= num_vars; v++) {
        // The slice holds exactly the number of entries counted above, so this pass must use the
        // same walk and the same test as the counting pass, or it would write into the next
        // variable's slice.
        int* list = neighbour_pool + offset;
        neighbours[v] = list;
        offset += neighbour_count[v];
        int k = 0;
        seen[v] = v;
        for (const clauselit* o = var_lits[v]; o->number != -1; ++o) {
            const int c = o->number;
            for (int j = 0; j < clause_lit_count[c]; j++) {
                const int u = clause_lits[c][j].number;
                if (seen[u] != v) {
                    seen[u] = v;
                    list[k++] = u;
                }
            }
        }
    }
    release(seen);
}

// Deletes what build_instance allocated and the four arrays it was handed. The literal lists
// themselves are not deleted one by one, so they must lie inside clause_pool. It has to run before
// another build_instance, which overwrites the pointers.
void TAVIK::free_memory() {
    release(sim_score);
    release(followup_pool);
    release(candidate_mark);
    release(var_lits);
    release(var_lit_count);
    release(score);
    release(time_stamp);
    release(neighbours);
    release(neighbour_count);
    release(improving_vars);
    release(improving_index);
    release(assignment);
    release(clause_weight);
    release(sat_count);
    release(sat_var);
    release(hard_unsat);
    release(hard_unsat_index);
    release(soft_unsat);
    release(soft_unsat_index);
    release(hard_raised);
    release(soft_raised);
    release(soft_raised_mark);
    release(tuned_weight);
    release(occurrence_pool);
    release(neighbour_pool);
    release(clause_pool);
    release(clause_lits);
    release(clause_lit_count);
    release(clause_weight_in);
    use_neighbours = false;
}

// ---------------------------------------------------------------------------
// Parameters and the start of a try

void TAVIK::choose_parameters() {
    sample_count = 10;
    followup_samples = 50;
    max_flips = 200000000;
    flip_extension = 10000000;
    hard_raised_threshold = 0;
    soft_raised_threshold = 0;

    // The statistics tested here come from build_instance. Only the number of tries and the time
    // limit depend on this choice; the search parameters below depend on whether there are soft
    // weights other than 1 and hard clauses.
    const bool big = avg_hard_length > 1000.0 || num_clauses > 30000000 || min_soft_weight > 99999999999ULL;
    if (big) {
        max_tries = 100000000;
        time_limit = 300;
    } else {
        max_tries = 1;
        time_limit = 15;
    }

    if (weighted == 1 && num_hard > 0) {
        random_walk_prob = 0.48f;
        random_improving_prob = 0.036f;
        hard_smooth_prob = 2e-5f;
        improving_samples = 50;
        hard_increment = 10.0;
        soft_cap_offset = 50.0;
        soft_smooth_prob = 2e-6f;
        soft_increment = 3.0;
        // A top weight of 1 would divide by zero; it scales like 2.
        const uint64_t denominator = top_weight > 1 ? top_weight - 1 : 1;
        // Scales soft weights to the range of the search weights. With soft weights 1 and 3 and a
        // top weight of 5, the factor is 1000 / 4 * 2 = 500 and the tuned weights are 500 and
        // 1500. They average 1000 whenever the top weight is the sum of the soft weights plus 1.
        tuning_factor = 1000.0 / (double)denominator * num_soft;
        for (int c = num_hard; c < num_clauses; c++) tuned_weight[c] = (double)clause_weight_in[c] * tuning_factor;
        // Long soft clauses get larger steps for both kinds of weight. The first test also
        // prevents a division by zero when there are no soft clauses.
        if (num_soft > 0 && total_soft_length / num_soft > 100) {
            hard_increment = 300.0;
            soft_increment = 100.0;
        }
    } else if (weighted == 1) {
        random_walk_prob = 0.48f;
        random_improving_prob = 0.036f;
        // With an offset of 0 the cap in soft_raise is the tuned weight, which is also where
        // init_try starts. Raising therefore only gives back what soft_smooth has taken away. The
        // hard-clause parameters stay unset in this branch because update_clause_weights returns
        // before it reads them.
        soft_cap_offset = 0.0;
        soft_smooth_prob = 0.001f;
        improving_samples = 22;
        soft_increment = 1.0;
        for (int c = 0; c < num_clauses; c++) tuned_weight[c] = (double)clause_weight_in[c];
    } else {
        printf("c problem weighted = 0\n");
        hard_increment = 1.0;
        soft_increment = 1.0;
        if (num_hard > 0) {
            // Every soft clause starts at 10 here and can be raised to 10 + 500 = 510; without
            // hard clauses the values are 397 and 397 + 550 = 947.
            initial_soft_weight = 10;
            soft_cap_offset = 500.0;
            soft_smooth_prob = 1e-5f;
            random_walk_prob = 0.087f;
            random_improving_prob = 0.079f;
            hard_smooth_prob = 1e-4f;
            improving_samples = 50;
        } else {
            initial_soft_weight = 397;
            soft_cap_offset = 550.0;
            soft_smooth_prob = 0.002f;
            random_walk_prob = 0.047f;
            random_improving_prob = 0.007f;
            improving_samples = 94;
        }
    }
}

// Rebuilds the whole search state from a start vector indexed from 1, where nonzero means true.
// Nothing of an earlier try survives except the parameters and tuned weights, so it can be called
// again for each try.
void TAVIK::init_try(const int* start) {
    soft_raised_size = 0;
    step = 0;
    for (int c = 0; c < num_clauses; c++) soft_raised_mark[c] = 0;
    for (int c = 0; c < num_clauses; c++) {
        if (weighted == 1 && num_hard == 0)
            clause_weight[c] = tuned_weight[c];
        else if (weighted == 1 || c < num_hard)
            clause_weight[c] = 1.0;
        else
            clause_weight[c] = initial_soft_weight;
        // A soft clause that starts above one increment goes on the raised list at once, so that
        // soft_smooth can lower it. Unweighted clauses starting at 10 with increment 1 all
        // qualify. With soft weights and hard clauses every weight starts at 1, and the list
        // starts empty.
        if (c >= num_hard && !(weighted == 1 && num_hard > 0) && clause_weight[c] > soft_increment) {
            soft_raised_mark[c] = 1;
            soft_raised[soft_raised_size++] = c;
        }
    }
    for (int v = 1; v <= num_vars; v++) {
        assignment[v] = start[v] ? 1 : 0;
        time_stamp[v] = 0;
    }
    // The counters and stack sizes must be reset before the loop below, because falsify appends to
    // the stacks and adds to the totals.
    hard_smoothing_allowed = 0;
    falsified_hard = 0;
    soft_unsat_weight = 0;
    hard_unsat_size = 0;
    soft_unsat_size = 0;
    hard_raised_size = 0;
    for (int c = 0; c < num_clauses; c++) {
        sat_count[c] = 0;
        sat_var[c] = 0;
        for (int k = 0; k < clause_lit_count[c]; k++) {
            const clauselit& l = clause_lits[c][k];
            if (assignment[l.number] == l.sense) {
                sat_count[c]++;
                // With several true literals this keeps the last one. That is enough, as sat_var
                // is read only while the count is 1.
                sat_var[c] = l.number;
            }
        }
        if (sat_count[c] == 0) falsify(c);
    }
    for (int v = 1; v <= num_vars; v++) {
        candidate_mark[v] = 0;
        score[v] = 0;
        improving_index[v] = -1;
    }
    // The score is the weight gained by flipping the variable: a falsified clause counts for each
    // of its variables, a clause with one true literal counts against that literal's variable, and
    // others count nothing. A variable in a falsified clause of weight 3 that alone satisfies one
    // of weight 1 scores 3 - 1 = 2.
    for (int c = 0; c < num_clauses; c++) {
        if (sat_count[c] == 0)
            for (int k = 0; k < clause_lit_count[c]; k++) score[clause_lits[c][k].number] += clause_weight[c];
        else if (sat_count[c] == 1)
            score[sat_var[c]] -= clause_weight[c];
    }
    improving_size = 0;
    for (int v = 1; v <= num_vars; v++)
        if (score[v] > 0) push_improving(v);
}

// ---------------------------------------------------------------------------
// Flips

void TAVIK::falsify(int c) {
    if (c < num_hard) {
        hard_unsat_index[c] = hard_unsat_size;
        hard_unsat[hard_unsat_size++] = c;
        falsified_hard++;
    } else {
        soft_unsat_index[c] = soft_unsat_size;
        soft_unsat[soft_unsat_size++] = c;
        // Adds the weight as given, not the changing search weight, so this total is the real cost
        // of the assignment.
        soft_unsat_weight += clause_weight_in[c];
    }
}

// Removes the clause in constant time by moving the last entry into its place: satisfying 4 on the
// stack 4, 7, 9 leaves 9, 7. The clause must be on its stack. Since the order changes, a loop over
// a stack must not call this while it walks.
void TAVIK::satisfy(int c) {
    if (c < num_hard) {
        const int last = hard_unsat[--hard_unsat_size];
        const int i = hard_unsat_index[c];
        hard_unsat[i] = last;
        hard_unsat_index[last] = i;
        falsified_hard--;
    } else {
        const int last = soft_unsat[--soft_unsat_size];
        const int i = soft_unsat_index[c];
        soft_unsat[i] = last;
        soft_unsat_index[last] = i;
        soft_unsat_weight -= clause_weight_in[c];
    }
}

// Updates counts, falsified stacks and the other variables' scores, but leaves score[v] wrong: a
// clause going from falsified to satisfied should move it from +w to -w, and the loop subtracts w
// only once. The caller must save score[v] beforehand and store its negative. With keep_improving
// false the improving stack is out of date afterwards as well.
void TAVIK::flip_clauses(int v, bool keep_improving) {
    const int value = assignment[v] = 1 - assignment[v];
    for (const clauselit* o = var_lits[v]; o->number != -1; ++o) {
        const int c = o->number;
        const double w = clause_weight[c];
        const clauselit* lits = clause_lits[c];
        if (o->sense == value) {
            const int n = ++sat_count[c];
            // The variable that satisfied the clause alone is no longer needed for it, so flipping
            // it stops costing w. A third or later true literal changes no score.
            if (n == 2) {
                const int u = sat_var[c];
                score[u] += w;
                if (keep_improving) join_if_positive(u);
            } else if (n == 1) {
                sat_var[c] = v;
                // The clause was falsified until now, so each of its variables loses the w it
                // would have gained by satisfying it.
                for (const clauselit* l = lits; l->number != 0; ++l) {
                    score[l->number] -= w;
                    if (keep_improving) leave_if_not_positive(l->number);
                }
                satisfy(c);
            }
        } else {
            const int n = --sat_count[c];
            if (n == 1) {
                // The remaining true literal has to be searched for, because sat_var may still
                // name v or a variable that turned false earlier.
                for (const clauselit* l = lits; l->number != 0; ++l)
                    if (assignment[l->number] == l->sense) {
                        score[l->number] -= w;
                        if (keep_improving) leave_if_not_positive(l->number);
                        sat_var[c] = l->number;
                        break;
                    }
            } else if (n == 0) {
                for (const clauselit* l = lits; l->number != 0; ++l) {
                    score[l->number] += w;
                    if (keep_improving) join_if_positive(l->number);
                }
                falsify(c);
            }
        }
    }
}

// A second flip would undo the first, so the new score of v is exactly the negative of the old
// one. It is read before flip_clauses disturbs it, and v's place on the improving stack is settled
// last, since flip_clauses may have moved v on or off with an intermediate score.
void TAVIK::flip(int v) {
    const double old = score[v];
    flip_clauses(v, true);
    score[v] = -old;
    if (old < 0)
        join_if_positive(v);
    else
        leave_if_not_positive(v);
}

// Does the same flip with stack upkeep deferred: each variable is tested once at the end instead
// of at every clause. It needs the neighbour lists.
void TAVIK::flip2(int v) {
    const double old = score[v];
    flip_clauses(v, false);
    score[v] = -old;
    // Goes from the top down because remove_improving changes the stack during the walk.
    for (int i = improving_size - 1; i >= 0; i--) {
        const int u = improving_vars[i];
        if (score[u] <= 0) remove_improving(u);
    }
    // A flip changes no scores but those of v and its neighbours, so nobody else can have become
    // improving. v is not in its own list, so it is not added even if its score turned positive.
    const int* nb = neighbours[v];
    for (int k = 0; k < neighbour_count[v]; k++) join_if_positive(nb[k]);
}

// ---------------------------------------------------------------------------
// Move selection

bool TAVIK::chance(float p) const {
    // The draw has steps of 1e-7, so p = 2e-6 passes for about 20 of the 10,000,000 values and p =
    // 0 never does. Each call uses up one rand() value; adding or removing a call changes the rest
    // of the run for a given seed.
    const float r = (float)(rand() % 10000000) * 1e-7f;
    return r < p;
}

// The improving stack must not be empty, as the code reads its first entry or takes a remainder by
// its size. With 50 samples, a stack of 30 is scanned completely, while one of 200 gets 50 draws,
// which may repeat.
int TAVIK::best_improving(int samples) {
    int best;
    if (improving_size < samples) {
        best = improving_vars[0];
        for (int i = 1; i < improving_size; i++)
            if (better(improving_vars[i], best)) best = improving_vars[i];
    } else {
        best = improving_vars[rand() % improving_size];
        for (int k = 1; k < samples; k++) {
            const int u = improving_vars[rand() % improving_size];
            if (better(u, best)) best = u;
        }
    }
    return best;
}

// A random literal of a random falsified clause, hard ones first. Empty
// clauses offer no literal: when only those are falsified (or nothing is),
// any variable will do.
int TAVIK::random_walk_var() {
    int c = -1;
    if (hard_unsat_size > 0) {
        c = hard_unsat[rand() % hard_unsat_size];
    } else if (soft_unsat_size > 0) {
        // Random draws keep the choice even among non-empty clauses, and their number is limited,
        // 44 for 10 falsified clauses. The scan after it makes sure that a non-empty clause is
        // found if there is one.
        for (int tries = 0; tries < 4 * soft_unsat_size + 4 && c < 0; tries++) {
            const int d = soft_unsat[rand() % soft_unsat_size];
            if (clause_lit_count[d] > 0) c = d;
        }
        for (int i = 0; i < soft_unsat_size && c < 0; i++)
            if (clause_lit_count[soft_unsat[i]] > 0) c = soft_unsat[i];
    }
    // Returns 0, which is no variable, only when the instance has no variables at all.
    if (c < 0 || clause_lit_count[c] == 0) return num_vars > 0 ? 1 + rand() % num_vars : 0;
    return clause_lits[c][rand() % clause_lit_count[c]].number;
}

// Draws clauses with replacement and takes one random variable from each. Soft clauses are drawn
// only when no hard clause is falsified. It returns false when nothing is falsified, but true with
// candidate_count 0 when every drawn clause was empty, so the caller checks both.
bool TAVIK::sample_candidates() {
    const int* stack = hard_unsat_size > 0 ? hard_unsat : soft_unsat;
    const int size = hard_unsat_size > 0 ? hard_unsat_size : soft_unsat_size;
    if (size == 0) return false;
    const int samples = sample_count < 100 ? sample_count : 100;
    for (int i = 0; i < samples; i++) sampled[i] = stack[rand() % size];
    // Starts at the number of draws and drops by one for each empty clause or repeated variable,
    // so it ends equal to k: 10 draws with 1 empty clause and 2 repeats leave 7 distinct
    // candidates.
    candidate_count = samples;
    int k = 0;
    for (int i = 0; i < samples; i++) {
        const int c = sampled[i];
        if (clause_lit_count[c] == 0) {
            candidate_count--;
            continue;
        }
        const int u = clause_lits[c][rand() % clause_lit_count[c]].number;
        if (candidate_mark[u]) {
            candidate_count--;
        } else {
            candidate_mark[u] = 1;
            candidates[k++] = u;
        }
    }
    // The marks must be back at 0 before the next call, which would otherwise take these variables
    // for repeats.
    for (int i = 0; i < k; i++) candidate_mark[candidates[i]] = 0;
    return true;
}

// The steps both pickers share before the two-step look-ahead: improving
// variables first, then a random walk, then the sampled candidates, of which
// a single one is taken at once. Returns the variable picked, or -1 with the
// candidates' scores set and best the index of the best single flip.
int TAVIK::pick_before_lookahead(int& best) {
    // Advances once per pick, even when the pick leads to two flips, and serves as the time stamp
    // of a flip.
    step++;
    // Clause weights stay unchanged while an improving variable exists. They are updated only at a
    // local optimum: here for the walk and for a single candidate, otherwise in finish_pick.
    if (improving_size > 0) {
        if (chance(random_improving_prob)) return improving_vars[rand() % improving_size];
        return best_improving(improving_samples);
    }
    if (chance(random_walk_prob)) {
        update_clause_weights();
        return random_walk_var();
    }
    if (!sample_candidates() || candidate_count == 0) {
        update_clause_weights();
        return random_walk_var();
    }
    if (candidate_count == 1) {
        update_clause_weights();
        return candidates[0];
    }

    best = 0;
    for (int i = 0; i < candidate_count; i++) {
        pair_score[i] = score[candidates[i]];
        if (i > 0 && better(candidates[i], candidates[best])) best = i;
    }
    return -1;
}

// A candidate pair (candidate i, then its follow-up) that beats the best
// single flip becomes the best pair when its score is higher, ties going to
// the pair flipped least recently.
inline void TAVIK::consider_pair(int i, int best, int& best_pair, double& best_pair_score) {
    const int u0 = candidates[i];
    // A follow-up of 0 means there is none. The test of best_pair comes before it is used as an
    // index, and the first pair that qualifies beats the very low start score.
    if (followup[i] != 0 && pair_score[i] > score[candidates[best]] &&
        (pair_score[i] > best_pair_score ||
         (best_pair >= 0 && pair_score[i] == best_pair_score &&
          time_stamp[u0] + time_stamp[followup[i]] <
              time_stamp[candidates[best_pair]] + time_stamp[followup[best_pair]]))) {
        best_pair = i;
        best_pair_score = pair_score[i];
    }
}

// After the look-ahead: the best pair's first flip is made here and its
// follow-up returned, or else the best single flip is returned.
inline int TAVIK::finish_pick(int best, int best_pair, bool fps2) {
    // The weights change before the comparison, so score[candidates[best]] may have risen while
    // the pair's score is still the earlier one. With a pair at -1 and a single flip at -3,
    // raising a falsified hard clause by 10 lifts the single flip to 7, and it is returned.
    update_clause_weights();
    if (best_pair >= 0 && pair_score[best_pair] > score[candidates[best]]) {
        if (fps2)
            flip2(candidates[best_pair]);
        else
            flip(candidates[best_pair]);
        time_stamp[candidates[best_pair]] = step;
        return followup[best_pair];
    }
    return candidates[best];
}

int TAVIK::pick_var_FPS() {
    int best;
    int picked = pick_before_lookahead(best);
    if (picked >= 0) return picked;
    int best_pair = -1;
    double best_pair_score = -9223372036854775808.0;
    for (int i = 0; i < candidate_count; i++) {
        const int u0 = candidates[i];
        // The candidate is flipped for real, so the improving stack then shows exactly which
        // second flips would pay off.
        flip(u0);
        followup[i] = 0;
        if (improving_size == 0) {
            pair_score[i] -= 1000.0;
        } else {
            const int u = best_improving(followup_samples);
            followup[i] = u;
            // The follow-up's score is read after the first flip, so the sum is the gain of both
            // together. With -2 for the first and 5 for the second, the total 3 is positive: the
            // first flip stays, the follow-up is returned, and the clause weights are not updated.
            pair_score[i] += score[u];
            if (pair_score[i] > 0) {
                time_stamp[u0] = step;
                return u;
            }
        }
        // Undoes the trial flip. This has to happen before consider_pair, which compares with the
        // best single flip's score in the original state.
        flip(u0);
        consider_pair(i, best, best_pair, best_pair_score);
    }
    return finish_pick(best, best_pair, false);
}

// As pick_var_FPS, but a candidate's flip is simulated on its neighbours'
// scores instead of being made and undone.
int TAVIK::pick_var_FPS2() {
    int best;
    int picked = pick_before_lookahead(best);
    if (picked >= 0) return picked;
    int best_pair = -1;
    double best_pair_score = -9223372036854775808.0;
    for (int i = 0; i < candidate_count; i++) {
        const int u0 = candidates[i];
        const int* nb = neighbours[u0];
        const int nc = neighbour_count[u0];
        // Only neighbours get a copy, since no other score can change apart from that of u0. The
        // value the loop below leaves in sim_score[u0] is meaningless, but u0 is not its own
        // neighbour and so is never read.
        for (int k = 0; k < nc; k++) sim_score[nb[k]] = score[nb[k]];
        const int value = 1 - assignment[u0];
        for (const clauselit* o = var_lits[u0]; o->number != -1; ++o) {
            const int c = o->number;
            const double w = clause_weight[c];
            const clauselit* lits = clause_lits[c];
            if (o->sense == value) {
                // These are the cases of flip_clauses seen before the flip: a count of 1 here
                // becomes 2, 0 becomes 1, 2 becomes 1 and 1 becomes 0. The counts themselves are
                // left unchanged. A change to the scoring there must be repeated here.
                if (sat_count[c] == 1)
                    sim_score[sat_var[c]] += w;
                else if (sat_count[c] == 0)
                    for (const clauselit* l = lits; l->number != 0; ++l) sim_score[l->number] -= w;
            } else {
                if (sat_count[c] == 2) {
                    // The assignment still has the old value of u0, so its literal looks true and
                    // must be skipped to find the one that would remain.
                    for (const clauselit* l = lits; l->number != 0; ++l)
                        if (l->number != u0 && assignment[l->number] == l->sense) {
                            sim_score[l->number] -= w;
                            break;
                        }
                } else if (sat_count[c] == 1) {
                    for (const clauselit* l = lits; l->number != 0; ++l) sim_score[l->number] += w;
                }
            }
        }
        followup_pool_size = 0;
        for (int k = 0; k < nc; k++)
            if (sim_score[nb[k]] > 0) followup_pool[followup_pool_size++] = nb[k];
        followup[i] = 0;
        if (followup_pool_size == 0) {
            pair_score[i] -= 1000.0;
        } else {
            int u;
            // The higher simulated score wins, and a tie goes to the variable flipped longer ago.
            auto sim_better = [this](int a, int b) {
                return sim_score[a] > sim_score[b] || (sim_score[a] == sim_score[b] && time_stamp[a] < time_stamp[b]);
            };
            if (followup_pool_size < followup_samples) {
                u = followup_pool[0];
                for (int k = 1; k < followup_pool_size; k++)
                    if (sim_better(followup_pool[k], u)) u = followup_pool[k];
            } else {
                u = followup_pool[rand() % followup_pool_size];
                for (int k = 1; k < followup_samples; k++) {
                    const int x = followup_pool[rand() % followup_pool_size];
                    if (sim_better(x, u)) u = x;
                }
            }
            followup[i] = u;
            pair_score[i] += sim_score[u];
            // Only a pair with a positive total makes the first flip here. Otherwise nothing was
            // changed, so there is nothing to undo before the next candidate.
            if (pair_score[i] > 0) {
                flip2(u0);
                time_stamp[u0] = step;
                return u;
            }
        }
        consider_pair(i, best, best_pair, best_pair_score);
    }
    return finish_pick(best, best_pair, true);
}

// ---------------------------------------------------------------------------
// Clause weighting

void TAVIK::update_clause_weights() {
    if (num_hard == 0) {
        // The random draw comes before the size test, so it uses a rand() value even when the
        // raised list is empty.
        if (chance(soft_smooth_prob) && soft_raised_size > soft_raised_threshold)
            soft_smooth();
        else
            soft_raise();
        return;
    }
    // init_try sets hard_smoothing_allowed to 0, so each call raises the falsified hard clauses
    // until it is set to 1.
    if (hard_smoothing_allowed == 1 && chance(hard_smooth_prob) && hard_raised_size > hard_raised_threshold)
        hard_smooth();
    else
        hard_raise();
    // Soft weights move only while the search is not better than its best.
    if (soft_unsat_weight >= best_soft_cost) {
        // Smoothing may happen while hard clauses are falsified, but raising waits until all of
        // them are satisfied.
        if (chance(soft_smooth_prob) && soft_raised_size > soft_raised_threshold)
            soft_smooth();
        else if (falsified_hard == 0)
            soft_raise();
    }
}

// Lowers the raised hard clauses that are satisfied; falsified ones keep their weight. Where a
// single literal is true, flipping it now costs less, so its variable's score rises and it may
// become improving.
void TAVIK::hard_smooth() {
    for (int i = 0; i < hard_raised_size;) {
        const int c = hard_raised[i];
        if (sat_count[c] > 0) {
            clause_weight[c] -= hard_increment;
            if (sat_count[c] == 1) {
                score[sat_var[c]] += hard_increment;
                join_if_positive(sat_var[c]);
            }
            // The exact comparison works because weights are 1 plus a multiple of a whole-number
            // increment. A fractional increment could miss 1.0, and the clause would stay on the
            // list and sink below it. After a removal, i does not advance because the moved entry
            // still has to be visited.
            if (clause_weight[c] == 1.0) {
                hard_raised[i] = hard_raised[--hard_raised_size];
                continue;
            }
        }
        i++;
    }
}

void TAVIK::hard_raise() {
    for (int i = 0; i < hard_unsat_size; i++) {
        const int c = hard_unsat[i];
        clause_weight[c] += hard_increment;
        // True only on the first raise from 1, which puts a clause on the list once: with
        // increment 10, 11 adds it and 21 does not. hard_smooth takes it off when it is back at 1.
        if (clause_weight[c] == 1.0 + hard_increment) hard_raised[hard_raised_size++] = c;
        for (const clauselit* l = clause_lits[c]; l->number != 0; ++l) {
            score[l->number] += hard_increment;
            join_if_positive(l->number);
        }
    }
}

void TAVIK::soft_smooth() {
    for (int i = 0; i < soft_raised_size;) {
        const int c = soft_raised[i];
        if (sat_count[c] > 0) {
            clause_weight[c] -= soft_increment;
            if (sat_count[c] == 1) {
                score[sat_var[c]] += soft_increment;
                join_if_positive(sat_var[c]);
            }
            // A listed clause always weighs more than one increment, so the subtraction keeps its
            // weight above 0. A clause starting at 10 with increment 1 leaves the list after nine
            // reductions, at weight 1.
            if (clause_weight[c] <= soft_increment && soft_raised_mark[c]) {
                soft_raised_mark[c] = 0;
                soft_raised[i] = soft_raised[--soft_raised_size];
                continue;
            }
        }
        i++;
    }
}

void TAVIK::soft_raise() {
    for (int i = 0; i < soft_unsat_size; i++) {
        const int c = soft_unsat[i];
        // The cap is tested before the raise, so the weight can end slightly above it. With a
        // tuned weight of 1500 and an offset of 50 the cap is 1550; starting at 1 in steps of 3,
        // the weight goes from 1549 to 1552 and stops.
        const double cap = (weighted ? tuned_weight[c] : (double)initial_soft_weight) + soft_cap_offset;
        if (clause_weight[c] >= cap) continue;
        clause_weight[c] += soft_increment;
        // Soft weights start from different values, so a mark records membership of the list
        // instead of an exact weight as for hard clauses.
        if (clause_weight[c] > soft_increment && !soft_raised_mark[c]) {
            soft_raised_mark[c] = 1;
            soft_raised[soft_raised_size++] = c;
        }
        for (const clauselit* l = clause_lits[c]; l->number != 0; ++l) {
            score[l->number] += soft_increment;
            join_if_positive(l->number);
        }
    }
}

// ---------------------------------------------------------------------------
// State check for tests

bool TAVIK::check_state(std::string* why) const {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    // Scores are summed again from the clauses alone and compared at the end. Failures leave the
    // loops by break or through ok rather than by returning, so this array is deleted on every
    // path.
    double* expected = new double[(size_t)num_vars + 5]();
    tavik_uint128 unsat_weight = 0;
    int hard_false = 0, soft_false = 0;
    bool ok = true;
    std::string reason;
    for (int c = 0; c < num_clauses && ok; c++) {
        int n = 0;
        for (int k = 0; k < clause_lit_count[c]; k++)
            if (assignment[clause_lits[c][k].number] == clause_lits[c][k].sense) n++;
        if (n != sat_count[c]) {
            ok = false;
            reason = "sat_count of clause " + std::to_string(c);
            break;
        }
        // sat_var matters only while the clause has one true literal; with
        // more it may name a variable that has since turned false.
        if (n == 1) {
            bool found = false;
            for (int k = 0; k < clause_lit_count[c]; k++)
                if (clause_lits[c][k].number == sat_var[c] && assignment[sat_var[c]] == clause_lits[c][k].sense)
                    found = true;
            if (!found) {
                ok = false;
                reason = "sat_var of clause " + std::to_string(c);
                break;
            }
        }
        if (n == 0) {
            const int* stack = c < num_hard ? hard_unsat : soft_unsat;
            const int* index = c < num_hard ? hard_unsat_index : soft_unsat_index;
            const int size = c < num_hard ? hard_unsat_size : soft_unsat_size;
            // The range test comes first, so that a wrong index is reported and not used to read
            // the stack.
            if (index[c] < 0 || index[c] >= size || stack[index[c]] != c) {
                ok = false;
                reason = "falsified clause " + std::to_string(c) + " not on its stack";
                break;
            }
            if (c < num_hard)
                hard_false++;
            else {
                soft_false++;
                unsat_weight += clause_weight_in[c];
            }
            for (int k = 0; k < clause_lit_count[c]; k++) expected[clause_lits[c][k].number] += clause_weight[c];
        } else if (n == 1) {
            expected[sat_var[c]] -= clause_weight[c];
        }
    }
    if (ok && (hard_false != hard_unsat_size || hard_false != falsified_hard)) {
        ok = false;
        reason = "falsified hard count";
    }
    if (ok && soft_false != soft_unsat_size) {
        ok = false;
        reason = "falsified soft count";
    }
    if (ok && unsat_weight != soft_unsat_weight) {
        ok = false;
        reason = "falsified soft weight";
    }
    for (int v = 1; v <= num_vars && ok; v++) {
        // Scores build up rounding errors over many updates, so the allowed difference grows with
        // their size: 1e-6 around 0, about 1 at a million.
        const double tolerance = 1e-6 * (1.0 + std::fabs(expected[v]));
        if (std::fabs(expected[v] - score[v]) > tolerance) {
            ok = false;
            reason = "score of variable " + std::to_string(v);
        }
    }
    // This loop checks that each stack entry has a matching index, and the next one that each
    // index has a matching entry; together they rule out duplicates and leftover indices.
    for (int i = 0; i < improving_size && ok; i++) {
        const int v = improving_vars[i];
        if (v < 1 || v > num_vars || improving_index[v] != i || score[v] <= 0) {
            ok = false;
            reason = "improving stack entry " + std::to_string(i);
        }
    }
    for (int v = 1; v <= num_vars && ok; v++) {
        const int i = improving_index[v];
        if (i != -1 && (i >= improving_size || improving_vars[i] != v)) {
            ok = false;
            reason = "improving index of variable " + std::to_string(v);
        }
        // flip keeps every improving variable on the stack; flip2 may leave
        // out the variable it flipped.
        if (ok && !use_neighbours && score[v] > 0 && i == -1) {
            ok = false;
            reason = "improving variable " + std::to_string(v) + " missing";
        }
    }
    delete[] expected;
    if (!ok) return fail(reason);
    return true;
}
