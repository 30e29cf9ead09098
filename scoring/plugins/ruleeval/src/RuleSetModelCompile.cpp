// Compiling rule predicates into flat conditions, and evaluating them three-valued on the
// current predictor values.
#include "ruleeval/RuleSetModel.h"

#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"

#include <algorithm>
#include <memory>

namespace AkVelmoraScore_820 {

namespace {

using Truth = ScorePredicate::PredicateResult;

// The predictor index entry of a constant condition, never read.
constexpr int32_t kNoPredictor = -1;

// The values a set predicate lists. The scoring core's reader keeps, for "isNotIn", the
// field's categories that are not listed (the values for which the predicate holds); the
// listed values are the field's other categories. The condition tests the listed values, so
// that a known value that is no category is "not in" the list.
std::vector<double> ListedMembers(const SetPredicate& predicate, const ScoreDictVar& field) {
    // Worked case: with categories coded 0, 1 and 2 and "isNotIn" data of 0 and 2, the result is
    // 1. A value of 1 then fails the condition, while 7, which is no category, passes it.
    const std::vector<double>& data = predicate.GetArrayData();
    if (predicate.GetPredicateOperator() != SetPredicate::kIsNotIn) return data;
    std::vector<double> listed;
    const ScoreValueLabelSet* labels = field.GetValueLabels();
    // A field without value labels gives an empty list, so its "isNotIn" condition holds for every
    // value that is not missing.
    if (labels == nullptr) return listed;
    const ScoreEncoder* encoder = field.GetEncoder();
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        const ScoreValue* value = label != nullptr ? label->GetValue() : nullptr;
        if (value == nullptr) continue;
        // The member must be in the same coding as the predicate's data, because the search below
        // compares doubles exactly: the encoder's code where the field has one, otherwise the
        // number itself.
        const double member = encoder != nullptr ? static_cast<double>(encoder->EncodeConst(value)) : value->GetDouble();
        if (std::find(data.begin(), data.end(), member) == data.end()) listed.push_back(member);
    }
    return listed;
}

Truth FromBool(bool on) { return on ? ScorePredicate::kPredTrue : ScorePredicate::kPredFalse; }

// Combines the answers of members one by one under a boolean operator, three-valued: "and"
// and "or" as Kleene's logic, "xor" unknown when any member is, "surrogate" the first member
// that is known.
class TruthCombiner {
public:
    explicit TruthCombiner(int32_t op) : fOperator(op) {}

    // Adds one member's answer; false once the answer is decided.
    bool Add(Truth answer) {
        // Set before the answer is looked at, so that Answer can tell a compound without members
        // (false) from one whose members were all unknown.
        fAny = true;
        const bool unknown = answer == ScorePredicate::kPredUnknown;
        const bool on = answer == ScorePredicate::kPredTrue || answer == ScorePredicate::kPredSurrogateTrue;
        switch (fOperator) {
        case ScorePredicate::kAnd:
            // One false member settles an "and" even after an unknown one: unknown, true, false
            // gives false, whereas unknown, true gives unknown. That is why an unknown is noted
            // here and does not stop the walk.
            if (!unknown && !on) return Decide(ScorePredicate::kPredFalse);
            fUnknown = fUnknown || unknown;
            return true;
        case ScorePredicate::kOr:
            // The mirror of "and": a true member wins over an unknown seen earlier, and without a
            // true one a single unknown makes the answer unknown.
            if (on) return Decide(ScorePredicate::kPredTrue);
            fUnknown = fUnknown || unknown;
            return true;
        case ScorePredicate::kXor:
            if (unknown) return Decide(ScorePredicate::kPredUnknown);
            // The parity flips with each true member, so the result is true for an odd number of
            // them: true, true, true gives true, and true, true gives false.
            fParity = fParity != on;
            return true;
        case ScorePredicate::kSurrogate:
            // An unknown member passes the question on to the next one, so the order in which
            // members are added matters for this operator.
            if (unknown) return true;
            return Decide(FromBool(on));
        default:
            return Decide(ScorePredicate::kPredUnknown);
        }
    }

