// The split variables of the PMML TreeModel translator: each field that the predicates of a
// node's children test becomes one scale split (intervals of a continuous field) or discrete
// split (categories) mapping values to the index of the child whose predicate accepts them,
// with the child that takes missing values.
#include "treeeval/SkTreePMMLTranslator.h"

#include "TranslatorText.h"

#include "treeeval/SkTreePMMLModel.h"

#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using TreeText::HasAttribute;
using TreeText::Named;

namespace {

// The kinds of ordinal comparison (HandleOrdinalVariable).
constexpr int kOneCategory = 0;
// SetNodeDiscreteSplit tells only kAllButOne apart; one category and a range both arrive as a
// start and end index and narrow its interval in the same way.
constexpr int kCategoryRange = 1;
constexpr int kAllButOne = 2;

// A value list is required here, so a field without one ends in an error message. Entries of the
// list may be null, or hold a null value, and the callers test for both.
const std::vector<ScoreValueLabel*>& Categories(const ScoreDictVar* var) {
    const ScoreValueLabelSet* labels = var->GetValueLabels();
    if (labels == nullptr) RaiseMessage(VlmMessageId::kRequiredValueList, var->GetName());
    return labels->GetAllValueLabels();
}

// Storage of any kind but numeric is read as text when categories are copied into a split.
bool IsStringStorage(const ScoreDictVar* var) { return var->GetVarType() != ScoreDictVar::kNUMERIC_VAR; }

} // namespace

// A rule set gets a new split for each call. A tree gets one only when it was just made, because a
// split that FindSplit returned is already in the list and a second entry would shift the
// positions by which SetArrayDiscreteSplit finds its split. Callers hand over a released pointer,
// which is null exactly when made is false.
void SkTreePMMLTranslator::RecordSplit(SplitList& list, ScoreSplitVar* split, bool made) const {
    if (fRuleSet || made) list.push_back(split);
}

// The data dictionary is asked first, so a mining field hides a derived field of the same name.
// The result is never null: a name found in neither dictionary raises a message.
ScoreDictVar* SkTreePMMLTranslator::FindSplitField(const std::string& field) {
    ScoreDictVar* var = fDictionary->GetVar(field);
    if (var == nullptr && fTransDictionary != nullptr) {
        fModel->SetNeedDerivedPredictor(true);
        var = fTransDictionary->GetVar(field);
        // The walk reads every predicate's field among the encoded predictor values: a derived
        // field a predicate tests is encoded with them, as a mining field is.
        if (var != nullptr && fModel->GetVarRole(field) != ScoreModel::kRolePredictor) {
            // Setting the role also keeps the registration below from running twice, since the
            // next predicate on this field finds it a predictor already.
            fModel->SetVarRole(field, ScoreModel::kRolePredictor);
            const ScoreDictVar::MeasureLevel level = var->GetMLevel();
            if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) SetupCatEncoder(var);
            // Read while parsed, the predictors are added in the order the whole reading meets them.
            if (fStreaming) {
                // emplace leaves an existing entry alone; the branch below is the one that lowers
                // a key when the field is met at an earlier place in the reading order.
                fStreamPredictors.emplace(var, fStreamKey);
            } else {
                fModel->AddPredictor(var);
            }
        } else if (var != nullptr && fStreaming) {
            // Parts of the tree may be handled out of order while streaming, so the smallest key
            // seen is kept. A field first stored under a later key moves forward when an earlier
            // one turns up.
            const auto found = fStreamPredictors.find(var);
            if (found != fStreamPredictors.end() && fStreamKey < found->second) found->second = fStreamKey;
        }
        // Counts each lookup that reaches the derived fields, found or not, so that two fields met
        // one after the other under otherwise equal keys still have an order.
        std::get<2>(fStreamKey)++;
    }
    if (var == nullptr) {
        RaiseMessage(VlmMessageId::kMissingVariableInEither, field, Tags::XML_ELE_DATADICTIONARY, Tags::XML_ELE_TRANSFORMATION);
    }
    return var;
}

