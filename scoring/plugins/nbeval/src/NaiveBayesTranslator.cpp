#include "nbeval/NaiveBayesTranslator.h"

#include "nbeval/MarginText.h"
#include "nbeval/NaiveBayesModel.h"
#include "nbeval/SelfLearningModel.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace AkVelmoraScore_820 {

using namespace VlmMessageId;

namespace {

// Element, attribute and value texts of the documents read here.
namespace Tag {
constexpr const char* kPMML = "PMML";
constexpr const char* kApplication = "Application";
constexpr const char* kVersion = "version";
constexpr const char* kDefaultVersion = "2.1";
constexpr const char* kDataDictionary = "DataDictionary";
constexpr const char* kDataField = "DataField";
constexpr const char* kTransformationDictionary = "TransformationDictionary";
constexpr const char* kNaiveBayesModel = "NaiveBayesModel";
constexpr const char* kAlgorithmName = "algorithmName";
constexpr const char* kSelfLearning = "SelfLearning";
constexpr const char* kIsScorable = "isScorable";
constexpr const char* kThreshold = "threshold";
constexpr const char* kModelName = "modelName";
constexpr const char* kExtension = "Extension";
constexpr const char* kName = "name";
constexpr const char* kValue = "value";
constexpr const char* kExtender = "extender";
constexpr const char* kMeanPerformance = "meanPerformance";
constexpr const char* kStdDevPerformance = "stdDevPerformance";
constexpr const char* kTrainingSampleSize = "trainingSampleSize";
constexpr const char* kIsSelfLearningTarget = "isSelfLearningTarget";
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kMiningSchema = "MiningSchema";
constexpr const char* kMiningField = "MiningField";
constexpr const char* kUsageType = "usageType";
constexpr const char* kActive = "active";
constexpr const char* kPredicted = "predicted";
constexpr const char* kDerivedFields = "DerivedFields";
constexpr const char* kBayesInputs = "BayesInputs";
constexpr const char* kBayesInput = "BayesInput";
constexpr const char* kBayesOutput = "BayesOutput";
constexpr const char* kFieldName = "fieldName";
constexpr const char* kTargetValueCounts = "TargetValueCounts";
constexpr const char* kTargetValueCount = "TargetValueCount";
constexpr const char* kCount = "count";
constexpr const char* kPairCounts = "PairCounts";
constexpr const char* kDerivedField = "DerivedField";
constexpr const char* kDiscretize = "Discretize";
constexpr const char* kDiscretizeBin = "DiscretizeBin";
constexpr const char* kBinValue = "binValue";
constexpr const char* kInterval = "Interval";
constexpr const char* kLeftMargin = "leftMargin";
constexpr const char* kRightMargin = "rightMargin";
constexpr const char* kValueWord = "Value";
} // namespace Tag

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

using DOMElement = BaseTranslator::DOMElement;

std::string TagOf(const BaseTranslator& translator, const DOMElement* element) {
    return element == nullptr ? std::string() : translator.ToString(element->getTagName());
}

bool HasTag(const DOMElement* element, const char* tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

} // namespace

struct NaiveBayesTranslator::Parse {
    bool selfLearning = false;
    NaiveBayesModel* plain = nullptr;
    SelfLearningModel* self = nullptr;
    BaseModel* model = nullptr;
    ScoreDictionary* dictionary = nullptr;
    TransformationDictionary* derived = nullptr;
    std::string firstTarget;
    std::unique_ptr<INBVlmEncoder> targetEncoder;
    // The model element being read.
    std::vector<std::string> predictors;
    bool outputRead = false;
    bool outputReadBySchema = false;
    bool outputMet = false;
    bool inputsMet = false;
    int inputCount = 0;
    bool settled = false;
    int modelIndex = 0;

