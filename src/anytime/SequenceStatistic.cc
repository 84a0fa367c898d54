/*
 * Reduces an inclusive index range of a weight vector to one value, with the stored kind choosing
 * the formula. Only the mean reads the whole range; the others pick one element by position, so
 * they hold only for ascending values. Callers must keep last inside the vector.
 */
#include "SequenceStatistic.h"

namespace sarnek {

uint64_t SequenceStatistic::getSequenceStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start,
                                                 uint64_t last) const {
    if (last < start) return 0;
    switch (kind) {
        case STATISTIC_MEDIAN: return medianStatistic(values, start, last);
        case STATISTIC_MIN: return minStatistic(values, start, last);
        case STATISTIC_MAX: return maxStatistic(values, start, last);
        default: return meanStatistic(values, start, last);
    }
}

uint64_t SequenceStatistic::meanStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start,
                                          uint64_t last) const {
    // Without this test, last == start - 1 would make the divisor below zero.
    if (last < start) return 0;
    unsigned __int128 sum = 0;
    for (uint64_t i = start; i <= last; i++) sum += values[(int)i];
    return (uint64_t)(sum / (unsigned __int128)(last - start + 1));
}

uint64_t SequenceStatistic::medianStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start,
                                            uint64_t last) const {
    if (last < start) return 0;
    // For 2..5 this reads index 2 + 4/2 = 4; for 2..4, index 2 + 3/2 = 3, the exact middle.
    return values[(int)(start + (last - start + 1) / 2)];
}

uint64_t SequenceStatistic::minStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start,
                                         uint64_t last) const {
    if (last < start) return 0;
    // Ascending order puts the smallest value first.
    return values[(int)start];
}

uint64_t SequenceStatistic::maxStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start,
                                         uint64_t last) const {
    if (last < start) return 0;
    return values[(int)last];
}

}  // namespace sarnek
