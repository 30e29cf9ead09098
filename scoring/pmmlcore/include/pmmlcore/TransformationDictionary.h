#ifndef PMMLCORE_TRANSFORMATIONDICTIONARY_H
#define PMMLCORE_TRANSFORMATIONDICTIONARY_H

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/TransformFunction.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class CaseRecord;
class ScoreCaseRecord;
class ScoreValueLabel;
class StringValue;
class TransformVar;

/// The derived fields of a document (each a TransformVar, owned through BaseDictionary), their
/// evaluation order, and the derived record into which one pass computes all of them for a
/// case record. Also names the expression kinds of derived fields and, through its base
/// TransformFunctionCodes, the codes of the built-in Apply functions (TF_PLUS ... TF_NONE), and
/// carries the numeric and text helpers of those functions.
///
/// Lifecycle: fields added (AddVar, then AddDerievedVarName) → SetUpDerivedCaseRecord once →
/// GetValuesForDerivedVars per record. Clone gives a plain BaseDictionary of cloned fields; the
/// copy constructor is the way to copy a transformation dictionary. Not thread-safe: a pass
/// writes the flags, the derived record and every field's caches.
class TransformationDictionary : public BaseDictionary, public TransformFunctionCodes {
public:
    /// The kind of expression that defines a derived field; the codes are stored and never
    /// renumbered.
    enum TransExpression : int {
        TE_CONSTANT = 0,        // "Constant"
        TE_FIELD_REF = 1,       // "FieldRef"
        TE_NORM_CONTINUOUS = 2, // "NormContinuous"
        TE_NORM_DISCRETE = 3,   // "NormDiscrete"
        TE_DISCRETIZE = 4,      // "Discretize"
        TE_MAP_VALUES = 5,      // "MapValues"
        TE_APPLY = 6,           // "Apply"
        TE_NONE = 7             // no expression yet
    };

    TransformationDictionary() = default;
    /// Clones every field, copies the names, the flags and the set-up state, and gives the copy
    /// its own copy of the derived record: it evaluates at once, independently of the source.
    TransformationDictionary(const TransformationDictionary& other);
    TransformationDictionary& operator=(const TransformationDictionary&) = delete;
    ~TransformationDictionary() override;

    // Variable operations are BaseDictionary's; these three also forget the fields resolved
    // for the evaluation order, which are looked up again at the next pass.
    bool AddVar(const std::string& name, ScoreDictVar* var) override;
    bool AddVar(const ScoreDictionary* other) override;
    bool RemoveVar(const std::string& name) override;

    /// Appends name to the evaluation order (no duplicate check).
    void AddDerievedVarName(const std::string& name) {
        fvDerivedNames.push_back(name);
        fDerivedVarsResolved = false;
    }
    std::vector<std::string> GetDerivedVarNames() const { return fvDerivedNames; }

    /// Builds the derived record once: one slot per distinct name of the evaluation order,
    /// holding S, the empty text or a missing date-time by the field's type; each field's
    /// value index becomes its slot. Later calls do nothing.
    void SetUpDerivedCaseRecord();
    /// Computes every derived field for record, in the evaluation order, and returns the
    /// derived record (owned by this dictionary, reused for every record). A null record
    /// returns the derived record as the previous pass left it (null before set-up).
    ScoreCaseRecord* GetValuesForDerivedVars(const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary);
    /// Clears every computed flag.
    void Reset();
    /// Whether var's value for the current record is stored; false for null, before set-up and
    /// for a value index outside the flags.
    bool IsVarValueComputed(const ScoreDictVar* var) const;
    /// The value stored under name; null before set-up or for an unknown name. Still owned by
    /// the derived record.
    ScoreValue* GetVarValue(const std::string& name) const;
    /// The value stored in var's slot (its value index); null when there is none.
    ScoreValue* GetVarValue(const ScoreDictVar* var) const;

    /// Store one derived value into the slot of name and flag var computed when the store
    /// succeeds. Nothing is stored before set-up. A null var or value (last overload) empties
    /// the slot without flagging.
    void AddVarCaseValue(const ScoreDictVar* var, const std::string& name, double x);
    void AddVarCaseValue(const ScoreDictVar* var, const std::string& name, double x,
                         DateTimeValue::DateTimeValType kind);
    void AddVarCaseValue(const ScoreDictVar* var, const std::string& name, const std::string& text);
    void AddVarCaseValue(const ScoreDictVar* var, const std::string& name, const ScoreValue* value);

