/*
 * Links each input to the auxiliaries beside it in one pass, adding a linear number of clauses.
 */
#include "Enc_Ladder.h"

using Corvalt::Lit;
using Corvalt::vec;

namespace sarnek {

void Ladder::encode(Corvalt::Solver* S, const vec<Lit>& x) {
    const int n = x.size();
    if (n <= 1) return;

    vec<Lit> s;
    for (int i = 0; i < n - 1; i++) s.push(freshLit(S));

    for (int j = 0; j < n; j++) {
        if (j == 0) {
            // No clause makes s[0] imply x[0], so all inputs false still has a model, with every s
            // true.
            addBinaryClause(S, ~x[0], s[0]);
        } else if (j < n - 1) {
            addBinaryClause(S, ~s[j - 1], s[j]);
            addTernaryClause(S, x[j], ~s[j], s[j - 1]);
            addBinaryClause(S, ~x[j], s[j]);
            addBinaryClause(S, ~x[j], ~s[j - 1]);
        } else {
            // Together these two make s[n-2] the negation of x[n-1]; with n = 2, s[0] alone keeps
            // x[0] and x[1] apart.
            addBinaryClause(S, x[n - 1], s[n - 2]);
            addBinaryClause(S, ~x[n - 1], ~s[n - 2]);
        }
    }
}

}  // namespace sarnek
