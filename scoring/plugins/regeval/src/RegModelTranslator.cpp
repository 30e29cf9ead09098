/*
 * Builds a RegModel from a whole PMML document, or a RegMiningModel from a regression embedded in
 * a parent model, walking a Xerces DOM tree. For a document the order is fixed: data dictionary,
 * derived fields, mining schema, then the model element with its target, tables and outputs, since
 * each step looks up fields that earlier ones defined. An embedded model skips the dictionaries
 * and works on its parent's. The translator's own dictionary pointers and version text carry this
 * state between steps, and unusable models are refused through RaiseMessage.
 */
#include "regeval/RegModelTranslator.h"

#include "regeval/RegMiningModel.h"
#include "regeval/RegModel.h"
#include "regeval/RegTable.h"

#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

// The "isScorable" value that refuses a model (compared in any letter case).
constexpr char kFalseText[] = "false";
constexpr char kParseFromTree[] = "ParseFromTree";
constexpr char kParseEmbedded[] = "ParseEmbeddedRegressionTable";

// The output features a regression table may name, by code (ResultVar::GetFeature).
const char* FeatureName(int feature) {
    switch (feature) {
    case ScoreResultField::RF_PREDICTED_VALUE: return XML_ATT_VAL_MINING_PREDICTEDVALUE;
    case ScoreResultField::RF_PREDICTED_DISPLAY_VALUE: return XML_ATT_VAL_MINING_PREDICTEDDispVALUE;
    case ScoreResultField::RF_PROBABILITY: return XML_ATT_VAL_MINING_PROBABILITY;
    case ScoreResultField::RF_RESIDUAL: return XML_ATT_VAL_MINING_RESIDUAL;
    case ScoreResultField::RF_STANDARD_ERROR: return XML_ATT_VAL_MINING_STANDARDERROR;
    case ScoreResultField::RF_CLUSTER_ID: return XML_ATT_VAL_MINING_CLUSTERID;
    case ScoreResultField::RF_CLUSTER_AFFINITY: return XML_ATT_VAL_MINING_CLUSTERAFFINITY;
    case ScoreResultField::RF_ENTITY_ID: return XML_ATT_VAL_MINING_ENTITYID;
    case ScoreResultField::RF_ENTITY_AFFINITY: return XML_ATT_VAL_MINING_ENTITYIDAFFINITY;
    case ScoreResultField::RF_WARNING: return XML_ATT_VAL_MINING_WARNING;
    case ScoreResultField::RF_RULE_VALUE: return XML_ATT_VAL_MINING_RULEVALUE;
    case ScoreResultField::RF_STANDARD_DEVIATION: return XML_ATT_VAL_MINING_STANDARDDEVIATION;
    // Empty text, not null: ParseRegressionTable compares a std::string with the result, which a
    // null pointer would break.
    default: return "";
    }
}

// A mining-model member whose function name fails this test gets one derived from its target or
// output field.
bool IsKnownFunction(const std::string& name) { return name == XML_VAL_MT_REGRESS || name == XML_VAL_RM_FUNC_NAME_C; }

bool OneOf(const std::string& method, std::initializer_list<const char*> accepted) {
    // An absent normalisation attribute suits every list. SetRegressionModel relies on this when
    // it passes an empty method to ask whether the number of tables alone is acceptable.
    if (method.empty()) return true;
    return std::any_of(accepted.begin(), accepted.end(), [&](const char* m) { return method == m; });
}

// The owned tables of a reading in progress, handed over at the end.
std::vector<RegTable*> Release(std::vector<std::unique_ptr<RegTable>>& tables) {
    std::vector<RegTable*> out;
    // Space is reserved up front so that push_back cannot throw after release() has given up a
    // table, which would leak it. The caller owns the returned pointers.
    out.reserve(tables.size());
    for (auto& table : tables) out.push_back(table.release());
    tables.clear();
    return out;
}

} // namespace

// The transcoder is made once, so encoding matters only while none exists; a later call with
// another encoding gets the one already there.
VelmoraTranscoder* RegModelTranslator::GetVelmoraTranscoder(const std::string& encoding) {
    if (GetTranscoder() == nullptr) CreateTranscoder(encoding);
    return GetTranscoder();
}

BaseTranslator::DOMElement* RegModelTranslator::GetRootElement(DOMDocument* document) {
    return document != nullptr ? document->getDocumentElement() : nullptr;
}