    // Helpers of the built-in functions. S is the system-missing number.
    static double Plus(double x1, double x2);
    /// 1 for power 0 and base below 1e-14 (before the missing test); S for a missing base.
    static double Pow(double base, int power);
    static double Abs(double x);
    static double Sqrt(double x);
    static double Ln(double x);
    static double Log10(double x);
    static double Trunc(double x);
    static double Exp(double x);
    static double Mod(double x1, double x2);
    static double Rnd(double x);
    static double Floor(double x);
    static double Ceil(double x);
    static double CdfNorm(double x);
    static double Threshold(double x1, double x2);
    static double Minus(const std::vector<double>& numbers);
    static double Multiply(const std::vector<double>& numbers);
    static double Divided(const std::vector<double>& numbers);
    static double Sum(const std::vector<double>& numbers);
    static double Max(const std::vector<double>& numbers);
    static double Min(const std::vector<double>& numbers);
    static double Mean(const std::vector<double>& numbers);
    static double Sd(const std::vector<double>& numbers);
    static double Variance(const std::vector<double>& numbers);
    static double CdfNormal(const std::vector<double>& numbers);
    static double IdfNormal(const std::vector<double>& numbers);
    static double PdfNormal(const std::vector<double>& numbers);
    static double lessThan(const std::vector<double>& numbers);
    static double lessOrEqual(const std::vector<double>& numbers);
    static double greaterThan(const std::vector<double>& numbers);
    static double greaterOrEqual(const std::vector<double>& numbers);
    static double AndOperator(const std::vector<double>& numbers);
    static double OrOperator(const std::vector<double>& numbers);
    static double NotOperator(const std::vector<double>& numbers);
    static double MedianOperator(const std::vector<double>& numbers);
    static double ProductOperator(const std::vector<double>& numbers);
    /// These four take over and delete the values given (the vector is left empty).
    static double equal(std::vector<ScoreValue*>& values);
    static double notEqual(std::vector<ScoreValue*>& values);
    static double isIn(std::vector<ScoreValue*>& values, ScoreValue* tested);
    static double isNotIn(std::vector<ScoreValue*>& values, ScoreValue* tested);
    /// Text helpers; length receives the result's declared length.
    static std::string Ltrim(const StringValue* text, int& length);
    static std::string Rtrim(const StringValue* text, int& length);
    static std::string Substring(const StringValue* text, int start, int& length);
    static std::string ToLowerCase(const StringValue* text, int& length);
    static std::string ToUpperCase(const StringValue* text, int& length);
    static std::string Concat(const std::vector<std::string>& texts, const std::vector<int>& lengths, int& length);
    static double OutlierHandle(double value, int mode, double center, double a, double b, double c);
    /// The value of the label whose mean is nearest the target in standard deviations; null
    /// when it cannot be chosen (no labels, fewer labels, variances or arrays than needed).
    static ScoreValue* ImputeCatFieldMissingAgainstConTargetHandle(double target,
                                                                   const std::vector<ScoreValueLabel*>& labels,
                                                                   const std::vector<double>& means,
                                                                   const std::vector<double>& variances);

private:
    // Whether index addresses a computed flag.
    bool IsFlagIndex(int index) const { return index >= 0 && index < static_cast<int>(fvComputed.size()); }
    // Sets var's computed flag when its value index addresses one.
    void MarkComputed(const ScoreDictVar* var);
    // The fields of the evaluation order (null where a name has no field) and their slots in
    // the derived record (-1 where there is none), looked up again after the variable set or
    // the order changed.
    void ResolveDerivedVars();
    // The derived record's slot of name; -1 before set-up or for a name without one.
    int SlotOf(const std::string& name) const;
    // Stores a non-null value of a non-null field into a slot of the derived record by the
    // value's kind, flagging the field computed when the record takes it.
    void StoreValue(const ScoreDictVar* var, int slot, const ScoreValue* value);

    CaseRecord* fpDerivedRecord = nullptr;
    std::vector<bool> fvComputed;
    std::vector<std::string> fvDerivedNames;
    bool fSetUp = false;
    std::vector<TransformVar*> fvDerivedVars;
    std::vector<int> fvDerivedSlots;
    bool fDerivedVarsResolved = false;
};

} // namespace AkVelmoraScore_820

#endif
