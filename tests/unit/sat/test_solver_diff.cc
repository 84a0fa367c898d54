// A reduced run of the brute-force comparison, so the unit label (and with
// it the sanitizer build) covers the randomized check too. The full run is
// the diff_sat driver.
#include <gtest/gtest.h>

#include "SatDiff.h"

namespace {

TEST(SolverDiff, ReducedRun) {
    struct Tier {
        const char* name;
        uint64_t base;
        long count;
    } tiers[] = {{"plain", 101, 1500}, {"stress", 202, 800}, {"pigeons", 303, 40}, {"pigeons-stress", 404, 20}};
    for (const auto& t : tiers) {
        SCOPED_TRACE(t.name);
        satdiff::Stats stats;
        EXPECT_TRUE(satdiff::runProblems(t.base, t.count, satdiff::tier(t.name), stats));
        EXPECT_GT(stats.unsat, 0);
    }
}

}  // namespace