// The translator and the member share the parent's dictionary from here on, so categories that
// FillCateValuesToDataDict adds while reading the member's tables also appear in the parent's
// fields.
void RegModelTranslator::SetDataDirectionaryFromMiningModel(ScoreDictionary* dictionary, RegMiningModel* model) {
    if (dictionary == nullptr || model == nullptr) return;
    fpDataDictionary = dictionary;
    model->SetScoreDictionary(dictionary);
}

void RegModelTranslator::SetTransformDirectionaryFromMiningModel(TransformationDictionary* dictionary,
                                                                 RegMiningModel* model) {
    if (dictionary == nullptr || model == nullptr) return;
    fpTransformDictionary = dictionary;
    model->SetTransformationScoreDictionary(dictionary);
}

ScoreModel* RegModelTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kParseFromTree);
    if (document == nullptr) return nullptr;
    GetVelmoraTranscoder(encoding);
    DOMElement* root = GetRootElement(document);
    DOMElement* modelElement = GetChildByTagForced(root, XML_ELE_REGMODEL);
    // Must be set before SetScoreDictVars, whose usage-type check depends on the document's
    // version.
    fVersionText = ToString(GetAttribute(root, XML_ATT_VERSION));
    // Held by unique_ptr until the last step, so an exception in any step frees the half-built
    // model.
    auto model = std::make_unique<RegModel>();
    SetVerionInfo(root, model.get());
    SetDataDirectionary(root, model.get());
    SetTransformDirectionary(root, modelElement, model.get());
    SetScoreDictVars(modelElement, model.get());
    SetRegressionModel(modelElement, model.get());
    log->TraceText(1, "Exit:%s", kParseFromTree);
    return model.release();
}

// Takes the version of the first Application element found; when there is none, or its version is
// empty, the model's version info stays as it was.
void RegModelTranslator::SetVerionInfo(DOMElement* element, RegModel* model) {
    const DOMNodeList* applications = GetElementsByTagName(element, XML_ELE_APPLICATION);
    if (applications == nullptr || applications->getLength() == 0) return;
    const auto* application = dynamic_cast<const DOMElement*>(applications->item(0));
    const std::string version = application != nullptr ? ToString(GetAttribute(application, XML_ATT_VERSION)) : "";
    if (!version.empty()) model->SetVersionInfo(new VersionInfo(version));
}

void RegModelTranslator::SetDataDirectionary(DOMElement* root, RegModel* model) {
    DOMElement* dictionary = GetChildByTag(root, XML_ELE_DATADICTIONARY);
    if (dictionary == nullptr) return;
    fpDataDictionary = ParseDictionary(dictionary, false);
    model->SetScoreDictionary(fpDataDictionary);
}

void RegModelTranslator::SetTransformDirectionary(DOMElement* root, DOMElement* modelElement, RegModel* model) {
    // Derived fields exist from PMML 3 on.
    const std::string version = ToString(GetAttribute(root, XML_ATT_VERSION));
    if (!IsPMMLVersion3Or4(version)) return;
    // The document's derived fields and the model's LocalTransformations are both in scope.
    try {
        std::unique_ptr<TransformationDictionary> derived(
            HandleModelTransformations(root, modelElement, model->GetDictionary()));
        if (derived) {
            // Set-up comes before either pointer is stored: if it throws, unique_ptr frees the
            // dictionary and neither the translator nor the model is left pointing at it.
            derived->SetUpDerivedCaseRecord();
            // Kept as a plain pointer before ownership goes to the model, because
            // CheckPredictorNames and the output fields look derived names up here later.
            fpTransformDictionary = derived.get();
            model->SetTransformationScoreDictionary(derived.release());
        }
    } catch (const VlmException&) {
        // The model is read without derived fields; a predictor that needs one is refused
        // when the tables are read (CheckPredictorNames).
    }
}

void RegModelTranslator::SetScoreDictVars(DOMElement* modelElement, RegModel* model) {
    DOMElement* schema = GetChildByTag(modelElement, XML_ELE_MININGSCHEMA);
    if (schema == nullptr) return;
    for (DOMElement* field = GetFirstChildElt(schema); field != nullptr; field = GetNextSiblingElt(field)) {
        if (IsEqual(field->getTagName(), XML_ELE_EXTENSION)) continue;
        ParseMiningFieldToDictVar(field, model);
    }
}

