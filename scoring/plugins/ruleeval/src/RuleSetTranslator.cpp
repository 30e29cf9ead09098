// The rule set translator: the document, the rule set models, their rules and the costs.
#include "ruleeval/RuleSetTranslator.h"

#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/TruePredicate.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;

namespace {

// The trace level of the translator's steps.
constexpr int kTraceLevelSteps = 1;
// The type named when a count is no number.
constexpr char kDoubleText[] = "double";
// What a compound rule without its predicate lacks.
constexpr char kPredicateText[] = "predicate";

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
using DOMNodeList = XERCES_CPP_NAMESPACE::DOMNodeList;

// Copies a node list into a vector, with a null list giving an empty one. The cast is unchecked,
// so the list must hold elements only, as a search by tag name does.
std::vector<DOMElement*> Elements(DOMNodeList* list) {
    std::vector<DOMElement*> out;
    const XMLSize_t count = list != nullptr ? list->getLength() : 0; // a walk of the subtree: read once
    for (XMLSize_t i = 0; i < count; ++i) out.push_back(static_cast<DOMElement*>(list->item(i)));
    return out;
}

// A null element matches no tag, so callers need not test for it.
bool Named(const DOMElement* element, const std::string& tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

// Deletes the split variables of a rule that is not kept.
void DeleteSplits(std::vector<ScoreSplitVar*>& splits) {
    // The list is emptied after the deletes, so a second call on it does nothing.
    for (ScoreSplitVar* split : splits) delete split;
    splits.clear();
}

} // namespace

RuleSetTranslator::RuleSetTranslator() : PMMLTranslator("") {}

// An absent attribute and an empty one both come back as an empty string, which the callers read
// as "not given".
std::string RuleSetTranslator::Given(const DOMElement* element, const std::string& name) {
    const XMLCh* text = GetAttribute(element, name);
    return text != nullptr && *text != 0 ? GetTranscoder()->transcodeTo(text) : std::string();
}

std::string RuleSetTranslator::Required(const DOMElement* element, const std::string& name) {
    return GetTranscoder()->transcodeTo(GetAttributeForced(element, name));
}

// Null gives an empty string too, which lets the cost reader treat a missing element and one
// without text alike.
std::string RuleSetTranslator::TextOf(const DOMElement* element) {
    const XMLCh* text = element != nullptr ? element->getTextContent() : nullptr;
    return text != nullptr ? GetTranscoder()->transcodeTo(text) : std::string();
}

// Builds a RuleSetModel from the document and hands it to the caller, who owns it. Null comes back
// when the document has no root element, holds no rule set model or contains a rule that is
// refused; other errors leave as a VlmException.
ScoreModel* RuleSetTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Enter:%s", "ParseFromTree");
    if (document == nullptr || document->getDocumentElement() == nullptr) {
        ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
        return nullptr;
    }
    auto model = std::make_unique<RuleSetModel>();
    // Must precede the parsing steps, because attribute and element texts are converted through
    // this transcoder.
    CreateTranscoder(encoding);
    DOMElement* root = document->getDocumentElement();
    // A VlmException leaves through the unique_ptr, which deletes the model under construction.
    ParseDataDictToModel(root, model.get());
    // Comes after the data dictionary, which the derived fields are built on.
    ParseTransDictToModel(root, model.get());
    if (!ParseRuleSetModelsToModel(document, model.get())) model.reset();
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
    return model.release();
}

void RuleSetTranslator::ParseDataDictToModel(DOMElement* root, RuleSetModel* model) {
    ScoreDictionary* data = ParseDictionary(GetChildByTagForced(root, Tags::XML_ELE_DATADICTIONARY), true);
    // The translator keeps a pointer to the dictionary it gives to the model: the target lookup
    // and the predicate parsers use it later.
    fpDictionary = data;
    model->SetScoreDictionary(data);
}

