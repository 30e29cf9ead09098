#ifndef PMMLCORE_SIMPLEPREDICATE_H
#define PMMLCORE_SIMPLEPREDICATE_H

#include "pmmlcore/Range.h"
#include "pmmlcore/ScorePredicate.h"

#include <string>

namespace AkVelmoraScore_820 {

/// The comparison of one field with a constant (PMML SimplePredicate). Evaluation asks only the
/// split, in which the translator encoded the comparison; the operator, value and text are kept
/// for readers (rule export, display). A missing value is true when the split sends missing
/// values to a child, else unknown.
class SimplePredicate : public ScorePredicate {
public:
    /// The PMML operator texts, in code order; any other non-empty text is kIsNotMissing.
    enum SimpleOperator : int {
        kEqual = 0,          // "equal"
        kNotEqual = 1,       // "notEqual"
        kLessThan = 2,       // "lessThan"
        kLessOrEqual = 3,    // "lessOrEqual"
        kGreaterThan = 4,    // "greaterThan"
        kGreaterOrEqual = 5, // "greaterOrEqual"
        kIsMissing = 6,      // "isMissing"
        kIsNotMissing = 7    // "isNotMissing"
    };

    /// The predicate reduced to one test of an encoded number, for walks that score many
    /// records: the encoded-value index of the field, the limits of its one range and the
    /// answer for a missing value.
    struct EncodedTest {
        int index;
        Range::Limits limits;
        PredicateResult missingAnswer;
    };

    /// No split, operator 0, value system-missing, empty text.
    SimplePredicate();
    /// Takes ownership of split (null allowed).
    explicit SimplePredicate(const ScoreSplitVar* split);
    /// A clone of the split and copies of the other fields.
    SimplePredicate(const SimplePredicate& other);
    SimplePredicate& operator=(const SimplePredicate&) = delete;
    /// Deletes the split.
    ~SimplePredicate() override;

    ScorePredicate* Clone() const override;
    /// True when the split takes the value (for "notEqual" on a nominal field: when it does
    /// not); a missing value is true when the split sends missing values to a child, else
    /// unknown.
    PredicateResult Evaluate(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const override;
    PredicateResult Evaluate(const std::vector<double>& encoded) const override;
    int GetPredType() const override { return kSimplePredicate; }
    /// Whether the split field is a derived field; false without a split or field.
    bool IsDerivedPredictor() const override;
    void SetSplit(const ScoreSplitVar* split) override;
    ScoreSplitVar* GetSplit() const override { return fpSplit; }
    void Display(std::ostream& out) const override;

    /// Fills test and answers true when Evaluate on encoded values is one range test: the split
    /// field is continuous with an encoded-value index below encodedCount, and the split is a
    /// scale split of exactly one Range that sends its values to a child. False otherwise
    /// (test is then unspecified).
    bool GetEncodedTest(size_t encodedCount, EncodedTest& test) const;
    /// Evaluate on encoded values, for a test GetEncodedTest filled.
    static PredicateResult EvaluateEncoded(const EncodedTest& test, const double* encoded) {
        const double x = encoded[test.index];
        if (x == NumericValue::GetSysmisValue()) return test.missingAnswer;
        return Range::Contains(test.limits, x) ? kPredTrue : kPredFalse;
    }

    /// The code of a PMML operator text; an empty text keeps the code.
    void SetPredicateOperator(const std::string& text);
    const int& GetPredicateOperator() const { return fPredOperator; }
    void SetValueToMissing(bool missing) { fValueIsMissing = missing; }
    const bool& IsMissingValue() const { return fValueIsMissing; }
    /// Stores text. With a split field: the field's encoder code of text when it has an encoder
    /// (text becomes a category when it was not one), else the number of the field's own value
    /// read from text; a field that cannot read text leaves the value unchanged. Without a
    /// split or a split field only the text is stored.
    void SetPredicateValue(const std::string& text);
    double GetPredValueByDouble() const { return fPredValue; }
    const std::string& GetPredValueByString() const { return fPredText; }

private:
    // A "notEqual" on a nominal field is held as the one-value split of its value (the split
    // reader makes the same split as for "equal"): the predicate holds where that split does
    // not take the record's value.
    bool NegatesSplit(const ScoreDictVar& var) const;
    // True or false from whether the split takes a present value.
    PredicateResult Answer(const ScoreDictVar& var, bool taken) const;

    // The small members sit together: a tree holds one of these per node.
    ScoreSplitVar* fpSplit = nullptr;
    double fPredValue;
    std::string fPredText;
    int fPredOperator = kEqual;
    bool fValueIsMissing = false;
};

} // namespace AkVelmoraScore_820

#endif