// In a tree, the children of a node share one split per field: the first child makes it and the
// later ones add their values to it. In a rule set nothing is looked up, and made is always true.
// A null result always comes with made set, and the caller then creates the split itself.
ScoreSplitVar* SkTreePMMLTranslator::FindSplit(SplitList& list, const std::string& field, int kind, bool& made) {
    made = false;
    if (!fRuleSet) {
        for (ScoreSplitVar* split : list) {
            if (split == nullptr || split->GetSplitName() != field) continue;
            // The callers cast the result to ScaleSplit or DiscreteSplit without a further test,
            // so a split of the other kind must not leave this method.
            if (split->GetSplitVarType() != kind) RaiseMessage(VlmMessageId::kUnexpectedError);
            return split;
        }
    }
    made = true;
    return nullptr;
}

// The holder is the element around the predicates, not a predicate itself: the split methods walk
// its children and gather all the comparisons on this field in one call. Nominal fields become
// discrete splits, and continuous ones scale splits.
void SkTreePMMLTranslator::HandlePredicate(DOMElement* holder, SplitList& list, int /*childCount*/, int child,
                                           const std::string& field, int /*position*/) {
    ScoreDictVar* var = FindSplitField(field);
    const ScoreDictVar::MeasureLevel level = var->GetMLevel();
    bool discrete = level == ScoreDictVar::NOMINAL;
    if (level == ScoreDictVar::ORDINAL) {
        const ScoreDictVar::VariableType storage = var->GetVarType();
        // An ordinal field with string storage is always discrete. With numeric storage it is
        // discrete too, except in the old format, where its values are compared as numbers on a
        // scale split.
        discrete = storage == ScoreDictVar::STRING_VAR || (storage == ScoreDictVar::kNUMERIC_VAR && !fOldFormat);
    }
    if (discrete) {
        SetNodeDiscreteSplit(list, holder, var, child, field);
    } else {
        SetNodeScaleSplit(list, holder, var, child, field);
    }
}

// The field is looked up before its level is tested, so an unknown name raises a message and a
// derived field is registered as a predictor even when no split is made for it.
void SkTreePMMLTranslator::HandleSetPredicate(DOMElement* element, SplitList& list, int child, const std::string& field,
                                              int position) {
    ScoreDictVar* var = FindSplitField(field);
    const ScoreDictVar::MeasureLevel level = var->GetMLevel();
    if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) SetArrayDiscreteSplit(list, element, var, child, position);
}

// Walks the members in document order and sends each kind to its handler; nested compounds
// recurse. The result reflects the last True or False element among the direct members, and is
// false when there is neither.
bool SkTreePMMLTranslator::HandleCompoundPredicate(DOMElement* compound, SplitList& list, int childCount, int child,
                                                   int position) {
    const TreeText::DepthLevel level(fCompoundDepth);
    // The depth is tested before any member is read, so that predicates nested too deeply end in a
    // message and not in an exhausted stack.
    if (fCompoundDepth > kMaxApplyDepth) RaiseMessage(VlmMessageId::kErrorInProcess, Tags::XML_ELE_COMPOUNDPREDICATE);
    // Under "or" the members share one position (set predicates add to one split variable).
    const int step = Given(compound, Tags::XML_ATT_BOOLEANOPERATOR) == Tags::XML_VAL_OR ? 0 : 1;
    bool answer = false;
    bool simpleMet = false;
    for (DOMElement* member = GetFirstChildElt(compound); member != nullptr; member = GetNextSiblingElt(member)) {
        if (Named(member, Tags::XML_ELE_PREDICATE)) {
            const std::string field = ToString(GetAttributeForced(member, Tags::XML_ATT_FIELD));
            // HandlePredicate has already read every comparison on this field in the compound. For
            // x > 1 and x <= 5, the first member yields the whole interval and the second is
            // skipped, without using up a position. The buffer is a member that other compounds
            // write too, so it counts only once simpleMet is set here.
            if (simpleMet && field == fFieldBuffer) continue;
            HandlePredicate(compound, list, childCount, child, field, position);
            fFieldBuffer = field;
            simpleMet = true;
            position += step;
        } else if (Named(member, Tags::XML_ELE_COMPOUNDPREDICATE)) {
            HandleCompoundPredicate(member, list, childCount, child, position);
            position += step;
        } else if (Named(member, Tags::XML_ELE_SETPREDICATE)) {
            HandleSetPredicate(member, list, child, ToString(GetAttributeForced(member, Tags::XML_ATT_FIELD)), position);
            position += step;
        } else if (Named(member, Tags::XML_ELE_TRUE)) {
            answer = true;
        } else if (Named(member, Tags::XML_ELE_FALSE)) {
            answer = false;
        }
    }
    return answer;
}