    // A target encoder exists only once the first MiningSchema has named the target.
    void RequireTarget() const {
        if (!targetEncoder) RaiseMessage(kMissingElementWithValue, Tag::kPredicted, Tag::kUsageType, Tag::kMiningSchema);
    }
    int TargetCategoryCount() const {
        return static_cast<int>(selfLearning ? self->GetTargetCategories().size() : plain->GetTargetCategories().size());
    }
    void SetTargetVar(const ScoreDictVar* field) {
        if (selfLearning) {
            self->SetTargetVar(field);
        } else {
            plain->SetTargetVar(field);
        }
    }
};

ScoreModel* NaiveBayesTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Trace()->TraceText(1, "Enter:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    if (document == nullptr) RaiseMessage(kMissingNode, Tag::kDataDictionary);
    Parse parse;

    // Version of the writing application.
    std::string version = Tag::kDefaultVersion;
    if (DOMNodeList* applications = GetElementsByTagName(document, Tag::kApplication)) {
        if (applications->getLength() > 0) {
            const std::string text =
                ToString(GetAttribute(static_cast<DOMElement*>(applications->item(0)), Tag::kVersion));
            if (!text.empty()) version = text;
        }
    }
    std::unique_ptr<VersionInfo> versionInfo(new VersionInfo(version));

    DOMElement* root = document->getDocumentElement();
    DOMElement* dataDictionaryNode = GetChildByTagForced(root, Tag::kDataDictionary);
    std::unique_ptr<ScoreDictionary> dictionary(ParseDictionary(dataDictionaryNode, false));
    std::string slTarget;
    const bool hasSLTarget = HandleSLTargetField(dataDictionaryNode, slTarget);

    std::unique_ptr<TransformationDictionary> derived;
    if (DOMElement* transforms = GetChildByTag(root, Tag::kTransformationDictionary)) {
        derived.reset(HandleTransformationDictionary(transforms, dictionary.get()));
        if (derived) derived->SetUpDerivedCaseRecord();
    }

    DOMNodeList* modelList = GetElementsByTagName(document, Tag::kNaiveBayesModel);
    std::vector<DOMElement*> elements;
    for (XMLSize_t k = 0; k < modelList->getLength(); ++k) {
        elements.push_back(static_cast<DOMElement*>(modelList->item(k)));
    }
    const int n = static_cast<int>(elements.size());
    if (n == 0 && !hasSLTarget) RaiseMessage(kMissingElementIn, Tag::kNaiveBayesModel, Tag::kPMML);
    parse.selfLearning =
        n == 0 || IsEqual(GetTranscoder(), GetAttribute(elements.front(), Tag::kAlgorithmName), Tag::kSelfLearning);

    std::unique_ptr<BaseModel> model;
    if (parse.selfLearning) {
        parse.self = new SelfLearningModel();
        model.reset(parse.self);
    } else {
        parse.plain = new NaiveBayesModel();
        model.reset(parse.plain);
    }
    parse.model = model.get();
    parse.dictionary = dictionary.get();
    parse.derived = derived.get();
    if (derived) model->SetTransformationScoreDictionary(derived.release());
    model->SetVersionInfo(versionInfo.release());
    model->SetScoreDictionary(dictionary.release());

    if (parse.selfLearning) {
        if (hasSLTarget) parse.self->SetSelflearningTarget(slTarget);
        parse.self->SetNumOfModels(n);
        for (int i = 0; i < n; ++i) ReadModelElement(parse, elements[static_cast<size_t>(i)], i);
        std::vector<std::string> names;
        for (const std::string& name : parse.dictionary->GetVarNames()) {
            if (name != parse.firstTarget) names.push_back(name);
        }
        parse.self->SetPredictorVarNames(names);
        if (hasSLTarget) parse.self->SetAllModelNames(slTarget);
    } else {
        ReadModelElement(parse, elements.front(), 0);
    }
    // A target without categories has nothing to predict.
    if (!parse.firstTarget.empty() && parse.TargetCategoryCount() == 0) {
        RaiseMessage(kRequiredValueList, parse.firstTarget);
    }

    Trace()->TraceText(1, "Exit:%s", "ParseFromTree");
    return model.release();
}

bool NaiveBayesTranslator::HandleSLTargetField(DOMNode* dataDictionary, std::string& target) {
    for (DOMElement* field = GetFirstChildElt(dataDictionary); field != nullptr; field = GetNextSiblingElt(field)) {
        if (!HasTag(field, Tag::kDataField)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, field), Tag::kDataField, Tag::kDataDictionary);
        }
        const std::string name = ToString(GetAttributeForced(field, Tag::kName));
        if (name.empty()) RaiseMessage(kNullAttribute, Tag::kName, Tag::kDataField);
        DOMNodeList* extensions = GetElementsByTagName(field, Tag::kExtension);
        for (XMLSize_t k = 0; k < extensions->getLength(); ++k) {
            const auto* extension = static_cast<const DOMElement*>(extensions->item(k));
            if (IsEqual(GetTranscoder(), GetAttribute(extension, Tag::kName), Tag::kIsSelfLearningTarget) &&
                IsEqual(GetTranscoder(), GetAttribute(extension, Tag::kValue), Tag::kTrue)) {
                target = name;
                return true;
            }
        }
    }
    return false;
}