void RegModelTranslator::ParseMiningFieldToDictVar(DOMElement* miningField, RegModel* model) {
    const DOMElemUtility reader(this, GetTranscoder());
    const std::string name = reader.GetAttributeToString(miningField, XML_ATT_MININGFIELD_NAME, true);
    // A name the data dictionary does not define is passed over without a refusal here; if a table
    // uses it as a predictor, CheckPredictorNames decides.
    if (name.empty() || fpDataDictionary == nullptr) return;
    ScoreDictVar* field = fpDataDictionary->GetVar(name);
    if (field == nullptr) return;

    const std::string usage = reader.GetAttributeToString(miningField, XML_ATT_MININGFIELD_USAGETYPE, false);
    CheckUsageType(usage, fVersionText);
    // A missing usage type counts as active, the PMML default, so the field becomes a predictor.
    // Usage types that pass the check but are neither active nor predicted leave the field with no
    // role.
    ScoreModel::VarRole role = ScoreModel::kRoleNone;
    if (usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE) {
        role = ScoreModel::kRolePredictor;
    } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
        role = ScoreModel::kRoleTarget;
    }
    model->SetVarRole(name, role);

    const std::string replacement = reader.GetAttributeToString(miningField, XML_ATT_MININGFIELD_MISSREPLACE, false);
    const int level = field->GetMLevel();
    // Only a field with a level from continuous to nominal gets a replacement. The comparison
    // depends on the order of the level codes.
    if (replacement.empty() || level < ScoreDictVar::CONTINUOUS || level > ScoreDictVar::NOMINAL) return;
    // A numeric field's replacement must be a number: unreadable text is refused (260151)
    // rather than replaced by some number.
    std::unique_ptr<ScoreValue> value;
    if (field->GetVarType() == ScoreDictVar::STRING_VAR) {
        value = std::make_unique<StringValue>(replacement);
    } else {
        value = std::make_unique<NumericValue>(VerifyDouble(replacement));
    }
    auto* stats = new VarStats();
    stats->SetMissingReplacement(value.get());
    field->SetVarStats(stats);
    // One field with a replacement is enough to switch the policy of the whole model.
    model->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
}

// The target is settled before the combination check, which needs its level and category count,
// and the tables are built only once that check has passed. Predictor names can be checked only
// after the tables have recorded them.
void RegModelTranslator::SetRegressionModel(DOMElement* modelElement, RegModel* model) {
    const DOMElemUtility reader(this, GetTranscoder());
    std::string function;
    // A failed read of the required attribute is reported again with the names of both the
    // attribute and the element.
    try {
        function = reader.GetAttributeToString(modelElement, XML_ATT_RM_FUNC_NAME, true);
    } catch (const VlmException&) {
        RaiseMessage(kMissingAttribute, XML_ATT_RM_FUNC_NAME, XML_ELE_REGMODEL);
    }
    model->SetFunctionName(function);

    std::string scorable = reader.GetAttributeToString(modelElement, XML_ATT_RM_IS_SCORABLE, false);
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII text can produce.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == kFalseText) RaiseMessage(kElementFalse, XML_ATT_RM_IS_SCORABLE, XML_ELE_PMML);

    std::string targetName = reader.GetAttributeToString(modelElement, XML_ATT_TAGFIELDNAME, false);
    // Kept because SetTargetScoreDictVar may replace an empty name with the one from the mining
    // schema, while the refusal quotes what the document gave.
    const std::string given = targetName;
    if (!SetTargetScoreDictVar(modelElement, targetName, model)) RaiseMessage(kVariableValidationFailed, given);
    model->SetTargetFieldName(targetName);

    const std::string method = reader.GetAttributeToString(modelElement, XML_ATT_NORMMATHOD, false);
    model->SetNormalizationMethod(method);

    const unsigned long n = reader.GetNodeListLength(modelElement, XML_ELE_REGTABLE, false);
    if (!ValidCombinations(function, method, n, model)) {
        // A normalisation of two tables (logit, say) over the tables of a target that many
        // tables suit: the refusal names the normalisation and the number of tables.
        constexpr unsigned long kTwoTables = 2;
        // With logit over three tables of a three-category nominal target, the pair fails for 3
        // but passes for 2, and three tables pass with no method. So the method and the count
        // disagree, and the message says so. If either probe fails, the general refusal follows.
        const bool twoTableMethod = n > kTwoTables && ValidCombinations(function, method, kTwoTables, model) &&
                                    ValidCombinations(function, std::string(), n, model);
        if (twoTableMethod) {
            RaiseMessage(kCountMismatchOfElement, method, XML_ATT_NORMMATHOD, std::to_string(n), XML_ELE_REGTABLE,
                         XML_ELE_REGMODEL);
        }
        RaiseMessage(kErrorInProcess, XML_ELE_REGMODEL);
    }
    const ScoreDictVar* target = model->GetTargetVar();
    if (target != nullptr && target->GetMLevel() == ScoreDictVar::ORDINAL) model->SetTargetAsOrdinal(true);

    model->SetRegressionTables(ReadTables(modelElement, model, true));
    CheckPredictorNames(model);
    // A regression's prediction passes through its Target (bounds, rescaling, cast).
    TargetRescale rescale;
    // targetName is the resolved name by now, so a model that names its target only in the mining
    // schema still finds its Target element.
    rescale.Read(*this, modelElement, targetName);
    model->SetTargetRescale(rescale);
    // Output fields: their values are held by name in every result; the result dictionary
    // names them for the callers that lay out outputs before scoring.
    OutputFieldSet outputs;
    outputs.Read(*this, modelElement, fpDataDictionary, fpTransformDictionary);
    model->SetOutputFields(outputs);
    if (ScoreDictionary* named = outputs.MakeResultDictionary()) model->SetResultScoreDictionary(named);
}