// The transformation dictionary is optional, and without one the model is left as it is.
void RuleSetTranslator::ParseTransDictToModel(DOMElement* root, RuleSetModel* model) {
    DOMElement* element = GetChildByTag(root, Tags::XML_ELE_TRANSFORMATION);
    if (element == nullptr) return;
    TransformationDictionary* derived = HandleTransformationDictionary(element, model->GetDictionary());
    if (derived == nullptr) return;
    derived->SetUpDerivedCaseRecord();
    model->SetTransformationScoreDictionary(derived);
}

// Reads everything below the dictionaries in a fixed order. The number of models comes first
// because later calls address a model by index; the target comes before the rule sets, whose
// scores are checked against its categories; the costs come last as they need both the target and
// the model type. False means no rule set model or a refused rule.
bool RuleSetTranslator::ParseRuleSetModelsToModel(DOMDocument* document, RuleSetModel* model) {
    const std::vector<DOMElement*> models = Elements(GetElementsByTagName(document, Tags::XML_ELE_RULESETMODEL));
    if (models.empty()) return false;
    model->SetNumberOfModels(static_cast<int>(models.size()));
    // The totals of the whole document are compared, so two models with one mining schema between
    // them raise the error.
    if (Elements(GetElementsByTagName(document, Tags::XML_ELE_MININGSCHEMA)).size() != models.size()) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_MININGSCHEMA, Tags::XML_ELE_RULESETMODEL);
    }
    ParseTargetVarToModel(models, model);
    // The first model alone decides the type, for the whole document.
    if (Given(models.front(), Tags::XML_ATT_RM_ALGOR_NAME) == Tags::XML_ATT_DL_ALGNAME) {
        model->SetModelType(RuleSetModel::kDecisionListModelType);
    }
    std::string scorable = Given(models.front(), Tags::XML_ATT_RM_IS_SCORABLE);
    // Lower case lets "FALSE" and "False" count as well. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == Tags::XML_VAL_FALSE) RaiseMessage(VlmMessageId::kElementFalse, Tags::XML_ATT_RM_IS_SCORABLE, Tags::XML_ELE_PMML);
    bool ok = true;
    const std::vector<DOMElement*> ruleSets = Elements(GetElementsByTagName(document, Tags::XML_ELE_RULESET));
    // The position of a rule set in document order serves as its model index, so the second rule
    // set fills model 1. The loop ends at the first rule set that is refused.
    for (size_t i = 0; i < ruleSets.size() && ok; ++i) ok = ParseRuleSetToModel(static_cast<int>(i), ruleSets[i], model);
    // The answer is not used: a document without costs is no error.
    ParseXMiscCostToModel(document, &model);
    if (ok) {
        // Output fields of the first rule set model: held by name in every result; the result
        // dictionary names them.
        OutputFieldSet outputs;
        outputs.Read(*this, models.front(), model->GetDictionary(), model->GetTransformationDictionary());
        model->SetOutputFields(outputs);
        // Without a result dictionary the model keeps the one it has.
        if (ScoreDictionary* named = outputs.MakeResultDictionary()) model->SetResultScoreDictionary(named);
    }
    return ok;
}