// Turns one comparison into an interval with an infinite end on the open side. The single
// inclusive flag speaks for the finite end: lessThan 5 gives low = -infinity, high = 5, not
// inclusive. The missing-value operators are not accepted, so the caller must deal with them
// first.
void SkTreePMMLTranslator::GetScaleSplitValue(const std::string& value, const std::string& op, double& low, double& high,
                                              bool& inclusive) const {
    const double v = VerifyDouble(value);
    const double infinity = NumericValue::GetInfinity();
    low = -infinity;
    high = infinity;
    if (op == Tags::XML_VAL_OPERATOR_GREATERTHAN) {
        low = v;
        inclusive = false;
    } else if (op == Tags::XML_VAL_OPERATOR_GREATEROREQUAL) {
        low = v;
        inclusive = true;
    } else if (op == Tags::XML_VAL_OPERATOR_LESSTHAN) {
        high = v;
        inclusive = false;
    } else if (op == Tags::XML_VAL_OPERATOR_LESSOREQUAL) {
        high = v;
        inclusive = true;
    } else if (op == Tags::XML_VAL_OPERATOR_EQUAL) {
        low = high = v;
        inclusive = true;
    } else if (op == Tags::XML_VAL_OPERATOR_NOTEQUAL) {
        // A point that is not inclusive is an empty interval, and this is the form by which
        // SetNodeScaleSplit recognises notEqual.
        low = high = v;
        inclusive = false;
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, Tags::XML_ELE_PREDICATE);
    }
}

// Intersects all the comparisons on the field into one interval and maps it to the child. For x >
// 1 and x <= 5, low goes to 1 exclusive and high to 5 inclusive, giving (1, 5]. Missing-value
// tests set the child for missing values and leave the bounds alone.
void SkTreePMMLTranslator::SetNodeScaleSplit(SplitList& list, DOMElement* holder, ScoreDictVar* var, int child,
                                             const std::string& field) {
    bool made = false;
    auto* split = static_cast<ScaleSplit*>(FindSplit(list, field, ScoreSplitVar::SCALE_SPLIT, made));
    // Owns a newly made split until RecordSplit takes it over. It stays empty when the split came
    // from the list, which already holds that one.
    std::unique_ptr<ScaleSplit> fresh;
    if (made) {
        fresh = std::make_unique<ScaleSplit>(var);
        split = fresh.get();
    }
    const double infinity = NumericValue::GetInfinity();
    double low = -infinity;
    double high = infinity;
    bool lowInclusive = false;
    bool highInclusive = false;
    int count = 0;
    for (DOMElement* predicate = GetFirstChildElt(holder); predicate != nullptr; predicate = GetNextSiblingElt(predicate)) {
        if (!Named(predicate, Tags::XML_ELE_PREDICATE)) continue;
        const std::string predicateField = ToString(GetAttributeForced(predicate, Tags::XML_ATT_FIELD));
        // Counts the predicates on every field of the holder, not just this one; the test after
        // the loop relies on that.
        ++count;
        if (predicateField != field) continue;
        const std::string op = ToString(GetAttributeForced(predicate, Tags::XML_ATT_OPERATOR));
        const bool hasValue = HasAttribute(predicate, Tags::XML_ATT_VALUE);
        const std::string value = ToString(GetAttribute(predicate, Tags::XML_ATT_VALUE));
        const bool missingTest = op == Tags::XML_VAL_OPERATOR_ISMISSING || op == Tags::XML_VAL_OPERATOR_ISNOTMISSING;
        if (missingTest && hasValue) RaiseMessage(VlmMessageId::kConflictingSetting, Tags::XML_ATT_VALUE, op);
        // An equal test against an empty value means the same as isMissing. With any other
        // operator an empty value is refused.
        if ((!hasValue && op == Tags::XML_VAL_OPERATOR_ISMISSING) || (hasValue && value.empty())) {
            if (hasValue && op != Tags::XML_VAL_OPERATOR_EQUAL) {
                RaiseMessage(VlmMessageId::kEmptyValueExpect, Tags::XML_ATT_OPERATOR, Tags::XML_VAL_OPERATOR_EQUAL);
            }
            split->SetMissvalMap(child);
            continue;
        }
        if (!hasValue && op == Tags::XML_VAL_OPERATOR_ISNOTMISSING) {
            // The range is put here and the reading ends, because the code after the loop would
            // drop it: a single predicate with both bounds infinite adds no interval there,
            // whereas isNotMissing has to accept the whole scale.
            PutChildRange(split, low, high, false, false, child);
            RecordSplit(list, fresh.release(), made);
            return;
        }
        if (!hasValue) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_PREDICATE);
        double lo = 0.0;
        double hi = 0.0;
        bool inclusive = false;
        GetScaleSplitValue(value, op, lo, hi, inclusive);
        // A float field is compared in single precision, its thresholds as well as its values.
        lo = AsFieldNumber(*var, lo);
        hi = AsFieldNumber(*var, hi);
        if (lo == hi && !inclusive) continue; // notEqual adds no interval
        // Bounds only ever tighten, and each takes its inclusiveness from the comparison that set
        // it: after > 1 and > 4, low is 4.
        if (lo > low) {
            low = lo;
            lowInclusive = inclusive;
        }
        if (hi < high) {
            high = hi;
            highInclusive = inclusive;
        }
    }
    // Crossed bounds mean that the comparisons have no value in common. Under "or" they describe
    // the two outer parts: x < 2 or x > 7 leaves low = 7 and high = 2, which become (7, infinity)
    // and (-infinity, 2). Under any other operator no value could reach the child, so a message is
    // raised.
    if (low > high) {
        if (ToString(GetAttributeForced(holder, Tags::XML_ATT_BOOLEANOPERATOR)) != Tags::XML_VAL_OR) {
            RaiseMessage(VlmMessageId::kInvalidValueRange, var->GetName());
        }
        split->PutSplit(new Range(low, infinity, lowInclusive, false), child);
        split->PutSplit(new Range(-infinity, high, false, highInclusive), child);
    } else if (!(low == -infinity && high == infinity && count == 1)) {
        PutChildRange(split, low, high, lowInclusive, highInclusive, child);
    }
    RecordSplit(list, fresh.release(), made);
}