// Builds one table per RegressionTable element, in document order, and lets each add categories to
// the data dictionary. Tables stay in unique_ptrs until all are read, so one that fails to parse
// frees those before it. The caller owns the returned pointers.
std::vector<RegTable*> RegModelTranslator::ReadTables(DOMElement* element, RegModel* model, bool recordNames) {
    const DOMElemUtility reader(this, GetTranscoder());
    std::vector<std::unique_ptr<RegTable>> tables;
    // The list's length read once and its items in order: each is otherwise a walk of the model.
    const DOMNodeList* list = reader.GetDOMNodeList(element, XML_ELE_REGTABLE, false);
    const XMLSize_t n = list != nullptr ? list->getLength() : 0;
    for (XMLSize_t i = 0; i < n; ++i) {
        tables.push_back(std::make_unique<RegTable>(this, GetTranscoder(), static_cast<DOMElement*>(list->item(i))));
        if (fpDataDictionary != nullptr) FillCateValuesToDataDict(fpDataDictionary, tables.back().get());
        // Embedded models pass false: their predictor names are not recorded, and
        // CheckPredictorNames is not run on them.
        if (!recordNames) continue;
        for (const RegTablePredictor* predictor : tables.back()->GetAllPredictors()) {
            for (const std::string& name : predictor->GetPredictorName()) model->AddPredictorVarName(name);
        }
    }
    return Release(tables);
}

void RegModelTranslator::CheckPredictorNames(const RegModel* model) const {
    // A field that neither dictionary defines could never be read: refused here rather than
    // scored as if it were absent.
    for (const std::string& name : model->GetPredictorVarNames()) {
        // Either dictionary is enough: a derived field is normally absent from the data dictionary
        // and still passes.
        const bool data = fpDataDictionary != nullptr && fpDataDictionary->GetVar(name) != nullptr;
        const bool derived = fpTransformDictionary != nullptr && fpTransformDictionary->GetVar(name) != nullptr;
        if (!data && !derived) RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
    }
}

// Reconciles two sources of the target: the model's attribute, passed in targetName, and the field
// the mining schema marked as predicted. If only one is given, it is used; an attribute alone must
// name a field of the data dictionary, which then gets the target role. If neither is given, or
// the two differ, the result is false. On success targetName holds the agreed name.
bool RegModelTranslator::SetTargetScoreDictVar(DOMElement* modelElement, std::string& targetName, RegModel* model) {
    DOMElement* targets = GetChildByTag(modelElement, XML_ELE_TARGETS);
    if (targets != nullptr && fpDataDictionary != nullptr) HandleTargets(targets, fpDataDictionary);
    const ScoreDictVar* target = model->GetTargetVar();
    const std::string current = target != nullptr ? target->GetName() : std::string();
    if (targetName.empty()) {
        if (current.empty()) return false;
        targetName = current;
    } else if (current.empty()) {
        if (fpDataDictionary == nullptr || fpDataDictionary->GetVar(targetName) == nullptr) return false;
        model->SetVarRole(targetName, ScoreModel::kRoleTarget);
    } else if (targetName != current) {
        return false;
    }
    // Must precede the validation below, which refuses a target with no categories.
    FillTargetCategoriesFromTables(modelElement, model);
    return ValidTargetScoreDictVar(model);
}