// Records target and predictors for each model by its index, and for the first model also sets up
// the target that the rest of the translation relies on.
void RuleSetTranslator::ParseTargetVarToModel(const std::vector<DOMElement*>& models, RuleSetModel* model) {
    for (size_t i = 0; i < models.size(); ++i) {
        const int index = static_cast<int>(i);
        std::vector<std::string> predictors;
        std::string target;
        for (DOMElement* field : Elements(GetElementsByTagName(models[i], Tags::XML_ELE_MININGFIELD))) {
            const std::string usage = Given(field, Tags::XML_ATT_MININGFIELD_USAGETYPE);
            // A field without a usage type counts as active, which is the PMML default. Fields
            // with a usage other than active or predicted are passed over.
            if (usage.empty() || usage == Tags::XML_ATT_MF_FUT_ACTIVE) {
                predictors.push_back(Required(field, Tags::XML_ATT_MININGFIELD_NAME));
            } else if (usage == Tags::XML_ATT_MF_FUT_PREDICTED) {
                target = Required(field, Tags::XML_ATT_MININGFIELD_NAME);
                model->SetTargetVarNameForModel(index, target);
                const ScoreDictVar* var = nullptr;
                if (model->GetDictionary() != nullptr) {
                    var = model->GetDictionary()->GetVar(target);
                } else if (model->GetTransformationDictionary() != nullptr) {
                    var = model->GetTransformationDictionary()->GetVar(target);
                }
                // A rule predicts one of the target's categories, so a continuous target is an
                // error. A target not found here skips this test; for the first model the lookup
                // below reports it.
                if (var != nullptr && var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
                    RaiseMessage(VlmMessageId::kContinuousTargetUnsupported, target);
                }
            }
        }
        if (i == 0) {
            fTargetName = target;
            // The categories, the rules' target and the costs all come from the first model's
            // target, which must be a data field with categories.
            fpTargetVar = fpDictionary != nullptr ? fpDictionary->GetVar(fTargetName) : nullptr;
            if (fpTargetVar == nullptr) RaiseMessage(VlmMessageId::kMissingVariable, fTargetName, Tags::XML_ELE_DATADICTIONARY);
            model->SetVarRole(fTargetName, ScoreModel::kRoleTarget);
            // SetUp answering false is reported as a target without its list of values. It has to
            // succeed before scores can be mapped to categories.
            if (!model->SetUp()) RaiseMessage(VlmMessageId::kRequiredValueList, fTargetName);
        }
        model->SetPredictorNameForModel(index, predictors);
    }
}

// A refused rule comes back as false, while an invalid attribute or selection method leaves as an
// exception.
bool RuleSetTranslator::ParseRuleSetToModel(int i, DOMElement* ruleSet, RuleSetModel* model) {
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Enter:%s", "ParseRuleSetToModel");
    ParseRuleSetAttributesToModel(i, ruleSet, model);
    ParseRuleSelectMethodsToModel(i, ruleSet, model);
    const bool ok = ParseRulesToModel(i, ruleSet, model);
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseRuleSetToModel");
    return ok;
}

double RuleSetTranslator::ReadCount(const std::string& text, const char* attribute, const std::string& element) const {
    const double count = VerifyDouble(text);
    // Counts are answered as whole numbers of type int: one that overflowed to infinity, or
    // that no int holds, is refused.
    if (!std::isfinite(count)) RaiseMessage(VlmMessageId::kInvalidValueOfType, text, kDoubleText);
    // The limits of a 32-bit int are exact as doubles, so the comparison is exact too: 2147483647
    // is accepted and 2147483648 refused. A fraction inside the range is returned as it stands.
    if (count < static_cast<double>(std::numeric_limits<int>::min()) ||
        count > static_cast<double>(std::numeric_limits<int>::max())) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, attribute, element);
    }
    return count;
}

// Each attribute is optional, and one that is not given leaves the model's own value untouched.
void RuleSetTranslator::ParseRuleSetAttributesToModel(int i, DOMElement* ruleSet, RuleSetModel* model) {
    const std::string tag = ToString(ruleSet->getTagName());
    const std::string records = Given(ruleSet, Tags::XML_ATT_RULESET_RECOUNT);
    if (!records.empty()) model->SetRecordCount(ReadCount(records, Tags::XML_ATT_RULESET_RECOUNT, tag), i);
    const std::string correct = Given(ruleSet, Tags::XML_ATT_RULESET_NBCORRECT);
    if (!correct.empty()) model->SetnbCorrect(ReadCount(correct, Tags::XML_ATT_RULESET_NBCORRECT, tag), i);
    const std::string score = Given(ruleSet, Tags::XML_ATT_RULESET_DEFAULTSCORE);
    // The model checks the score against the target's categories, which is why the target must
    // have been set up before.
    if (!score.empty() && !model->SetDefaultScore(score, i)) RaiseMessage(VlmMessageId::kValueNotInValueList, score, fTargetName);
    const std::string confidence = Given(ruleSet, Tags::XML_ATT_RULESET_DEFAULTCONF);
    if (!confidence.empty()) {
        const double number = VerifyDouble(confidence);
        if (number < 0.0) RaiseMessage(VlmMessageId::kNegativeValue, confidence, Tags::XML_ATT_RULESET_DEFAULTCONF);
        model->SetDefaultConfidence(number, i);
    }
}