    // The combined answer; false for a compound without members.
    Truth Answer() const {
        if (fDecided) return fAnswer;
        if (!fAny) return ScorePredicate::kPredFalse;
        switch (fOperator) {
        case ScorePredicate::kAnd: return fUnknown ? ScorePredicate::kPredUnknown : ScorePredicate::kPredTrue;
        case ScorePredicate::kOr: return fUnknown ? ScorePredicate::kPredUnknown : ScorePredicate::kPredFalse;
        case ScorePredicate::kXor: return FromBool(fParity);
        // Reached by a surrogate whose members were all unknown; the other operators have their
        // own case or were decided by their first member.
        default: return ScorePredicate::kPredUnknown;
        }
    }

private:
    // Answers false so that Add can return it directly as its signal to stop.
    bool Decide(Truth answer) {
        fDecided = true;
        fAnswer = answer;
        return false;
    }

    int32_t fOperator;
    bool fAny = false;
    bool fUnknown = false;
    bool fParity = false;
    bool fDecided = false;
    // Holds an answer only once fDecided is set; until then Answer works the result out from the
    // flags above.
    Truth fAnswer = ScorePredicate::kPredUnknown;
};

} // namespace

// Starts as a simple condition, so whoever builds a constant one must clear isSimple and set
// isTrue or isFalse.
RuleSetModel::ST_Condition::ST_Condition() : isSimple(true), value(NumericValue::GetSysmisValue()) {}

RuleSetModel::ST_Condition::ST_Condition(const std::vector<double>& members, int32_t op)
    : isSet(true), value(NumericValue::GetSysmisValue()), values(members), setOperator(op) {}

// A query that registers nothing. Fields are told apart by address, and null does not count as
// new.
bool RuleSetModel::IsNewPredVar(const ScoreDictVar* field) const {
    return field != nullptr && std::find(fvPredictors.begin(), fvPredictors.end(), field) == fvPredictors.end();
}

// Gives the field's position in fvPredictors, which all rule sets share, and adds the field if it
// is not there yet. If rule set 0 uses fields A and B they get 0 and 1; if rule set 1 then uses B
// and C, B is 1 again, C becomes 2, and only 2 enters the introducedPredictors of set 1. The
// predicate must not be null.
int32_t RuleSetModel::RegisterPredictor(const ScorePredicate* predicate, ST_RuleSet* set) {
    const ScoreSplitVar* split = predicate->GetSplit();
    const ScoreDictVar* field = split != nullptr ? split->GetSplitVar() : nullptr;
    if (field == nullptr) return kNoPredictor;
    const auto known = std::find(fvPredictors.begin(), fvPredictors.end(), field);
    if (known != fvPredictors.end()) return static_cast<int32_t>(known - fvPredictors.begin());
    const auto index = static_cast<int32_t>(fvPredictors.size());
    SetVarRole(field, kRolePredictor);
    set->introducedPredictors.push_back(index);
    fvPredictors.push_back(field);
    // Runs parallel to fvPredictors, so the two must grow together.
    fvCodedPredictors.push_back(field->GetEncoder() != nullptr || field->GetVarType() == ScoreDictVar::STRING_VAR);
    // A rule compiled after scoring began gets its buffers sized on the next record.
    fPrepared = false;
    return index;
}

RuleSetModel::ST_Condition RuleSetModel::SimpleCondition(const SimplePredicate* predicate) const {
    ST_Condition condition;
    condition.value = predicate->GetPredValueByDouble();
    // A float field is compared in single precision, its thresholds as well as its values.
    const ScoreSplitVar* split = predicate->GetSplit();
    const ScoreDictVar* field = split != nullptr ? split->GetSplitVar() : nullptr;
    // A record's 0.1 in single precision is about 0.10000000149. Against a threshold left at the
    // double 0.1 it would fail "equal" and pass "greater than".
    if (field != nullptr) condition.value = AsFieldNumber(*field, condition.value);
    condition.compareOperator = predicate->GetPredicateOperator();
    return condition;
}

