/*
 * Runs the command-line parser on made-up argument lists and checks the option values, the
 * arguments left over and the error exits. The options are globals that register themselves, and
 * parseOptions writes to them, so a value set by one parse stays until another changes it. Args
 * supplies a writable argument array that the parser compacts in place, and its rest method reads
 * back what survived. Failing inputs run as death tests, because the parser ends the process on an
 * error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Options.h"

using namespace Corvalt;

namespace {

// Options register for the whole process, so each test uses names of its own.
struct Args {
    std::vector<std::string> store;
    // Points into the strings held by store, so store must not change once these are filled in.
    std::vector<char*> ptrs;
    int argc;
    explicit Args(std::vector<std::string> a) : store(std::move(a)) {
        // The program name goes in before any pointer is taken, since inserting at the front moves
        // the other strings.
        store.insert(store.begin(), "prog");
        for (auto& s : store) ptrs.push_back(&s[0]);
        // Ends the array with a null pointer as a real argv does; argc does not count it.
        ptrs.push_back(nullptr);
        argc = (int)store.size();
    }
    char** argv() { return ptrs.data(); }
    // Relies on parseOptions lowering argc to the number of arguments kept. Index 0 is the program
    // name and is skipped.
    std::vector<std::string> rest() const {
        std::vector<std::string> out;
        for (int i = 1; i < argc; i++) out.push_back(ptrs[i]);
        return out;
    }
};

IntOption ut_int("ut_int", "", "UT", 3, 0, 10);
IntOption ut_c("ut_c", "", "UT", 5, 1, 100);
// The name extends ut_c by one letter, so a parser matching only a prefix would confuse the two.
IntOption ut_cx("ut_cx", "", "UT", 0, 0, 1);
DoubleOption ut_frac("ut_frac", "", "UT", 0.5, 0, 1, true, true);
// Both ends are excluded, so 0 and infinity are themselves errors, while ut_frac accepts both of
// its ends.
DoubleOption ut_open("ut_open", "", "UT", 1.0, 0, HUGE_VAL, false, false);
BoolOption ut_flag("ut_flag", "", "UT", true);

// Death-test messages are regular expressions; the expected texts are literal.
std::string escapeRegex(const char* text) {
    std::string out;
    for (const char* p = text; *p; p++) {
        if (std::string("\\^$.|?*+()[]{}").find(*p) != std::string::npos) out += '\\';
        out += *p;
    }
    return out;
}

}  // namespace

TEST(Options, ParsesValuesAndKeepsPositionalArguments) {
    Args a({"first", "-ut_int=7xyz", "-no-ut_flag", "second", "-ut_frac=1", "-ut_c=9", "-ut_cx=1", "-ut_int=8"});
    parseOptions(a.argc, a.argv(), true);
    EXPECT_EQ((int)ut_int, 8);  // a later repeat wins, trailing junk after the digits is ignored
    EXPECT_FALSE((bool)ut_flag);
    EXPECT_DOUBLE_EQ((double)ut_frac, 1.0);  // inclusive upper end
    EXPECT_EQ((int)ut_c, 9);                 // -ut_c= is not taken by ut_cx, nor -ut_cx= by ut_c
    EXPECT_EQ((int)ut_cx, 1);
    EXPECT_TRUE(ut_int.is_set_by_user());
    EXPECT_EQ(a.rest(), (std::vector<std::string>{"first", "second"}));

    // The first parse left ut_flag false, so this shows the plain form turning it back on.
    Args b({"-ut_flag", "--helpme"});  // unknown help-like argument is dropped silently
    parseOptions(b.argc, b.argv(), true);
    EXPECT_TRUE((bool)ut_flag);
    EXPECT_TRUE(b.rest().empty());
}

TEST(Options, NonStrictModeKeepsUnknownFlags) {
    Args a({"-nope", "-ut_flag=1"});
    // A boolean option takes no "=1" form, so that argument counts as unknown too and is kept,
    // dash included.
    parseOptions(a.argc, a.argv(), false);
    EXPECT_EQ(a.rest(), (std::vector<std::string>{"-nope", "-ut_flag=1"}));
}

TEST(OptionsDeathTest, ErrorsExitWithStatusOne) {
    // The value 4294967296 is 2 to the power 32. Cut to 32 bits it would become 0 and pass the
    // range 0 to 10, so the check must come before any narrowing.
    struct Row {
        const char* arg;
        const char* message;
    } rows[] = {
        {"-ut_int=11", "ERROR! value <11> is too large for option \"ut_int\"."},
        {"-ut_int=-1", "ERROR! value <-1> is too small for option \"ut_int\"."},
        {"-ut_int=4294967296", "ERROR! value <4294967296> is too large for option \"ut_int\"."},
        {"-ut_int=99999999999999999999999", "too large for option \"ut_int\""},
        {"-ut_frac=1.5", "ERROR! value <1.5> is too large for option \"ut_frac\"."},
        {"-ut_open=inf", "ERROR! value <inf> is too large for option \"ut_open\"."},
        {"-ut_open=0", "ERROR! value <0> is too small for option \"ut_open\"."},
        {"-ut_frac=nan", "ERROR! value <nan> is too large for option \"ut_frac\"."},
        {"-ut_int=x", "ERROR! Unknown flag \"ut_int=x\". Use '--help' for help."},
        {"-ut_int=", "ERROR! Unknown flag \"ut_int=\". Use '--help' for help."},
        {"-ut_flag=1", "ERROR! Unknown flag \"ut_flag=1\". Use '--help' for help."},
        {"-foo", "ERROR! Unknown flag \"foo\". Use '--help' for help."},
        {"-", "ERROR! Unknown flag \"\". Use '--help' for help."},
    };
    for (const Row& r : rows) {
        // The statement runs in a child process, so the exit does not end the test run. Both the
        // exit status and the text on standard error must match.
        EXPECT_EXIT(
            {
                Args a({r.arg});
                parseOptions(a.argc, a.argv(), true);
            },
            ::testing::ExitedWithCode(1), escapeRegex(r.message))
            << r.arg;
    }
}
