// Encoding self-tests: the incremental generalized totalizer checked against
// the SAT solver, from the command line.
//
// The two random tests build a small weighted instance, force some of its
// literals true, bound the weighted sum above or below the forced part, and
// check the solver's verdict; a wrong verdict prints "TEST FAILED" and the
// instance as a WCNF dump. The two formula tests run the same construction
// on a formula read from a file in the dump form and print the verdict only.
#ifndef SARNEK_ENCODING_SELF_TESTS_H
#define SARNEK_ENCODING_SELF_TESTS_H

#include <cstdint>

#include "MaxSATFormula.h"

void test_encoding();
void test_encoding_join();
void test_encoding(sarnek::MaxSATFormula* F, uint64_t rhs);
void test_encoding(sarnek::MaxSATFormula* F, uint64_t rhs, uint64_t rhs2, uint64_t nsoft);

#endif