void NaiveBayesTranslator::ReadModelElement(Parse& parse, DOMElement* element, int i) {
    parse.modelIndex = i;
    parse.predictors.clear();
    parse.outputRead = false;
    parse.outputReadBySchema = false;
    parse.outputMet = false;
    parse.inputsMet = false;
    parse.inputCount = 0;
    parse.settled = parse.targetEncoder && parse.targetEncoder->GetNumberOfCategories() > 0;

    std::string scorable = ToString(GetAttribute(element, Tag::kIsScorable));
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == Tag::kFalse) RaiseMessage(kElementFalse, Tag::kIsScorable, Tag::kPMML);

    const std::string thresholdText = ToString(GetAttributeForced(element, Tag::kThreshold));
    const double threshold = VerifyDouble(thresholdText);
    if (!(threshold > 0.0)) RaiseMessage(kNotGreaterThanZero, thresholdText, Tag::kThreshold);
    if (parse.selfLearning) {
        parse.self->SetThreshold(threshold);
        parse.self->SetModelName(i, ToString(GetAttributeForced(element, Tag::kModelName)));
    } else {
        parse.plain->SetThreshold(threshold);
    }

    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (HasTag(child, Tag::kExtension)) {
            if (!parse.selfLearning) continue;
            const XMLCh* name = GetAttribute(child, Tag::kName);
            const bool mean = IsEqual(GetTranscoder(), name, Tag::kMeanPerformance);
            const bool stdDev = IsEqual(GetTranscoder(), name, Tag::kStdDevPerformance);
            const bool sampleSize = IsEqual(GetTranscoder(), name, Tag::kTrainingSampleSize);
            if (!mean && !stdDev && !sampleSize) continue;
            const double value = VerifyDouble(GetAttribute(child, Tag::kValue));
            // The sample size is checked as a number but is no performance: only the standard
            // deviation extension sets the standard-deviation performance.
            if (mean) parse.self->SetAssessmentMeanValues(i, value);
            if (stdDev) parse.self->SetAssessmentStdDevValues(i, value);
        } else if (HasTag(child, Tag::kMiningSchema)) {
            const std::string target = HandleMiningSchema(parse, child, i);
            if (i == 0) {
                if (target.empty()) parse.RequireTarget();
                parse.firstTarget = target;
                parse.settled = parse.targetEncoder && parse.targetEncoder->GetNumberOfCategories() > 0;
            } else {
                if (target != parse.firstTarget) RaiseMessage(kMultipleTargets, target, parse.firstTarget);
                parse.settled = false;
            }
            if (!parse.settled) {
                parse.RequireTarget();
                DOMNodeList* outputs = GetElementsByTagName(element, Tag::kBayesOutput);
                if (outputs->getLength() == 0) RaiseMessage(kMissingElementIn, Tag::kBayesOutput, Tag::kNaiveBayesModel);
                if (outputs->getLength() > 1) RaiseMessage(kMoreThanOne, Tag::kBayesOutput, Tag::kNaiveBayesModel);
                ParseBayesOutput(parse, static_cast<DOMElement*>(outputs->item(0)));
                parse.outputRead = parse.outputMet = parse.outputReadBySchema = true;
                parse.settled = true;
            }
        } else if (HasTag(child, Tag::kBayesInputs)) {
            parse.RequireTarget();
            parse.inputsMet = true;
            ParseBayesInputs(parse, child, i);
        } else if (HasTag(child, Tag::kBayesOutput)) {
            if (!parse.outputRead) {
                parse.RequireTarget();
                parse.outputMet = true;
                ParseBayesOutput(parse, child);
                parse.outputRead = true;
            } else if (parse.outputReadBySchema) {
                parse.outputReadBySchema = false; // the one read at the MiningSchema
            } else {
                RaiseMessage(kMoreThanOne, Tag::kBayesOutput, Tag::kNaiveBayesModel);
            }
        }
    }
    if (!parse.outputMet) RaiseMessage(kMissingElementIn, Tag::kBayesOutput, Tag::kNaiveBayesModel);
    if (!parse.selfLearning && (!parse.inputsMet || parse.inputCount == 0)) {
        RaiseMessage(kMissingElementIn, Tag::kBayesInput, Tag::kNaiveBayesModel);
    }
}

