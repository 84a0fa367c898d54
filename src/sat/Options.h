// Self-registering command-line options.
//
// Every configurable value is an option object that adds itself to one
// process-wide list when it is created; parseOptions matches the arguments
// against that list. The solver's options are created during static
// initialisation, the front end's in main, so the list is built before the
// one parse of the command line.
#ifndef CORVALT_OPTIONS_H
#define CORVALT_OPTIONS_H

#include <cstdint>

#include "Vec.h"

namespace Corvalt {

void parseOptions(int& argc, char** argv, bool strict = false);
void printUsageAndExit(int argc, char** argv, bool verbose = false);
void setUsageHelp(const char* str);

class Option {
  protected:
    const char* name;
    const char* description;
    const char* category;
    const char* type_name;
    bool set_by_user = false;

    static vec<Option*>& getOptionList();
    static const char*& getUsageString();
    static const char*& getHelpPrefixString();

    struct OptionLt {
        bool operator()(const Option* x, const Option* y);
    };

    Option(const char* name_, const char* desc_, const char* cate_, const char* type_);

  public:
    virtual ~Option() {}
    virtual bool parse(const char* str) = 0;
    virtual void help(bool verbose = false) = 0;
    bool is_set_by_user() const { return set_by_user; }
    const char* getName() const { return name; }

    // Read-only view of the registered options, in creation order.
    static const vec<Option*>& options() { return getOptionList(); }

    friend void parseOptions(int& argc, char** argv, bool strict);
    friend void printUsageAndExit(int argc, char** argv, bool verbose);
    friend void setUsageHelp(const char* str);
};

class IntOption : public Option {
    int32_t lower, upper, value;

  public:
    IntOption(const char* n, const char* d, const char* c, int32_t def, int32_t lo = INT32_MIN,
              int32_t hi = INT32_MAX);
    operator int32_t() const { return value; }
    int32_t get() const { return value; }
    IntOption& operator=(int32_t x) {
        value = x;
        return *this;
    }
    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

class DoubleOption : public Option {
    double lower, upper;
    bool lower_inclusive, upper_inclusive;
    double value;

  public:
    DoubleOption(const char* n, const char* d, const char* c, double def, double lo, double hi,
                 bool lo_inc, bool hi_inc);
    operator double() const { return value; }
    double get() const { return value; }
    DoubleOption& operator=(double x) {
        value = x;
        return *this;
    }
    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

class BoolOption : public Option {
    bool value;

  public:
    BoolOption(const char* n, const char* d, const char* c, bool def);
    operator bool() const { return value; }
    bool get() const { return value; }
    BoolOption& operator=(bool b) {
        value = b;
        return *this;
    }
    bool parse(const char* str) override;
    void help(bool verbose = false) override;
};

}  // namespace Corvalt

#endif