// Gives a nominal or ordinal target that lists no values the categories its tables name: tables
// for "yes" and "no" supply those two. A target that already lists values keeps its list
// unchanged.
void RegModelTranslator::FillTargetCategoriesFromTables(DOMElement* modelElement, const RegModel* model) {
    const ScoreDictVar* target = model->GetTargetVar();
    if (target == nullptr || fpDataDictionary == nullptr) return;
    ScoreDictVar* field = fpDataDictionary->GetVar(target->GetName());
    // A null field is given the continuous level, so the next test returns before the field is
    // dereferenced.
    const int level = field != nullptr ? field->GetMLevel() : ScoreDictVar::CONTINUOUS;
    if ((level != ScoreDictVar::NOMINAL && level != ScoreDictVar::ORDINAL) || !field->IsEmptyCateValues()) return;
    for (DOMElement* table = GetFirstChildElt(modelElement); table != nullptr; table = GetNextSiblingElt(table)) {
        if (!IsEqual(table->getTagName(), XML_ELE_REGTABLE)) continue;
        const std::string category = ToString(GetAttribute(table, XML_ATT_PC_TARGET_CAT));
        if (category.empty()) continue;
        // A text the field's type cannot hold is refused here (260151), as in a Value list.
        std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(field, category));
        // A category named by two tables is labelled once (the second value is deleted).
        if (value != nullptr) field->AddScoreValueLabel(value.release(), category);
    }
}

bool RegModelTranslator::ValidTargetScoreDictVar(const RegModel* model) {
    const ScoreDictVar* target = model->GetTargetVar();
    return target != nullptr && target->GetNumberOfCats() > 0;
}

// Decides whether function, normalisation, number of tables and target fit together. Regression
// takes exactly one table. Classification needs a target: an ordinal one accepts any number of
// tables from 1 up, a nominal one two, or three and more. It only reads its arguments, so
// SetRegressionModel can call it again with other values to find the reason for a refusal.
bool RegModelTranslator::ValidCombinations(const std::string& function, const std::string& method,
                                           unsigned long tables, const RegModel* model) {
    if (function.empty() || tables == 0) return false;
    if (function == XML_VAL_MT_REGRESS) {
        return tables == 1 &&
               OneOf(method, {XML_VAL_NONE, XML_VAL_SOFTMAX, XML_VAL_LINKFUNCTION_LOGIT, XML_VORN_TRANFUNC_EXP,
                              XML_VAL_LINKFUNCTION_PROBIT, XML_VAL_LINKFUNCTION_CLOGLOG, XML_VAL_LINKFUNCTION_LOGLOG,
                              XML_VAL_LINKFUNCTION_CAUCHIT});
    }
    if (function != XML_VAL_RM_FUNC_NAME_C) return false;
    const ScoreDictVar* target = model->GetTargetVar();
    if (target == nullptr) return false;
    if (target->GetMLevel() == ScoreDictVar::ORDINAL) {
        // Softmax and simplemax are left out for ordered categories; ComputeClsSimpleMax would
        // answer an ordinal target with missing values only.
        return OneOf(method, {XML_VAL_NONE, XML_VAL_LINKFUNCTION_LOGIT, XML_VAL_LINKFUNCTION_PROBIT,
                              XML_VAL_LINKFUNCTION_CAUCHIT, XML_VAL_LINKFUNCTION_CLOGLOG, XML_VAL_LINKFUNCTION_LOGLOG});
    }
    if (target->GetMLevel() != ScoreDictVar::NOMINAL) return false;
    if (tables == 2) {
        return OneOf(method, {XML_VAL_NONE, XML_VAL_SOFTMAX, XML_VAL_LINKFUNCTION_LOGIT, XML_VAL_LINKFUNCTION_PROBIT,
                              XML_VAL_LINKFUNCTION_CAUCHIT, XML_VAL_LINKFUNCTION_CLOGLOG, XML_VAL_LINKFUNCTION_LOGLOG});
    }
    constexpr int kMinCategoriesForMany = 3;
    // A single table for a nominal target also ends here and fails. Three tables over a target
    // with two categories are refused as well, since both counts must reach three. The scalar
    // links are valid for two tables only, simplemax for three or more only.
    return tables >= 3 && target->GetNumberOfCats() >= kMinCategoriesForMany &&
           OneOf(method, {XML_VAL_NONE, XML_VAL_SOFTMAX, XML_VAL_SIMPLEMAX});
}