// Collects the selection methods in document order. A criterion other than the three known ones is
// an error, and a rule set that names none gets an empty list.
void RuleSetTranslator::ParseRuleSelectMethodsToModel(int i, DOMElement* ruleSet, RuleSetModel* model) {
    std::vector<RuleSetModel::RuleSetMethod> methods;
    for (DOMElement* element : Elements(GetElementsByTagName(ruleSet, Tags::XML_ELE_RULESET_RULESELECMETHOD))) {
        const std::string criterion = GetTranscoder()->transcodeTo(GetAttribute(element, Tags::XML_ATT_RULESET_RULESELECMETHOD));
        if (criterion == Tags::XML_VAL_RULECRITERION_FIRSTHIT) {
            methods.push_back(RuleSetModel::kFirstHit);
        } else if (criterion == Tags::XML_VAL_RULECRITERION_WSUM) {
            methods.push_back(RuleSetModel::kWeightedSum);
        } else if (criterion == Tags::XML_VAL_RULECRITERION_WMAX) {
            methods.push_back(RuleSetModel::kWeightedMax);
        } else {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, criterion, Tags::XML_ATT_RULESET_RULESELECMETHOD,
                         Tags::XML_ELE_RULESET_RULESELECMETHOD);
        }
    }
    model->SetAllRuleSelectionMethods(methods, i);
}

bool RuleSetTranslator::ParseRulesToModel(int i, DOMElement* ruleSet, RuleSetModel* model) {
    // Rules directly below the rule set start with no guards; the list grows and shrinks as
    // compound rules are entered and left.
    Guards guards;
    return ParseRuleListToModel(i, ruleSet, model, guards);
}

// Walks the children in document order and calls itself for compound rules. With compound rule A
// holding compound rule B, a rule in B is compiled with guards A, B, and a rule that follows B
// inside A with A alone. Children that are no rules, such as a compound rule's own predicate, are
// passed over here.
bool RuleSetTranslator::ParseRuleListToModel(int i, DOMElement* parent, RuleSetModel* model, Guards& guards) {
    bool ok = true;
    for (DOMElement* child = GetFirstChildElt(parent); child != nullptr && ok; child = GetNextSiblingElt(child)) {
        if (Named(child, Tags::XML_ELE_RULESET_RULE_SIMPLE)) {
            ok = ParseSimpleRuleToModel(child, i, model, guards);
        } else if (Named(child, Tags::XML_ELE_RULESET_RULE_COMP)) {
            // The nested rules of a compound rule are tried only where its predicate is true: each
            // of them is compiled with the predicates of every compound rule around it, in
            // document order, so that the selection methods see them in their places.
            const std::unique_ptr<ScorePredicate> guard(ParseCompoundRulePredicate(child));
            // The list only borrows the predicate, which lives until the end of this block.
            // Compiled rules copy what they need from it, so none of them refers to it afterwards.
            guards.push_back(guard.get());
            ok = ParseRuleListToModel(i, child, model, guards);
            // Must happen before the predicate is deleted at the end of the block, and before the
            // next sibling is read, which this guard does not cover.
            guards.pop_back();
        }
    }
    return ok;
}