// While ranges are deferred, the interval is only noted, and PutPendingRange must follow to put it
// into the split. There is one slot, so a second deferred range replaces the first.
void SkTreePMMLTranslator::PutChildRange(ScaleSplit* split, double low, double high, bool lowIncluded,
                                         bool highIncluded, int child) {
    if (fDeferRange) {
        fPendingRange = {split, child, low, high, lowIncluded, highIncluded};
        return;
    }
    split->PutSplit(new Range(low, high, lowIncluded, highIncluded), child);
}

// Completes a deferred PutChildRange once the child's predicate exists. If the predicate's own
// split holds just the same interval, its Range is used again in place of an equal new one.
void SkTreePMMLTranslator::PutPendingRange(const ScorePredicate* predicate) {
    const PendingRange pending = fPendingRange;
    // Cleared before anything else, so that a second call finds no split and does nothing.
    fPendingRange = {};
    if (pending.split == nullptr) return;
    const ScoreSplitVar* own = predicate != nullptr ? predicate->GetSplit() : nullptr;
    // The exact type is compared, so classes derived from ScaleSplit or Range are not shared and
    // get a Range of their own. The null test has to come first, as typeid on a null pointer's
    // target throws.
    if (own != nullptr && typeid(*own) == typeid(ScaleSplit)) {
        const ScaleSplit::Entries ranges = static_cast<const ScaleSplit*>(own)->GetSplitRanges();
        // With several ranges, or none, there is no single interval to compare.
        ScoreValueRange* range = ranges.size() == 1 ? ranges.front().first : nullptr;
        if (range != nullptr && typeid(*range) == typeid(Range)) {
            auto* held = static_cast<Range*>(range);
            const Range wanted(pending.low, pending.high, pending.lowIncluded, pending.highIncluded);
            if (held->IsSameInterval(wanted)) {
                pending.split->PutSplit(held->Share(), pending.child);
                return;
            }
        }
    }
    pending.split->PutSplit(new Range(pending.low, pending.high, pending.lowIncluded, pending.highIncluded), pending.child);
}

