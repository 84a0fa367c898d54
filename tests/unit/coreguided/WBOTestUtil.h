// A WBO object over a hand-built formula, with its steps opened up.
#ifndef TAVIK_TEST_WBO_UTIL_H
#define TAVIK_TEST_WBO_UTIL_H

#include <initializer_list>
#include <utility>
#include <vector>

#include "Alg_WBO.h"
#include "Zuzi.h"
#include "test_harness.h"

namespace wbotest {

using namespace Corvalt;
using namespace sarnek;

using harness::clause;

struct ExposedWBO : WBO {
    ExposedWBO(int strategy, bool symmetry, int limit)
        : WBO([=] {
              AlgorithmSettings s;
              s.weightStrategy = strategy;
              s.symmetry = symmetry;
              s.symmetryLimit = limit;
              return s;
          }()) {}

    using WBO::activeSoftCount;
    using WBO::assumptionLits;
    using WBO::computeCostCore;
    using WBO::coresOfSoft;
    using WBO::currentWeight;
    using WBO::emptyCore;
    using WBO::encodeEO;
    using WBO::findNextWeight;
    using WBO::findNextWeightDiversity;
    using WBO::initAssumptions;
    using WBO::initSymmetry;
    using WBO::minWeightOfCore;
    using WBO::multiCoreSofts;
    using WBO::rebuildSolver;
    using WBO::rebuildWeightSolver;
    using WBO::relaxCore;
    using WBO::relaxLitsOfSoft;
    using WBO::symmetryBreaking;
    using WBO::updateCurrentWeight;
};

// nVars input variables and unit soft clauses x_(i+1) with the given weights
// (or the given clauses), ready for the search steps.
struct Fixture {
    ExposedWBO alg;
    MaxSATFormula* f;

    Fixture(int nVars, std::vector<std::pair<uint64_t, std::vector<int>>> softs, int strategy = 2,
            bool symmetry = true, int limit = 500000, bool prepare = true)
        : alg(strategy, symmetry, limit) {
        Zuzi* z = Zuzi::Instance();
        z->conservative = false;
        z->print_every_model = 0;
        harness::FormulaTable table{nVars, {}, {}, {}};
        for (auto& s : softs) table.soft.push_back({s.first, s.second});
        f = alg.problem = harness::build(table);
        alg.upperBound = f->getSumWeights();
        alg.currentWeight = f->getMaximumWeight();
        if (!prepare) return;  // search() does the rest itself
        if (symmetry) alg.initSymmetry();
        alg.initAssumptions(alg.assumptionLits);
    }

    static std::vector<std::pair<uint64_t, std::vector<int>>> units(std::vector<uint64_t> weights) {
        std::vector<std::pair<uint64_t, std::vector<int>>> out;
        for (size_t i = 0; i < weights.size(); i++) out.push_back({weights[i], {(int)i + 1}});
        return out;
    }

    Lit assumption(int soft) { return f->getSoftClause(soft).assumptionLit; }
    // A core as the solver reports it: the negations of the failed
    // assumptions ~a, that is the assumption literals themselves.
    vec<Lit> core(std::initializer_list<int> softs) {
        vec<Lit> c;
        for (int s : softs) c.push(assumption(s));
        return c;
    }
};

}  // namespace wbotest

#endif
