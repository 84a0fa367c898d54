/*
 * Checks a singleton's shared state, its elapsed-time clock and its random bump's range.
 */
#include <gtest/gtest.h>

#include "Zuzi.h"

TEST(Zuzi, SingletonClockAndRandomBump) {
    Zuzi* a = Zuzi::Instance();
    Zuzi* b = Zuzi::Instance();
    EXPECT_EQ(a, b);
    a->ms_max_epochs = 7;
    EXPECT_EQ(b->ms_max_epochs, 7);

    double t = a->WallTimePassed();
    EXPECT_GE(t, 0.0);
    EXPECT_LE(a->WallTimePassed() - t, 60.0);

    // No value lies below a zero bound, so 0 itself is expected.
    a->target_vars_bump_max_rand_val = 0;
    EXPECT_EQ(a->GetRandBump(), 0);
    a->target_vars_bump_max_rand_val = 552;
    for (int i = 0; i < 1000; i++) {
        int r = a->GetRandBump();
        ASSERT_GE(r, 0);
        // The bound is exclusive: 551 is the largest result allowed.
        ASSERT_LT(r, 552);
    }
}