// The null test also catches a caller's dynamic_cast that found another type. Nothing is added to
// the rule before the predictor is known, so conditions and predictorIndexes keep the same length;
// IsFiredRule reads them with one index.
bool RuleSetModel::FillSimPredToRule(const SimplePredicate* predicate, ST_RuleSet* set, ST_Rule& rule) {
    if (predicate == nullptr || set == nullptr) return false;
    const int32_t index = RegisterPredictor(predicate, set);
    if (index == kNoPredictor) return false;
    rule.conditions.push_back(SimpleCondition(predicate));
    rule.predictorIndexes.push_back(index);
    return true;
}

bool RuleSetModel::FillSimPredToComp(const SimplePredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound) {
    if (predicate == nullptr || set == nullptr) return false;
    const int32_t index = RegisterPredictor(predicate, set);
    if (index == kNoPredictor) return false;
    // A direct condition is noted by its position, zero or above, which must be taken before the
    // push below. Negative entries stand for nested compounds.
    compound.memberOrder.push_back(static_cast<int32_t>(compound.conditions.size()));
    compound.conditions.push_back(SimpleCondition(predicate));
    compound.predictorIndexes.push_back(index);
    return true;
}

bool RuleSetModel::FillSetPredToRule(const SetPredicate* predicate, ST_RuleSet* set, ST_Rule& rule) {
    if (predicate == nullptr || set == nullptr) return false;
    const int32_t index = RegisterPredictor(predicate, set);
    if (index == kNoPredictor) return false;
    // Listing the members needs the field itself, so registration comes first; the test above
    // keeps the negative index away from this lookup.
    rule.conditions.emplace_back(ListedMembers(*predicate, *fvPredictors[static_cast<size_t>(index)]),
                                 predicate->GetPredicateOperator());
    rule.predictorIndexes.push_back(index);
    return true;
}

bool RuleSetModel::FillSetPredToComp(const SetPredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound) {
    if (predicate == nullptr || set == nullptr) return false;
    const int32_t index = RegisterPredictor(predicate, set);
    if (index == kNoPredictor) return false;
    compound.memberOrder.push_back(static_cast<int32_t>(compound.conditions.size()));
    // The set operator is stored beside the listed values because the list reads the same for "in"
    // and "not in"; EvaluateCondition turns the answer round.
    compound.conditions.emplace_back(ListedMembers(*predicate, *fvPredictors[static_cast<size_t>(index)]),
                                     predicate->GetPredicateOperator());
    compound.predictorIndexes.push_back(index);
    return true;
}

// True decides an "or"; under "xor" it is a member that is always true; "and" drops it when
// reading and a surrogate cannot use a constant member.
bool RuleSetModel::FillTruePredToComp(ST_COMP_Condition& compound) {
    if (compound.boolOperator == ScorePredicate::kOr) {
        // Members compiled before or after this one stay in the compound, but EvaluateCompound
        // answers from the constant before it looks at them.
        compound.constantKind = kAlwaysTrue;
        return true;
    }
    // Refusing the member here makes FillComPredToComp stop, and with it the whole rule is
    // refused.
    if (compound.boolOperator != ScorePredicate::kXor) return false;
    ST_Condition condition;
    condition.isSimple = false;
    condition.isTrue = true;
    compound.memberOrder.push_back(static_cast<int32_t>(compound.conditions.size()));
    compound.conditions.push_back(condition);
    // The placeholder keeps predictorIndexes in step with conditions. EvaluateCondition answers a
    // constant condition before it looks at the index.
    compound.predictorIndexes.push_back(kNoPredictor);
    return true;
}

// False decides an "and"; under "xor" it is a member that is always false.
bool RuleSetModel::FillFalsePredToComp(ST_COMP_Condition& compound) {
    // One false member makes the whole "and" false whatever the record holds, so no condition
    // needs to be stored for it.
    if (compound.boolOperator == ScorePredicate::kAnd) {
        compound.constantKind = kAlwaysFalse;
        return true;
    }
    if (compound.boolOperator != ScorePredicate::kXor) return false;
    ST_Condition condition;
    condition.isSimple = false;
    condition.isFalse = true;
    compound.memberOrder.push_back(static_cast<int32_t>(compound.conditions.size()));
    compound.conditions.push_back(condition);
    compound.predictorIndexes.push_back(kNoPredictor);
    return true;
}