// Returns the first predicate among the children, owned by the caller; children after it are not
// read. Children that are no predicate leave the pointer null and the search goes on.
ScorePredicate* RuleSetTranslator::ParseCompoundRulePredicate(DOMElement* compoundRule) {
    for (DOMElement* child = GetFirstChildElt(compoundRule); child != nullptr; child = GetNextSiblingElt(child)) {
        std::unique_ptr<ScorePredicate> predicate;
        // The predicate's splits are read only to check it as a simple rule's predicate is checked.
        SplitList splits;
        try {
            if (Named(child, Tags::XML_ELE_COMPOUNDPREDICATE)) {
                predicate.reset(ParseCompoundPredicate(child, fpDictionary, nullptr, false));
                ParseCompPredToRule(child, 0, splits);
            } else if (Named(child, Tags::XML_ELE_PREDICATE)) {
                predicate.reset(ParsePredicate(child, fpDictionary, nullptr, false));
                ParseSimpPredToRule(GetAttributeForced(child, Tags::XML_ATT_FIELD), compoundRule, 0, splits);
            } else if (Named(child, Tags::XML_ELE_SETPREDICATE)) {
                predicate.reset(ParseSetPredicate(child, fpDictionary, nullptr));
                ParseSetPredToRule(GetAttributeForced(child, Tags::XML_ATT_FIELD), child, 0, splits);
            } else if (Named(child, Tags::XML_ELE_TRUE)) {
                // True and False name no field, so there are no splits to check for them.
                predicate.reset(new TruePredicate());
            } else if (Named(child, Tags::XML_ELE_FALSE)) {
                predicate.reset(new FalsePredicate());
            }
        } catch (const VlmException&) {
            // The splits are plain pointers, so they have to be deleted by hand when an error
            // passes through as well as on the normal way below.
            DeleteSplits(splits);
            throw;
        }
        DeleteSplits(splits);
        if (predicate != nullptr) return predicate.release();
    }
    // Reached when no child is a predicate. The function relies on RaiseMessage not returning, as
    // no value follows it.
    RaiseMessage(VlmMessageId::kRequiredIn, kPredicateText, Tags::XML_ELE_RULESET_RULE_COMP);
}

// Creates the rule from its attributes alone; predicates, score distribution and extensions are
// added by ParseSimpleRuleToModel. The caller owns the result, and the unique_ptr deletes it if a
// number turns out invalid.
SimpleRule* RuleSetTranslator::ParseSimpleRuleAttributes(DOMElement* element) {
    auto rule = std::make_unique<SimpleRule>(Given(element, Tags::XML_ATT_CLUSTERING_ID));
    rule->SetScoreValue(GetTranscoder()->transcodeTo(GetAttributePresent(element, Tags::XML_ATT_SCORE)));
    const std::string tag = ToString(element->getTagName());
    const std::string records = Given(element, Tags::XML_ATT_RULESET_RECOUNT);
    // Without the attribute the count stays as the rule was constructed, so the later choice of
    // the divisor asks for the attribute and not for the count.
    if (!records.empty()) rule->SetRecordCount(ReadCount(records, Tags::XML_ATT_RULESET_RECOUNT, tag));
    const std::string correct = Given(element, Tags::XML_ATT_RULESET_NBCORRECT);
    if (!correct.empty()) rule->SetnbCorrect(ReadCount(correct, Tags::XML_ATT_RULESET_NBCORRECT, tag));
    // Absent confidence and weight are 0 here, not the schema's 1.
    const std::string confidence = Given(element, Tags::XML_ATT_SIMPLERULE_CONF);
    rule->SetRuleConfidence(confidence.empty() ? 0.0 : VerifyDouble(confidence));
    const std::string weight = Given(element, Tags::XML_ATT_SIMPLERULE_WEIGHT);
    rule->SetRuleWeight(weight.empty() ? 0.0 : VerifyDouble(weight));
    return rule.release();
}