// Maps the categories from start to end, both included, to the child, each as a newly created
// value. Indexes outside the list are cut off, and start > end adds nothing. A null label is
// skipped but keeps its index, in line with GetIndexOfOrdinalValue.
void SkTreePMMLTranslator::PutCategories(DiscreteSplit* split, const ScoreDictVar* var, int start, int end, int child) const {
    const ScoreValueLabelSet* labels = var->GetValueLabels();
    if (labels == nullptr) return;
    const std::vector<ScoreValueLabel*>& categories = labels->GetAllValueLabels();
    for (int i = std::max(start, 0); i <= end && i < static_cast<int>(categories.size()); ++i) {
        const ScoreValue* value = categories[static_cast<size_t>(i)] != nullptr ? categories[static_cast<size_t>(i)]->GetValue() : nullptr;
        if (value == nullptr) continue;
        split->PutSplit(IsStringStorage(var) ? static_cast<ScoreValue*>(new StringValue(value->GetString()))
                                             : new NumericValue(value->GetDouble()),
                        child);
    }
}

// A nominal field puts each tested value as it is read. An ordinal field instead narrows a range
// of category indexes and puts it after the loop: with categories low, mid, high, the tests >= mid
// and < high give start = 1 and end = 1, so only mid goes to the child.
void SkTreePMMLTranslator::SetNodeDiscreteSplit(SplitList& list, DOMElement* holder, ScoreDictVar* var, int child,
                                                const std::string& field) {
    bool made = false;
    auto* split = static_cast<DiscreteSplit*>(FindSplit(list, field, ScoreSplitVar::DISCRETE_SPLIT, made));
    std::unique_ptr<DiscreteSplit> fresh;
    if (made) {
        fresh = std::make_unique<DiscreteSplit>(var);
        split = fresh.get();
    }
    const bool ordinal = var->GetMLevel() == ScoreDictVar::ORDINAL;
    int start = 0;
    int end = var->GetNumberOfCats() - 1;
    bool consistent = true;
    for (DOMElement* predicate = GetFirstChildElt(holder); predicate != nullptr; predicate = GetNextSiblingElt(predicate)) {
        if (!Named(predicate, Tags::XML_ELE_PREDICATE)) continue;
        if (ToString(GetAttributeForced(predicate, Tags::XML_ATT_FIELD)) != field) continue;
        const std::string op = ToString(GetAttributeForced(predicate, Tags::XML_ATT_OPERATOR));
        const bool hasValue = HasAttribute(predicate, Tags::XML_ATT_VALUE);
        const std::string value = ToString(GetAttribute(predicate, Tags::XML_ATT_VALUE));
        const bool missingTest = op == Tags::XML_VAL_OPERATOR_ISMISSING || op == Tags::XML_VAL_OPERATOR_ISNOTMISSING;
        if (missingTest && hasValue) RaiseMessage(VlmMessageId::kConflictingSetting, Tags::XML_ATT_VALUE, op);
        if (!hasValue && op == Tags::XML_VAL_OPERATOR_ISMISSING) {
            split->SetMissvalMap(child);
            continue;
        }
        if (!hasValue && op == Tags::XML_VAL_OPERATOR_ISNOTMISSING) {
            // For a nominal field start and end are never narrowed, so this maps every category to
            // the child.
            PutCategories(split, var, start, end, child);
            continue;
        }
        if (!hasValue) RaiseMessage(VlmMessageId::kMissingAttribute, Tags::XML_ATT_VALUE, Tags::XML_ELE_PREDICATE);
        if (value.empty()) {
            if (op != Tags::XML_VAL_OPERATOR_EQUAL) {
                RaiseMessage(VlmMessageId::kEmptyValueExpect, Tags::XML_ATT_OPERATOR, Tags::XML_VAL_OPERATOR_EQUAL);
            }
            // An empty text is ambiguous: it is an ordinary value if a string field lists an empty
            // category, and otherwise it stands for missing.
            bool emptyCategory = false;
            if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
                for (const ScoreValueLabel* label : Categories(var)) {
                    emptyCategory = emptyCategory || (label != nullptr && label->GetValue() != nullptr && label->GetValue()->GetString().empty());
                }
            }
            if (!emptyCategory) {
                split->SetMissvalMap(child);
                continue;
            }
        }
        if (!ordinal) {
            SetDiscreteSplitValue(var, split, value, child); // the operator is not consulted
            continue;
        }
        int from = 0;
        int to = 0;
        if (HandleOrdinalVariable(predicate, var, from, to) == kAllButOne) continue;
        start = std::max(start, from);
        end = std::min(end, to);
        if (value.empty() && start > end) consistent = false;
    }
    if (!consistent) RaiseMessage(VlmMessageId::kInvalidValueRange, var->GetName());
    if (ordinal) {
        // Called only for its check: PutCategories returns silently when there is no value list,
        // and the split would then lack its categories.
        Categories(var);
        PutCategories(split, var, start, end, child);
    }
    RecordSplit(list, fresh.release(), made);
}