// Copies the predicate tree into flat vectors by recursion: compounds go to nested, the other
// members to conditions, and memberOrder keeps the document's order across both. Members simple,
// compound, set are recorded as 0, -1, 1. On failure the compound is left half filled, and the
// caller drops the rule.
bool RuleSetModel::FillComPredToComp(const CompoundPredicate* predicate, ST_RuleSet* set, ST_COMP_Condition& compound) {
    if (predicate == nullptr || set == nullptr) return false;
    // Must be set before the members are read, because the True and False members are handled
    // according to this operator.
    compound.boolOperator = predicate->GetBoolOperator();
    bool ok = true;
    for (const ScorePredicate* member : predicate->GetPredicates()) {
        if (member == nullptr) continue;
        switch (member->GetPredType()) {
        case ScorePredicate::kCompoundPredicate: {
            // Nested compound n is written as -n - 1, so the first is -1 and the second -2, and
            // neither collides with condition 0. The size is read before the new entry is added.
            compound.memberOrder.push_back(-static_cast<int32_t>(compound.nested.size()) - 1);
            compound.nested.emplace_back();
            // The reference to the last entry stays valid during the recursion, which grows the
            // vectors of that entry and not this one.
            ok = FillComPredToComp(dynamic_cast<const CompoundPredicate*>(member), set, compound.nested.back());
            break;
        }
        case ScorePredicate::kSimplePredicate:
            ok = FillSimPredToComp(dynamic_cast<const SimplePredicate*>(member), set, compound);
            break;
        case ScorePredicate::kSetPredicate:
            ok = FillSetPredToComp(dynamic_cast<const SetPredicate*>(member), set, compound);
            break;
        case ScorePredicate::kTruePredicate: ok = FillTruePredToComp(compound); break;
        case ScorePredicate::kFalsePredicate: ok = FillFalsePredToComp(compound); break;
        default: ok = false; break;
        }
        if (!ok) break;
    }
    return ok;
}

// Adds the predicate of one surrounding compound rule to a rule as a further "and" member. A True
// guard adds nothing; a False one is reported through alwaysFalse, which the caller applies once
// all guards are compiled.
bool RuleSetModel::AddGuardToRule(const ScorePredicate* guard, ST_RuleSet* set, ST_Rule& rule, bool& alwaysFalse) {
    if (guard == nullptr) return false;
    switch (guard->GetPredType()) {
    case ScorePredicate::kCompoundPredicate:
        rule.compounds.emplace_back();
        return FillComPredToComp(dynamic_cast<const CompoundPredicate*>(guard), set, rule.compounds.back());
    case ScorePredicate::kSimplePredicate: return FillSimPredToRule(dynamic_cast<const SimplePredicate*>(guard), set, rule);
    case ScorePredicate::kSetPredicate: return FillSetPredToRule(dynamic_cast<const SetPredicate*>(guard), set, rule);
    case ScorePredicate::kTruePredicate: return true;
    case ScorePredicate::kFalsePredicate:
        alwaysFalse = true;
        return true;
    default: return false;
    }
}

bool RuleSetModel::AddPredicateToRule(int i, SimpleRule* rule, ScorePredicate* predicate) {
    return AddPredicateToRule(i, rule, predicate, {});
}

