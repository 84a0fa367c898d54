// The problem being solved: soft and hard clauses and, for OPB input, the
// objective and the cardinality and pseudo-Boolean constraints.
//
// The readers fill it, the driver fixes the number of input variables and
// turns an OPB objective into soft clauses, and from then on the algorithm
// owns it and only grows it (relaxation variables, hard clauses, weights
// rewritten by clustering). The counts are kept apart from the vector sizes
// and change only through the operations below.
#ifndef SARNEK_MAXSATFORMULA_H
#define SARNEK_MAXSATFORMULA_H

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "ClauseStore.h"
#include "FormulaTypes.h"
#include "SolverTypes.h"

namespace sarnek {

class MaxSATFormula {
  public:
    MaxSATFormula() = default;
    ~MaxSATFormula();
    MaxSATFormula(const MaxSATFormula&) = delete;
    MaxSATFormula& operator=(const MaxSATFormula&) = delete;

    SoftClauseStore softClauses;
    HardClauseStore hardClauses;
    ObjectiveFunction* objective = nullptr;
    Corvalt::vec<Card*> cardConstraints;
    Corvalt::vec<PB*> pbConstraints;
    uint64_t hardWeight = UINT64_MAX;
    int problemType = 1;  // 0 unweighted, 1 weighted
    // Lookups by name hash; the reverse map is iterated in index order by
    // the model printer.
    std::unordered_map<std::string, int> nameToVar;
    std::map<int, std::string> varToName;
    int inputFormat = 0;  // 0 WCNF, 1 OPB

    // Largest sum of soft weights accepted: costs are printed as signed
    // 64-bit numbers.
    static constexpr uint64_t kMaxSumWeights = (uint64_t(1) << 63) - 1;

    // Clauses. The literals are copied; they may be a view of a clause of
    // this formula. Views and Soft handles are valid until the next addition
    // of a clause of their kind.
    void addHardClause(ClauseView lits);
    void addSoftClause(uint64_t weight, ClauseView lits);
    void addSoftClause(uint64_t weight, ClauseView lits, ClauseView relaxation);
    // A soft clause of the input: added, with its weight counted in the sum
    // and the largest weight (a sum past kMaxSumWeights ends the process with
    // status 50). The soft clauses a search adds later go through
    // addSoftClause and leave the input's sum as it is.
    void addInputSoftClause(uint64_t weight, ClauseView lits);
    Soft getSoftClause(int i) { return softClauses[i]; }
    HardClause getHardClause(int i) const { return hardClauses[i]; }

    // The reader's side: it writes the literals of a clause straight into the
    // arena of its kind (softLiterals or hardLiterals), then files them from
    // begin to the end of the arena as one clause. Nothing is copied or
    // allocated per clause. finishReading gives back the arenas' spare room.
    LiteralArena& hardLiterals() { return hardClauses.literals(); }
    LiteralArena& softLiterals() { return softClauses.literals(); }
    void fileHardClause(uint64_t begin) {
        totalLitCount += hardLiterals().size() - begin;
        hardClauses.fileTail();
        hardCount++;
    }
    void fileSoftClause(uint64_t weight, uint64_t begin) {
        totalLitCount += softLiterals().size() - begin;
        softClauses.fileTail(weight, begin);
        softCount++;
    }
    // fileSoftClause for a soft clause of the input, its weight counted as
    // addInputSoftClause counts it.
    void fileInputSoftClause(uint64_t weight, uint64_t begin) {
        setMaximumWeight(weight);
        updateSumWeights(weight);
        fileSoftClause(weight, begin);
    }
    // The reader's count of variables: at least n from now on.
    void raiseVarCount(int n) {
        if (n > varCount) varCount = n;
    }
    void finishReading() {
        hardClauses.shrinkToFit();
        softClauses.shrinkToFit();
    }

    // Counts.
    int nVars() const { return varCount; }
    int nSoft() const { return softCount; }
    int nHard() const { return hardCount; }
    int nInitialVars() const { return initialVarCount; }
    int nCard() const { return cardConstraints.size(); }
    int nPB() const { return pbConstraints.size(); }
    void setInitialVars(int n) { initialVarCount = n; }
    uint64_t nTotalLitCount() const { return totalLitCount; }

    // Variables.
    // A variable past the largest one a literal holds throws
    // Corvalt::VariableLimitException.
    void newVar() {
        Corvalt::checkNewVariable(varCount);
        varCount++;
    }
    Corvalt::Lit newLiteral(bool sign = false) {
        Corvalt::checkNewVariable(varCount);
        Corvalt::Lit p = Corvalt::mkLit(varCount, sign);
        varCount++;
        return p;
    }

    // Weights and kinds.
    void setProblemType(int type) { problemType = type; }
    int getProblemType() const { return problemType; }
    // Adds w to the sum unless it is the hard weight. A sum above
    // kMaxSumWeights ends the process with status 50.
    void updateSumWeights(uint64_t w);
    void setMaximumWeight(uint64_t w) {
        if (w > maxSoftWeight && w != hardWeight) maxSoftWeight = w;
    }
    uint64_t getMaximumWeight() const { return maxSoftWeight; }
    uint64_t getSumWeights() const { return sumSoftWeights; }
    void setHardWeight(uint64_t w) { hardWeight = w; }
    uint64_t getHardWeight() const { return hardWeight; }
    void setInputFormat(int f) { inputFormat = f; }
    int getInputFormat() const { return inputFormat; }

    // OPB names. varID answers -1 for an unknown name; newVarName creates
    // the variable on first sight.
    int varID(const std::string& name) const {
        auto it = nameToVar.find(name);
        return it == nameToVar.end() ? -1 : it->second;
    }
    int newVarName(const std::string& name);

    // Constraints and objective.
    ObjectiveFunction* getObjectiveFunction() { return objective; }
    // The objective's constant, 0 without an objective.
    int64_t getObjectiveConstant() const { return objective ? objective->constant : 0; }
    // Files p as a hard clause, a Card (at-most form) or a PB ("<=" form).
    // p may be left in the other direction.
    void addPBConstraint(PB* p);
    // Turns the objective into unit soft clauses; terms of coefficient 0
    // give none.
    void convertPBtoMaxSAT();

    MaxSATFormula* copyMaxSATFormula();

  private:
    // The counts change only through the operations above.
    int varCount = 0;
    int softCount = 0;
    int hardCount = 0;
    int initialVarCount = 0;
    uint64_t sumSoftWeights = 0;
    uint64_t maxSoftWeight = 0;
    uint64_t totalLitCount = 0;
};

// The view through which the weight clustering reorders soft clauses.
class MaxSATFormulaExtended : public MaxSATFormula {
  public:
    SoftClauseStore& getSoftClauses() { return softClauses; }
    // Ascending weight, unstable; whole clauses move, with their relaxation
    // and assumption literals.
    void sortSoftClauses();
};

// Prints "c Error: <msg>", "s UNKNOWN" and ends the process with status 50.
[[noreturn]] void inputError(const char* msg);

}  // namespace sarnek

#endif