// For a field without category values, the tested text is itself added as a category; otherwise it
// has to be one of the valid values. The dictionary receives a clone, since the split takes over
// the value itself.
void SkTreePMMLTranslator::SetDiscreteSplitValue(ScoreDictVar* var, DiscreteSplit* split, const std::string& text, int child) {
    std::unique_ptr<ScoreValue> value(var->GetVarType() == ScoreDictVar::STRING_VAR
                                          ? static_cast<ScoreValue*>(new StringValue(text))
                                          : new NumericValue(text));
    if (var->IsEmptyCateValues()) {
        var->AddScoreValueLabel(value->Clone(), text);
    } else if (!var->IsValidValue(value.get())) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValue, text, Tags::XML_ATT_VALUE);
    }
    split->PutSplit(value.release(), child);
}

// Returns the position of the first matching category, or -1. Numeric fields compare as numbers,
// so the text 1.0 finds the category 1; string fields need the identical text.
int SkTreePMMLTranslator::GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* var) {
    const std::vector<ScoreValueLabel*>& categories = Categories(var);
    const bool numeric = var->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    const double number = numeric ? NumericValue(text).GetDouble() : 0.0;
    for (size_t i = 0; i < categories.size(); ++i) {
        const ScoreValue* value = categories[i] != nullptr ? categories[i]->GetValue() : nullptr;
        if (value == nullptr) continue;
        if (numeric ? value->GetDouble() == number : value->GetString() == text) return static_cast<int>(i);
    }
    return -1;
}

// Translates a comparison into category indexes, taking the order of the value list as the order
// of the values. With four categories and the value at index 1, greaterThan gives 2 to 3, lessThan
// gives 0 to 0 and lessOrEqual 0 to 1. The value must be in the list, whatever the operator.
int SkTreePMMLTranslator::HandleOrdinalVariable(DOMElement* predicate, const ScoreDictVar* var, int& start, int& end) {
    const std::string value = ToString(GetAttributePresent(predicate, Tags::XML_ATT_VALUE));
    const std::string op = ToString(GetAttributeForced(predicate, Tags::XML_ATT_OPERATOR));
    const int i = GetIndexOfOrdinalValue(value, var);
    const int n = var->GetNumberOfCats();
    if (i < 0) RaiseMessage(VlmMessageId::kValueNotInValueList, value, var->GetName());
    if (op == Tags::XML_VAL_OPERATOR_GREATERTHAN) {
        // For the last category start becomes n, past end, which is an empty range that
        // PutCategories passes over.
        start = i + 1;
        end = n - 1;
        return kCategoryRange;
    }
    if (op == Tags::XML_VAL_OPERATOR_GREATEROREQUAL) {
        start = i;
        end = n - 1;
        return kCategoryRange;
    }
    if (op == Tags::XML_VAL_OPERATOR_LESSTHAN) {
        start = 0;
        // For the first category end becomes -1, again an empty range.
        end = i - 1;
        return kCategoryRange;
    }
    if (op == Tags::XML_VAL_OPERATOR_LESSOREQUAL) {
        start = 0;
        end = i;
        return kCategoryRange;
    }
    // With notEqual both indexes name the category that is excluded, so the caller has to look at
    // the returned kind before it uses them.
    start = end = i;
    if (op == Tags::XML_VAL_OPERATOR_EQUAL) return kOneCategory;
    if (op == Tags::XML_VAL_OPERATOR_NOTEQUAL) return kAllButOne;
    RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, var->GetName());
}

