// Reader of linear pseudo-Boolean problems in the OPB text format: '*'
// comment lines, an optional "min:" objective line, and one constraint per
// line ("<=", ">=" or "="), each term a coefficient and a variable name.
// Variables are numbered from 0 in the order their names first appear.
#ifndef SARNEK_PARSERPB_H
#define SARNEK_PARSERPB_H

#include <cstdint>
#include <string>

#include "MaxSATFormula.h"

namespace sarnek {

class ParserPB {
  public:
    explicit ParserPB(MaxSATFormula* f = nullptr) : formula(f) {}
    virtual ~ParserPB();

    void setFormula(MaxSATFormula* f) { formula = f; }

    // Reads the whole file (uncompressed) into the formula: every constraint
    // through addPBConstraint, the objective into formula->objective. Prints
    // the "c Instance file" and "c File size is" lines first. Never returns
    // on bad input: the reason, "s UNKNOWN" and status 50. Returns 0.
    virtual int parse(const char* path);

  protected:
    virtual int parseLine();
    virtual int parseCostFunction();
    virtual int parseConstraint();
    // One term: a signed coefficient, an optional '*', a variable name. The
    // name is returned as a range of the input text.
    virtual void parseProduct(int64_t* coefficient, const char** name, int* nameLength);
    virtual int getVariableID(const char* name, int nameLength);

    // A signed decimal number; false when no digit follows the signs.
    bool parseNumber(int64_t* value);
    void readUntilEndOfLine();
    void endConstraint();
    void skipBlanks();

  public:
    MaxSATFormula* formula;

  private:
    [[noreturn]] void unexpected(const char* where);

    const char* cur_ = nullptr;  // read position in the NUL-terminated copy
    int fd_ = -1;
    PB record_;        // the constraint being read, reused for every line
    std::string key_;  // name lookups without a fresh string per term
};

}  // namespace sarnek

#endif