void RegModelTranslator::FillCateValuesToDataDict(ScoreDictionary* dictionary, const RegTable* table) const {
    if (dictionary == nullptr || table == nullptr) return;
    for (const RegTablePredictor* predictor : table->GetAllPredictors()) {
        if (predictor->GetPredictorType() != RegTablePredictor::kCategoricalPredictor) continue;
        const std::vector<std::string>& names = predictor->GetPredictorName();
        // A predictor naming several fields has no single field to which its category could be
        // added.
        if (names.size() != 1 || names[0].empty()) continue;
        ScoreDictVar* field = dictionary->GetVar(names[0]);
        // A field whose values are already listed is left alone, so this never extends a Value
        // list from the document.
        if (field == nullptr || !field->IsEmptyCateValues()) continue;
        const std::string& category = predictor->GetPredictorValueOfName();
        if (category.empty()) continue;
        ScoreValue* value = nullptr;
        // A category that does not convert is dropped here, while FillTargetCategoriesFromTables
        // lets the same exception out and so refuses the model.
        try {
            value = CarefullyMakeVarValue(field, category);
        } catch (const VlmException&) {
            continue;  // a category the field cannot hold is skipped
        }
        if (value != nullptr) field->AddScoreValueLabel(value, field->GetName());
    }
}

ScoreModel* RegModelTranslator::ParseFromTree(DOMElement* element, ScoreModel* parent, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kParseFromTree);
    // Folds a null parent and a parent without a dictionary into one test, so parent can be
    // dereferenced after the return below.
    ScoreDictionary* data = parent != nullptr ? parent->GetDictionary() : nullptr;
    if (data == nullptr || element == nullptr) return nullptr;
    TransformationDictionary* derived = parent->GetTransformationDictionary();
    const ScoreDictVar* parentTarget = parent->GetTargetVar();
    ScoreDictionary* parentResults = parent->GetResultDictionary();

    GetVelmoraTranscoder(encoding);
    auto member = std::make_unique<RegMiningModel>();
    // The shared dictionaries must be in place before the tables are read, because reading them
    // fills categories through fpDataDictionary.
    SetDataDirectionaryFromMiningModel(data, member.get());
    SetTransformDirectionaryFromMiningModel(derived, member.get());
    SetVerionInfo(element, member.get());
    SetRegressionModelFromMiningModel(element, member.get(), parentTarget, parentResults);
    log->TraceText(1, "Exit:%s", kParseFromTree);
    return member.release();
}

// Finds what the member's tables describe by trying three sources in turn: the member's own output
// fields, the parent's result dictionary, and the parent's target. The first one present decides,
// and the others are ignored. With none of them, no tables are read.
void RegModelTranslator::SetRegressionModelFromMiningModel(DOMElement* element, RegMiningModel* member,
                                                           const ScoreDictVar* parentTarget,
                                                           ScoreDictionary* parentResults) {
    const DOMElemUtility reader(this, GetTranscoder());
    const std::string function = reader.GetAttributeToString(element, XML_ATT_RM_FUNC_NAME, false);
    // An absent or empty attribute leaves the member's current setting alone, for the function
    // here and the normalisation below.
    if (!function.empty()) member->SetFunctionName(function);
    const std::string method = reader.GetAttributeToString(element, XML_ATT_NORMMATHOD, false);
    if (!method.empty()) member->SetNormalizationMethod(method);

    if (ScoreDictionary* own = ParseResultDictionary(element)) {
        member->SetResultScoreDictionary(own);
        ParseRegressionTable(element, own, member);
    } else if (parentResults != nullptr) {
        // Set only in this branch, where the dictionary belongs to the parent rather than being
        // parsed for the member.
        member->SetNotRemoResDictFlag(true);
        member->SetResultScoreDictionary(parentResults);
        ParseRegressionTable(element, parentResults, member);
    } else if (parentTarget != nullptr) {
        if (!IsKnownFunction(member->GetFunctionName())) {
            // A continuous target means regression; any other level means classification.
            member->SetFunctionName(parentTarget->GetMLevel() == ScoreDictVar::CONTINUOUS ? XML_VAL_MT_REGRESS
                                                                                         : XML_VAL_RM_FUNC_NAME_C);
        }
        member->SetVarRole(parentTarget->GetName(), ScoreModel::kRoleTarget);
        ParseEmbeddedRegressionTable(element, member, parentTarget->GetName());
    }
}