// Reads one simple rule in two forms: AddPredicateToRule compiles it for evaluation, and
// AddSimpleRule stores the descriptive SimpleRule. Until that last step the rule belongs to the
// unique_ptr, and its splits must be deleted by hand on each way out.
bool RuleSetTranslator::ParseSimpleRuleToModel(DOMElement* element, int i, RuleSetModel* model, const Guards& guards) {
    std::unique_ptr<SimpleRule> rule(ParseSimpleRuleAttributes(element));
    // A string score that is no target category has nothing to predict; a number that is no
    // category of a numeric target counts for category 0.
    if (model->RuleCategoryIndex(rule->GetScoreValue()) < 0) {
        RaiseMessage(VlmMessageId::kValueNotInValueList, rule->GetScoreValue(), fTargetName);
    }
    // Score distribution shares: count / the rule's truncated record count (1 when that is 0);
    // without a record count, count / the sum of the rule's distribution counts.
    double divisor = 1.0;
    // Distribution counts of 30 and 10 without a record count give the divisor 40 and shares of
    // 0.75 and 0.25; with a record count of 50 the shares are 0.6 and 0.2. A record count given as
    // 0 keeps the divisor 1, so the counts themselves become the shares.
    if (Given(element, Tags::XML_ATT_RULESET_RECOUNT).empty()) {
        divisor = 0.0;
        for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
            // The sum needs its own pass over the children, because the main loop below computes
            // each share as soon as it meets the element.
            if (Named(child, Tags::XML_ELE_SCOREDISTRIBUTION)) divisor += VerifyDouble(Required(child, Tags::XML_ATT_RECORDCOUNT));
        }
    } else if (rule->GetRecordCount() != 0) {
        divisor = rule->GetRecordCount();
    }
    SplitList splits;
    bool ok = true;
    bool hasPredicate = false;
    const std::string tag = ToString(element->getTagName());
    // The block exists for the splits: predicate and rule are held by unique_ptr and are deleted
    // without help.
    try {
        for (DOMElement* child = GetFirstChildElt(element); child != nullptr && ok; child = GetNextSiblingElt(child)) {
            std::unique_ptr<ScorePredicate> predicate;
            bool isPredicate = true;
            if (Named(child, Tags::XML_ELE_COMPOUNDPREDICATE)) {
                predicate.reset(ParseCompoundPredicate(child, fpDictionary, nullptr, false));
                // The new predicate is already held by its pointer here, so raising the error does
                // not leak it.
                if (hasPredicate) RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_PREDICATE, tag);
                ok = ParseCompPredToRule(child, 0, splits);
                hasPredicate = true;
            } else if (Named(child, Tags::XML_ELE_PREDICATE)) {
                predicate.reset(ParsePredicate(child, fpDictionary, nullptr, false));
                if (hasPredicate) RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_PREDICATE, tag);
                ok = ParseSimpPredToRule(GetAttributeForced(child, Tags::XML_ATT_FIELD), element, static_cast<int>(splits.size()), splits);
                hasPredicate = true;
            } else if (Named(child, Tags::XML_ELE_SETPREDICATE)) {
                predicate.reset(ParseSetPredicate(child, fpDictionary, nullptr));
                if (hasPredicate) RaiseMessage(VlmMessageId::kMoreThanOne, Tags::XML_ELE_PREDICATE, tag);
                ok = ParseSetPredToRule(GetAttributeForced(child, Tags::XML_ATT_FIELD), child, static_cast<int>(splits.size()), splits);
                hasPredicate = true;
            } else if (Named(child, Tags::XML_ELE_TRUE)) {
                predicate.reset(new TruePredicate());
            } else if (Named(child, Tags::XML_ELE_FALSE)) {
                predicate.reset(new FalsePredicate());
            } else {
                isPredicate = false;
                // Score distributions and extensions describe the rule and add no condition to it;
                // other children are ignored.
                if (Named(child, Tags::XML_ELE_SCOREDISTRIBUTION)) ParseScoreDistToRule(rule.get(), child, divisor);
                if (Named(child, Tags::XML_ELE_EXTENSION)) ParseRuleExtToRule(rule.get(), child);
            }
            // The release passes ownership to the model, which deletes the predicate even if it
            // refuses it. The model copies the rule's ID, score, confidence and weight in this
            // call, so those had to be read before the loop.
            if (isPredicate && predicate != nullptr) ok = model->AddPredicateToRule(i, rule.get(), predicate.release(), guards);
        }
    } catch (const VlmException&) {
        DeleteSplits(splits);
        throw;
    }
    // A refused rule is no exception, so the catch block does not see it and the splits are
    // deleted here.
    if (!ok) {
        DeleteSplits(splits);
        return false;
    }
    // From here on the rule holds the splits, so they must not be deleted in this function any
    // more.
    rule->SetSplitVar(splits);
    rule->SetTargetVariableName(fTargetName);
    model->AddSimpleRule(rule.release(), i);
    return true;
}

