// Run-wide parameters of the anytime search and of the polarity heuristic.
//
// One object shared by the driver (which fills it from the command line), the
// SAT solver's decision heuristic and the MaxSAT algorithms, which switch a
// few fields during the run. It is created on first use and never freed.
#ifndef ZUZI_H
#define ZUZI_H

#include <chrono>
#include <cstdint>

#include "Vec.h"

class Zuzi {
  public:
    static Zuzi* Instance();

    // A random addition to a target variable's bump; 0 when no range is set.
    int32_t GetRandBump() const;
    // Wall-clock seconds since the object was created.
    double WallTimePassed() const;

    std::chrono::steady_clock::time_point wallClockStart;

    bool conservative = true;
    bool conservative_use_all_vars = true;
    bool optimistic = true;
    int32_t target_vars_bump_val = 113;
    bool target_vars_bump_rel_weights = false;
    int32_t target_vars_bump_max_rand_val = 0;
    int32_t ms_mutation_classes = 6;
    int32_t ms_conflicts_per_sat_call = 0;
    int32_t ms_sat_calls_per_iteration = 0;
    int32_t ms_max_epochs = 0;
    bool ms_disable_zuzi = false;
    bool ms_stay_near_starting_model = false;
    int32_t ms_conflicts_look_near_mutation = 0;
    int32_t ms_sort_lits_strategy = 0;
    bool ms_sift_remaining_only_when_optimized = false;
    bool ms_sift_remaining = true;
    bool ms_after_repair = false;
    double ms_model_per_sec_thr = 0.0;
    bool ms_model_per_sec_only_for_first_inv = true;
    bool ms_mut_comb_best_model = false;
    int32_t ms_init_bad_strat = 1;
    double ms_rnd_freq = 0.0;
    int32_t ms_min_lbd_frozen_clause = 30;
    int32_t ms_confl_to_chrono = 4000;
    int32_t ms_chrono = -1;
    int32_t po_cont_local_impr = 0;
    int32_t mrs_dozovu_fail_win_size_to_skip_outputs = 0;
    int32_t mrs_dozovu_fail_skip_percent = 10;
    int32_t mrs_dozovu_size_switch_to_complete = 1000000;
    int32_t mrs_dozovu_each_iter_start_best_model = 0;
    int32_t block_best_model = 0;
    int32_t ps_turn_off_high_lvl_confthr_for_iters = 0;
    int32_t weighted_obvbs_firstiter_strat = 0;
    int32_t wobs_adaptive_stopped_stop_ms = 0;
    double wobs_adaptive_not_stopped_ms_thr_mult = 1.0;
    int32_t ms_obv_strat = 3;
    int32_t mrs_dozovu_verered_regulate_strat = 0;
    int32_t mrs_dozovu_apply_size_thr_during_initial_verered = 0;
    int32_t print_every_model = 1;
    int32_t ms_verbosity = 1;

    // Run state.
    Corvalt::vec<bool> targetVarMarks;
    bool skipPolaritySeeding = false;

  private:
    Zuzi();
    Zuzi(const Zuzi&) = delete;
    Zuzi& operator=(const Zuzi&) = delete;
    static Zuzi* m_pInstance;
};

#endif
