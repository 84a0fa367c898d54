// The driver: banner, options, run-wide parameters, input, hand-over to the
// chosen algorithm, and the interruption and out-of-memory paths.
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Alg_BLS.h"
#include "Alg_LinearSU.h"
#include "Alg_LinearSU_Clustering.h"
#include "Alg_LinearSU_Mod.h"
#include "Alg_MSU3.h"
#include "Alg_OBV.h"
#include "Alg_OLL.h"
#include "Alg_OLL_Mod.h"
#include "Alg_PartMSU3.h"
#include "Alg_WBO.h"
#include "EncodingSelfTests.h"
#include "Encodings.h"
#include "MaxSAT.h"
#include "MaxSATFormula.h"
#include "Options.h"
#include "ParserPB.h"
#include "ParserWCNF.h"
#include "System.h"
#include "Vec.h"
#include "Zuzi.h"

using namespace Corvalt;
using namespace sarnek;

namespace {

// The x87 control word's precision field (bits 8 and 9) is set to double
// precision so that floating-point results do not depend on whether a value
// was kept in an 80-bit register. Other machines have nothing to set.
void setDoublePrecisionFPU() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = (unsigned short)((cw & ~0x300u) | 0x200u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

// The registered algorithm, read only by the interruption and out-of-memory
// paths; until it is set an interruption has no answer but "s UNKNOWN".
MaxSAT* volatile mxsolver = nullptr;

// Runs with SIGTERM and SIGXCPU blocked (see the sigaction mask), so a second
// signal cannot start a second answer. Standard output is line buffered, so
// every completed line has already been written and the answer can follow
// with write(2), which is safe in signal context.
extern "C" void SIGINT_exit(int) {
    MaxSAT* s = mxsolver;
    if (s == nullptr)
        sigsafe::writeText("s UNKNOWN\n");
    else
        s->printAnswerFromSignal();
    if (sigsafe::writeFailed()) {
        sigsafe::reportWriteFailure();
        _exit(1);
    }
    _exit(40);
}

// The first step of the run: from here on an interruption answers, with
// "s UNKNOWN" until a model exists.
void installSignalHandlers() {
    struct sigaction sa;
    sa.sa_handler = SIGINT_exit;
    sa.sa_mask = answerSignals();
    sa.sa_flags = 0;
    sigaction(SIGXCPU, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// An encoding that passes its limits after a model was found answers with
// that model instead of losing it.
void answerAfterOverflow() {
    MaxSAT* s = mxsolver;
    if (s != nullptr && s->hasModel()) s->endRun(_SATISFIABLE_);
}

[[noreturn]] void failWith(const char* message) { exitUnknown(message, 50); }

[[noreturn]] void outOfMemory() {
    beginAnswer();  // this is the answer; no second one
    sleep(1);
    printf("c Error: Out of memory.\n");
    if (mxsolver != nullptr)
        mxsolver->printAnswer(_UNKNOWN_);
    else
        printf("s UNKNOWN\n");
    exitAfterAnswer(40);
}

// The option values an algorithm object is built with.
struct AlgorithmSettings {
    int verbosity, cardinality, pb, weightStrategy, graphType, partitionStrategy, roundingStrategy;
    bool bmo, symmetry, local;
    int symmetryLimit, conflicts, iterations;
    uint64_t clusters;
};

// Builds the algorithm object for an algorithm number ("best", 5, is
// resolved after reading).
MaxSAT* buildAlgorithm(int algo, int ca, const AlgorithmSettings& s) {
    switch (algo) {
        case 0:
            return new WBO(s.verbosity, s.weightStrategy, s.symmetry, s.symmetryLimit);
        case 1:
            if (ca != 1) return new LinearSU(s.verbosity, s.bmo, s.cardinality, s.pb);
            return new LinearSUMod(s.verbosity, s.bmo, s.cardinality, s.pb, s.roundingStrategy, s.clusters);
        case 2:
            return new MSU3(s.verbosity);
        case 3:
            return new PartMSU3(s.verbosity, s.graphType, s.partitionStrategy, s.cardinality);
        case 4:
            if (ca != 1) return new OLL(s.verbosity, s.cardinality);
            return new OLLMod(s.verbosity, s.cardinality, s.roundingStrategy, s.clusters);
        case 6:
            return new LinearSUClustering(s.verbosity, s.cardinality, s.pb, s.roundingStrategy, s.bmo, s.clusters);
        case 7:
            return new OBV(s.verbosity, s.cardinality, s.conflicts, s.iterations, s.local);
        case 8:
            return new BLS(s.verbosity, s.iterations, s.conflicts, s.local, s.cardinality);
        default:
            return nullptr;
    }
}

// The clustered variants sort the soft clauses by weight and cluster them
// once the formula is theirs.
void initializeClustering(MaxSAT* solver, int algo, int ca) {
    if (algo == 6) static_cast<LinearSUClustering*>(solver)->initializeCluster();
    if (algo == 1 && ca == 1) static_cast<LinearSUMod*>(solver)->initializeCluster();
    if (algo == 4 && ca == 1) static_cast<OLLMod*>(solver)->initializeCluster();
}

void printProblemStats(MaxSATFormula* f, double parseTime) {
    const char* frame =
        "c |                                                                                                       |\n";
    printf("%s", frame);
    printf("c ========================================[ Problem Statistics ]===========================================\n");
    printf("%s", frame);
    printf("c |  Problem Format:  %17s                                                                   |\n",
           f->getInputFormat() == 0 ? "MaxSAT" : "PB");
    printf("c |  Problem Type:  %19s                                                                   |\n",
           f->getProblemType() == 0 ? "Unweighted" : "Weighted");
    printf("c |  Number of variables:  %12d                                                                   |\n",
           f->nVars());
    printf("c |  Number of hard clauses:    %7d                                                                   |\n",
           f->nHard());
    printf("c |  Number of soft clauses:    %7d                                                                   |\n",
           f->nSoft());
    printf("c |  Number of cardinality:     %7d                                                                   |\n",
           f->nCard());
    printf("c |  Number of PB :             %7d                                                                   |\n",
           f->nPB());
    printf("c |  Parse time:           %12.2f s                                                                 |\n",
           parseTime);
    printf("%s", frame);
}

// A formula made mostly of soft clauses is searched better without the
// polarity heuristics; the thresholds say how much is too much.
void applySoftFractionThresholds(MaxSATFormula* f, bool optimistic, double optimisticMax, bool conservative,
                                 double conservativeMax) {
    int n = f->nHard() + f->nSoft();
    if (n == 0) return;
    double fraction = (double)f->nSoft() / (double)n;
    Zuzi* zuzi = Zuzi::Instance();
    if (optimistic && optimisticMax < 1.0 && fraction > optimisticMax) {
        zuzi->optimistic = false;
        printf("c | optimistic polarity turned off, since the softs comprise %f of the clauses > %f |\n", fraction,
               optimisticMax);
    }
    if (conservative && conservativeMax < 1.0 && fraction > conservativeMax) {
        zuzi->conservative = false;
        printf("c | conservative polarity turned off, since the softs comprise %f of the clauses > %f |\n", fraction,
               conservativeMax);
    }
}

}  // namespace

int main(int argc, char** argv) {
    installSignalHandlers();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("c\nc Tavik with FPS based on Kesrith:\t an Anytime MaxSAT Solver --- based on %s (%s version)\n",
           "Corvalt4.1", "core");

    try {
        setUsageHelp("c USAGE: %s [options] <input-file>\n\n");
        setDoublePrecisionFPU();
        printf("c WARNING: for repeatability, setting FPU to use double precision\n");

        const char* kSarnek = "Sarnek";
        const char* kTest = "Test";
        const char* kPart = "PartMSU3";
        const char* kEnc = "Encodings";
        const char* kWBO = "WBO";
        const char* kClu = "Clustering";
        const char* kInc = "Incomplete";
        const char* kK = "Kesrith";
        const int32_t imin = INT32_MIN, imax = INT32_MAX;

        BoolOption printmodel("print-model", "Print model.\n", kSarnek, true);
        IntOption num_tests("num_tests", "Number of tests\n", kTest, 0, 0, 10000000);
        IntOption test_rhs("test_rhs", "RHS for a custom encoding test\n", kTest, 0, 0, 10000000);
        IntOption test_rhs2("test_rhs2", "RHS for a custom encoding test for the second tree\n", kTest, 0, 0,
                            10000000);
        IntOption test_nsoft("test_nsoft", "Nsoft for a custom encoding test\n", kTest, 0, 0, 10000000);
        IntOption test_join("test_join", "Join for a custom encoding test\n", kTest, 0, 0, 1);
        IntOption verbosity("verbosity", "Verbosity level (0=minimal, 1=more).\n", kSarnek, 0, 0, 1);
        IntOption algorithm("algorithm",
                            "Search algorithm (0=wbo,1=linear-su,2=msu3,3=part-msu3,4=oll,5=best,6=bmo,7=obv,8=mcs)\n",
                            kSarnek, 5, 0, 8);
        IntOption partition_strategy("partition-strategy",
                                     "Partition strategy (0=sequential, 1=sequential-sorted, 2=binary)(only for "
                                     "unsat-based partition algorithms).",
                                     kPart, 2, 0, 2);
        IntOption graph_type("graph-type",
                             "Graph type (0=vig, 1=cvig, 2=res) (only for unsat-based partition algorithms).", kPart,
                             2, 0, 2);
        BoolOption bmo("bmo", "BMO search.\n", kSarnek, true);
        IntOption cardinality("cardinality", cardinalityOptionHelp(), kEnc, 1, 0, cardinalityOptionMax());
        IntOption amo("amo", "AMO encoding (0=Ladder).\n", kEnc, 0, 0, 0);
        IntOption pb("pb", pbOptionHelp(), kEnc, 1, 0, pbOptionMax());
        IntOption formula("formula", "Type of formula (0=WCNF, 1=OPB).\n", kSarnek, 0, 0, 1);
        IntOption weight("weight-strategy", "Weight strategy (0=none, 1=weight-based, 2=diversity-based).\n", kWBO,
                         2, 0, 2);
        BoolOption symmetry("symmetry", "Symmetry breaking.\n", kWBO, true);
        IntOption symmetry_lim("symmetry-limit", "Limit on the number of symmetry breaking clauses.\n", kWBO,
                               500000, 0, imax);
        IntOption cluster_algorithm("ca", "Clustering algorithm (0=none, 1=DivisiveMaxSeparate)", kClu, 1, 0, 1);
        IntOption num_clusters("c", "Number of agglomerated clusters", kClu, 100000, 1, imax);
        IntOption rounding_strategy("rs",
                                    "Statistic used to select common weights in a cluster (0=Mean, 1=Median, 2=Min)",
                                    kClu, 0, 0, 2);
        IntOption num_conflicts("conflicts", "Limit on the number of conflicts.\n", kInc, 1000, 0, imax);
        IntOption num_iterations("iterations", "Limit on the number of iterations.\n", kInc, 2147483647, 0, imax);
        IntOption local("local", "Local limit on the number of conflicts.\n", kInc, 1, imin, imax);

        IntOption conservative("conservative", "Apply conservative polarity heuristic?\n", kK, 1, imin, imax);
        BoolOption conservative_use_all_vars(
            "conservative_use_all_vars",
            "Re-use the polarity of all the variables within the conservative approach (or, otherwise, only the "
            "initial once)?\n",
            kK, true);
        IntOption optimistic("optimistic", "Set target variables' polarity to the optimum?\n", kK, 1, imin, imax);
        IntOption target_vars_bump_val("target_vars_bump_val",
                                       "Bump factor of the activity of the targets at the beginning\n", kK, 113, imin,
                                       imax);
        IntOption target_vars_bump_rel_weights(
            "target_vars_bump_rel_weights",
            "Bump the variable scores, where the bump value is relative to the weights?\n", kK, 1, imin, imax);
        IntOption target_vars_bump_max_rand_val("target_vars_bump_max_rand_val", "Maximal random bump factor\n", kK,
                                                552, imin, imax);
        IntOption ms_max_epochs("ms_max_epochs",
                                "Mutation sampling: the maximal number of epochs, even if there is an improvement. "
                                "If there is no improvement or the maximal number of epochs is over, fall back to "
                                "BMO\n",
                                kK, 10000000, imin, imax);
        IntOption ms_mutation_classes("ms_mutation_classes", "Mutation sampling: the number of mutation classes\n",
                                      kK, 1, imin, imax);
        IntOption ms_conflicts_per_sat_call(
            "ms_conflicts_per_sat_call",
            "Mutation sampling: the maximal number of conflicts per SAT call when testing a mutation\n", kK, 1000,
            imin, imax);
        IntOption ms_sat_calls_per_iteration("ms_sat_calls_per_iteration",
                                             "Mutation sampling: the maximal number of SAT calls per epoch\n", kK, 150,
                                             imin, imax);
        BoolOption ms_disable_zuzi("ms_disable_zuzi", "Mutation sampling: disable ZUZI when looking for mutations\n",
                                   kK, false);
        BoolOption ms_stay_near_starting_model(
            "ms_stay_near_starting_model",
            "Mutation sampling: stay near the starting model (rather the best model) when learning the mutations\n",
            kK, false);
        IntOption ms_conflicts_look_near_mutation(
            "ms_conflicts_look_near_mutation",
            "Mutation sampling: the maximal number of conflicts per SAT call when looking near a mutation\n", kK,
            1000, imin, imax);
        IntOption ms_sort_lits_strategy(
            "ms_sort_lits_strategy",
            "Mutation sampling: 0: don't sort mutation literals; 1: shuffle mutation literals randomly, 2: sort "
            "mutation literals -- frequent first, 3: sort mutation literals -- frequent last \n",
            kK, 1, 0, 3);
        BoolOption ms_sift_remaining("ms_sift_remaining",
                                     "Mutation sampling: sift the remaining mutation-candidate literals?\n", kK, true);
        BoolOption ms_sift_remaining_only_when_optimized(
            "ms_sift_remaining_only_when_optimized",
            "Mutation sampling: sift the remaining mutation-candidate literals only when an optimizing model "
            "found?\n",
            kK, false);
        BoolOption ms_after_repair("ms_after_repair", "Mutation sampling: apply after repair?\n", kK, true);
        DoubleOption ms_model_per_sec_thr(
            "ms_model_per_sec_thr",
            "Stop mutation-optimization forever when the improving models-per-second threshold is too low. If "
            "non-0, ms_sat_calls_per_iteration is not taken into account for any iteration where "
            "ms_model_per_sec_thr is considered",
            kK, 1.0, 0, HUGE_VAL, true, true);
        IntOption ms_model_per_sec_only_for_first_inv(
            "ms_model_per_sec_only_for_first_inv",
            "Mutation sampling: apply model-per-second threshold only for the first mutation-optimization "
            "invocation?\n",
            kK, 0, 0, 1);
        IntOption ms_mut_comb_best_model(
            "ms_mut_comb_best_model",
            "Mutation sampling: apply mutation combination to the best model so far (or, otherwise, the best "
            "model)?\n",
            kK, 0, 0, 1);
        IntOption ms_init_bad_strat(
            "ms_init_bad_strat",
            "Mutation sampling: how to initialize the bad observables at the beginning of each epoch: 0 : re-use "
            "remaining bad's from the previous epoch; 1: initialize with observables which hold in the best model "
            "so far; 2: initialize with observables which hold in the initial model\n",
            kK, 2, 0, 2);
        DoubleOption ms_rnd_freq("ms_rnd_freq",
                                 "Mutation sampling: the frequency with which the decision heuristic tries to choose "
                                 "a random variable during Zentrik execution (corresponds to the rnd-freq parameter "
                                 "in Corvalt",
                                 kK, 0.0, 0, 1, true, true);
        IntOption ms_min_lbd_frozen_clause("ms_min_lbd_frozen_clause",
                                           "Mutation sampling: the value of Corvalt's parameter minLBDFrozenClause "
                                           "for the Zentrik phazes of the algorithm\n",
                                           kK, 30, imin, imax);
        IntOption ms_confl_to_chrono("ms_confl_to_chrono",
                                     "OBV-BS/Clustering: the value of Corvalt's parameter confl-to-chrono\n", kK, 0,
                                     imin, imax);
        IntOption ms_chrono("ms_chrono", "OBV-BS/Clustering: the value of Corvalt's parameter chrono\n", kK, -1, imin,
                            imax);
        IntOption po_cont_local_impr(
            "po_cont_local_impr",
            "Verered: continue Verered's first epoch as long as there is a local improvement w.r.t the first model, "
            "even if it's not an improvement w.r.t globally best model. Relevant only if the adaptive strategy is "
            "on\n",
            kK, 0, imin, imax);
        IntOption mrs_dozovu_size_switch_to_complete(
            "mrs_dozovu_size_switch_to_complete",
            "Mrs. Dozovu: the maximal size of the encoding to switch to complete part\n", kK, 1000000, imin, imax);
        IntOption mrs_dozovu_each_iter_start_best_model(
            "mrs_dozovu_each_iter_start_best_model",
            "Mrs. Dozovu: make sure each iterations starts with the best (rather than the original) model\n", kK, 0,
            imin, imax);
        IntOption block_best_model("block_best_model", "Block each best model\n", kK, 0, imin, imax);
        IntOption ps_turn_off_high_lvl_confthr_for_iters(
            "ps_turn_off_high_lvl_confthr_for_iters",
            "Verered: turn off higher-level coflict-threshold for iterations?\n", kK, 0, imin, imax);
        DoubleOption optimistic_max_soft_percent(
            "optimistic_max_soft_percent",
            "The maximal fraction of soft clauses to leave the optimistic polarity selection enabled (if optimistic "
            "is on)\n",
            kK, 1.0, 0, 1, true, true);
        DoubleOption conservative_max_soft_percent(
            "conservative_max_soft_percent",
            "The maximal fraction of soft clauses to leave the conservative polarity selection enabled (if "
            "conservative is on)\n",
            kK, 1.0, 0, 1, true, true);
        IntOption mrs_dozovu_fail_win_size_to_skip_outputs(
            "mrs_dozovu_fail_win_size_to_skip_outputs",
            "Mrs. Dozovu: the window size of failing obv-bs/ums-obv-bs iterations to start randomly skipping "
            "mrs_dozovu_fail_skip_percent% of the outputs\n",
            kK, 0, imin, imax);
        IntOption mrs_dozovu_fail_skip_percent(
            "mrs_dozovu_fail_skip_percent",
            "Mrs. Dozovu: the initial percent of outputs to skip, if mrs_dozovu_fail_win_size_to_skip_outputs "
            "subsequent Mrs. Dozovu iterations failed\n",
            kK, 10, imin, imax);
        IntOption weighted_obvbs_firstiter_strat(
            "weighted_obvbs_firstiter_strat",
            "weighted: 0: don't use OBV-BS; 1: use OBV-BS immediately after the first SAT invocation (replace MS, if "
            "MS is on)\n",
            kK, 0, 0, 1);
        IntOption wobs_adaptive_stopped_stop_ms(
            "wobs_adaptive_stopped_stop_ms",
            "Weighted OBV-BS: 0: if adaptive policy stopped OBV-BS execution, don't stop MS; 1: if adaptive policy "
            "stopped OBV-BS execution, stop MS\n",
            kK, 0, 0, 1);
        DoubleOption wobs_adaptive_not_stopped_ms_thr_mult(
            "wobs_adaptive_not_stopped_ms_thr_mult",
            "Weighted OBV-BS: if adaptive policy didn't stop OBV-BS execution, multiply MS's adaptive threshold by "
            "this value\n",
            kK, 1.0, -HUGE_VAL, HUGE_VAL, false, false);
        IntOption ms_obv_strat(
            "ms_obv_strat",
            "MS and Verered OBV-BS integration strategy: 0: don't use OBV-BS in MS; 1: fully switch to OBV-BS-like "
            "alg. in MS; 2: switch to OBV-BS in MS, but try standard MS call too, if OBV failed to generate a model; "
            "3: switch to OBV-BS in MS, but try standard MS call too, if OBV failed to generate a *better* model\n",
            kK, 3, 0, 3);
        IntOption mrs_dozovu_verered_regulate_strat(
            "mrs_dozovu_verered_regulate_strat",
            "Mrs. Dozovu: 0: no change to default; 1 (relevant only if ms_obv_strat>0): switch off ms_obv_strat "
            "after the initial SAT invocation in Mrs. Dozovu; 2 (relevant only if ms_obv_strat>0): switch off "
            "ms_obv_strat before the complete part; 3: switch off verered before the complete part (if not already "
            "off)\n",
            kK, 3, 0, 3);
        IntOption mrs_dozovu_apply_size_thr_during_initial_verered(
            "mrs_dozovu_apply_size_thr_during_initial_verered",
            "Mrs. Dozovu: apply the size threshold *during* the initial verered\n", kK, 1, imin, imax);
        IntOption print_every_model("print_every_model", "Print every new improving model explicitly\n", kK, 0, imin,
                                    imax);
        IntOption ms_verbosity("ms_verbosity",
                               "Mutation sampling: verbosity (0: not verbose at all; only print when interrupted or "
                               "finished; 1: print o and timeo messages; 2: print some info about the alg. progress; "
                               "3: debugging)\n",
                               kK, 0, 0, 3);

        parseOptions(argc, argv, true);

        AlgorithmSettings settings;
        settings.verbosity = verbosity;
        settings.cardinality = cardinality;
        settings.pb = pb;
        settings.weightStrategy = weight;
        settings.graphType = graph_type;
        settings.partitionStrategy = partition_strategy;
        settings.roundingStrategy = rounding_strategy;
        settings.bmo = bmo;
        settings.symmetry = symmetry;
        settings.local = local != 0;
        settings.symmetryLimit = symmetry_lim;
        settings.conflicts = num_conflicts;
        settings.iterations = num_iterations;
        settings.clusters = (uint64_t)(int32_t)num_clusters;

        if (num_tests != 0) {
            for (int i = 0; i < num_tests; i++) {
                if (test_join == 1)
                    test_encoding_join();
                else
                    test_encoding();
            }
            return 0;
        }

        Zuzi* zuzi = Zuzi::Instance();
        zuzi->conservative = conservative != 0;
        zuzi->conservative_use_all_vars = conservative_use_all_vars;
        zuzi->optimistic = optimistic != 0;
        zuzi->target_vars_bump_val = target_vars_bump_val;
        zuzi->target_vars_bump_rel_weights = target_vars_bump_rel_weights != 0;
        zuzi->target_vars_bump_max_rand_val = target_vars_bump_max_rand_val;
        zuzi->ms_max_epochs = ms_max_epochs;
        zuzi->ms_mutation_classes = ms_mutation_classes;
        zuzi->ms_conflicts_per_sat_call = ms_conflicts_per_sat_call;
        zuzi->ms_sat_calls_per_iteration = ms_sat_calls_per_iteration;
        zuzi->ms_disable_zuzi = ms_disable_zuzi;
        zuzi->ms_stay_near_starting_model = ms_stay_near_starting_model;
        zuzi->ms_conflicts_look_near_mutation = ms_conflicts_look_near_mutation;
        zuzi->ms_sort_lits_strategy = ms_sort_lits_strategy;
        zuzi->ms_sift_remaining = ms_sift_remaining;
        zuzi->ms_sift_remaining_only_when_optimized = ms_sift_remaining_only_when_optimized;
        zuzi->ms_after_repair = ms_after_repair;
        zuzi->ms_model_per_sec_thr = ms_model_per_sec_thr;
        zuzi->ms_model_per_sec_only_for_first_inv = ms_model_per_sec_only_for_first_inv != 0;
        zuzi->ms_mut_comb_best_model = ms_mut_comb_best_model != 0;
        zuzi->ms_init_bad_strat = ms_init_bad_strat;
        zuzi->ms_rnd_freq = ms_rnd_freq;
        zuzi->ms_min_lbd_frozen_clause = ms_min_lbd_frozen_clause;
        zuzi->ms_confl_to_chrono = ms_confl_to_chrono;
        zuzi->ms_chrono = ms_chrono;
        zuzi->po_cont_local_impr = po_cont_local_impr;
        zuzi->mrs_dozovu_size_switch_to_complete = mrs_dozovu_size_switch_to_complete;
        zuzi->mrs_dozovu_each_iter_start_best_model = mrs_dozovu_each_iter_start_best_model;
        zuzi->block_best_model = block_best_model;
        zuzi->ps_turn_off_high_lvl_confthr_for_iters = ps_turn_off_high_lvl_confthr_for_iters;
        zuzi->mrs_dozovu_fail_win_size_to_skip_outputs = mrs_dozovu_fail_win_size_to_skip_outputs;
        zuzi->mrs_dozovu_fail_skip_percent = mrs_dozovu_fail_skip_percent;
        zuzi->weighted_obvbs_firstiter_strat = weighted_obvbs_firstiter_strat;
        zuzi->wobs_adaptive_stopped_stop_ms = wobs_adaptive_stopped_stop_ms;
        zuzi->wobs_adaptive_not_stopped_ms_thr_mult = wobs_adaptive_not_stopped_ms_thr_mult;
        zuzi->ms_obv_strat = ms_obv_strat;
        zuzi->mrs_dozovu_verered_regulate_strat = mrs_dozovu_verered_regulate_strat;
        zuzi->mrs_dozovu_apply_size_thr_during_initial_verered = mrs_dozovu_apply_size_thr_during_initial_verered;
        zuzi->print_every_model = print_every_model;
        zuzi->ms_verbosity = ms_verbosity;

        const double initialTime = get_runtime();

        // The chosen algorithm object is built before reading; "best" is
        // decided once the input is known.
        int algo = algorithm;
        MaxSAT* solver = nullptr;
        if (algo != 5) solver = buildAlgorithm(algo, cluster_algorithm, settings);

        if (argc < 2) failWith("c Error: no filename.\n");
        const char* path = argv[1];
        gzFile in = gzopen(path, "rb");
        if (in == nullptr) {
            beginAnswer();
            printf("c ERROR! Could not open file: %s\n", path);
            failWith("");
        }

        MaxSATFormula* maxsat_formula = new MaxSATFormula();
        if (formula == 0) {
            parseMaxSATFormula(in, maxsat_formula, path);
            maxsat_formula->setInputFormat(0);
        } else {
            ParserPB* parser_pb = new ParserPB();  // lives for the whole run
            parser_pb->setFormula(maxsat_formula);
            parser_pb->parse(path);
            maxsat_formula->setInputFormat(1);
        }
        gzclose(in);

        if (test_rhs != 0) {
            if (test_rhs2 != 0)
                test_encoding(maxsat_formula, (uint64_t)(int32_t)test_rhs, (uint64_t)(int32_t)test_rhs2,
                              (uint64_t)(int32_t)test_nsoft);
            else
                test_encoding(maxsat_formula, (uint64_t)(int32_t)test_rhs);
            return 0;
        }

        printProblemStats(maxsat_formula, get_runtime() - initialTime);
        applySoftFractionThresholds(maxsat_formula, optimistic != 0, optimistic_max_soft_percent,
                                    conservative != 0, conservative_max_soft_percent);

        if (algo == 5) {
            if (maxsat_formula->getProblemType() != 0) {
                algo = 6;
            } else {
                if (!target_vars_bump_val.is_set_by_user()) {
                    zuzi->target_vars_bump_val = 0;
                    printf("c | best-alg-selector overriden target_vars_bump_val to 0, since it hadn't been set by "
                           "the user |\n");
                }
                if (!ms_model_per_sec_thr.is_set_by_user()) {
                    zuzi->ms_model_per_sec_thr = 2.0;
                    printf("c | best-alg-selector overriden ms_model_per_sec_thr to 2, since it hadn't been set by "
                           "the user |\n");
                }
                if (!ms_mutation_classes.is_set_by_user()) {
                    zuzi->ms_mutation_classes = 0;
                    printf("c | best-alg-selector overriden ms_mutation_classes to 0, since it hadn't been set by "
                           "the user |\n");
                }
                if (!ms_chrono.is_set_by_user()) {
                    zuzi->ms_chrono = 100;
                    printf("c | best-alg-selector overriden ms_chrono to 100, since it hadn't been set by the user "
                           "|\n");
                }
                algo = 7;
                settings.cardinality = 2;
            }
            solver = buildAlgorithm(algo, cluster_algorithm, settings);
        }

        // Hand-over: the algorithm owns the formula from here on.
        solver->problem = maxsat_formula;
        maxsat_formula->setInitialVars(maxsat_formula->nVars());
        if (maxsat_formula->getObjectiveFunction() != nullptr) {
            solver->costOffset = maxsat_formula->getObjectiveConstant();
            maxsat_formula->convertPBtoMaxSAT();
        }
        solver->upperBound = maxsat_formula->getSumWeights();
        initializeClustering(solver, algo, cluster_algorithm);

        solver->printModelAtEnd = printmodel;
        solver->setInitialTime(initialTime);
        mxsolver = solver;
        setOverflowAnswer(answerAfterOverflow);
        solver->search();
    } catch (OutOfMemoryException&) {
        outOfMemory();
    } catch (std::bad_alloc&) {
        outOfMemory();
    }
    return 0;
}