void RuleSetTranslator::ParseScoreDistToRule(SimpleRule* rule, DOMElement* element, double divisor) {
    if (rule == nullptr || element == nullptr) return;
    const double count = VerifyDouble(Required(element, Tags::XML_ATT_RECORDCOUNT));
    const std::string text = GetTranscoder()->transcodeTo(GetAttributePresent(element, Tags::XML_ATT_VALUE));
    std::unique_ptr<ScoreValue> value;
    // The value takes the type of the target, so that it can be compared with the target's
    // categories; for a numeric target the text must be a valid number.
    if (fpTargetVar != nullptr && fpTargetVar->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
        value = std::make_unique<NumericValue>(VerifyDouble(text));
    } else {
        value = std::make_unique<StringValue>(text);
    }
    // The divisor is 0 when the distribution counts add up to 0; the share is then 0 instead of
    // the result of a division by zero.
    rule->AddValuePercent(value.release(), divisor != 0.0 ? count / divisor : 0.0);
}

// Reads one extension of a rule. Unknown names are ignored, and a value that is not one of the
// expected texts leaves the rule unchanged.
void RuleSetTranslator::ParseRuleExtToRule(SimpleRule* rule, DOMElement* element) {
    if (rule == nullptr || element == nullptr) return;
    const std::string name = Given(element, Tags::XML_ATT_EXT_NAME);
    const std::string value = Given(element, Tags::XML_ATT_EXT_VALUE);
    if (name == Tags::XML_ATT_EXT_NAME_VALUE_LABEL) {
        if (!value.empty()) rule->SetRuleLabel(value);
    } else if (name == Tags::XML_ATT_EXT_NAME_VALUE_DISABLED) {
        if (value == Tags::XML_ATT_EXT_VALUE_VALUE_TRUE) rule->SetDisabled(true);
    } else if (name == Tags::XML_ATT_EXT_NAME_VALUE_DIRECTION) {
        if (value == Tags::XML_ATT_EXT_VALUE_VALUE_DIRECTION_DOWN) rule->SetSearchDirection(SimpleRule::kDown);
        if (value == Tags::XML_ATT_EXT_VALUE_VALUE_DIRECTION_UP) rule->SetSearchDirection(SimpleRule::kUp);
    }
}

// True means that cost entries were found and handed to the model, even if none of them matched a
// category. The model type and the target must be known by now.
bool RuleSetTranslator::ParseXMiscCostToModel(DOMDocument* document, RuleSetModel** model) {
    if (document == nullptr || model == nullptr || *model == nullptr) return false;
    // For a decision list the cost entries are not read at all, so invalid ones raise no error
    // either.
    if ((*model)->GetModelType() == RuleSetModel::kDecisionListModelType) return false;
    const std::vector<DOMElement*> entries = GetCostListFromModel(document->getDocumentElement());
    if (entries.empty()) return false;
    RuleSetModel::CostMap costs;
    HandleMisclassificationCost(entries, costs);
    (*model)->SetMisclassificationCost(costs);
    return true;
}

// Takes the entries of the first extension that has some and does not join those of several
// extensions. The older element name is tried only where the current one finds nothing.
std::vector<RuleSetTranslator::DOMElement*> RuleSetTranslator::GetCostListFromModel(DOMElement* root) {
    for (DOMElement* extension : Elements(GetElementsByTagName(root, Tags::XML_ELE_EXTENSION))) {
        std::vector<DOMElement*> entries = Elements(GetElementsByTagName(extension, Tags::XML_ELE_MISCLASSIFICATIONCOST));
        if (entries.empty()) entries = Elements(GetElementsByTagName(extension, Tags::XML_ELE_MISCLASSIFICATIONCOST_OLD));
        if (!entries.empty()) return entries;
    }
    return {};
}