// Returns the texts of the field's categories without the excluded ones, in list order: A, B, C
// without B gives A, C. Each excluded text must be a valid value of the field.
std::vector<std::string> SkTreePMMLTranslator::Remove(const ScoreDictVar* var, const std::vector<std::string>& excluded) {
    for (const std::string& text : excluded) {
        if (!IsValidScoreValue(var, text)) RaiseMessage(VlmMessageId::kValueNotInValueList, text, var->GetName());
    }
    std::vector<std::string> texts;
    for (const ScoreValueLabel* label : Categories(var)) {
        if (label != nullptr && label->GetValue() != nullptr) texts.push_back(label->GetValue()->GetString());
    }
    for (const std::string& text : excluded) {
        for (std::string& category : texts) {
            if (category == text) {
                // Matches are blanked here and erased together afterwards, so the vector does not
                // change size while it is being walked. A category whose own text is empty is
                // erased with them.
                category.clear();
                break;
            }
        }
    }
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    return texts;
}

// Unlike the other split methods, this one finds the split by its position in the list and not by
// name. At position 0 an empty list gets a new split; the next child's set predicate at position 0
// then adds its values to that one. In a rule set a new split is made each time.
void SkTreePMMLTranslator::SetArrayDiscreteSplit(SplitList& list, DOMElement* element, ScoreDictVar* var, int child,
                                                 int position) {
    std::unique_ptr<DiscreteSplit> fresh;
    DiscreteSplit* split = nullptr;
    if (fRuleSet || list.size() < static_cast<size_t>(position) + 1) {
        fresh = std::make_unique<DiscreteSplit>(var);
        split = fresh.get();
    } else {
        ScoreSplitVar* held = list[static_cast<size_t>(position)];
        // Another kind of predicate may have filled this position, so the kind is checked before
        // the cast below, and then the field, as one split serves one field only.
        if (held == nullptr || held->GetSplitVarType() != ScoreSplitVar::DISCRETE_SPLIT) RaiseMessage(VlmMessageId::kUnexpectedError);
        if (held->GetSplitName() != var->GetName()) {
            RaiseMessage(VlmMessageId::kBothSplitVariables, var->GetName(), held->GetSplitName());
        }
        split = static_cast<DiscreteSplit*>(held);
    }
    const std::string op = ToString(GetAttributeForced(element, Tags::XML_ATT_BOOLEANOPERATOR));
    const DOMElement* array = GetChildByTagForced(element, Tags::XML_ELE_ARRAY);
    const XMLCh* xType = GetAttribute(array, Tags::XML_ATT_ARRAY_TYPE);
    const std::string type = ToString(xType);
    const std::vector<std::string> entries = GetArrayElements(array, xType);
    // The type of the array, not the storage of the field, decides whether the entries become
    // strings or numbers.
    const bool text = type == Tags::XML_VAL_ARRAY_TYPE_STRING;
    if (!text && type != Tags::XML_VAL_ARRAY_TYPE_REAL && type != Tags::XML_VAL_ARRAY_TYPE_INT) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, type, Tags::XML_ATT_ARRAY_TYPE, var->GetName());
    }
    if (op == Tags::XML_VORN_TRANFUNC_ISIN) {
        for (const std::string& entry : entries) {
            std::unique_ptr<ScoreValue> value(text ? static_cast<ScoreValue*>(new StringValue(entry)) : new NumericValue(entry));
            if (var->IsEmptyCateValues()) {
                // As in SetDiscreteSplitValue, the dictionary gets a clone and the split keeps the
                // original.
                var->AddScoreValueLabel(value->Clone(), entry);
            } else if (!var->IsValidValue(value.get())) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValue, entry, Tags::XML_ATT_VALUE);
            }
            split->PutSplit(value.release(), child);
        }
    } else if (op == Tags::XML_VORN_TRANFUNC_ISNOTIN) {
        // A split can only list accepted values, so isNotIn is stored as its complement. This
        // needs the field's value list, and Remove raises a message if there is none.
        for (const std::string& entry : Remove(var, entries)) {
            split->PutSplit(text ? static_cast<ScoreValue*>(new StringValue(entry)) : new NumericValue(entry), child);
        }
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, op, Tags::XML_ATT_OPERATOR, var->GetName());
    }
    // Asked before the release: the order in which a call's arguments are evaluated is unspecified.
    const bool made = fresh != nullptr;
    RecordSplit(list, fresh.release(), made);
}

} // namespace AkVelmoraScore_820
