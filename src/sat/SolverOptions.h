// The SAT solver's own options. They are created during static
// initialisation, so they head the option list; a solver reads their values
// once, when it is constructed.
#ifndef CORVALT_SOLVEROPTIONS_H
#define CORVALT_SOLVEROPTIONS_H

#include "Options.h"

namespace Corvalt {

extern DoubleOption opt_K;
extern DoubleOption opt_R;
extern IntOption opt_szLBDQueue;
extern IntOption opt_szTrailQueue;
extern IntOption opt_firstReduceDB;
extern IntOption opt_incReduceDB;
extern IntOption opt_specialIncReduceDB;
extern IntOption opt_minLBDFrozenClause;
extern BoolOption opt_chanseok;
extern IntOption opt_co;
extern IntOption opt_minSizeMinimizingClause;
extern IntOption opt_minLBDMinimizingClause;
extern DoubleOption opt_var_decay;
extern DoubleOption opt_max_var_decay;
extern DoubleOption opt_cla_decay;
extern DoubleOption opt_rnd_freq;
extern DoubleOption opt_rnd_seed;
extern IntOption opt_ccmin_mode;
extern IntOption opt_phase_saving;
extern BoolOption opt_rnd_init;
extern DoubleOption opt_gc_frac;
extern BoolOption opt_gr;
extern BoolOption opt_luby;
extern DoubleOption opt_rinc;
extern IntOption opt_luby_factor;
extern IntOption opt_phase_restart;
extern BoolOption opt_fix_phas_rest;
extern IntOption opt_adapt_confs;
extern BoolOption opt_forceunsat;
extern IntOption opt_chrono;
extern IntOption opt_confl_to_chrono;

}  // namespace Corvalt

#endif