// Works in two steps: first all entries are read and checked, then they are grouped by the
// target's categories. Entries A/B 5, A/C 2 and A/B 9 give category A the costs B 5 and C 2. An
// entry whose row is no category is dropped, but its numbers have been checked by then.
void RuleSetTranslator::HandleMisclassificationCost(const std::vector<DOMElement*>& entries, RuleSetModel::CostMap& costs) {
    struct Entry {
        std::string row;
        std::string column;
        double cost;
    };
    std::vector<Entry> read;
    for (DOMElement* entry : entries) {
        // Row, column and cost are found by position, as the first three child elements; their tag
        // names are not looked at.
        DOMElement* row = GetFirstChildElt(entry);
        DOMElement* column = GetNextSiblingElt(row);
        DOMElement* cost = GetNextSiblingElt(column);
        // An entry needs its row, column and a cost text; nothing beyond the entry is read.
        const std::string costText = TextOf(cost);
        // Tested before row and column are used below: a third child element implies the first
        // two.
        if (cost == nullptr || costText.empty()) RaiseMessage(VlmMessageId::kNoChildElement, ToString(entry->getTagName()));
        read.push_back({GetValueString(row->getTextContent(), GetAttribute(row, Tags::XML_ATT_COST_TYPE)),
                        GetValueString(column->getTextContent(), GetAttribute(column, Tags::XML_ATT_COST_TYPE)),
                        VerifyDouble(costText)});
    }
    const ScoreValueLabelSet* labels = fpTargetVar != nullptr ? fpTargetVar->GetValueLabels() : nullptr;
    // Without categories there is nothing to group by, and the map stays empty.
    if (labels == nullptr) return;
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        if (label == nullptr || label->GetValue() == nullptr) continue;
        // This key must be formed exactly as GetValueString forms the keys of the entries, since
        // the two are compared as strings.
        const std::string category = CategoryKey(*label->GetValue());
        std::map<std::string, double> row;
        for (const Entry& entry : read) {
            if (entry.row == category) row.emplace(entry.column, entry.cost); // the first entry wins
        }
        // A category without entries gets no row, so the map need not hold every category.
        if (!row.empty()) costs.emplace(category, row);
    }
}

// Turns the text of a row or column into the key used for a category, led by the element's type
// attribute. A type other than the three known ones is an error.
std::string RuleSetTranslator::GetValueString(const XMLCh* text, const XMLCh* type) {
    const std::string typeText = type != nullptr ? GetTranscoder()->transcodeTo(type) : std::string();
    const std::string value = text != nullptr ? GetTranscoder()->transcodeTo(text) : std::string();
    if (typeText == Tags::XML_VAL_COST_TYPE_TEXT) {
        // Text cannot name a category of a target that is not a string field, so such an entry is
        // reported as a conflict.
        if (fpTargetVar == nullptr || fpTargetVar->GetVarType() != ScoreDictVar::STRING_VAR) {
            RaiseMessage(VlmMessageId::kValueConflictsWithVariable, typeText, Tags::XML_ATT_COST_TYPE, fTargetName);
        }
        // The text is used unchanged, so it must match the category character by character, blanks
        // included.
        return value;
    }
    // Numbers are keyed as the model keys its numeric categories, so that distinct numbers keep
    // distinct keys.
    if (typeText == Tags::XML_VAL_COST_TYPE_DOUBLE) return NumericCategoryKey(VerifyDouble(value));
    if (typeText == Tags::XML_VAL_COST_TYPE_INTEGER) return NumericCategoryKey(VerifyInt(value));
    RaiseMessage(VlmMessageId::kInvalidAttributeValue, typeText, Tags::XML_ATT_COST_TYPE);
}

} // namespace AkVelmoraScore_820
