// Reader of weighted CNF: comment lines, an optional "p wcnf" header (with
// an optional top weight) or "p cnf" header, and clause lines of a weight
// (digits, or "h" for a hard clause) followed by literals and 0.
#ifndef SARNEK_PARSERWCNF_H
#define SARNEK_PARSERWCNF_H

#include <zlib.h>

#include "MaxSATFormula.h"

namespace sarnek {

// Reads the whole input into an empty formula and sets its problem type.
// The handle may be a plain or a gzip file. Never returns on bad input:
// a malformed number ends the process with status 3 (message on standard
// error); a malformed header, a read or decompression error, or soft weights
// summing to 2^63 or more end it with "s UNKNOWN" and status 50. path is used
// only in messages.
void parseMaxSATFormula(gzFile input, MaxSATFormula* formula, const char* path = nullptr);

}  // namespace sarnek

#endif