// Builds the rule in a local object and moves it into the rule set as the last step, so a refused
// rule leaves no partial entry there. The SimpleRule is only read: its ID, score, confidence and
// weight are copied and must be set before the call.
bool RuleSetModel::AddPredicateToRule(int i, SimpleRule* rule, ScorePredicate* predicate,
                                      const std::vector<const ScorePredicate*>& guards) {
    // The model takes the predicate over whatever happens to it.
    const std::unique_ptr<ScorePredicate> owned(predicate);
    if (!IsModel(i) || rule == nullptr || predicate == nullptr) return false;
    ST_RuleSet& set = fvRuleSets[static_cast<size_t>(i)];
    // Registration may add predictors even when the rule then fails; they stay registered
    // (harmless: an unused predictor is read and never tested).
    ST_Rule compiled;
    compiled.id = rule->GetRuleID();
    bool ok = false;
    switch (predicate->GetPredType()) {
    case ScorePredicate::kCompoundPredicate:
        compiled.compounds.emplace_back();
        ok = FillComPredToComp(dynamic_cast<const CompoundPredicate*>(predicate), &set, compiled.compounds.back());
        break;
    case ScorePredicate::kSimplePredicate:
        ok = FillSimPredToRule(dynamic_cast<const SimplePredicate*>(predicate), &set, compiled);
        break;
    case ScorePredicate::kSetPredicate:
        ok = FillSetPredToRule(dynamic_cast<const SetPredicate*>(predicate), &set, compiled);
        break;
    case ScorePredicate::kTruePredicate:
        compiled.constantKind = kAlwaysTrue;
        ok = true;
        break;
    case ScorePredicate::kFalsePredicate:
        compiled.constantKind = kAlwaysFalse;
        ok = true;
        break;
    default: break;
    }
    // The rule's own conditions and those of its compound rules are all "and" members of it
    // (the rule's operator): a False compound rule predicate means the rule never fires, and a
    // True rule predicate holds only where its guards do.
    bool alwaysFalse = false;
    // Stops at the first guard that cannot be compiled; if the predicate itself failed, no guard
    // is tried.
    for (size_t g = 0; ok && g < guards.size(); ++g) ok = AddGuardToRule(guards[g], &set, compiled, alwaysFalse);
    if (!ok) return false;
    // False is tested first because it wins over everything else. A True predicate with stored
    // guard conditions loses its constant, otherwise IsFiredRule would fire it without looking at
    // them; with nothing but True guards it stays constant.
    if (alwaysFalse) {
        compiled.constantKind = kAlwaysFalse;
    } else if (compiled.constantKind == kAlwaysTrue && (!compiled.conditions.empty() || !compiled.compounds.empty())) {
        compiled.constantKind = kNotConstant;
    }
    compiled.categoryIndex = RuleCategoryIndex(rule->GetScoreValue());
    // A string score that is no target category has nothing to predict: the rule is refused.
    if (compiled.categoryIndex < 0) return false;
    compiled.confidence = rule->GetRuleConfidence();
    compiled.weight = rule->GetRuleWeight();
    set.rules.push_back(std::move(compiled));
    // Cleared for each added rule, also when it brought no new predictor.
    fPrepared = false;
    return true;
}

// The index is not checked here; EvaluateCondition tests it against the value buffer before it
// calls this.
bool RuleSetModel::IsMissingPredictor(int32_t predictor) const { return fvPredictorMissing[static_cast<size_t>(predictor)] != 0; }

ScorePredicate::PredicateResult RuleSetModel::EvaluateCondition(const ST_Condition& condition, int32_t predictor) const {
    if (condition.isTrue) return ScorePredicate::kPredTrue;
    if (condition.isFalse) return ScorePredicate::kPredFalse;
    // Catches kNoPredictor as well as a predictor registered after the buffers were last sized.
    if (predictor < 0 || static_cast<size_t>(predictor) >= fvPredictorValues.size()) return ScorePredicate::kPredUnknown;
    const bool missing = IsMissingPredictor(predictor);
    if (condition.isSimple) {
        // The two tests for missing values give a definite answer, so they must come before the
        // line that turns a missing value into unknown.
        if (condition.compareOperator == SimplePredicate::kIsMissing) return FromBool(missing);
        if (condition.compareOperator == SimplePredicate::kIsNotMissing) return FromBool(!missing);
    }
    if (missing) return ScorePredicate::kPredUnknown;
    const double x = fvPredictorValues[static_cast<size_t>(predictor)];
    if (condition.isSet) {
        const bool member = std::find(condition.values.begin(), condition.values.end(), x) != condition.values.end();
        // Any set operator other than kIsIn is taken as "not in".
        return FromBool(condition.setOperator == SetPredicate::kIsIn ? member : !member);
    }
    switch (condition.compareOperator) {
    case SimplePredicate::kEqual: return FromBool(x == condition.value);
    case SimplePredicate::kNotEqual: return FromBool(x != condition.value);
    case SimplePredicate::kLessThan: return FromBool(x < condition.value);
    case SimplePredicate::kLessOrEqual: return FromBool(x <= condition.value);
    case SimplePredicate::kGreaterThan: return FromBool(x > condition.value);
    case SimplePredicate::kGreaterOrEqual: return FromBool(x >= condition.value);
    default: return ScorePredicate::kPredUnknown;
    }
}

