// Literals and three-valued truth values.
//
// A literal is one int: twice the variable plus one when negated, so the code
// itself indexes per-literal tables (watcher lists, marks). A truth value is one
// byte: 0 true, 1 false, and anything with bit 1 set undefined; the value of a
// literal is its variable's value with bit 0 flipped by the sign, which keeps
// an undefined variable undefined under both signs.
#ifndef CORVALT_SOLVERTYPES_H
#define CORVALT_SOLVERTYPES_H

#include <cstdint>

#include "Vec.h"

namespace Corvalt {

typedef int Var;
const Var var_Undef = -1;

// The largest variable a literal can hold: its negative literal is INT_MAX.
// Creating a variable past it throws VariableLimitException, which the
// driver turns into a clean answer, instead of wrapping the literal's int.
const Var var_Max = (1 << 30) - 1;
class VariableLimitException {};
inline void checkNewVariable(Var v) {
    if (v > var_Max) throw VariableLimitException();
}

struct Lit {
    int x;
    bool operator==(Lit p) const { return x == p.x; }
    bool operator!=(Lit p) const { return x != p.x; }
    bool operator<(Lit p) const { return x < p.x; }
};

inline Lit mkLit(Var var, bool sign = false) {
    Lit p;
    p.x = var + var + (int)sign;
    return p;
}
inline Lit operator~(Lit p) {
    Lit q;
    q.x = p.x ^ 1;
    return q;
}
inline Lit operator^(Lit p, bool b) {
    Lit q;
    q.x = p.x ^ (unsigned int)b;
    return q;
}
inline bool sign(Lit p) { return p.x & 1; }
inline int var(Lit p) { return p.x >> 1; }
inline int toInt(Lit p) { return p.x; }
inline Lit toLit(int i) {
    Lit p;
    p.x = i;
    return p;
}

const Lit lit_Undef = {-2};

class lbool {
    uint8_t value;

  public:
    constexpr explicit lbool(uint8_t v) : value(v) {}
    constexpr lbool() : value(0) {}
    constexpr explicit lbool(bool x) : value(!x) {}

    // Two undefined values are equal whatever bit 0 holds.
    bool operator==(lbool b) const {
        return ((b.value & 2) & (value & 2)) | (!(b.value & 2) & (value == b.value));
    }
    bool operator!=(lbool b) const { return !(*this == b); }
    lbool operator^(bool b) const { return lbool((uint8_t)(value ^ (uint8_t)b)); }

    friend int toInt(lbool l);
    friend lbool toLbool(int v);
};

constexpr lbool l_True((uint8_t)0);
constexpr lbool l_False((uint8_t)1);
constexpr lbool l_Undef((uint8_t)2);

inline int toInt(lbool l) { return l.value; }
inline lbool toLbool(int v) { return lbool((uint8_t)v); }

}  // namespace Corvalt

#endif
