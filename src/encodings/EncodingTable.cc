/*
 * Checks the encoding tables at compile time, then answers lookups by code and derives the
 * options' range and help text from the same rows. The static assertions guarantee that a row's
 * index equals its code and that the offered rows form an unbroken run from 0; the lookups and the
 * help text depend on this.
 */
#include "EncodingTable.h"

#include <string>

namespace sarnek {

namespace {

template <int N>
constexpr bool inCodeOrder(const EncodingRow (&rows)[N]) {
    for (int i = 0; i < N; i++)
        if (rows[i].code != i) return false;
    return true;
}

// The option's range is 0..max, so every code in it must be an offered row.
template <int N>
constexpr int lastOffered(const EncodingRow (&rows)[N]) {
    // Stays -1 when no row is offered. In kPBEncodings rows 0 to 2 have option names and 3 and 4
    // have none, so the result is 2.
    int last = -1;
    for (int i = 0; i < N; i++)
        if (rows[i].optionName != nullptr) last = i;
    return last;
}

template <int N>
constexpr bool offeredFirst(const EncodingRow (&rows)[N]) {
    // Names at 0 and 2 only would make the last offered row 2, and row 1 would fail here.
    for (int i = 0; i <= lastOffered(rows); i++)
        if (rows[i].optionName == nullptr || rows[i].boxName == nullptr) return false;
    return lastOffered(rows) >= 0;
}

static_assert(inCodeOrder(kCardinalityEncodings) && inCodeOrder(kPBEncodings),
              "a row's code is its position, so that a lookup is an index");
static_assert(offeredFirst(kCardinalityEncodings) && offeredFirst(kPBEncodings),
              "the rows an option offers come first and have both names");

template <int N>
const EncodingRow* find(const EncodingRow (&rows)[N], int code) {
    // A negative or too large code gives nullptr instead of an access outside the table.
    return code >= 0 && code < N ? &rows[code] : nullptr;
}

// "<lead>0=<name><separator>1=<name>...).\n", the offered rows in code order.
template <int N>
std::string optionHelp(const char* lead, const char* separator, const EncodingRow (&rows)[N]) {
    std::string help = lead;
    for (int i = 0; i <= lastOffered(rows); i++) {
        if (i > 0) help += separator;
        help += std::to_string(rows[i].code) + "=" + rows[i].optionName;
    }
    return help + ").\n";
}

}  // namespace

const EncodingRow* findCardinalityEncoding(int code) { return find(kCardinalityEncodings, code); }
const EncodingRow* findPBEncoding(int code) { return find(kPBEncodings, code); }

bool cardinalityIsIterative(int code) {
    const EncodingRow* row = findCardinalityEncoding(code);
    return row != nullptr && row->iterative;
}

int cardinalityOptionMax() { return lastOffered(kCardinalityEncodings); }
int pbOptionMax() { return lastOffered(kPBEncodings); }

// The options keep a pointer to their description for the whole run.
const char* cardinalityOptionHelp() {
    // Built on the first call and never changed afterwards, so the returned pointer stays valid.
    static const std::string help = optionHelp("Cardinality encoding (", ", ", kCardinalityEncodings);
    return help.c_str();
}

const char* pbOptionHelp() {
    static const std::string help = optionHelp("PB encoding (", ",", kPBEncodings);
    return help.c_str();
}

}  // namespace sarnek
