/*
 * Matches command-line arguments against a process-wide list of option objects and prints the help
 * text from that same list. Constructing an option adds its address to the list, so construction
 * must come before parseOptions. The parser offers an argument to one option after another until
 * one accepts it, and compacts what nobody accepted to the front of argv. A value out of range, an
 * unknown flag in strict mode and a help request all end the process here.
 */
#include "Options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Sort.h"
#include "System.h"

namespace Corvalt {

// A function-local static is built on the first call, so options created during static
// initialisation find a usable list whatever order the source files are initialised in.
vec<Option*>& Option::getOptionList() {
    static vec<Option*> options;
    return options;
}

const char*& Option::getUsageString() {
    static const char* usage_str = nullptr;
    return usage_str;
}

const char*& Option::getHelpPrefixString() {
    static const char* help_prefix_str = "";
    return help_prefix_str;
}

// Groups by category, then by value type inside a category. Two options equal in both compare as
// equivalent, whatever their names.
bool Option::OptionLt::operator()(const Option* x, const Option* y) {
    int test = strcmp(x->category, y->category);
    return test < 0 || (test == 0 && strcmp(x->type_name, y->type_name) < 0);
}

// Only the address is stored, and the base destructor does not take it out again, so an option
// must stay alive until parsing and help are done.
Option::Option(const char* name_, const char* desc_, const char* cate_, const char* type_)
    : name(name_), description(desc_), category(cate_), type_name(type_) {
    getOptionList().push(this);
}

void setUsageHelp(const char* str) { Option::getUsageString() = str; }

// "-" then exactly the option's name then "="; returns the value text or null.
static const char* matchValueArg(const char* str, const char* name) {
    if (str[0] != '-') return nullptr;
    const char* span = str + 1;
    size_t len = strlen(name);
    if (strncmp(span, name, len) != 0) return nullptr;
    // A name may be the start of a longer one: for the name "gc", "-gc-frac=0.2" passes the prefix
    // test but has '-' here, not '=', and is left for another option.
    if (span[len] != '=') return nullptr;
    return span + len + 1;
}

// The option errors and the help end the run before it has begun: no
// signal may add an answer to them.
[[noreturn]] static void valueError(const char* text, const char* name, bool tooLarge) {
    blockAnswerSignals();
    fprintf(stderr, "ERROR! value <%s> is too %s for option \"%s\".\n", text, tooLarge ? "large" : "small",
            name);
    exit(1);
}

// A value text without any digit is not a number: the option refuses the
// argument rather than reading it as 0.
static bool hasNumberPrefix(const char* text, const char* end) { return end != text; }

IntOption::IntOption(const char* n, const char* d, const char* c, int32_t def, int32_t lo, int32_t hi)
    : Option(n, d, c, "<int32>"), lower(lo), upper(hi), value(def) {}

bool IntOption::parse(const char* str) {
    const char* text = matchValueArg(str, name);
    if (text == nullptr) return false;
    char* end;
    // Parsed in a wider type so that the limits are checked before narrowing: 3000000000 is
    // refused as too large instead of wrapping to a negative int32.
    long long tmp = strtoll(text, &end, 10);
    if (!hasNumberPrefix(text, end)) return false;
    // strtoll saturates on overflow, which still lands outside every range.
    if (tmp > upper) valueError(text, name, true);
    if (tmp < lower) valueError(text, name, false);
    value = (int32_t)tmp;
    set_by_user = true;
    return true;
}

void IntOption::help(bool verbose) {
    fprintf(stderr, "  -%-12s = %-8s [", name, type_name);
    if (lower == INT32_MIN)
        fprintf(stderr, "imin");
    else
        fprintf(stderr, "%4d", lower);
    fprintf(stderr, " .. ");
    if (upper == INT32_MAX)
        fprintf(stderr, "imax");
    else
        fprintf(stderr, "%4d", upper);
    fprintf(stderr, "] (default: %d)\n", value);
    if (verbose) {
        fprintf(stderr, "\n        %s\n", description);
        fprintf(stderr, "\n");
    }
}

DoubleOption::DoubleOption(const char* n, const char* d, const char* c, double def, double lo, double hi,
                           bool lo_inc, bool hi_inc)
    : Option(n, d, c, "<double>"),
      lower(lo),
      upper(hi),
      lower_inclusive(lo_inc),
      upper_inclusive(hi_inc),
      value(def) {}

bool DoubleOption::parse(const char* str) {
    const char* text = matchValueArg(str, name);
    if (text == nullptr) return false;
    char* end;
    double tmp = strtod(text, &end);
    if (!hasNumberPrefix(text, end)) return false;
    // NaN passes every ordered comparison; it is refused as out of range so
    // that no search parameter can ever become NaN.
    if (std::isnan(tmp) || tmp > upper || (tmp == upper && !upper_inclusive)) valueError(text, name, true);
    // A value equal to a bound passes only if that bound is inclusive: with a range of (0, 1], 0
    // is refused and 1 is accepted.
    if (tmp < lower || (tmp == lower && !lower_inclusive)) valueError(text, name, false);
    value = tmp;
    set_by_user = true;
    return true;
}

void DoubleOption::help(bool verbose) {
    fprintf(stderr, "  -%-12s = %-8s %c%4.2g .. %4.2g%c (default: %g)\n", name, type_name,
            lower_inclusive ? '[' : '(', lower, upper, upper_inclusive ? ']' : ')', value);
    if (verbose) {
        fprintf(stderr, "\n        %s\n", description);
        fprintf(stderr, "\n");
    }
}

BoolOption::BoolOption(const char* n, const char* d, const char* c, bool def)
    : Option(n, d, c, "<bool>"), value(def) {}

bool BoolOption::parse(const char* str) {
    if (str[0] != '-') return false;
    const char* span = str + 1;
    bool b = true;
    // The prefix is stripped before the name is compared, so "-no-luby" sets the option "luby" to
    // false and "-luby" sets it to true.
    if (strncmp(span, "no-", 3) == 0) {
        b = false;
        span += 3;
    }
    if (strcmp(span, name) != 0) return false;
    value = b;
    set_by_user = true;
    return true;
}

void BoolOption::help(bool verbose) {
    fprintf(stderr, "  -%s, -no-%s", name, name);
    // The name is printed twice, so the padding shrinks by two per character and the defaults line
    // up: a name of 5 gets 22 spaces. Above 16 characters the loop adds none.
    for (int i = 0; i < 32 - 2 * (int)strlen(name); i++) fprintf(stderr, " ");
    fprintf(stderr, " ");
    fprintf(stderr, "(default: %s)\n", value ? "on" : "off");
    if (verbose) {
        fprintf(stderr, "\n        %s\n", description);
        fprintf(stderr, "\n");
    }
}

// Consumed arguments disappear from argv and argc shrinks to match: "prog -luby file" leaves "prog
// file" with argc 2. Without strict, unknown flags stay in argv for the caller.
void parseOptions(int& argc, char** argv, bool strict) {
    int i, j;
    // Both indices start at 1 to keep the program name. Since j never passes i, the compaction
    // cannot overwrite an unread argument.
    for (i = j = 1; i < argc; i++) {
        const char* str = argv[i];
        const char* prefix = Option::getHelpPrefixString();
        size_t plen = strlen(prefix);
        if (strncmp(str, "--", 2) == 0 && strncmp(str + 2, prefix, plen) == 0 &&
            strncmp(str + 2 + plen, "help", 4) == 0) {
            const char* rest = str + 2 + plen + 4;
            if (*rest == '\0')
                printUsageAndExit(argc, argv);
            else if (strncmp(rest, "-verb", 5) == 0)
                printUsageAndExit(argc, argv, true);
            // Anything else after "--help" is dropped silently.
        } else {
            bool parsed_ok = false;
            vec<Option*>& list = Option::getOptionList();
            // False means "not mine", so the search goes on; the first option to accept ends it.
            for (int k = 0; !parsed_ok && k < list.size(); k++) parsed_ok = list[k]->parse(argv[i]);
            if (!parsed_ok) {
                if (strict && argv[i][0] == '-') {
                    blockAnswerSignals();
                    fprintf(stderr, "ERROR! Unknown flag \"%s\". Use '--%shelp' for help.\n", argv[i] + 1,
                            prefix);
                    exit(1);
                }
                argv[j++] = argv[i];
            }
        }
    }
    argc = j;
}

void printUsageAndExit(int /*argc*/, char** argv, bool verbose) {
    blockAnswerSignals();
    const char* usage = Option::getUsageString();
    // The usage text is itself the format string, with the program name as its one argument.
    if (usage != nullptr) fprintf(stderr, usage, argv[0]);

    vec<Option*>& list = Option::getOptionList();
    // Sorts the shared list in place, which loses the creation order; this function never returns,
    // so no later parse sees it.
    sort(list, Option::OptionLt());

    const char* prev_cat = nullptr;
    const char* prev_type = nullptr;
    for (int i = 0; i < list.size(); i++) {
        const char* cat = list[i]->category;
        const char* type = list[i]->type_name;
        // The null test covers the first option, so prev_type is read only once it has been set.
        if (prev_cat == nullptr || strcmp(cat, prev_cat) != 0)
            fprintf(stderr, "\n%s OPTIONS:\n\n", cat);
        else if (strcmp(type, prev_type) != 0)
            fprintf(stderr, "\n");
        list[i]->help(verbose);
        prev_cat = cat;
        prev_type = type;
    }

    const char* prefix = Option::getHelpPrefixString();
    fprintf(stderr, "\nHELP OPTIONS:\n\n");
    fprintf(stderr, "  --%shelp        Print help message.\n", prefix);
    fprintf(stderr, "  --%shelp-verb   Print verbose help message.\n", prefix);
    fprintf(stderr, "\n");
    exit(0);
}

}  // namespace Corvalt
