// The encoding table: one row per cardinality and PB encoding, so that the
// integer codes of -cardinality and -pb mean the same thing everywhere. The
// encoder facade asks it what an encoding supports, the settings box takes
// the name and its field from it, the options take their range and help text
// from it, and the algorithms that need the iterative totalizer refuse the
// other encodings by its flags.
//
// Adding an encoding: its code in the enum and its row below, its member and
// its cases in the facade's dispatch (Encoder.h, Encoder.cc), its source in
// CMakeLists.txt, and its test. The option offers the codes from 0 up to its
// last offered row, so the offered rows come first (the codes of internal
// rows, which are never typed, can move up to make room); an internal row
// has no option or box name.
#ifndef SARNEK_ENCODING_TABLE_H
#define SARNEK_ENCODING_TABLE_H

namespace sarnek {

enum CardinalityEncoding { CARD_CNETWORKS = 0, CARD_TOTALIZER = 1, CARD_MTOTALIZER = 2 };
enum PBEncoding { PB_SWC = 0, PB_GTE = 1, PB_GTECLUSTER = 2, PB_GTEINCREMENTAL = 3, PB_ADDER = 4 };

struct EncodingRow {
    int code;
    // Its name in the option's help text; nullptr when the option does not
    // offer it.
    const char* optionName;
    // Its settings-box line: boxIndent blanks, then the name right-aligned in
    // boxWidth columns. nullptr when the option does not offer it, and the box
    // reports the code as invalid.
    const char* boxName;
    int boxIndent;
    int boxWidth;
    bool facade;     // the facade's encode and update operations take it
    bool iterative;  // built and raised by the facade's iterative operations, outputs exposed
    bool predicts;   // the facade estimates its clause count before it is built
};

// clang-format off
inline constexpr EncodingRow kCardinalityEncodings[] = {
    // code           option name             box name            indent width facade iterative predicts
    {CARD_CNETWORKS,  "cardinality networks", "CNetworks",        0,     12,   true,  false,    false},
    {CARD_TOTALIZER,  "totalizer",            "Totalizer",        0,     12,   true,  true,     false},
    {CARD_MTOTALIZER, "modulo totalizer",     "Modulo Totalizer", 3,     19,   true,  false,    true},
};

inline constexpr EncodingRow kPBEncodings[] = {
    // code             option name   box name      indent width facade iterative predicts
    {PB_SWC,            "SWC",        "SWC",        0,     13,   true,  false,    false},
    {PB_GTE,            "GTE",        "GTE",        0,     13,   true,  false,    true},
    {PB_GTECLUSTER,     "GTECluster", "GTECLUSTER", 0,     13,   true,  false,    false},
    // Driven through its own interface; the facade only answers whether it
    // is built.
    {PB_GTEINCREMENTAL, nullptr,      nullptr,      0,     0,    false, false,    false},
    // The fallback when GTE would be too large.
    {PB_ADDER,          nullptr,      nullptr,      0,     0,    true,  false,    false},
};
// clang-format on

// The row of a code; nullptr for a code no encoding has.
const EncodingRow* findCardinalityEncoding(int code);
const EncodingRow* findPBEncoding(int code);

// Whether the code names the iterative totalizer's kind of encoding, the one
// the core-guided algorithms raise bound by bound.
bool cardinalityIsIterative(int code);

// The options -cardinality and -pb: the highest code they offer (they offer
// 0 up to it) and their help text, listing every offered row.
int cardinalityOptionMax();
int pbOptionMax();
const char* cardinalityOptionHelp();
const char* pbOptionHelp();

}  // namespace sarnek

#endif
