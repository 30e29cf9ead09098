#ifndef PMMLCORE_SETPREDICATE_H
#define PMMLCORE_SETPREDICATE_H

#include "pmmlcore/ScorePredicate.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Set membership of one field (PMML SimpleSetPredicate). Evaluation asks only the split, in
/// which the translator encoded the set; the operator and array are kept for readers. A missing
/// value is always unknown.
class SetPredicate : public ScorePredicate {
public:
    /// "isIn" and any other text ("isNotIn").
    enum SetOperator : int {
        kIsIn = 0,
        kIsNotIn = 1
    };

    /// No split, operator 0, empty array.
    SetPredicate();
    /// Takes ownership of split (null allowed).
    explicit SetPredicate(const ScoreSplitVar* split);
    /// A clone of the split and copies of the other fields.
    SetPredicate(const SetPredicate& other);
    SetPredicate& operator=(const SetPredicate&) = delete;
    /// Deletes the split.
    ~SetPredicate() override;

    ScorePredicate* Clone() const override;
    PredicateResult Evaluate(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) const override;
    PredicateResult Evaluate(const std::vector<double>& encoded) const override;
    int GetPredType() const override { return kSetPredicate; }
    /// Whether the split field is a derived field; false without a split or field.
    bool IsDerivedPredictor() const override;
    void SetSplit(const ScoreSplitVar* split) override;
    ScoreSplitVar* GetSplit() const override { return fpSplit; }
    void Display(std::ostream& out) const override;

    /// 0 for "isIn", 1 for any other text.
    void SetPredicateOperator(const std::string& text);
    const int& GetPredicateOperator() const { return fSetOperator; }
    /// Replaces the array; an empty argument keeps it.
    void SetArrayData(const std::vector<double>& data);
    const std::vector<double>& GetArrayData() const { return fvArrayData; }

private:
    ScoreSplitVar* fpSplit = nullptr;
    int fSetOperator = kIsIn;
    std::vector<double> fvArrayData;
};

} // namespace AkVelmoraScore_820

#endif
