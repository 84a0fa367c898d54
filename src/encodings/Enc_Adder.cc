#include "Enc_Adder.h"

using Corvalt::Lit;
using Corvalt::lit_Undef;
using Corvalt::vec;

namespace sarnek {

void Adder::encode(Corvalt::Solver* S, vec<Lit>& lits, vec<uint64_t>& coeffs, uint64_t k) {
    // A second encode builds a new network from scratch.
    sumBits.clear();
    buckets.clear();

    for (int i = 0; i < lits.size(); i++)
        if (coeffs[i] > k) addUnitClause(S, ~lits[i]);

    int nb = 0;
    while (nb < 64 && (k >> nb) != 0) nb++;

    for (int bit = 0; bit < nb; bit++) {
        buckets.emplace_back();
        sumBits.push(lit_Undef);
        for (int i = 0; i < lits.size(); i++)
            if (coeffs[i] <= k && ((coeffs[i] >> bit) & 1)) buckets[bit].push_back(lits[i]);
    }

    adderTree(S);

    std::vector<uint64_t> bits;
    numToBits(bits, (int)buckets.size(), k);
    lessThanOrEqual(S, bits);
    hasEncoding = true;
}

void Adder::update(Corvalt::Solver* S, uint64_t k) {
    std::vector<uint64_t> bits;
    numToBits(bits, (int)buckets.size(), k);
    lessThanOrEqual(S, bits);
}

void Adder::adderTree(Corvalt::Solver* S) {
    for (size_t i = 0; i < buckets.size(); i++) {
        if (buckets[i].empty()) continue;
        if (i == buckets.size() - 1 && buckets[i].size() > 1) {
            buckets.emplace_back();  // room for the carries
            sumBits.push(lit_Undef);
        }
        std::deque<Lit>& q = buckets[i];
        while (q.size() >= 3) {
            Lit x = q.front();
            q.pop_front();
            Lit y = q.front();
            q.pop_front();
            Lit z = q.front();
            q.pop_front();
            Lit s = FA_sum(S, x, y, z);
            Lit c = FA_carry(S, x, y, z);
            q.push_back(s);
            buckets[i + 1].push_back(c);
            FA_extra(S, c, s, x, y, z);
        }
        if (q.size() == 2) {
            Lit x = q.front();
            q.pop_front();
            Lit y = q.front();
            q.pop_front();
            q.push_back(HA_sum(S, x, y));
            buckets[i + 1].push_back(HA_carry(S, x, y));
        }
        sumBits[(int)i] = q.front();
        q.pop_front();
    }
}

// bits[i] is bit i of k over n positions, taken from the top down by
// subtraction: when k does not fit in n bits the result saturates to all
// ones (no constraint), which is right, since the total fits in n bits.
// Positions from 64 on are 0.
void Adder::numToBits(std::vector<uint64_t>& bits, int n, uint64_t k) {
    bits.assign(n, 0);
    for (int i = n - 1; i >= 0; i--) {
        if (i >= 64) continue;
        const uint64_t p = (uint64_t)1 << i;
        if (k >= p) {
            bits[i] = 1;
            k -= p;
        }
    }
}

// For every position where k has a 0 and the total has a bit: when the total
// agrees with k on all higher positions, that bit must be 0.
void Adder::lessThanOrEqual(Corvalt::Solver* S, const std::vector<uint64_t>& bits) {
    const int N = sumBits.size();
    for (int i = 0; i < N; i++) {
        if (bits[i] != 0 || sumBits[i] == lit_Undef) continue;
        S->scratchClause.clear();
        bool holds = false;  // the higher positions already keep the total below k
        for (int j = i + 1; j < N && !holds; j++) {
            if (bits[j] == 1) {
                if (sumBits[j] == lit_Undef)
                    holds = true;
                else
                    S->scratchClause.push(~sumBits[j]);
            } else if (sumBits[j] != lit_Undef) {
                S->scratchClause.push(sumBits[j]);
            }
        }
        if (holds) continue;
        S->scratchClause.push(~sumBits[i]);
        S->addClause_(S->scratchClause);
    }
}

Lit Adder::FA_sum(Corvalt::Solver* S, Lit x, Lit y, Lit z) {
    Lit s = freshLit(S);
    addQuaternaryClause(S, x, y, z, ~s);
    addQuaternaryClause(S, x, ~y, ~z, ~s);
    addQuaternaryClause(S, ~x, y, ~z, ~s);
    addQuaternaryClause(S, ~x, ~y, z, ~s);
    addQuaternaryClause(S, ~x, ~y, ~z, s);
    addQuaternaryClause(S, ~x, y, z, s);
    addQuaternaryClause(S, x, ~y, z, s);
    addQuaternaryClause(S, x, y, ~z, s);
    return s;
}

Lit Adder::FA_carry(Corvalt::Solver* S, Lit x, Lit y, Lit z) {
    Lit c = freshLit(S);
    addTernaryClause(S, y, z, ~c);
    addTernaryClause(S, x, z, ~c);
    addTernaryClause(S, x, y, ~c);
    addTernaryClause(S, ~y, ~z, c);
    addTernaryClause(S, ~x, ~z, c);
    addTernaryClause(S, ~x, ~y, c);
    return c;
}

// Redundant clauses tying carry and sum together: they let propagation see
// "carry and sum both true" means all three inputs true, and the converse.
void Adder::FA_extra(Corvalt::Solver* S, Lit c, Lit s, Lit x, Lit y, Lit z) {
    addTernaryClause(S, ~c, ~s, x);
    addTernaryClause(S, ~c, ~s, y);
    addTernaryClause(S, ~c, ~s, z);
    addTernaryClause(S, c, s, ~x);
    addTernaryClause(S, c, s, ~y);
    addTernaryClause(S, c, s, ~z);
}

Lit Adder::HA_sum(Corvalt::Solver* S, Lit x, Lit y) {
    Lit s = freshLit(S);
    addTernaryClause(S, ~x, ~y, ~s);
    addTernaryClause(S, x, y, ~s);
    addTernaryClause(S, ~x, y, s);
    addTernaryClause(S, x, ~y, s);
    return s;
}

Lit Adder::HA_carry(Corvalt::Solver* S, Lit x, Lit y) {
    Lit c = freshLit(S);
    addBinaryClause(S, x, ~c);
    addBinaryClause(S, y, ~c);
    addTernaryClause(S, ~x, ~y, c);
    return c;
}

}  // namespace sarnek
