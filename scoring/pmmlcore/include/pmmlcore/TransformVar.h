#ifndef PMMLCORE_TRANSFORMVAR_H
#define PMMLCORE_TRANSFORMVAR_H

#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include "statbase/pmml/AkPMMLNormLine.h"

#include <cstddef>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class ApplyNodeStats;
class CaseRecord;
class DateTimeValue;
class FunctionTree;
class NumericValue;
class ScoreCaseRecord;
class ScoreDictionary;
class ScoreValueRange;

/// One derived field: a dictionary variable that carries the definition of its value (a
/// constant, a field reference, a continuous or discrete normalisation, a discretisation, a
/// value mapping or an Apply expression tree) and computes that value for a case record.
///
/// The translator builds a field with the setters; values, ranges and trees handed to them are
/// owned by the field from then on. Evaluation writes the field's result and scratch values and
/// its caches, so a field is used by one thread at a time. The values returned by the
/// evaluation belong to the field (or to the record, a dictionary, a tree node or a value label)
/// and stay valid until the field is evaluated again.
class TransformVar : public DictVar {
public:
    using TransExpression = TransformationDictionary::TransExpression;
    using TransformFunction = TransformFunctionCodes::TransformFunction;

    /// A field without expression: no bins, points or encodings, outliers asIs, no tree, no
    /// replacement values, both copy flags off, empty caches.
    TransformVar(const std::string& name, VariableType type);
    /// A deep, independent copy of the whole definition, with empty caches.
    TransformVar(const TransformVar& other);
    /// Deletes what the field owns, then copies the source as the copy constructor does;
    /// self-assignment changes nothing.
    TransformVar& operator=(const TransformVar& other);
    ~TransformVar() override;

    /// A new copy made by the copy constructor, owned by the caller.
    ScoreDictVar* Clone() const override;
    /// The variable's display, then the definition; for people, not for parsing.
    void Display(std::ostream& out) const override;
    /// Always true.
    bool IsDerivedVariable() const override { return true; }

    // Definition, as the translator builds it.
    void AddFieldNameAndTransExpression(const std::string& name, TransExpression e) {
        fFieldName = name;
        fExpression = e;
    }
    const std::string& GetFieldName() const { return fFieldName; }
    TransExpression GetTransExpression() const { return fExpression; }
    void SetConstString(const std::string& text) { fConstText = text; }
    const std::string& GetConstString() const { return fConstText; }
    /// Takes over the Apply tree. A tree held before is deleted unless it is the same one.
    void SetRoot(FunctionTree* root);
    const FunctionTree* GetRoot() const { return fpRoot; }
    /// Appends one NormContinuous point (input value, normalised value).
    void AddLinearNorm(double orig, double norm) {
        fvNormOrig.push_back(orig);
        fvNormValues.push_back(norm);
        fNormLineStale = true;
    }
    /// Appends one NormContinuous segment between consecutive points.
    void AddNormInfo(double slope, double intercept) {
        fvSlopes.push_back(slope);
        fvIntercepts.push_back(intercept);
        fNormLineStale = true;
    }
    /// The NormContinuous points and segments in the order recorded.
    const std::vector<double>& GetNormOrigs() const { return fvNormOrig; }
    const std::vector<double>& GetNormValues() const { return fvNormValues; }
    const std::vector<double>& GetNormSlopes() const { return fvSlopes; }
    const std::vector<double>& GetNormIntercepts() const { return fvIntercepts; }
    /// "asIs" 0, "asMissingValues" 1, "asExtremeValues" 2; any other text changes nothing.
    void SetOutlierTreatMent(const std::string& treatment);
    int GetOutlierTreatMent() const { return fOutlierTreatment; }
    /// Appends a MapValues or NormDiscrete pair; both values are taken over.
    void AddEncodingMap(ScoreValue* in, ScoreValue* out) { fvEncodings.emplace_back(in, out); }
    const std::vector<std::pair<ScoreValue*, ScoreValue*>>& GetAllEncodedValues() const {
        return fvEncodings;
    }
    /// Appends a Discretize bin (both taken over; a null bin value copies the input) and records
    /// the interval's texts under the bin value's text.
    void AddBinningValue(ScoreValueRange* interval, ScoreValue* binValue, const std::string& fieldName);
    /// The interval recorded for a bin value text: "1<=age<5" (comparison form) or "[1,5)";
    /// the given text itself when no bin recorded it.
    std::string GetOrigIntervalForBinningValue(const std::string& binValueText, bool comparisonForm) const;
    /// The Discretize bins in the order appended (a null value copies the input).
    const std::vector<std::pair<ScoreValueRange*, ScoreValue*>>& GetAllBinningValues() const { return fvBins; }
    /// The replacement for a missing input; taken over. Clears the missing-copy flag. The
    /// value held before is deleted unless it is the same one.
    void SetRecodeMissValueTo(ScoreValue* value);
    ScoreValue* GetRecodeMissValueRep() const { return fpMapMissingTo; }
    /// The value for an input that nothing matches; taken over. Clears the else-copy flag. The
    /// value held before is deleted unless it is the same one.
    void SetRecodeDefaultValue(ScoreValue* value);
    ScoreValue* GetRecodeDefaultValue() const { return fpDefaultValue; }
    /// Sets the else-copy flag and deletes the default value: the later call decides.
    void SetRecodeElseCopy(bool on);
    bool IsRecodeElseCopy() const { return fRecodeElseCopy; }
    /// Sets the missing-copy flag and deletes the missing replacement: the later call decides.
    void SetRecodeMissingCopy(bool on);
    bool IsRecodeMissingCopy() const { return fRecodeMissingCopy; }
    /// The replacement for a system-missing numeric input; taken over.
    void SetRecodeSysmisValue(ScoreValue* value);
    ScoreValue* GetRecodeSysmisValueRep() const { return fpMapSysmisTo; }
    /// The interval of the interval-copy option; taken over, kept and copied, not evaluated.
    void SetRecodeIntervalCopy(ScoreValueRange* interval);
    const ScoreValueRange* GetRecodeIntervalCopy() const { return fpRecodeIntervalCopy; }