std::string NaiveBayesTranslator::HandleMiningSchema(Parse& parse, DOMElement* schema, int i) {
    std::string target;
    bool firstPredicted = false;
    for (DOMElement* child = GetFirstChildElt(schema); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!HasTag(child, Tag::kExtension)) {
            const std::string name = ToString(GetAttributeForced(child, Tag::kName));
            ScoreDictVar* field = parse.dictionary->GetVar(name);
            if (field == nullptr) RaiseMessage(kMissingVariable, name, Tag::kDataDictionary);
            const std::string usage = ToString(GetAttribute(child, Tag::kUsageType));
            if (i == 0 && parse.model->GetVarRole(name) != ScoreModel::kRoleAbsent) {
                RaiseMessage(kDuplicateVariableDefinition, name);
            }
            if (usage.empty() || usage == Tag::kActive) {
                if (i == 0 || parse.model->GetVarRole(name) == ScoreModel::kRoleAbsent) {
                    parse.model->SetVarRole(name, ScoreModel::kRolePredictor);
                }
                parse.predictors.push_back(name);
            } else if (usage == Tag::kPredicted) {
                if (i == 0) {
                    if (firstPredicted) RaiseMessage(kMultipleTargets, name, target);
                    firstPredicted = true;
                    parse.model->SetVarRole(name, ScoreModel::kRoleTarget);
                    parse.targetEncoder.reset(SetupCatEncoder(field));
                    parse.SetTargetVar(field);
                }
                target = name;
            }
            continue;
        }
        if (parse.derived == nullptr) continue;
        if (!IsEqual(GetTranscoder(), GetAttribute(child, Tag::kExtender), PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) ||
            !IsEqual(GetTranscoder(), GetAttribute(child, Tag::kName), Tag::kDerivedFields)) {
            continue;
        }
        DOMNodeList* fields = GetElementsByTagName(child, Tag::kMiningField);
        if (fields->getLength() == 0) RaiseMessage(kMissingElementIn, Tag::kMiningField, Tag::kDerivedFields);
        for (XMLSize_t k = 0; k < fields->getLength(); ++k) {
            const std::string name =
                ToString(GetAttributeForced(static_cast<const DOMElement*>(fields->item(k)), Tag::kName));
            if (parse.derived->GetVar(name) == nullptr) {
                RaiseMessage(kMissingVariable, name, Tag::kTransformationDictionary);
            }
            parse.predictors.push_back(name);
        }
    }
    return target;
}

void NaiveBayesTranslator::ParseBayesOutput(Parse& parse, DOMElement* output) {
    const int n = parse.targetEncoder->GetNumberOfCategories();
    const std::string fieldName = ToString(GetAttributeForced(output, Tag::kFieldName));
    if (fieldName != parse.firstTarget) {
        RaiseMessage(kValueNotTargetDefinition, fieldName, Tag::kFieldName, TagOf(*this, output), parse.firstTarget,
                     Tag::kMiningSchema);
    }
    std::vector<double> counts;
    ParseTargetValueCounts(parse, GetFirstChildElt(output), counts, n == 0, true);
    if (!parse.selfLearning) {
        parse.plain->SetTargetCounts(counts);
        return;
    }
    if (counts.size() != 2) RaiseMessage(kRequireTwo, Tag::kValueWord, parse.firstTarget);
    parse.self->SetTargetCounts(counts);
}

