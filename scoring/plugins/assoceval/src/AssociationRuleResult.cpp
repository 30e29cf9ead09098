// The scored rules of a basket and the result that holds them.
#include "assoceval/AssocRuleDescriptor.h"

namespace AkVelmoraScore_820 {

namespace {

// The label of a sort criterion in the rule display; the last two measures have none.
const char* CriterionLabel(AssociationCaseVarName::AssocSortCriteria c) {
    switch (c) {
    case AssociationCaseVarName::Confidence: return "Confidence";
    case AssociationCaseVarName::RuleSupport: return "Rule Support";
    case AssociationCaseVarName::Lift: return "Lift";
    case AssociationCaseVarName::AntecedentSupport: return "Antecedent Support";
    case AssociationCaseVarName::Deployability: return "Deployability";
    default: return "";
    }
}

} // namespace

// An index outside the consequent gives an empty text, so a caller cannot tell it from an item
// whose name is empty.
std::string AssocRuleDescriptor::GetItemAt(int i) const {
    return i >= 0 && i < GetConsLength() ? fvConsequent[static_cast<size_t>(i)] : std::string();
}

void AssocRuleDescriptor::Display(std::ostream& out) const {
    out << "Begin display of AssocRuleDescriptor object." << '\n';
    out << "Rule id = " << fRuleId << ", sorting criterion is " << CriterionLabel(fSortCriterion)
        << ", value = " << fCriterionValue << '\n';
    out << "End display of AssocRuleDescriptor object." << '\n';
}

// The result owns its prediction, so a value passed to SetPrediction must not be deleted
// elsewhere.
AssociationRuleResult::~AssociationRuleResult() { delete fpPrediction; }

// Passing the pointer already held changes nothing; without the comparison it would be deleted and
// then kept.
void AssociationRuleResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

// Copies the rules in and leaves the caller's vector as it was. A rule vector already held is
// refilled in place, so a pointer from GetRules then shows the new rules, while a prediction of
// another kind is replaced.
void AssociationRuleResult::SetVectorValue(const std::vector<AssocRuleDescriptor>& rules) {
    if (auto* held = dynamic_cast<RuleVector*>(fpPrediction)) {
        held->GetElements().clear();
        held->GetElements().insert(held->GetElements().end(), rules.begin(), rules.end());
        return;
    }
    SetPrediction(new RuleVector(rules));
}

// Null until a rule vector is stored. The pointer belongs to the result and ends with its
// prediction.
const std::vector<AssocRuleDescriptor>* AssociationRuleResult::GetRules() const {
    const auto* held = dynamic_cast<const RuleVector*>(fpPrediction);
    return held != nullptr ? &held->GetElements() : nullptr;
}

} // namespace AkVelmoraScore_820