    // Evaluation.
    /// Computes the field's value for record and returns it (never null; owned by the field,
    /// overwritten by the next evaluation). transformDictionary is the dictionary holding the
    /// field. A value that cannot be computed is the system-missing number or the empty text.
    ScoreValue* GetTransformedValue(const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                    const ScoreDictionary* transformDictionary);
    /// Evaluates an Apply tree node for record; the last parameter is not used. The value is
    /// lent and valid until the next evaluation of this field; a node that cannot be evaluated
    /// gives the system-missing number.
    const ScoreValue* Traverse(FunctionTree* node, const ScoreCaseRecord* record,
                               const ScoreDictionary* dataDictionary,
                               const ScoreDictionary* transformDictionary, int& unused);
    /// The fold step of the one- and two-number functions (x2 is 0 for a single argument).
    double ApplyTransFunction(double x1, double x2, TransformFunction f) const;
    /// The list functions over every argument's number; S for a code outside the list group.
    double ApplyAccumulateFunction(const std::vector<double>& numbers, TransformFunction f) const;
    /// The date and time functions: date is the first argument when it is a date-time value
    /// (null otherwise), x the second argument's stored seconds. S when either is missing.
    double ApplyDateTimeFunction(const ScoreValue* date, double x, TransformFunction f) const;
    /// Replaces a system-missing numeric Apply result by the node's missing replacement;
    /// whether result changed. The first two parameters are not used.
    bool HandleMissingAndInvalidOfApply(const std::vector<double>& unusedNumbers, TransformFunction unusedFunction,
                                        ScoreValue* result, const ApplyNodeStats& stats, bool missing,
                                        bool invalid) const;

private:
    // Deletes everything the field owns and nulls the pointers.
    void DeleteOwned();
    // Copies the definition of other (cloning what it owns); the pointers must be null.
    void CopyFrom(const TransformVar& other);
    // Creates result, the kind following the variable type.
    void CreateResult();
    // The NormContinuous line of the points and segments recorded, with the outlier treatment;
    // made on the first value after a change of them.
    void MakeNormLine();
    double GetNormValue(double x) const;
    double CalculateNormAsMissingValues() const;
    // Resets the work value of the output's kind (the empty text or S); whether the output is a
    // text (any field type but numeric).
    bool ResetWorkOutput();
    // workNumber holding mapMissingTo's number when that is set and not S, else as reset.
    const ScoreValue* MissingInputNumber();
    const ScoreValue* GetEncodedValue(const ScoreDictVar* inputVariable, const ScoreValue* input);
    const ScoreValue* GetBinningValue(const ScoreDictVar* inputVariable, const ScoreValue* input);
    const ScoreValue* HandleMissingAndInvalidValue(const ScoreDictVar* inputVariable, bool outputIsString,
                                                   const ScoreValue* input);
    // The transformation dictionary passed to the evaluation, when it is one; resolved once per
    // dictionary object.
    const TransformationDictionary* AsTransformationDictionary(const ScoreDictionary* dictionary);
    // The Apply walk. level is the node's depth below the root and chooses its scratch lists.
    // A node's value is null when it has none (a constant without value, an empty stored
    // slot); Traverse answers S for it, and an Apply node with such a child gives S.
    const ScoreValue* EvaluateNode(FunctionTree* node, TransformFunction parentFunction, size_t level,
                                   const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                   const ScoreDictionary* transformDictionary);
    const ScoreValue* EvaluateLeaf(const ApplyNodeStats& stats, TransformFunction parentFunction,
                                   const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                   const ScoreDictionary* transformDictionary);
    const ScoreValue* EvaluateApply(FunctionTree* node, const ApplyNodeStats& stats, size_t level,
                                    const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                    const ScoreDictionary* transformDictionary);
    // The value of a derived field that the record does not carry: stored when computed for
    // this record, else computed now; null when there is none.
    ScoreValue* DerivedFieldValue(const ScoreDictVar* var, const ScoreCaseRecord* record,
                                  const ScoreDictionary* dataDictionary, const ScoreDictionary* transformDictionary);
    // workNumber holding d, with the node's missing replacement for S.
    const ScoreValue* FinishNumber(double d, const ApplyNodeStats& stats);
    // Grows the per-depth scratch to hold level and empties that level's lists.
    void PrepareLevel(size_t level);

