// The document route, the document head, the model kind dispatch, the target and the order in
// which a GeneralRegressionModel document is read.
#include "genregeval/GeneralRegressionTranslator.h"

#include "genregeval/BLRModel.h"
#include "genregeval/CLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/GZLRModel.h"
#include "genregeval/LRModel.h"
#include "genregeval/MLRModel.h"
#include "genregeval/OGZLRModel.h"
#include "genregeval/ORModel.h"
#include "genregeval/RegressionModel.h"
#include "genregeval/RegressionTranslator.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VORNModelTags.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <cctype>
#include <memory>

namespace AkVelmoraScore_820 {

namespace {

using namespace PMMLModelTags;
using namespace VlmMessageId;

// These texts are compared with std::string equality, so case and spelling must match exactly:
// "MultinomialLogistic" is no known model type and is refused. The text "false" is the exception,
// because the attribute it is compared with is lower-cased first.
constexpr char kConditionalLogistic[] = "conditionalLogistic";
constexpr char kContrastLogistic[] = "x-contrastLogistic";
constexpr char kMultinomialLogistic[] = "multinomialLogistic";
constexpr char kRegression[] = "regression";
constexpr char kGeneralLinear[] = "generalLinear";
constexpr char kGeneralizedLinear[] = "generalizedLinear";
constexpr char kCoxRegression[] = "CoxRegression";
constexpr char kOrdinalMultinomial[] = "ordinalMultinomial";
constexpr char kBinomial[] = "binomial";
constexpr char kClassification[] = "classification";
constexpr char kIdentityLink[] = "identity";
constexpr char kDistributionAttribute[] = "distribution";
constexpr char kFalseText[] = "false";
constexpr char kEndTimeAttribute[] = "endTimeVariable";
constexpr char kCoxHazardExtension[] = "X-BaseCumHazardTables";

// Under a multinomial, general linear or generalized linear model type, these names leave the
// choice of kind to the distribution or the function name. The ordinal branch does not use this
// test.
bool IsGeneralizedProcedure(const std::string& name) { return name == "GZLM" || name == "GEE" || name == "GLMM"; }

// For these names the link function is not looked at, whereas an unknown name with a link other
// than the identity becomes a generalized linear model.
bool IsGeneralLinearProcedure(const std::string& name) {
    return name == "Halvek" || name == "mixedLinear" || name == "ALM";
}

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

} // namespace

GeneralRegressionTranslator::GeneralRegressionTranslator() : PMMLTranslator("") {}
GeneralRegressionTranslator::~GeneralRegressionTranslator() = default;

GenRegVersionClass GeneralRegressionTranslator::ClassifyVersion(const std::string& version) {
    // Every 4.n and 4.n.m is read as 4.x: the later 4 versions and their revisions only add to
    // the GeneralRegressionModel vocabulary this reader knows.
    switch (ClassifyPMMLVersion(version)) {
    case kPMMLVersion3:
        return kGenRegVersion3;
    case kPMMLVersion4:
        return kGenRegVersion4;
    // Whatever is neither class 3 nor class 4 ends here, and ParseFromTree then refuses the
    // document.
    default:
        return kGenRegVersionUnrecognised;
    }
}

// The model type picks the branch, then the procedure name, and last the distribution, function
// name or link. For example, "generalizedLinear" with "GZLM" and the function "classification"
// gives kGenRegGeneralized and sets continuousTarget to false. An unknown model type raises
// instead of returning.
int GeneralRegressionTranslator::ChooseModelKind(const std::string& modelType, GenRegVersionClass versionClass,
                                                 const std::string& modelName, const std::string& distribution,
                                                 const std::string& functionName, const std::string& linkFunction,
                                                 bool& continuousTarget) {
    // Set before any return, so a true left by an earlier call or by the caller cannot matter. The
    // generalized returns are the ones that can turn it to false.
    continuousTarget = true;
    // ParseFromTree raises on an unrecognised version before it gets here, so for its call this is
    // true. For another caller with such a version, the multinomial and linear types are mapped by
    // type alone and the procedure name is ignored.
    const bool recognised = versionClass != kGenRegVersionUnrecognised;
    if (modelType == kMultinomialLogistic) {
        if (!recognised) return kGenRegMultinomial;
        if (modelName == kContrastLogistic) return kGenRegBinaryLogistic;
        if (modelName == kConditionalLogistic) return kGenRegConditionalLogistic;
        if (IsGeneralizedProcedure(modelName)) {
            // A binomial distribution means two outcomes, which the generalized linear model
            // scores as a category target. "GEE" with "binomial" therefore leads to GZLRModel,
            // while "GEE" with any other distribution text leads to MLRModel.
            if (distribution == kBinomial) {
                continuousTarget = false;
                return kGenRegGeneralized;
            }
            return kGenRegMultinomialGeneralized;
        }
        return kGenRegMultinomial;
    }
    if (modelType == kRegression) return kGenRegLinearRegression;
    // Both types share one branch, so the procedure name outweighs the type: "generalLinear" with
    // "GZLM" is read as generalized, and "generalizedLinear" with "ALM" as general linear.
    if (modelType == kGeneralLinear || modelType == kGeneralizedLinear) {
        if (!recognised) return kGenRegGeneralLinear;
        if (IsGeneralizedProcedure(modelName)) {
            continuousTarget = functionName != kClassification;
            return kGenRegGeneralized;
        }
        if (IsGeneralLinearProcedure(modelName)) return kGenRegGeneralLinear;
        if (modelName == "Plenth") return kGenRegCox;
        // This is the one way to the extended Cox kind; the model type "CoxRegression" gives
        // kGenRegCox whatever the name.
        if (modelName == "Dravon") return kGenRegCoxExtended;
        // A procedure this reader does not know by name: a general linear model has no link, so
        // a link other than the identity means a generalized linear model. Read as a general
        // linear model, another writer's logit or log model would score its linear predictor.
        if (!linkFunction.empty() && linkFunction != kIdentityLink) {
            // An unknown name with the link "logit" and the function "classification" gives a
            // generalized model with a category target; with "regression" the target stays
            // continuous. An empty link counts as none and falls through to the general linear
            // kind.
            continuousTarget = functionName != kClassification;
            return kGenRegGeneralized;
        }
        return kGenRegGeneralLinear;
    }
    if (modelType == kCoxRegression) return kGenRegCox;
    if (modelType == kOrdinalMultinomial) {
        // The match is on "GZLM" alone, so "GEE" or "GLMM" gives kGenRegOrdinal here. The choice
        // also decides the later steps: the plain kind reads the ordinal link and offset, the
        // generalized kind the generalized linear attributes.
        return modelName == "GZLM" ? kGenRegOrdinalGeneralized : kGenRegOrdinal;
    }
    // No return follows, so this relies on RaiseMessage throwing.
    RaiseMessage(kInvalidAttributeValueIn, modelType, XML_ATT_RM_MODEL_TYPE, XML_ELE_REGRESSMODEL);
}

// Returns a new object that the caller must own. The pairing of kind and class is a contract:
// ParseFromTree uses static_cast to GZLRModel and CoxRegModel on the strength of the kind, and the
// contrast matrix reader expects BLRModel for the binary logistic kind. Change a class here and
// those casts must change too.
RegressionModel* GeneralRegressionTranslator::CreateModel(int modelKind, const std::string& modelTypeText) {
    switch (modelKind) {
    case kGenRegMultinomial:
    case kGenRegMultinomialGeneralized:
        return new MLRModel();
    case kGenRegGeneralLinear:
        return new GLRModel();
    case kGenRegLinearRegression:
        return new LRModel();
    case kGenRegConditionalLogistic:
        return new CLRModel();
    case kGenRegBinaryLogistic:
        return new BLRModel();
    case kGenRegOrdinal:
        return new ORModel();
    case kGenRegGeneralized:
        return new GZLRModel();
    case kGenRegOrdinalGeneralized:
        return new OGZLRModel();
    case kGenRegCox:
        // Both Cox kinds share one class and differ here in the constructor's number;
        // ParseFromTree treats them alike through its cox flag.
        return new CoxRegModel(26);
    case kGenRegCoxExtended:
        return new CoxRegModel(27);
    default:
        RaiseMessage(kInvalidAttributeValueIn, modelTypeText, XML_ATT_RM_MODEL_TYPE, XML_ELE_REGRESSMODEL);
    }
}

// Returns a model the caller owns, or throws. The steps share one GenRegReading, whose model and
// dictionary pointers are borrowed, and many depend on what an earlier one stored there, so their
// order is part of the logic.
ScoreModel* GeneralRegressionTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Trace()->TraceText(1, "Entry:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    DOMElement* root = document == nullptr ? nullptr : document->getDocumentElement();
    // A null document and a document without a root element are refused with the same message, so
    // root is not null from here on.
    if (root == nullptr) RaiseMessage(kMissingNode, XML_ELE_PMML);

    // A root with this tag is handed over whole to the other translator, and none of the steps
    // below applies to it.
    if (IsEqual(root->getTagName(), VORNModelTags::XML_ELE_VORNML)) {
        RegressionTranslator older;
        return older.ParseFromTree(document, "");
    }

    GenRegReading reading;
    reading.root = root;

    // Document head.
    reading.versionText = ToString(GetAttributeForced(root, XML_ATT_VERSION));
    // Stored on the translator before the version check, so it holds the text of a refused
    // document as well.
    fVersionText = reading.versionText;
    reading.versionClass = ClassifyVersion(reading.versionText);
    // A version whose vocabulary this reader does not know is refused by its version: read
    // without the 4.x settings, a logit or log model would score its linear predictor.
    if (reading.versionClass == kGenRegVersionUnrecognised) {
        RaiseMessage(kUnsupportedValue, reading.versionText, XML_ATT_VERSION);
    }
    reading.modelElement = GetChildByTag(root, XML_ELE_REGRESSMODEL);
    if (reading.modelElement == nullptr) RaiseMessage(kMissingNode, XML_ELE_REGRESSMODEL);
    DOMElement* modelElement = reading.modelElement;
    try {
        reading.targetName = ToString(GetAttributeForced(modelElement, XML_ATT_RM_TARGET_VAR));
        // Set after the read, so a missing attribute that throws leaves the flag alone.
        // ReadTargetVariable uses it to decide whether to compare the name with the mining
        // schema's target or to take that target's name.
        reading.targetNameRead = true;
    } catch (const VlmException&) {
        // Optional: the mining schema names the target.
        Trace()->TraceText(2, "PMML version is :%s", reading.versionText.c_str());
    }
    std::string scorable = ToString(GetAttribute(modelElement, XML_ATT_RM_IS_SCORABLE));
    // Makes "FALSE" and "False" count as false. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // text.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == kFalseText) RaiseMessage(kElementFalse, XML_ATT_RM_IS_SCORABLE, XML_ELE_PMML);
    reading.modelTypeText = ToString(GetAttributeForced(modelElement, XML_ATT_RM_MODEL_TYPE));

    // Dispatch: a non-empty algorithm name names the procedure even when the model name differs.
    std::string modelName = ToString(GetAttribute(modelElement, XML_ATT_RM_ALGOR_NAME));
    // When both names are empty, the type and the link decide: "generalLinear" with the link "log"
    // is then read as a generalized linear model.
    if (modelName.empty()) modelName = ToString(GetAttribute(modelElement, XML_ATT_RM_MODEL_NAME));
    reading.modelKind = ChooseModelKind(reading.modelTypeText, reading.versionClass, modelName,
                                        ToString(GetAttribute(modelElement, kDistributionAttribute)),
                                        ToString(GetAttribute(modelElement, XML_ATT_RM_FUNC_NAME)),
                                        ToString(GetAttribute(modelElement, XML_ATT_RM_NAME_LINKFUNCTION)),
                                        reading.continuousTarget);
    Trace()->TraceText(2, "The Model Type is %d.", reading.modelKind);
    const int kind = reading.modelKind;
    const bool cox = kind == kGenRegCox || kind == kGenRegCoxExtended;

    // The model owns the dictionaries and the version information once given them; any failure
    // from here on deletes it with everything it owns.
    std::unique_ptr<RegressionModel> model(CreateModel(kind, reading.modelTypeText));
    // A borrowed pointer through which the reading steps reach the model; the unique_ptr stays the
    // owner until the final release.
    reading.model = model.get();
    // A generalized linear model of a two-category target scores the first category's
    // probability and predicts a category.
    if (kind == kGenRegGeneralized && !reading.continuousTarget) {
        static_cast<GZLRModel*>(model.get())->SetBinaryTarget(true);
    }

    if (kind == kGenRegOrdinal) ReadOrdinalLink(reading);

    reading.dataDict = ParseDictionary(GetChildByTagForced(root, XML_ELE_DATADICTIONARY), true);
    // Handed over directly after parsing, so a later raise frees it with the model. The pointer in
    // reading remains usable for the following steps.
    model->SetScoreDictionary(reading.dataDict);

    if (DOMElement* targets = GetChildByTag(modelElement, XML_ELE_TARGETS)) {
        // A failed target reading leaves partial labels on the target; refuse the model.
        if (!HandleTargets(targets, reading.dataDict)) RaiseMessage(kBuildModelFailed);
    }

    if (reading.versionClass == kGenRegVersion4) ReadVersion4Attributes(reading);
    ReadModelDF(reading);

    // Derived fields: the document's TransformationDictionary and the model's own
    // LocalTransformations (which PMML 4.1 allows in every model), both in scope.
    {
        // Held here until the case record is set up, so a failure in that call does not leak the
        // dictionary. A null result means there are no derived fields, and lookups then use the
        // data dictionary alone.
        std::unique_ptr<TransformationDictionary> derived(
            HandleModelTransformations(root, modelElement, reading.dataDict));
        if (derived) {
            derived->SetUpDerivedCaseRecord();
            // Must be taken before release(), after which derived holds null.
            reading.transformDict = derived.get();
            model->SetTransformationScoreDictionary(derived.release());
        }
    }

    reading.miningSchema = GetChildByTag(modelElement, XML_ELE_MININGSCHEMA);
    // Runs before the null check below, so reading.miningSchema may still be null inside this
    // call.
    if (kind == kGenRegOrdinal) ReadOrdinalOffset(reading);
    if (reading.miningSchema == nullptr) {
        RaiseMessage(kMissingElementIn, XML_ELE_MININGSCHEMA, XML_ELE_PMML);
    }

    // Has to precede CheckTarget, which needs both the target that the mining schema gives the
    // model and the settled target name.
    ReadTargetVariable(reading);
    CheckTarget(reading);
    ReadParameterList(reading);
    ReadLeadingExtensions(reading);
    if (cox) ReadBaseCumHazardTables(reading);
    if (kind == kGenRegGeneralized || kind == kGenRegOrdinalGeneralized) ReadGeneralizedLinearAttributes(reading);

    AddParameters(reading);
    model->SetVersionInfo(new VersionInfo(reading.versionText));

    ReadPredictorLists(reading);
    if (kind == kGenRegGeneralized && !reading.continuousTarget) ReadModelledCategory(reading);
    // Setup runs when the parameters, the predictor lists and any modelled category have been
    // read, and before the matrices; FinishSetup completes the model after them.
    if (!model->Setup()) RaiseMessage(kBuildModelFailed);
    ReadMatrices(reading);

    if (cox) {
        // The baseline tables and the end time variable are tested after the last reading step for
        // matrices, and a Cox model lacking either is refused with a message naming what is
        // missing.
        CheckCoxBaseline(reading);
        if (reading.coxBaseline.tables.empty()) {
            RaiseMessage(kMissingAttributeOfIn, kCoxHazardExtension, XML_ELE_EXTENSION, XML_ELE_REGRESSMODEL);
        }
        if (static_cast<CoxRegModel*>(model.get())->GetEndTimeVariableName().empty()) {
            RaiseMessage(kMissingAttribute, kEndTimeAttribute, XML_ELE_REGRESSMODEL);
        }
    }

    // A model whose tables cannot be completed would score nonsense; refuse it like Setup.
    if (!model->FinishSetup()) RaiseMessage(kBuildModelFailed);
    // A continuous prediction passes through its Target (bounds, rescaling, cast).
    if (const ScoreDictVar* target = model->GetTargetVar()) {
        TargetRescale rescale;
        rescale.Read(*this, modelElement, target->GetName());
        model->SetTargetRescale(rescale);
    }
    // Output fields: held by name in the results of every model kind; the result dictionary
    // names them for the callers that lay out outputs before scoring.
    {
        OutputFieldSet outputs;
        outputs.Read(*this, modelElement, reading.dataDict, reading.transformDict);
        model->SetOutputFields(outputs);
        // A null result leaves the model without a result dictionary, which is not an error.
        if (ScoreDictionary* named = outputs.MakeResultDictionary()) model->SetResultScoreDictionary(named);
    }
    Trace()->TraceText(1, "Exit:%s", "ParseFromTree");
    // Ownership passes to the caller here. Any step that can throw belongs before this line, while
    // the unique_ptr still cleans up.
    return model.release();
}

// Parses the mining schema into the model and reconciles its target with the name read from the
// document. If the attribute says "y" and the schema's target is "z", the document is refused; on
// return reading.targetName equals the target's own name.
void GeneralRegressionTranslator::ReadTargetVariable(GenRegReading& reading) {
    RegressionModel* model = reading.model;
    // The document head refused a document without a mining schema.
    ParseMiningSchema(reading.miningSchema, reading.dataDict, reading.transformDict, model,
                      reading.transformDict != nullptr);
    const ScoreDictVar* target = model->GetTargetVar();
    if (target == nullptr) RaiseMessage(kMissingTarget);
    if (reading.targetNameRead) {
        if (reading.targetName != target->GetName()) {
            RaiseMessage(kDuplicateVariable, reading.targetName, XML_ELE_DATADICTIONARY);
        }
    } else {
        reading.targetName = target->GetName();
    }
}

// Holds the target's measurement level and category count against the model kind. It throws on a
// mismatch and otherwise just records whether the target has a single category.
void GeneralRegressionTranslator::CheckTarget(GenRegReading& reading) {
    const int kind = reading.modelKind;
    const ScoreDictVar* target = reading.model->GetTargetVar();
    if (target == nullptr) RaiseMessage(kMissingTarget);
    const std::string& name = reading.targetName;
    const ScoreDictVar::MeasureLevel level = target->GetMLevel();
    reading.oneCategoryTarget = false;
    if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) {
        const ScoreValueLabelSet* labels = target->GetValueLabels();
        if (labels != nullptr) {
            // True for exactly one label; an empty label set gives false, as do two or more.
            reading.oneCategoryTarget = labels->Size() == 1;
        } else if (kind != kGenRegCox && kind != kGenRegCoxExtended) {
            // The Cox kinds are exempt: their categorical target may come without a value list.
            RaiseMessage(kRequiredValueList, name);
        }
    }
    if (kind == kGenRegGeneralized) {
        if (!reading.continuousTarget) {
            // Under the generalized kind, a category target with three values is refused, and so
            // is an ordinal or nominal target when a continuous one is expected.
            if (target->GetNumberOfCats() != 2) RaiseMessage(kRequireTwo, XML_ELE_VALUE, name);
        } else if (level != ScoreDictVar::CONTINUOUS) {
            RaiseMessage(kRequireVariableAttribute, name, XML_VAL_OT_CONTINUOUS, XML_ATT_DATAFIELD_OPTYPE);
        }
    } else if (kind == kGenRegBinaryLogistic) {
        if (target->GetNumberOfCats() != 2) RaiseMessage(kRequireTwo, XML_ELE_VALUE, name);
    }
}

// The data dictionary is searched first, so a data field hides a derived field of the same name.
// Null means that neither dictionary has the name.
ScoreDictVar* GeneralRegressionTranslator::LookUpVariable(GenRegReading& reading, const std::string& name,
                                                          bool marking) {
    ScoreDictVar* var = reading.dataDict == nullptr ? nullptr : reading.dataDict->GetVar(name);
    if (var != nullptr || reading.transformDict == nullptr) return var;
    // The mark is set as soon as the data dictionary has no such name, before the derived field is
    // looked up. With marking false the model is left untouched.
    if (marking && reading.model != nullptr) reading.model->SetNeedDerivedPredictor(true);
    return reading.transformDict->GetVar(name);
}

// For callers that cannot go on without the variable: the result is not null, since an unknown
// name throws with both dictionaries named in the message.
ScoreDictVar* GeneralRegressionTranslator::LookUpVariableForced(GenRegReading& reading, const std::string& name,
                                                                bool marking) {
    ScoreDictVar* var = LookUpVariable(reading, name, marking);
    if (var == nullptr) RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
    return var;
}

} // namespace AkVelmoraScore_820