void NaiveBayesTranslator::ParseTargetValueCounts(Parse& parse, DOMElement* first, std::vector<double>& counts,
                                                  bool allowNewCategories, bool forOutput) {
    if (first == nullptr) RaiseMessage(kMissingElementIn, Tag::kTargetValueCounts, Tag::kBayesOutput);
    if (!HasTag(first, Tag::kTargetValueCounts)) {
        RaiseMessage(kInvalidNodeExpected, TagOf(*this, first), Tag::kTargetValueCounts);
    }
    INBVlmEncoder* encoder = parse.targetEncoder.get();
    if (encoder->GetNumberOfCategories() >= 2) {
        counts.assign(static_cast<size_t>(encoder->GetNumberOfCategories()), 0.0);
    }
    std::vector<std::unique_ptr<ScoreValue>> added;
    int children = 0;
    for (DOMElement* child = GetFirstChildElt(first); child != nullptr; child = GetNextSiblingElt(child)) {
        ++children;
        if (!HasTag(child, Tag::kTargetValueCount)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, child), Tag::kTargetValueCount, Tag::kTargetValueCounts);
        }
        const std::string text = ToString(GetAttribute(child, Tag::kValue));
        int code = encoder->EncodeConst(text);
        if (code < 0 && allowNewCategories) {
            added.emplace_back(CarefullyMakeVarValue(parse.model->GetTargetVar(), text));
            code = encoder->Encode(text);
        }
        if (code < 0) continue;
        const double count = VerifyDouble(GetAttribute(child, Tag::kCount));
        if (counts.size() <= static_cast<size_t>(code)) counts.resize(static_cast<size_t>(code) + 1, 0.0);
        counts[static_cast<size_t>(code)] = count;
    }
    if (!added.empty()) {
        ScoreDictVar* target = parse.model->GetTargetVar();
        ValueLabelSet labels;
        for (std::unique_ptr<ScoreValue>& value : added) {
            if (!value) continue;
            std::unique_ptr<ValueLbl> label(new ValueLbl(value.release(), std::string()));
            if (labels.Add(label.get())) label.release();
        }
        if (target != nullptr) {
            target->SetValueLabels(labels.Clone());
            parse.SetTargetVar(target);
        }
    }
    if (parse.selfLearning && forOutput && (children < 1 || children > 2)) {
        RaiseMessage(kRequireOneOrTwo, Tag::kTargetValueCount);
    }
}

INBVlmEncoder* NaiveBayesTranslator::SetupCatEncoder(const ScoreDictVar* field) {
    std::unique_ptr<INBVlmEncoder> encoder;
    if (field->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
        encoder.reset(new NBCatStringEncoder(2));
    } else {
        encoder.reset(new NBCatNumericEncoder(2));
    }
    if (const ScoreValueLabelSet* labels = field->GetValueLabels()) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) encoder->Encode(label->GetValue());
    }
    return encoder.release();
}

NBinningEncoder* NaiveBayesTranslator::ParseDiscretize(DOMElement* first, std::vector<std::string>& labels) {
    if (!HasTag(first, Tag::kDerivedField)) {
        std::cerr << "Element DerivedField not found in ParseDiscretize" << std::endl;
        std::cerr << "The element is " << TagOf(*this, first) << std::endl;
        RaiseMessage(kInvalidNodeExpected, TagOf(*this, first), Tag::kDerivedField);
    }
    DOMElement* discretize = GetFirstChildElt(first);
    if (!HasTag(discretize, Tag::kDiscretize)) {
        RaiseMessage(kInvalidNodeExpect, TagOf(*this, discretize), Tag::kDiscretize, Tag::kDerivedField);
    }
    std::vector<double> cutpoints;
    double right = NumericValue::GetSysmisValue();
    bool firstBin = true;
    for (DOMElement* bin = GetFirstChildElt(discretize); bin != nullptr; bin = GetNextSiblingElt(bin)) {
        if (!HasTag(bin, Tag::kDiscretizeBin)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, bin), Tag::kDiscretizeBin, Tag::kDiscretize);
        }
        labels.push_back(ToString(GetAttribute(bin, Tag::kBinValue)));
        DOMElement* interval = GetFirstChildElt(bin);
        if (!HasTag(interval, Tag::kInterval)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, interval), Tag::kInterval, Tag::kDiscretizeBin);
        }
        if (!firstBin) {
            const double left = VerifyDouble(GetAttribute(interval, Tag::kLeftMargin));
            if (left != right) {
                RaiseMessage(kValueMismatch, MarginText::Truncated(left), Tag::kLeftMargin, MarginText::Truncated(right),
                             Tag::kRightMargin, Tag::kInterval);
            }
            cutpoints.push_back(left);
        }
        const std::string rightText = ToString(GetAttribute(interval, Tag::kRightMargin));
        if (!rightText.empty()) right = VerifyDouble(rightText);
        firstBin = false;
    }
    if (cutpoints.empty()) RaiseMessage(kBadCutpoints, Tag::kDiscretize);
    return new NBinningEncoder(cutpoints);
}