    std::string fFieldName;
    TransExpression fExpression = TransformationDictionary::TE_NONE;
    std::vector<std::pair<ScoreValueRange*, ScoreValue*>> fvBins;
    std::map<std::string, std::string> fBinTextsComparison;
    std::map<std::string, std::string> fBinTextsBracket;
    std::vector<double> fvSlopes;
    std::vector<double> fvIntercepts;
    int fOutlierTreatment = 0;
    std::vector<double> fvNormOrig;
    std::vector<double> fvNormValues;
    // The normalisation itself, one implementation with the neural readers' (statbase's line).
    AkXML_820::AkPMMLNormLine fNormLine;
    bool fNormLineStale = false;
    std::vector<std::pair<ScoreValue*, ScoreValue*>> fvEncodings;
    std::string fConstText;
    FunctionTree* fpRoot = nullptr;
    ScoreValue* fpResult = nullptr;
    NumericValue* fpWorkNumber = nullptr;
    // A float input's number in single precision, for MapValues and Discretize.
    NumericValue fSingleInput;
    StringValue* fpWorkString = nullptr;
    DateTimeValue* fpWorkDate = nullptr;
    StringValue* fpWorkString2 = nullptr;
    DateTimeValue* fpWorkDate2 = nullptr;
    ScoreValue* fpMapMissingTo = nullptr;
    ScoreValue* fpDefaultValue = nullptr;
    ScoreValue* fpMapSysmisTo = nullptr;
    bool fRecodeElseCopy = false;
    bool fRecodeMissingCopy = false;
    ScoreValueRange* fpRecodeIntervalCopy = nullptr;
    int fCachedIndex = -1;
    const ScoreDictVar* fpCachedFieldVar = nullptr;

    // The transformation dictionary last passed to the evaluation and what it is as one.
    const ScoreDictionary* fpSeenTransformDictionary = nullptr;
    const TransformationDictionary* fpTransformDictionary = nullptr;
    // Scratch of the Apply walk, one entry per depth below the root, keeping its capacity
    // across records so that the walk does not allocate once the first record has been scored:
    // number lists, concat pieces and their declared lengths, the text result of a text
    // function, the source text of "substr" (its text and declared length, kept while the start
    // is evaluated; a deque, so that growing it for a deeper level leaves the sources of the
    // levels above in place) and the cloned arguments of the value-list functions (owned while
    // a node is evaluated).
    std::vector<std::vector<double>> fvNumberLists;
    std::vector<std::vector<std::string>> fvTextPieces;
    std::vector<std::vector<int>> fvTextLengths;
    std::vector<std::string> fvTextResults;
    std::deque<StringValue> fvTextSources;
    std::vector<std::vector<ScoreValue*>> fvValueLists;
    // Set while the Apply tree is walked: a derived-field reference that leads back to this
    // field gives S instead of walking the tree again without end.
    bool fTraversing = false;
};

/// Calls Display on each child of node and recurses into it.
void TraverseTree(FunctionTree* node, std::ostream& out);

} // namespace AkVelmoraScore_820

#endif
