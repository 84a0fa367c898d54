// The driver's command-line options, each declared once with where its
// value goes: a run-wide parameter of Zuzi, a field of the algorithms'
// settings, or (plain options) read by the driver itself.
//
// The members are created in declaration order, and the help lists the
// options of one category and type in an order that depends on it: keep
// the order when adding an option.
#ifndef SARNEK_FRONTENDOPTIONS_H
#define SARNEK_FRONTENDOPTIONS_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "AlgorithmSettings.h"
#include "EncodingTable.h"
#include "Options.h"
#include "Zuzi.h"

namespace sarnek {

// Copies an option's value into its destination.
template <class Target>
class Binding {
  public:
    // The lists hold options of differing option and field types; this virtual call lets one loop
    // treat them alike. It is const because applying reads the option and changes only the target,
    // so the same options can be applied again.
    virtual void apply(Target& target) const = 0;

  protected:
    // Protected and non-virtual, so deleting an option through a Binding pointer does not compile.
    // The lists merely refer to options, which are members of FrontEndOptions and die with it, so
    // no virtual destructor is needed.
    ~Binding() = default;
};

// An option bound to a field of Target: registered with the given list when
// it is created, copied (converted to the field's type) by apply.
template <class Target, class Opt, class Field>
class BoundOption : public Opt, public Binding<Target> {
  public:
    // Everything after the list and the field goes on to the option's own constructor: name, help,
    // category, default, then limits where that kind of option has them. Args are taken by value,
    // so a string literal arrives as a const char*.
    template <class... Args>
    BoundOption(std::vector<const Binding<Target>*>& list, Field Target::*f, Args... args)
        : Opt(args...), field(f) {
        // The conversion to the list's element type yields the address of the Binding base inside
        // this object. That address is good only while the option stays where it was built. The
        // list ends up in construction order, which is the order apply is later called in.
        list.push_back(this);
    }
    // The value is read at the time of the call, so a call before parsing does not see the command
    // line. The cast follows the field: for a bool field 0 gives false and 7 or -1 gives true,
    // while an int32_t field keeps the number. this-> is required because get() comes from a base
    // that depends on a template parameter.
    void apply(Target& target) const override { target.*field = static_cast<Field>(this->get()); }

  private:
    // A pointer to member names a field without naming an object, so the option can be created
    // before any Target exists and applied to more than one.
    Field Target::*field;
};

// Constructing this object fills both binding lists as a side effect of constructing its options.
// An option of a bound type therefore needs no further code to reach its field, while a plain
// IntOption, BoolOption or DoubleOption goes nowhere until somebody reads the member.
struct FrontEndOptions {
    // Has to be spelled out: declaring a copy constructor, even a deleted one, suppresses the
    // implicit default constructor.
    FrontEndOptions() = default;
    // The lists point to this object's own members. A copied list would still name the options of
    // the source object, and would dangle once that object is gone. Deleting the copy operations
    // also means no move operations are generated, which would break the pointers in the same way.
    FrontEndOptions(const FrontEndOptions&) = delete;
    FrontEndOptions& operator=(const FrontEndOptions&) = delete;

    // The run-wide parameters, once the command line is parsed.
    void applyTo(Zuzi& zuzi) const;
    // The algorithms' settings, once the command line is parsed.
    AlgorithmSettings algorithmSettings() const;

    // The categories the help groups by. As static constexpr members they take no part in the
    // construction order, so the initializers below can use them whatever their position.
    static constexpr const char* kSarnek = "Sarnek";
    static constexpr const char* kTest = "Test";
    static constexpr const char* kPart = "PartMSU3";
    static constexpr const char* kEnc = "Encodings";
    static constexpr const char* kWBO = "WBO";
    static constexpr const char* kClu = "Clustering";
    static constexpr const char* kInc = "Incomplete";
    static constexpr const char* kK = "Kesrith";
    // imin and imax together span the whole int32_t range and serve as limits for options that
    // restrict nothing. Where an option lists numbered choices, its limits are narrower and have
    // to be widened together with the list.
    static constexpr int32_t imin = INT32_MIN;
    static constexpr int32_t imax = INT32_MAX;

    // Filled by the bound options' constructors, so declared before them.
    std::vector<const Binding<Zuzi>*> zuziBindings;
    // A list of its own because Binding<Zuzi> and Binding<AlgorithmSettings> are unrelated types.
    // Being declared ahead of the options, both lists are also destroyed after them.
    std::vector<const Binding<AlgorithmSettings>*> settingBindings;