void NaiveBayesTranslator::ParseBayesInputs(Parse& parse, DOMElement* inputs, int i) {
    for (DOMElement* input = GetFirstChildElt(inputs); input != nullptr; input = GetNextSiblingElt(input)) {
        if (HasTag(input, Tag::kExtension)) continue;
        if (!HasTag(input, Tag::kBayesInput)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, input), Tag::kBayesInput, Tag::kBayesInputs);
        }
        const std::string name = ToString(GetAttributeForced(input, Tag::kFieldName));
        ++parse.inputCount;
        const bool mined = std::find(parse.predictors.begin(), parse.predictors.end(), name) != parse.predictors.end();
        if (!mined && (parse.derived == nullptr || parse.derived->GetVar(name) == nullptr)) {
            RaiseMessage(kMissingVariableInEither, name, Tag::kMiningSchema, Tag::kTransformationDictionary);
        }
        const ScoreDictVar* field = parse.dictionary->GetVar(name);
        if (field == nullptr && parse.derived != nullptr) {
            field = parse.derived->GetVar(name);
            if (field != nullptr) {
                if (parse.selfLearning) {
                    parse.self->SetNeedDerivedPredictor(true);
                } else {
                    parse.plain->SetNeedDerivedPredictor(true);
                }
            }
        }
        if (field == nullptr) {
            RaiseMessage(kMissingVariableInEither, name, Tag::kDataDictionary, Tag::kTransformationDictionary);
        }
        if (parse.selfLearning) {
            parse.self->AddPredictorVar(i, name, field);
        } else {
            parse.plain->AddPredictorVar(name, field);
        }

        // The input's encoder, and the first child that may be a PairCounts.
        const bool categorical =
            field->GetMLevel() == ScoreDictVar::ORDINAL || field->GetMLevel() == ScoreDictVar::NOMINAL;
        std::unique_ptr<INBVlmEncoder> encoder;
        DOMElement* pairs = GetFirstChildElt(input);
        if (categorical) {
            encoder.reset(SetupCatEncoder(field));
        } else {
            std::vector<std::string> labels;
            encoder.reset(ParseDiscretize(pairs, labels));
            fpBinLabels.reset(new NBCatStringEncoder(2));
            for (const std::string& label : labels) fpBinLabels->Encode(label);
            if (fpBinLabels->GetNumberOfCategories() < static_cast<int>(labels.size())) {
                RaiseMessage(kRepeatedBinValues, Tag::kDiscretize);
            }
            pairs = GetNextSiblingElt(pairs);
        }
        INBVlmEncoder* inputEncoder = encoder.get();
        if (parse.selfLearning) {
            parse.self->AddEncoder(i, encoder.release());
        } else {
            parse.plain->AddEncoder(encoder.release());
        }

        const int k = inputEncoder->GetNumberOfCategories();
        std::vector<std::vector<double>> table(static_cast<size_t>(std::max(k, 0)));
        for (DOMElement* pair = pairs; pair != nullptr; pair = GetNextSiblingElt(pair)) {
            if (!HasTag(pair, Tag::kPairCounts)) {
                RaiseMessage(kInvalidNodeExpect, TagOf(*this, pair), Tag::kPairCounts, Tag::kBayesInput);
            }
            const std::string value = ToString(GetAttributeForced(pair, Tag::kValue));
            int code = -1;
            if (!categorical) {
                code = fpBinLabels->EncodeConst(value);
                if (code < 0) RaiseMessage(kMissingValueDefinition, value, Tag::kDiscretize);
            } else if (k > 0) {
                code = inputEncoder->EncodeConst(value);
                if (code < 0) RaiseMessage(kInvalidAttributeValueIn, value, Tag::kValue, Tag::kPairCounts);
            } else {
                code = inputEncoder->Encode(value);
                if (code < 0) RaiseMessage(kInvalidAttributeValueIn, value, Tag::kValue, Tag::kPairCounts);
            }
            std::vector<double> row;
            ParseTargetValueCounts(parse, GetFirstChildElt(pair), row, !parse.settled, false);
            if (table.size() <= static_cast<size_t>(code)) table.resize(static_cast<size_t>(code) + 1);
            table[static_cast<size_t>(code)] = row;
        }
        if (parse.selfLearning) {
            parse.self->SetPredCounts(i, table);
        } else {
            parse.plain->SetPredCounts(table);
        }
    }
}

} // namespace AkVelmoraScore_820