// Ties each table to one output field before building it. The table's feature attribute selects
// the field, and the field may in turn supply the member's function, its target and the table's
// category. A table that matches no field is still built and kept.
void RegModelTranslator::ParseRegressionTable(DOMElement* element, ScoreDictionary* outputs, RegMiningModel* member) {
    const DOMElemUtility reader(this, GetTranscoder());
    std::vector<std::unique_ptr<RegTable>> tables;
    const DOMNodeList* list = reader.GetDOMNodeList(element, XML_ELE_REGTABLE, false);
    const XMLSize_t n = list != nullptr ? list->getLength() : 0; // a walk of the model: read once
    for (XMLSize_t i = 0; i < n; ++i) {
        auto* tableElement = static_cast<DOMElement*>(list->item(i));
        const std::string feature = reader.GetAttributeToString(tableElement, XML_ATT_VAL_MINING_FEATURE, false);
        const ResultVar* matched = nullptr;
        int matchedFeature = ScoreResultField::RF_NONE;
        for (const std::string& name : outputs->GetVarNames()) {
            const auto* output = dynamic_cast<const ResultVar*>(outputs->GetVar(name));
            if (output == nullptr) continue;
            const int code = output->GetFeature();
            // Relies on the order of the feature codes: one outside these two ends is never
            // matched, even by a table without a feature attribute.
            if (code < ScoreResultField::RF_PREDICTED_VALUE || code > ScoreResultField::RF_STANDARD_DEVIATION) continue;
            // The first suitable output in the dictionary's name order wins. A table asking for
            // the probability passes over a predicted value listed earlier, while a table with no
            // feature takes the first output in range.
            if (feature.empty() || feature == FeatureName(code)) {
                matched = output;
                matchedFeature = code;
                break;
            }
        }
        if (matched != nullptr) {
            // The first matched table settles the function; once the name is known, later tables
            // leave it alone.
            if (!IsKnownFunction(member->GetFunctionName())) {
                member->SetFunctionName(matched->GetMLevel() == ScoreDictVar::CONTINUOUS ? XML_VAL_MT_REGRESS
                                                                                        : XML_VAL_RM_FUNC_NAME_C);
            }
            // Other features, such as a residual or a standard error, describe the prediction and
            // do not make their output field the target.
            if (matchedFeature == ScoreResultField::RF_PREDICTED_VALUE ||
                matchedFeature == ScoreResultField::RF_PROBABILITY) {
                member->SetVarRole(matched->GetName(), ScoreModel::kRoleTarget);
            }
        }
        tables.push_back(std::make_unique<RegTable>(this, GetTranscoder(), tableElement));
        // A table without a category of its own is labelled with the name of its output field.
        if (tables.back()->GetTargetCategory().empty() && matched != nullptr) {
            tables.back()->SetTargetCategory(matched->GetName());
        }
        FillCateValuesToDataDict(fpDataDictionary, tables.back().get());
    }
    member->SetRegressionTables(Release(tables));
}

void RegModelTranslator::ParseEmbeddedRegressionTable(DOMElement* element, RegMiningModel* member,
                                                      const std::string& targetName) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", kParseEmbedded);
    std::vector<RegTable*> tables = ReadTables(element, member, false);
    for (RegTable* table : tables) {
        // Tables without a category take the target's name, as a regression's single table usually
        // has none.
        if (table->GetTargetCategory().empty()) table->SetTargetCategory(targetName);
    }
    // With no tables found, the member's tables are left untouched; otherwise the raw pointers
    // from ReadTables pass to the member.
    if (!tables.empty()) member->SetRegressionTables(tables);
    ScoringLog::GetInstance()->TraceText(1, "Exit:%s", kParseEmbedded);
}

} // namespace AkVelmoraScore_820
