/*
 * Tests a field's value against a set held as a split: the value belongs when the split assigns it
 * a child. One Evaluate takes the value from case records, the other from a vector of encoded
 * values, and both answer unknown for a missing value. The predicate owns its split.
 */
#include "pmmlcore/SetPredicate.h"

#include "SplitPredicateEval.h"

namespace AkVelmoraScore_820 {

using namespace SplitPredicateEval;

SetPredicate::SetPredicate() = default;

SetPredicate::SetPredicate(const ScoreSplitVar* split) { ReplaceSplit(fpSplit, split); }

// The split is cloned because each predicate deletes its own in the destructor.
SetPredicate::SetPredicate(const SetPredicate& other)
    : ScorePredicate(other),
      fpSplit(other.fpSplit != nullptr ? other.fpSplit->Clone() : nullptr),
      fSetOperator(other.fSetOperator),
      fvArrayData(other.fvArrayData) {}

SetPredicate::~SetPredicate() { delete fpSplit; }

ScorePredicate* SetPredicate::Clone() const { return new SetPredicate(*this); }

ScorePredicate::PredicateResult SetPredicate::Evaluate(const ScoreCaseRecord* record,
                                                       const ScoreCaseRecord* derived) const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    // Later lines use fpSplit unchecked and rely on this return.
    if (var == nullptr) return kPredUnknown;
    const ScoreValue* value = FindValue(*var, record, derived);
    const double encoded = EncodedValue(*var, value);
    if (IsMissingForPredicate(*var, value, encoded)) return kPredUnknown;
    // With an encoder the split is searched by category code, otherwise by the value itself.
    const int child =
        var->GetEncoder() != nullptr ? fpSplit->GetSplitChildIndex(encoded) : fpSplit->GetSplitChildIndex(value);
    return child == -1 ? kPredFalse : kPredTrue;
}

ScorePredicate::PredicateResult SetPredicate::Evaluate(const std::vector<double>& encoded) const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    if (var == nullptr) return kPredUnknown;
    double x = 0.0;
    if (ReadEncoded(*var, encoded, x)) return kPredUnknown;
    return fpSplit->GetSplitChildIndex(x) == -1 ? kPredFalse : kPredTrue;
}

bool SetPredicate::IsDerivedPredictor() const {
    const ScoreDictVar* var = FieldOf(fpSplit);
    return var != nullptr && var->IsDerivedVariable();
}

void SetPredicate::SetSplit(const ScoreSplitVar* split) { ReplaceSplit(fpSplit, split); }

void SetPredicate::Display(std::ostream& out) const { out << "Set Predicate: \n"; }

// Any text other than "isIn" selects kIsNotIn, the empty one included.
void SetPredicate::SetPredicateOperator(const std::string& text) { fSetOperator = text == "isIn" ? kIsIn : kIsNotIn; }

void SetPredicate::SetArrayData(const std::vector<double>& data) {
    // An empty list leaves the earlier data in place.
    if (!data.empty()) fvArrayData = data;
}

} // namespace AkVelmoraScore_820