// Answers a compound for the current record, calling itself for nested ones. A constant compound
// is settled first, since its stored members no longer count.
ScorePredicate::PredicateResult RuleSetModel::EvaluateCompound(const ST_COMP_Condition& compound) const {
    if (compound.constantKind == kAlwaysTrue) return ScorePredicate::kPredTrue;
    if (compound.constantKind == kAlwaysFalse) return ScorePredicate::kPredFalse;
    // The common case, an "and" of direct conditions (a path of a tree), without the general walk.
    if (compound.boolOperator == ScorePredicate::kAnd && compound.nested.empty()) {
        bool unknown = false;
        for (size_t k = 0; k < compound.conditions.size(); ++k) {
            const Truth answer = EvaluateCondition(compound.conditions[k], compound.predictorIndexes[k]);
            // A false member ends the walk even after an unknown one, just as in TruthCombiner;
            // both ways must give the same answers.
            if (answer == ScorePredicate::kPredFalse) return answer;
            unknown = unknown || answer == ScorePredicate::kPredUnknown;
        }
        return compound.conditions.empty() ? ScorePredicate::kPredFalse
                                           : (unknown ? ScorePredicate::kPredUnknown : ScorePredicate::kPredTrue);
    }
    TruthCombiner combiner(compound.boolOperator);
    // Members are visited in document order, which a surrogate depends on. Entry 2 means
    // conditions[2], and entry -3 means nested[2].
    for (const int32_t member : compound.memberOrder) {
        const Truth answer =
            member >= 0 ? EvaluateCondition(compound.conditions[static_cast<size_t>(member)],
                                            compound.predictorIndexes[static_cast<size_t>(member)])
                        : EvaluateCompound(compound.nested[static_cast<size_t>(-member - 1)]);
        if (!combiner.Add(answer)) break;
    }
    return combiner.Answer();
}

// An unknown compound does not fire.
bool RuleSetModel::IsCompoundPredFiredRule(const ST_COMP_Condition& compound) const {
    return EvaluateCompound(compound) == ScorePredicate::kPredTrue;
}

// Joins compounds and direct conditions under the rule's operator and fires on a definite true
// only: a true condition beside an unknown compound gives unknown under "and", so the rule stays
// silent. A non-constant rule without members does not fire either.
bool RuleSetModel::IsFiredRule(const ST_Rule& rule) const {
    if (rule.constantKind == kAlwaysTrue) return true;
    if (rule.constantKind == kAlwaysFalse) return false;
    TruthCombiner combiner(rule.boolOperator);
    bool open = true;
    for (const ST_COMP_Condition& compound : rule.compounds) {
        open = combiner.Add(EvaluateCompound(compound));
        if (!open) break;
    }
    // The flag carries over from the loop above, so an answer settled by the compounds skips the
    // direct conditions.
    for (size_t k = 0; open && k < rule.conditions.size(); ++k) {
        open = combiner.Add(EvaluateCondition(rule.conditions[k], rule.predictorIndexes[k]));
    }
    return combiner.Answer() == ScorePredicate::kPredTrue;
}

} // namespace AkVelmoraScore_820
