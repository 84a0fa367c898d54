// Verered: the polarity-driven improvement phase around one SAT call of a
// search (the bit-vector search's calls go through it while it is on).
//
// The phase is a function of this layer over the base class's public
// services (SAT calls, model costs, reportModel), not a member of the base
// class: the framework below knows nothing of the improvement phases, and
// the phase reaches the local search, which sits between the two.
#ifndef SARNEK_VERERED_H
#define SARNEK_VERERED_H

#include "MaxSAT.h"
#include "Solver.h"
#include "SolverTypes.h"
#include "Vec.h"

// Whether the phase has handed a model to the local search in this process:
// the first satisfiable call of the process does so, every later one not.
extern bool using_tavik;

namespace sarnek {

// The stop test of the Verered phase: empty, or a callable without
// arguments returning bool, referred to (not copied) for the length of the
// call, so that no call allocates.
class VereredStop {
  public:
    VereredStop() : object(nullptr), call(nullptr) {}
    VereredStop(decltype(nullptr)) : object(nullptr), call(nullptr) {}
    template <class F>
    VereredStop(const F& f)
        : object(&f), call([](const void* o) -> bool { return (*static_cast<const F*>(o))(); }) {}
    explicit operator bool() const { return call != nullptr; }
    bool operator()() const { return call(object); }

  private:
    const void* object;
    bool (*call)(const void*);
};

// The phase around one SAT call of alg's search on S. Returns the answer of
// that call when it is not true; else true, with the best model found saved
// and reported through alg. The assumptions hold the caller's literals again
// on return.
Corvalt::lbool verered(MaxSAT& alg, Corvalt::Solver* S, Corvalt::vec<Corvalt::Lit>& assumptions,
                       Corvalt::vec<Corvalt::Lit>& targets, VereredStop stop = VereredStop());

}  // namespace sarnek

#endif
