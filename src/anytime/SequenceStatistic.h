// One statistic (mean, median, minimum, maximum) of a run of an ascending
// sequence of weights: the representative weight of a weight cluster.
#ifndef SARNEK_SEQUENCESTATISTIC_H
#define SARNEK_SEQUENCESTATISTIC_H

#include <cstdint>

#include "Vec.h"

namespace sarnek {

// A fixed underlying type: any int (an option value) is a valid Statistics,
// and kinds outside the list compute the mean.
enum Statistics : int { STATISTIC_MEAN = 0, STATISTIC_MEDIAN = 1, STATISTIC_MIN = 2, STATISTIC_MAX = 3 };

class SequenceStatistic {
  public:
    explicit SequenceStatistic(Statistics k = STATISTIC_MEAN) : kind(k) {}

    void setStatistic(Statistics k) { kind = k; }
    Statistics getStatistic() const { return kind; }

    // The chosen statistic of values[start..last]; 0 when last < start.
    // Every kind other than median, min and max is the mean.
    uint64_t getSequenceStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const;

    // The mean is rounded down; its sum is taken in 128 bits, so weights near
    // 2^63 do not wrap (the mean never exceeds the largest value).
    uint64_t meanStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const;
    // The upper median of an even-sized run.
    uint64_t medianStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const;
    uint64_t minStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const;
    uint64_t maxStatistic(const Corvalt::vec<uint64_t>& values, uint64_t start, uint64_t last) const;

  private:
    Statistics kind;
};

}  // namespace sarnek

#endif
