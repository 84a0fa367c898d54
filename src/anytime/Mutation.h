// What the two improvement phases of this layer share: Verered (around the
// SAT calls of the bit-vector search) and mutation sampling (after an
// improving model of the lexicographic clustered search).
//
// Both collect, for every improving model of an epoch, the variables in
// which it differs from the epoch's starting model (a mutation), and try the
// union of every pair of mutations applied to one model; and both switch
// themselves off for the rest of the run when improving models come at fewer
// than ms_model_per_sec_thr per wall-clock second.
//
// The two phases differ in where a model and its reference differ in length
// (the relaxation variables may be missing from either), so each keeps its
// own mutationOf; their rate tests also differ (Verered counts the model it
// starts from and guards against no time having passed) and stay with them.
#ifndef SARNEK_MUTATION_H
#define SARNEK_MUTATION_H

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

namespace sarnek {

// The clock of the models-per-second tests.
typedef std::chrono::steady_clock Clock;

// Wall-clock seconds since start.
inline double secondsSince(Clock::time_point start) {
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1e9;
}

// A mutation: the sorted variables in which a model differs from the
// epoch's starting model.
typedef std::vector<int> Mutation;

// The variables of either mutation, sorted: both changes at once.
inline Mutation unionOf(const Mutation& a, const Mutation& b) {
    Mutation u;
    u.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
}

}  // namespace sarnek

#endif