    using IntOption = Corvalt::IntOption;
    using BoolOption = Corvalt::BoolOption;
    using DoubleOption = Corvalt::DoubleOption;

    using ZuziInt = BoundOption<Zuzi, IntOption, int32_t>;
    using ZuziFlag = BoundOption<Zuzi, IntOption, bool>;  // an integer read as a switch: not 0
    using ZuziBool = BoundOption<Zuzi, BoolOption, bool>;
    using ZuziDouble = BoundOption<Zuzi, DoubleOption, double>;
    using SettingInt = BoundOption<AlgorithmSettings, IntOption, int>;
    using SettingFlag = BoundOption<AlgorithmSettings, IntOption, bool>;
    using SettingBool = BoundOption<AlgorithmSettings, BoolOption, bool>;
    using SettingCount = BoundOption<AlgorithmSettings, IntOption, uint64_t>;

    // clang-format off
    BoolOption printmodel{"print-model", "Print model.\n", kSarnek, true};
    // This option and the four test options after it are plain: no list knows them, so neither
    // applyTo nor algorithmSettings copies them.
    IntOption num_tests{"num_tests", "Number of tests\n", kTest, 0, 0, 10000000};
    IntOption test_rhs{"test_rhs", "RHS for a custom encoding test\n", kTest, 0, 0, 10000000};
    IntOption test_rhs2{"test_rhs2", "RHS for a custom encoding test for the second tree\n", kTest, 0, 0,
        10000000};
    IntOption test_nsoft{"test_nsoft", "Nsoft for a custom encoding test\n", kTest, 0, 0, 10000000};
    IntOption test_join{"test_join", "Join for a custom encoding test\n", kTest, 0, 0, 1};
    // The default repeats the one in AlgorithmSettings, as do those of the other Setting options.
    // Since each field of that struct is bound to an option here, algorithmSettings() overwrites
    // all of them and the option's default wins. Change both together, or an AlgorithmSettings
    // built without these options will start from different values.
    SettingInt verbosity{settingBindings, &AlgorithmSettings::verbosity,
        "verbosity", "Verbosity level (0=minimal, 1=more).\n", kSarnek, 0, 0, 1};
    // Unbound, as AlgorithmSettings has no field for the choice of algorithm. A tenth algorithm
    // needs the upper limit raised from 8 to 9 as well as a new entry in the help.
    IntOption algorithm{"algorithm",
        "Search algorithm (0=wbo,1=linear-su,2=msu3,3=part-msu3,4=oll,5=best,6=bmo,7=obv,8=mcs)\n",
        kSarnek, 5, 0, 8};
    // The field is chosen by the pointer to member alone. This option and graph_type both bind int
    // fields with the same default and limits, so swapping the two pointers would compile and go
    // unnoticed.
    SettingInt partition_strategy{settingBindings, &AlgorithmSettings::partitionStrategy,
        "partition-strategy",
        "Partition strategy (0=sequential, 1=sequential-sorted, 2=binary)(only for "
        "unsat-based partition algorithms).",
        kPart, 2, 0, 2};
    SettingInt graph_type{settingBindings, &AlgorithmSettings::graphType,
        "graph-type",
        "Graph type (0=vig, 1=cvig, 2=res) (only for unsat-based partition algorithms).", kPart,
        2, 0, 2};
    SettingBool bmo{settingBindings, &AlgorithmSettings::bmo,
        "bmo", "BMO search.\n", kSarnek, true};
    // Help and upper limit come from functions, not literals, so the choices can change without an
    // edit here. The default 1, the totalizer, must stay within that limit.
    SettingInt cardinality{settingBindings, &AlgorithmSettings::cardinality,
        "cardinality", cardinalityOptionHelp(), kEnc, 1, 0, cardinalityOptionMax()};
    // Both limits are 0, so the one listed encoding is the only value in range.
    IntOption amo{"amo", "AMO encoding (0=Ladder).\n", kEnc, 0, 0, 0};
    // Arranged like cardinality, with help and limit from functions; the default 1 is GTE.
    SettingInt pb{settingBindings, &AlgorithmSettings::pb,
        "pb", pbOptionHelp(), kEnc, 1, 0, pbOptionMax()};
    IntOption formula{"formula", "Type of formula (0=WCNF, 1=OPB).\n", kSarnek, 0, 0, 1};
    SettingInt weight{settingBindings, &AlgorithmSettings::weightStrategy,
        "weight-strategy", "Weight strategy (0=none, 1=weight-based, 2=diversity-based).\n", kWBO,
        2, 0, 2};
    SettingBool symmetry{settingBindings, &AlgorithmSettings::symmetry,
        "symmetry", "Symmetry breaking.\n", kWBO, true};
    SettingInt symmetry_lim{settingBindings, &AlgorithmSettings::symmetryLimit,
        "symmetry-limit", "Limit on the number of symmetry breaking clauses.\n", kWBO,
        500000, 0, imax};
    // Stays with the driver, whereas the number of clusters and the rounding statistic below
    // travel in the settings.
    IntOption cluster_algorithm{"ca", "Clustering algorithm (0=none, 1=DivisiveMaxSeparate)", kClu, 1, 0, 1};
    // The field is a uint64_t, but the range ends at imax, so the command line can ask for at most
    // 2147483647 clusters. The lower limit of 1 matters for the conversion: a -1 would be cast to
    // 2^64-1.
    SettingCount num_clusters{settingBindings, &AlgorithmSettings::clusters,
        "c", "Number of agglomerated clusters", kClu, 100000, 1, imax};
    SettingInt rounding_strategy{settingBindings, &AlgorithmSettings::roundingStrategy,
        "rs",
        "Statistic used to select common weights in a cluster (0=Mean, 1=Median, 2=Min)",
        kClu, 0, 0, 2};
    SettingInt num_conflicts{settingBindings, &AlgorithmSettings::conflicts,
        "conflicts", "Limit on the number of conflicts.\n", kInc, 1000, 0, imax};
    // The default equals imax, the top of the range, so the option can only tighten this limit.
    SettingInt num_iterations{settingBindings, &AlgorithmSettings::iterations,
        "iterations", "Limit on the number of iterations.\n", kInc, 2147483647, 0, imax};
    // Bound as a SettingFlag, so only the distinction between 0 and other numbers survives: 1, 5
    // and -1 all store true.
    SettingFlag local{settingBindings, &AlgorithmSettings::local,
        "local", "Local limit on the number of conflicts.\n", kInc, 1, imin, imax};
    // Turning a ZuziFlag into a ZuziBool would fit the same bool field but change the option's
    // type, and with it how the help groups and orders it.
    ZuziFlag conservative{zuziBindings, &Zuzi::conservative,
        "conservative", "Apply conservative polarity heuristic?\n", kK, 1, imin, imax};
    ZuziBool conservative_use_all_vars{zuziBindings, &Zuzi::conservative_use_all_vars,
        "conservative_use_all_vars",
        "Re-use the polarity of all the variables within the conservative approach (or, otherwise, only the "
        "initial once)?\n",
        kK, true};
    ZuziFlag optimistic{zuziBindings, &Zuzi::optimistic,
        "optimistic", "Set target variables' polarity to the optimum?\n", kK, 1, imin, imax};
    // The range admits 0 and negative numbers, and apply passes them on unchanged, so code that
    // uses this field has to expect them.
    ZuziInt target_vars_bump_val{zuziBindings, &Zuzi::target_vars_bump_val,
        "target_vars_bump_val",
        "Bump factor of the activity of the targets at the beginning\n", kK, 113, imin,
        imax};
    ZuziFlag target_vars_bump_rel_weights{zuziBindings, &Zuzi::target_vars_bump_rel_weights,
        "target_vars_bump_rel_weights",
        "Bump the variable scores, where the bump value is relative to the weights?\n", kK, 1, imin, imax};
    ZuziInt target_vars_bump_max_rand_val{zuziBindings, &Zuzi::target_vars_bump_max_rand_val,
        "target_vars_bump_max_rand_val", "Maximal random bump factor\n", kK,
        552, imin, imax};
    ZuziInt ms_max_epochs{zuziBindings, &Zuzi::ms_max_epochs,
        "ms_max_epochs",
        "Mutation sampling: the maximal number of epochs, even if there is an improvement. "
        "If there is no improvement or the maximal number of epochs is over, fall back to "
        "BMO\n",
        kK, 10000000, imin, imax};
    ZuziInt ms_mutation_classes{zuziBindings, &Zuzi::ms_mutation_classes,
        "ms_mutation_classes", "Mutation sampling: the number of mutation classes\n",
        kK, 1, imin, imax};
    ZuziInt ms_conflicts_per_sat_call{zuziBindings, &Zuzi::ms_conflicts_per_sat_call,
        "ms_conflicts_per_sat_call",
        "Mutation sampling: the maximal number of conflicts per SAT call when testing a mutation\n", kK, 1000,
        imin, imax};
    // By the help of ms_model_per_sec_thr, this limit is ignored in iterations where that
    // threshold is considered and not 0. The threshold defaults to 1.0, so raising 150 has no
    // effect in those iterations.
    ZuziInt ms_sat_calls_per_iteration{zuziBindings, &Zuzi::ms_sat_calls_per_iteration,
        "ms_sat_calls_per_iteration",
        "Mutation sampling: the maximal number of SAT calls per epoch\n", kK, 150,
        imin, imax};
    ZuziBool ms_disable_zuzi{zuziBindings, &Zuzi::ms_disable_zuzi,
        "ms_disable_zuzi", "Mutation sampling: disable ZUZI when looking for mutations\n",
        kK, false};
    ZuziBool ms_stay_near_starting_model{zuziBindings, &Zuzi::ms_stay_near_starting_model,
        "ms_stay_near_starting_model",
        "Mutation sampling: stay near the starting model (rather the best model) when learning the mutations\n",
        kK, false};
    // Shares the default 1000 with ms_conflicts_per_sat_call but is bound to a separate field;
    // setting one leaves the other alone.
    ZuziInt ms_conflicts_look_near_mutation{zuziBindings, &Zuzi::ms_conflicts_look_near_mutation,
        "ms_conflicts_look_near_mutation",
        "Mutation sampling: the maximal number of conflicts per SAT call when looking near a mutation\n", kK,
        1000, imin, imax};
    ZuziInt ms_sort_lits_strategy{zuziBindings, &Zuzi::ms_sort_lits_strategy,
        "ms_sort_lits_strategy",
        "Mutation sampling: 0: don't sort mutation literals; 1: shuffle mutation literals randomly, 2: sort "
        "mutation literals -- frequent first, 3: sort mutation literals -- frequent last \n",
        kK, 1, 0, 3};
    ZuziBool ms_sift_remaining{zuziBindings, &Zuzi::ms_sift_remaining,
        "ms_sift_remaining",
        "Mutation sampling: sift the remaining mutation-candidate literals?\n", kK, true};
    ZuziBool ms_sift_remaining_only_when_optimized{zuziBindings, &Zuzi::ms_sift_remaining_only_when_optimized,
        "ms_sift_remaining_only_when_optimized",
        "Mutation sampling: sift the remaining mutation-candidate literals only when an optimizing model "
        "found?\n",
        kK, false};
    ZuziBool ms_after_repair{zuziBindings, &Zuzi::ms_after_repair,
        "ms_after_repair", "Mutation sampling: apply after repair?\n", kK, true};
    // The lower limit is written as an int and reaches DoubleOption through Opt(args...). The
    // parentheses there allow the conversion to double; braces would make it a narrowing error.
    ZuziDouble ms_model_per_sec_thr{zuziBindings, &Zuzi::ms_model_per_sec_thr,
        "ms_model_per_sec_thr",
        "Stop mutation-optimization forever when the improving models-per-second threshold is too low. If "
        "non-0, ms_sat_calls_per_iteration is not taken into account for any iteration where "
        "ms_model_per_sec_thr is considered",
        kK, 1.0, 0, HUGE_VAL, true, true};
    // Limited to 0 and 1, unlike conservative, where the range also takes 2 and the cast turns it
    // into true.
    ZuziFlag ms_model_per_sec_only_for_first_inv{zuziBindings, &Zuzi::ms_model_per_sec_only_for_first_inv,
        "ms_model_per_sec_only_for_first_inv",
        "Mutation sampling: apply model-per-second threshold only for the first mutation-optimization "
        "invocation?\n",
        kK, 0, 0, 1};
    ZuziFlag ms_mut_comb_best_model{zuziBindings, &Zuzi::ms_mut_comb_best_model,
        "ms_mut_comb_best_model",
        "Mutation sampling: apply mutation combination to the best model so far (or, otherwise, the best "
        "model)?\n",
        kK, 0, 0, 1};
    ZuziInt ms_init_bad_strat{zuziBindings, &Zuzi::ms_init_bad_strat,
        "ms_init_bad_strat",
        "Mutation sampling: how to initialize the bad observables at the beginning of each epoch: 0 : re-use "
        "remaining bad's from the previous epoch; 1: initialize with observables which hold in the best model "
        "so far; 2: initialize with observables which hold in the initial model\n",
        kK, 2, 0, 2};
    ZuziDouble ms_rnd_freq{zuziBindings, &Zuzi::ms_rnd_freq,
        "ms_rnd_freq",
        "Mutation sampling: the frequency with which the decision heuristic tries to choose "
        "a random variable during Zentrik execution (corresponds to the rnd-freq parameter "
        "in Corvalt",
        kK, 0.0, 0, 1, true, true};
    ZuziInt ms_min_lbd_frozen_clause{zuziBindings, &Zuzi::ms_min_lbd_frozen_clause,
        "ms_min_lbd_frozen_clause",
        "Mutation sampling: the value of Corvalt's parameter minLBDFrozenClause "
        "for the Zentrik phazes of the algorithm\n",
        kK, 30, imin, imax};
    ZuziInt ms_confl_to_chrono{zuziBindings, &Zuzi::ms_confl_to_chrono,
        "ms_confl_to_chrono",
        "OBV-BS/Clustering: the value of Corvalt's parameter confl-to-chrono\n", kK, 0,
        imin, imax};
    // The lower limit has to lie below zero here, since the default itself is -1.
    ZuziInt ms_chrono{zuziBindings, &Zuzi::ms_chrono,
        "ms_chrono", "OBV-BS/Clustering: the value of Corvalt's parameter chrono\n", kK, -1, imin,
        imax};
    // Reads like a switch but is bound as a ZuziInt, so the field receives the number itself: 2
    // stays 2, where a ZuziFlag would store true. The same goes for block_best_model and
    // print_every_model.
    ZuziInt po_cont_local_impr{zuziBindings, &Zuzi::po_cont_local_impr,
        "po_cont_local_impr",
        "Verered: continue Verered's first epoch as long as there is a local improvement w.r.t the first model, "
        "even if it's not an improvement w.r.t globally best model. Relevant only if the adaptive strategy is "
        "on\n",
        kK, 0, imin, imax};
    ZuziInt mrs_dozovu_size_switch_to_complete{zuziBindings, &Zuzi::mrs_dozovu_size_switch_to_complete,
        "mrs_dozovu_size_switch_to_complete",
        "Mrs. Dozovu: the maximal size of the encoding to switch to complete part\n", kK, 1000000, imin, imax};
    ZuziInt mrs_dozovu_each_iter_start_best_model{zuziBindings, &Zuzi::mrs_dozovu_each_iter_start_best_model,
        "mrs_dozovu_each_iter_start_best_model",
        "Mrs. Dozovu: make sure each iterations starts with the best (rather than the original) model\n", kK, 0,
        imin, imax};
    ZuziInt block_best_model{zuziBindings, &Zuzi::block_best_model,
        "block_best_model", "Block each best model\n", kK, 0, imin, imax};
    ZuziInt ps_turn_off_high_lvl_confthr_for_iters{zuziBindings, &Zuzi::ps_turn_off_high_lvl_confthr_for_iters,
        "ps_turn_off_high_lvl_confthr_for_iters",
        "Verered: turn off higher-level coflict-threshold for iterations?\n", kK, 0, imin, imax};
    // Unbound although it concerns Zuzi's optimistic switch: applyTo does not pass it on, so the
    // reader of this member has to act on it. Despite the name it is a fraction from 0 to 1, so
    // half of the soft clauses is 0.5, not 50. The conservative counterpart below works the same
    // way.
    DoubleOption optimistic_max_soft_percent{"optimistic_max_soft_percent",
        "The maximal fraction of soft clauses to leave the optimistic polarity selection enabled (if optimistic "
        "is on)\n",
        kK, 1.0, 0, 1, true, true};
    DoubleOption conservative_max_soft_percent{"conservative_max_soft_percent",
        "The maximal fraction of soft clauses to leave the conservative polarity selection enabled (if "
        "conservative is on)\n",
        kK, 1.0, 0, 1, true, true};
    // Works as a pair with mrs_dozovu_fail_skip_percent: this one says how many failing iterations
    // it takes, that one how much is skipped at first. That share is in percent, so its default 10
    // means a tenth, unlike the fractions above.
    ZuziInt mrs_dozovu_fail_win_size_to_skip_outputs{zuziBindings, &Zuzi::mrs_dozovu_fail_win_size_to_skip_outputs,
        "mrs_dozovu_fail_win_size_to_skip_outputs",
        "Mrs. Dozovu: the window size of failing obv-bs/ums-obv-bs iterations to start randomly skipping "
        "mrs_dozovu_fail_skip_percent% of the outputs\n",
        kK, 0, imin, imax};
    ZuziInt mrs_dozovu_fail_skip_percent{zuziBindings, &Zuzi::mrs_dozovu_fail_skip_percent,
        "mrs_dozovu_fail_skip_percent",
        "Mrs. Dozovu: the initial percent of outputs to skip, if mrs_dozovu_fail_win_size_to_skip_outputs "
        "subsequent Mrs. Dozovu iterations failed\n",
        kK, 10, imin, imax};
    ZuziInt weighted_obvbs_firstiter_strat{zuziBindings, &Zuzi::weighted_obvbs_firstiter_strat,
        "weighted_obvbs_firstiter_strat",
        "weighted: 0: don't use OBV-BS; 1: use OBV-BS immediately after the first SAT invocation (replace MS, if "
        "MS is on)\n",
        kK, 0, 0, 1};
    ZuziInt wobs_adaptive_stopped_stop_ms{zuziBindings, &Zuzi::wobs_adaptive_stopped_stop_ms,
        "wobs_adaptive_stopped_stop_ms",
        "Weighted OBV-BS: 0: if adaptive policy stopped OBV-BS execution, don't stop MS; 1: if adaptive policy "
        "stopped OBV-BS execution, stop MS\n",
        kK, 0, 0, 1};
    // A factor, so the default 1.0 leaves the threshold as it is, and 0.5 would halve it.
    ZuziDouble wobs_adaptive_not_stopped_ms_thr_mult{zuziBindings, &Zuzi::wobs_adaptive_not_stopped_ms_thr_mult,
        "wobs_adaptive_not_stopped_ms_thr_mult",
        "Weighted OBV-BS: if adaptive policy didn't stop OBV-BS execution, multiply MS's adaptive threshold by "
        "this value\n",
        kK, 1.0, -HUGE_VAL, HUGE_VAL, false, false};
    // Read together with mrs_dozovu_verered_regulate_strat, whose choices 1 and 2 matter only
    // while this is above 0. Setting 0 here makes them pointless, though its default 3 is not tied
    // to that condition.
    ZuziInt ms_obv_strat{zuziBindings, &Zuzi::ms_obv_strat,
        "ms_obv_strat",
        "MS and Verered OBV-BS integration strategy: 0: don't use OBV-BS in MS; 1: fully switch to OBV-BS-like "
        "alg. in MS; 2: switch to OBV-BS in MS, but try standard MS call too, if OBV failed to generate a model; "
        "3: switch to OBV-BS in MS, but try standard MS call too, if OBV failed to generate a *better* model\n",
        kK, 3, 0, 3};
    ZuziInt mrs_dozovu_verered_regulate_strat{zuziBindings, &Zuzi::mrs_dozovu_verered_regulate_strat,
        "mrs_dozovu_verered_regulate_strat",
        "Mrs. Dozovu: 0: no change to default; 1 (relevant only if ms_obv_strat>0): switch off ms_obv_strat "
        "after the initial SAT invocation in Mrs. Dozovu; 2 (relevant only if ms_obv_strat>0): switch off "
        "ms_obv_strat before the complete part; 3: switch off verered before the complete part (if not already "
        "off)\n",
        kK, 3, 0, 3};
    ZuziInt mrs_dozovu_apply_size_thr_during_initial_verered{zuziBindings, &Zuzi::mrs_dozovu_apply_size_thr_during_initial_verered,
        "mrs_dozovu_apply_size_thr_during_initial_verered",
        "Mrs. Dozovu: apply the size threshold *during* the initial verered\n", kK, 1, imin, imax};
    ZuziInt print_every_model{zuziBindings, &Zuzi::print_every_model,
        "print_every_model", "Print every new improving model explicitly\n", kK, 0, imin,
        imax};
    // Independent of the verbosity option, which goes to AlgorithmSettings: raising one leaves the
    // other at its value.
    ZuziInt ms_verbosity{zuziBindings, &Zuzi::ms_verbosity,
        "ms_verbosity",
        "Mutation sampling: verbosity (0: not verbose at all; only print when interrupted or "
        "finished; 1: print o and timeo messages; 2: print some info about the alg. progress; "
        "3: debugging)\n",
        kK, 0, 0, 3};
    // clang-format on
};

}  // namespace sarnek

#endif
