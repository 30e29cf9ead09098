#ifndef ASSOCEVAL_ASSOCRULEDESCRIPTOR_H
#define ASSOCEVAL_ASSOCRULEDESCRIPTOR_H

#include "assoceval/AssociationCaseVarName.h"

#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VectorValue.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// One scored rule of a basket: the consequent's item texts in item order, the rule id, the
/// measure it was ranked by and its value. The generic score parser reads it through
/// GetConsLength, GetItemAt, GetRuleId and GetCriterionValue.
class AssocRuleDescriptor {
public:
    AssocRuleDescriptor() = default;

    const std::vector<std::string>& GetConsequent() const { return fvConsequent; }
    void SetConsequent(const std::vector<std::string>& texts) { fvConsequent = texts; }
    int GetConsLength() const { return static_cast<int>(fvConsequent.size()); }
    /// The i-th consequent text, i from 0 to GetConsLength() - 1; empty outside.
    std::string GetItemAt(int i) const;
    int GetRuleId() const { return fRuleId; }
    void SetRuleId(int id) { fRuleId = id; }
    AssociationCaseVarName::AssocSortCriteria GetSortCriterion() const { return fSortCriterion; }
    void SetSortCriterion(AssociationCaseVarName::AssocSortCriteria c) { fSortCriterion = c; }
    double GetCriterionValue() const { return fCriterionValue; }
    void SetCriterionValue(double v) { fCriterionValue = v; }
    void Display(std::ostream& out) const;

private:
    std::vector<std::string> fvConsequent;
    int fRuleId = -1;
    AssociationCaseVarName::AssocSortCriteria fSortCriterion = AssociationCaseVarName::Confidence;
    double fCriterionValue = -1.0;
};

/// The result of the association rule model (kind 12): the scored rules as a vector value,
/// owned by the result. A result passed back to the model is refilled in place.
class AssociationRuleResult : public ScoreResult {
public:
    using RuleVector = VectorValue<AssocRuleDescriptor>;

    AssociationRuleResult() = default;
    AssociationRuleResult(const AssociationRuleResult&) = delete;
    AssociationRuleResult& operator=(const AssociationRuleResult&) = delete;
    /// Deletes the prediction.
    ~AssociationRuleResult() override;

    /// Deletes the previous prediction (unless it is value) and keeps value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    /// Null: the result has no target field.
    const ScoreDictVar* GetTarget() const override { return nullptr; }
    /// Ignored.
    void SetConfidence(double) override {}
    /// -1.
    double GetConfidence() const override { return -1.0; }
    /// RT_ASSOCIATION_RULE (12).
    int GetScoreResultType() const override { return RT_ASSOCIATION_RULE; }

    /// Empties the prediction's list and copies rules into it; creates the prediction when there
    /// is none (or when the one set is not a rule vector).
    void SetVectorValue(const std::vector<AssocRuleDescriptor>& rules);
    /// The rules of the prediction; null when there is no rule vector.
    const std::vector<AssocRuleDescriptor>* GetRules() const;
    /// The (always empty) text vector of the result.
    const VectorValue<std::string>& GetTexts() const { return fTexts; }

private:
    VectorValue<std::string> fTexts;
    ScoreValue* fpPrediction = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
