/*
 * Defines the SAT solver's tunable options as global objects, each built with its name, help text,
 * category, default and range. A solver works on its own copies of the values, so changing an
 * option later reaches only solvers built afterwards. The search may also overwrite those copies:
 * the one-time adaptation can replace decay, reduction and restart settings.
 */
#include "SolverOptions.h"

#include <cmath>

namespace Corvalt {

// These pointers are constant-initialised, so they are set before any option constructor in this
// file runs.
static const char* kRestart = "CORE -- RESTART";
static const char* kReduce = "CORE -- REDUCE";
static const char* kMinimize = "CORE -- MINIMIZE";
static const char* kCore = "CORE";

// Creation order is the order of the option list and so of the help output.
DoubleOption opt_K("K", "The constant used to force restart", kRestart, 0.8, 0, 1, false, false);
// With 1.4 and an average trail of 1000, a conflict with more than 1400 assigned literals empties
// the recent LBD window, which delays the next restart.
DoubleOption opt_R("R", "The constant used to block restart", kRestart, 1.4, 1, 5, false, false);
// LBD-driven restarts wait for a full window, and each restart empties it, so at least 50 analysed
// conflicts separate two of them.
IntOption opt_szLBDQueue("szLBDQueue", "The size of moving average for LBD (restarts)", kRestart, 50, 10,
                         INT32_MAX);
IntOption opt_szTrailQueue("szTrailQueue", "The size of moving average for trail (block restarts)", kRestart,
                           5000, 10, INT32_MAX);
IntOption opt_firstReduceDB(
    "firstReduceDB",
    "The number of conflicts before the first reduce DB (or the size of leernts if chanseok is used)", kReduce,
    2000, 0, INT32_MAX);
// The interval grows after each reduction: 2000 conflicts, then 2 * 2300 = 4600, then 3 * 2600 =
// 7800.
IntOption opt_incReduceDB("incReduceDB", "Increment for reduce DB", kReduce, 300, 0, INT32_MAX);
IntOption opt_specialIncReduceDB("specialIncReduceDB", "Special increment for reduce DB", kReduce, 1000, 0,
                                 INT32_MAX);
// The bound is tested against the old LBD, and the drop must be at least two: 8 to 6 protects, 8
// to 7 does not.
IntOption opt_minLBDFrozenClause("minLBDFrozenClause",
                                 "Protect clauses if their LBD decrease and is lower than (for one turn)",
                                 kReduce, 30, 0, INT32_MAX);
BoolOption opt_chanseok("chanseok",
                        "Use Chanseok Oh strategy for LBD (keep all LBD<=co and remove half of firstreduceDB "
                        "other learnt clauses",
                        kReduce, false);
IntOption opt_co("co", "Chanseok Oh: all learnt clauses with LBD<=co are permanent", kReduce, 5, 2, INT32_MAX);
IntOption opt_minSizeMinimizingClause("minSizeMinimizingClause", "The min size required to minimize clause",
                                      kMinimize, 30, 3, INT32_MAX);
IntOption opt_minLBDMinimizingClause("minLBDMinimizingClause", "The min LBD required to minimize clause",
                                     kMinimize, 6, 3, INT32_MAX);
// Grows by 0.01 every 5000 conflicts while below max-var-decay, so 0.8 reaches 0.95 after about
// 75,000.
DoubleOption opt_var_decay("var-decay", "The variable activity decay factor (starting point)", kCore, 0.8, 0, 1,
                           false, false);
DoubleOption opt_max_var_decay("max-var-decay", "The variable activity decay factor", kCore, 0.95, 0, 1, false,
                               false);
DoubleOption opt_cla_decay("cla-decay", "The clause activity decay factor", kCore, 0.999, 0, 1, false, false);
DoubleOption opt_rnd_freq("rnd-freq",
                          "The frequency with which the decision heuristic tries to choose a random variable",
                          kCore, 0, 0, 1, true, true);
// The generator only multiplies and reduces its state, so a state of 0 would yield 0 forever.
DoubleOption opt_rnd_seed("rnd-seed", "Used by the random variable selection", kCore, 91648253, 0, HUGE_VAL,
                          false, false);
IntOption opt_ccmin_mode("ccmin-mode", "Controls conflict clause minimization (0=none, 1=basic, 2=deep)", kCore,
                         2, 0, 2);
IntOption opt_phase_saving("phase-saving", "Controls the level of phase saving (0=none, 1=limited, 2=full)",
                           kCore, 2, 0, 2);
BoolOption opt_rnd_init("rnd-init", "Randomize the initial activity", kCore, false);
DoubleOption opt_gc_frac("gc-frac", "The fraction of wasted memory allowed before a garbage collection is triggered",
                         kCore, 0.20, 0, HUGE_VAL, false, false);
// Tested before chanseok's size trigger, which therefore takes effect only when this is false.
BoolOption opt_gr("gr",
                  "corvalt strategy to fire clause database reduction (must be false to fire Chanseok strategy)",
                  kCore, true);
BoolOption opt_luby("luby", "Use the Luby restart sequence", kCore, false);
DoubleOption opt_rinc("rinc", "Restart interval increase factor", kCore, 2, 1, HUGE_VAL, false, false);
// With base 2 the restart limits run 100, 100, 200, 100, 100, 200, 400 conflicts.
IntOption opt_luby_factor("luby-factor", "Luby restart factor", kReduce, 100, 1, INT32_MAX);
IntOption opt_phase_restart("phase-restart",
                            "The amount of randomization for the phase at each restart (0=none, 1=first branch, "
                            "2=first branch (no bad clauses), 3=first branch (only initial clauses)",
                            kCore, 0, 0, 3);
BoolOption opt_fix_phas_rest("fix-phas-rest", "Fixes the first 7 levels at random phase", kCore, false);
// 0 disables the adaptation.
IntOption opt_adapt_confs("adapt-confs", "Adapt dynamically stategies after the given number of conflicts", kCore,
                          100000, 0, INT32_MAX);
BoolOption opt_forceunsat("forceunsat", "Force the phase for UNSAT", kCore, true);
// At 100, a backjump from level 250 to 120 undoes 130 levels, so a conflict at level 250
// backtracks to 249 instead.
IntOption opt_chrono("chrono", "Controls if to perform chrono backtrack", kCore, -1, -1, INT32_MAX);
IntOption opt_confl_to_chrono("confl-to-chrono", "Controls number of conflicts to perform chrono backtrack", kCore,
                              4000, -1, INT32_MAX);

}  // namespace Corvalt
