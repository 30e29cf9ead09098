/*
 * Reads a PMML document into either a plain naive Bayes model or a self-learning one.
 * ParseFromTree reads the dictionary and transformations, chooses the form, and then has
 * ReadModelElement walk the model element's children in document order. Target categories must be
 * known before the input tables are read, so the output counts are fetched early when the
 * dictionary does not supply the categories. A Parse object carries the state shared by these
 * steps: the model under construction, the target's encoder and the predictors named so far.
 * Invalid documents end in RaiseMessage, and the code after such calls relies on it not returning.
 */
#include "nbeval/NaiveBayesTranslator.h"

#include "nbeval/MarginText.h"
#include "nbeval/NaiveBayesModel.h"
#include "nbeval/SelfLearningModel.h"
#include "nbeval/TranslatorHelpers.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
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
#include <cmath>
#include <iostream>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

// Element, attribute and value texts of the documents read here.
namespace Tag {
constexpr const char* kDefaultVersion = "2.1";
constexpr const char* kIsSelfLearningTarget = "isSelfLearningTarget";
// PMML 4.2's statistics of a continuous input, which PMML 4.1 does not have.
constexpr const char* kTargetValueStats = "TargetValueStats";
} // namespace Tag

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

// Counts are numbers of training cases: one at or beyond 2^63, or counts of one table whose sum
// reaches it, is no count a 64-bit integer holds, and the priors and ties made of them would be
// infinities and NaNs.
constexpr double kCountLimit = 9223372036854775808.0;

using DOMElement = BaseTranslator::DOMElement;

// Accepts null and gives an empty name, so an error about an absent child can still be worded.
std::string TagOf(const BaseTranslator& translator, const DOMElement* element) {
    return element == nullptr ? std::string() : translator.ToString(element->getTagName());
}

// False for null, which lets callers test a first child directly: an absent element and a wrong
// one take the same error path.
bool HasTag(const DOMElement* element, const char* tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

} // namespace

// State of one run of ParseFromTree. Exactly one of the plain and self pointers is set, according
// to selfLearning, and model points to the same object through its base. The model, dictionary and
// transformation pointers own nothing. The target encoder is owned here and is shared by all model
// elements, so a target value keeps its code from one element to the next.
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
    // The BayesOutput counts of the current model element have been taken in, by whichever route.
    bool outputRead = false;
    // The counts were fetched ahead at the MiningSchema, so the walk will still come across that
    // same element and must let it pass once.
    bool outputReadBySchema = false;
    bool outputMet = false;
    bool inputsMet = false;
    int inputCount = 0;
    // True once the target's categories are fixed for the current element; while false, counts in
    // the input tables may introduce new ones.
    bool settled = false;
    int modelIndex = 0;

    // A target encoder exists only once the first MiningSchema has named the target.
    void RequireTarget() const {
        if (!targetEncoder)
            RaiseMessage(kMissingElementWithValue, XML_ATT_MF_FUT_PREDICTED, XML_ATT_MININGFIELD_USAGETYPE,
                         XML_ELE_MININGSCHEMA);
    }
    // Asks the model rather than the encoder, so categories count only after they have reached the
    // model through SetTargetVar.
    int TargetCategoryCount() const {
        return static_cast<int>(selfLearning ? self->GetTargetCategories().size()
                                             : plain->GetTargetCategories().size());
    }
    void SetTargetVar(const ScoreDictVar* field) {
        if (selfLearning) {
            self->SetTargetVar(field);
        } else {
            plain->SetTargetVar(field);
        }
    }
};

// Builds the whole model and gives it to the caller, who owns it. Until the last line the parts
// are held by unique pointers, so an exception raised on the way frees them.
ScoreModel* NaiveBayesTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Trace()->TraceText(1, "Enter:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    if (document == nullptr) RaiseMessage(kMissingNode, XML_ELE_DATADICTIONARY);
    Parse parse;

    // Version of the writing application.
    std::string version = Tag::kDefaultVersion;
    // Takes the version from the first Application element; if there is none, or its version is
    // empty, the default stays in force.
    if (DOMNodeList* applications = GetElementsByTagName(document, XML_ELE_APPLICATION)) {
        if (applications->getLength() > 0) {
            const std::string text =
                ToString(GetAttribute(static_cast<DOMElement*>(applications->item(0)), XML_ATT_VERSION));
            if (!text.empty()) version = text;
        }
    }
    std::unique_ptr<VersionInfo> versionInfo(new VersionInfo(version));

    DOMElement* root = document->getDocumentElement();
    DOMElement* dataDictionaryNode = GetChildByTagForced(root, XML_ELE_DATADICTIONARY);
    std::unique_ptr<ScoreDictionary> dictionary(ParseDictionary(dataDictionaryNode, false));
    std::string slTarget;
    // Looked up before the models are counted, because a document that marks a self-learning
    // target is accepted even without a model element.
    const bool hasSLTarget = HandleSLTargetField(dataDictionaryNode, slTarget);

    std::unique_ptr<TransformationDictionary> derived;
    if (DOMElement* transforms = GetChildByTag(root, XML_ELE_TRANSFORMATION)) {
        derived.reset(HandleTransformationDictionary(transforms, dictionary.get()));
        if (derived) derived->SetUpDerivedCaseRecord();
    }

    DOMNodeList* modelList = GetElementsByTagName(document, XML_ELE_NBMODEL);
    std::vector<DOMElement*> elements;
    // The elements are then copied to a vector so that later access by index does not go through
    // the node list.
    const XMLSize_t modelCount = modelList->getLength(); // a walk of the document: read once
    for (XMLSize_t k = 0; k < modelCount; ++k) {
        elements.push_back(static_cast<DOMElement*>(modelList->item(k)));
    }
    const int n = static_cast<int>(elements.size());
    if (n == 0 && !hasSLTarget) RaiseMessage(kMissingElementIn, XML_ELE_NBMODEL, XML_ELE_PMML);
    // The first element's algorithm decides for the whole document. With no elements the form is
    // self-learning, so the plain branch below can count on a first element being there.
    parse.selfLearning =
        n == 0 || IsEqual(GetTranscoder(), GetAttribute(elements.front(), XML_ATT_MODELALGO), XML_VAL_MODELALGO_SL);

    std::unique_ptr<BaseModel> model;
    if (parse.selfLearning) {
        parse.self = new SelfLearningModel();
        model.reset(parse.self);
    } else {
        parse.plain = new NaiveBayesModel();
        model.reset(parse.plain);
    }
    parse.model = model.get();
    // Plain pointers are saved before the unique pointers are released to the model, since the
    // rest of the parse still looks up fields through them.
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
        // Here the predictors are all dictionary fields except the target, not just those listed
        // in a MiningSchema. With fields age, income and response and the target response, the
        // names are age and income.
        for (const std::string& name : parse.dictionary->GetVarNames()) {
            if (name != parse.firstTarget) names.push_back(name);
        }
        parse.self->SetPredictorVarNames(names);
        if (hasSLTarget) parse.self->SetAllModelNames(slTarget);
    } else {
        ReadModelElement(parse, elements.front(), 0);
        // Output fields: held by name in every result; the result dictionary names them.
        OutputFieldSet outputs;
        outputs.Read(*this, elements.front(), parse.plain->GetDictionary(), parse.plain->GetTransformationDictionary());
        parse.plain->SetOutputFields(outputs);
        if (ScoreDictionary* named = outputs.MakeResultDictionary()) parse.plain->SetResultScoreDictionary(named);
    }
    // A target without categories has nothing to predict.
    if (!parse.firstTarget.empty() && parse.TargetCategoryCount() == 0) {
        RaiseMessage(kRequiredValueList, parse.firstTarget);
    }

    Trace()->TraceText(1, "Exit:%s", "ParseFromTree");
    return model.release();
}

// Finds the first field with an Extension whose name marks it as the self-learning target and
// whose value is true, and stores that field's name. Later fields are then not looked at. The name
// is left unchanged when false is returned.
bool NaiveBayesTranslator::HandleSLTargetField(DOMNode* dataDictionary, std::string& target) {
    for (DOMElement* field = GetFirstChildElt(dataDictionary); field != nullptr; field = GetNextSiblingElt(field)) {
        if (!HasTag(field, XML_ELE_DATAFIELD)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, field), XML_ELE_DATAFIELD, XML_ELE_DATADICTIONARY);
        }
        const XMLCh* xName = GetAttributePresent(field, XML_ATT_DATAFIELD_NAME);
        if (IsBlank(xName)) RaiseMessage(kNullAttribute, XML_ATT_DATAFIELD_NAME, XML_ELE_DATAFIELD);
        const std::string name = ToString(xName);
        for (const DOMElement* extension : GetDescendantsByTag(field, XML_ELE_EXTENSION)) {
            if (IsEqual(GetTranscoder(), GetAttribute(extension, XML_ATT_DATAFIELD_NAME), Tag::kIsSelfLearningTarget) &&
                IsEqual(GetTranscoder(), GetAttribute(extension, XML_ATT_VALUE), XML_ATT_EXT_VALUE_VALUE_TRUE)) {
                target = name;
                return true;
            }
        }
    }
    return false;
}

// Children are handled in the order they stand in. Inputs and output need the target, so a first
// model element that has either of them before its MiningSchema is refused by RequireTarget. The
// flags are reset for each element, while the first target and its encoder carry over.
void NaiveBayesTranslator::ReadModelElement(Parse& parse, DOMElement* element, int i) {
    parse.modelIndex = i;
    parse.predictors.clear();
    parse.outputRead = false;
    parse.outputReadBySchema = false;
    parse.outputMet = false;
    parse.inputsMet = false;
    parse.inputCount = 0;
    parse.settled = parse.targetEncoder && parse.targetEncoder->GetNumberOfCategories() > 0;

    std::string scorable = ToString(GetAttribute(element, XML_ATT_RM_IS_SCORABLE));
    // Lower-casing makes False and FALSE count as false too; an absent attribute leaves an empty
    // text and the model is accepted.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == XML_VAL_FALSE) RaiseMessage(kElementFalse, XML_ATT_RM_IS_SCORABLE, XML_ELE_PMML);

    const std::string thresholdText = ToString(GetAttributeForced(element, XML_ATT_THRESHOLD));
    const double threshold = VerifyDouble(thresholdText);
    // The plain form's threshold stands in for a probability of 0, and may itself be 0; the
    // self-learning form adds it to every count, so there it must be above 0.
    if (parse.selfLearning && !(threshold > 0.0)) RaiseMessage(kNotGreaterThanZero, thresholdText, XML_ATT_THRESHOLD);
    if (!parse.selfLearning && !(threshold >= 0.0)) RaiseMessage(kNotGreaterThanZero, thresholdText, XML_ATT_THRESHOLD);
    if (parse.selfLearning) {
        parse.self->SetThreshold(threshold);
        parse.self->SetModelName(i, ToString(GetAttributeForced(element, XML_ATT_MODELNAME)));
    } else {
        parse.plain->SetThreshold(threshold);
    }

    for (DOMElement* child = GetFirstChildElt(element); child != nullptr; child = GetNextSiblingElt(child)) {
        if (HasTag(child, XML_ELE_EXTENSION)) {
            // The plain form has no use for extensions at this level and skips them; the
            // self-learning form takes its assessment values from them.
            if (!parse.selfLearning) continue;
            const XMLCh* name = GetAttribute(child, XML_ATT_DATAFIELD_NAME);
            const bool mean = IsEqual(GetTranscoder(), name, XML_EXT_NAME_SL_VAL_MEANP);
            const bool stdDev = IsEqual(GetTranscoder(), name, XML_EXT_NAME_SL_VAL_STDDEVP);
            const bool sampleSize = IsEqual(GetTranscoder(), name, XML_EXT_NAME_SL_VAL_TSIZE);
            if (!mean && !stdDev && !sampleSize) continue;
            const double value = VerifyDouble(GetAttribute(child, XML_ATT_VALUE));
            // The sample size is checked as a number but is no performance: only the standard
            // deviation extension sets the standard-deviation performance.
            if (mean) parse.self->SetAssessmentMeanValues(i, value);
            if (stdDev) parse.self->SetAssessmentStdDevValues(i, value);
        } else if (HasTag(child, XML_ELE_MININGSCHEMA)) {
            const std::string target = HandleMiningSchema(parse, child, i);
            // The first element defines the target, and later ones must name the same field,
            // because they share one encoder and one category list.
            if (i == 0) {
                if (target.empty()) parse.RequireTarget();
                parse.firstTarget = target;
                // Categories listed in the dictionary settle the target at once, and BayesOutput
                // can wait for its turn in the walk. Without them the output is read right here,
                // so that the input tables that follow have their target codes.
                parse.settled = parse.targetEncoder && parse.targetEncoder->GetNumberOfCategories() > 0;
            } else {
                if (target != parse.firstTarget) RaiseMessage(kMultipleTargets, target, parse.firstTarget);
                // For later elements this forces the early read of the output, even though the
                // encoder may already know the categories.
                parse.settled = false;
            }
            if (!parse.settled) {
                parse.RequireTarget();
                DOMNodeList* outputs = GetElementsByTagName(element, XML_ELE_BAYESOUTPUT);
                if (outputs->getLength() == 0) RaiseMessage(kMissingElementIn, XML_ELE_BAYESOUTPUT, XML_ELE_NBMODEL);
                if (outputs->getLength() > 1) RaiseMessage(kMoreThanOne, XML_ELE_BAYESOUTPUT, XML_ELE_NBMODEL);
                ParseBayesOutput(parse, static_cast<DOMElement*>(outputs->item(0)));
                parse.outputRead = parse.outputMet = parse.outputReadBySchema = true;
                parse.settled = true;
            }
        } else if (HasTag(child, XML_ELE_BAYESINPUTS)) {
            parse.RequireTarget();
            parse.inputsMet = true;
            ParseBayesInputs(parse, child, i);
        } else if (HasTag(child, XML_ELE_BAYESOUTPUT)) {
            // Three cases: not read yet, so read it now; already read at the MiningSchema, so skip
            // it and clear the flag; or a second element, which is an error. Clearing the flag is
            // what makes a repeated BayesOutput fail after an early read.
            if (!parse.outputRead) {
                parse.RequireTarget();
                parse.outputMet = true;
                ParseBayesOutput(parse, child);
                parse.outputRead = true;
            } else if (parse.outputReadBySchema) {
                parse.outputReadBySchema = false; // the one read at the MiningSchema
            } else {
                RaiseMessage(kMoreThanOne, XML_ELE_BAYESOUTPUT, XML_ELE_NBMODEL);
            }
        }
    }
    if (!parse.outputMet) RaiseMessage(kMissingElementIn, XML_ELE_BAYESOUTPUT, XML_ELE_NBMODEL);
    // Inputs are demanded of the plain form alone; a self-learning element may come without them.
    if (!parse.selfLearning && (!parse.inputsMet || parse.inputCount == 0)) {
        RaiseMessage(kMissingElementIn, XML_ELE_BAYESINPUT, XML_ELE_NBMODEL);
    }
}

// Collects the active fields as predictors and returns the name of the predicted field, or an
// empty name if there is none. Roles, target and encoder are set from the first element; a later
// one only gives a role to an active field that has none yet.
std::string NaiveBayesTranslator::HandleMiningSchema(Parse& parse, DOMElement* schema, int i) {
    std::string target;
    bool firstPredicted = false;
    for (DOMElement* child = GetFirstChildElt(schema); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!HasTag(child, XML_ELE_EXTENSION)) {
            const std::string name = ToString(GetAttributeForced(child, XML_ATT_DATAFIELD_NAME));
            ScoreDictVar* field = parse.dictionary->GetVar(name);
            if (field == nullptr) RaiseMessage(kMissingVariable, name, XML_ELE_DATADICTIONARY);
            const std::string usage = ToString(GetAttribute(child, XML_ATT_MININGFIELD_USAGETYPE));
            // Only the first element can use the role as a test for duplicates, since in later
            // ones the fields normally have their roles already.
            if (i == 0 && parse.model->GetVarRole(name) != ScoreModel::kRoleAbsent) {
                RaiseMessage(kDuplicateVariableDefinition, name);
            }
            // A field without a usage type counts as active. Usage types other than active and
            // predicted are passed over without a role.
            if (usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE) {
                if (i == 0 || parse.model->GetVarRole(name) == ScoreModel::kRoleAbsent) {
                    parse.model->SetVarRole(name, ScoreModel::kRolePredictor);
                }
                parse.predictors.push_back(name);
            } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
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
        if (parse.derived != nullptr) {
            TranslatorHelpers::ReadDerivedFieldsExtension(*this, child, *parse.derived, parse.predictors);
        }
    }
    return target;
}

// The number of categories is taken before the counts are read, because reading may add some. New
// target values are welcome only if the encoder had none at this point.
void NaiveBayesTranslator::ParseBayesOutput(Parse& parse, DOMElement* output) {
    const int n = parse.targetEncoder->GetNumberOfCategories();
    const std::string fieldName = ToString(GetAttributeForced(output, XML_ATT_FIELDNAME));
    if (fieldName != parse.firstTarget) {
        RaiseMessage(kValueNotTargetDefinition, fieldName, XML_ATT_FIELDNAME, TagOf(*this, output), parse.firstTarget,
                     XML_ELE_MININGSCHEMA);
    }
    std::vector<double> counts;
    // Must run before the counts are set: it may learn the categories and hand them to the model,
    // which uses their number as the width of priors and tables.
    ParseTargetValueCounts(parse, GetFirstChildElt(output), counts, n == 0, true);
    if (!parse.selfLearning) {
        parse.plain->SetTargetCounts(counts);
        return;
    }
    // The self-learning form works with a target of two categories. A single count element can
    // still pass if both categories were known, since the other one then stays at 0.
    if (counts.size() != 2) RaiseMessage(kRequireTwo, XML_ELE_VALUE, parse.firstTarget);
    parse.self->SetTargetCounts(counts);
}

// Fills counts so that the position is the target's code. For categories coded no = 0 and yes = 1,
// a lone count of 5 for yes gives 0, 5. Values the encoder does not know are added when
// allowNewCategories is true and skipped otherwise.
void NaiveBayesTranslator::ParseTargetValueCounts(Parse& parse, DOMElement* first, std::vector<double>& counts,
                                                  bool allowNewCategories, bool forOutput) {
    if (first == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_TARGETVALUECOUNTS, XML_ELE_BAYESOUTPUT);
    if (!HasTag(first, XML_ELE_TARGETVALUECOUNTS)) {
        RaiseMessage(kInvalidNodeExpected, TagOf(*this, first), XML_ELE_TARGETVALUECOUNTS);
    }
    INBVlmEncoder* encoder = parse.targetEncoder.get();
    // Categories without a count element get an explicit 0 this way. With fewer than two known
    // categories the vector starts as the caller passed it and grows with the codes.
    if (encoder->GetNumberOfCategories() >= 2) {
        counts.assign(static_cast<size_t>(encoder->GetNumberOfCategories()), 0.0);
    }
    std::vector<std::unique_ptr<ScoreValue>> added;
    int children = 0;
    double countSum = 0.0;
    for (DOMElement* child = GetFirstChildElt(first); child != nullptr; child = GetNextSiblingElt(child)) {
        ++children;
        if (!HasTag(child, XML_ELE_TARGETVALUECOUNT)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, child), XML_ELE_TARGETVALUECOUNT, XML_ELE_TARGETVALUECOUNTS);
        }
        const std::string text = ToString(GetAttribute(child, XML_ATT_VALUE));
        int code = encoder->EncodeConst(text);
        // The lookup comes first, so a value is made into a new category once, and a repetition
        // finds the code it was given the first time.
        if (code < 0 && allowNewCategories) {
            added.emplace_back(CarefullyMakeVarValue(parse.model->GetTargetVar(), text));
            code = encoder->Encode(text);
        }
        if (code < 0) continue;
        const std::string countText = ToString(GetAttribute(child, XML_ATT_COUNT));
        const double count = VerifyDouble(countText);
        countSum += std::fabs(count);
        // Absolute values keep negative counts from hiding a large total, and the negated
        // comparisons also catch NaN. Two counts of 2^62 each pass singly, but their sum reaches
        // 2^63 and the second is refused.
        if (!(std::fabs(count) < kCountLimit) || !(countSum < kCountLimit)) {
            RaiseMessage(kInvalidAttributeValueIn, countText, XML_ATT_COUNT, XML_ELE_TARGETVALUECOUNT);
        }
        if (counts.size() <= static_cast<size_t>(code)) counts.resize(static_cast<size_t>(code) + 1, 0.0);
        // A value that appears twice keeps its last count, though both have gone into the sum
        // checked above.
        counts[static_cast<size_t>(code)] = count;
    }
    // Newly learnt values become the target field's value labels. SetTargetVar is then called
    // again because the model copies its category list from the labels, and it had none when the
    // target was first set.
    if (!added.empty()) {
        ScoreDictVar* target = parse.model->GetTargetVar();
        ValueLabelSet labels;
        for (std::unique_ptr<ScoreValue>& value : added) {
            if (!value) continue;
            std::unique_ptr<ValueLbl> label(new ValueLbl(value.release(), std::string()));
            // The label is released only if the set accepted it; one that was turned down is
            // deleted here.
            if (labels.Add(label.get())) label.release();
        }
        if (target != nullptr) {
            target->SetValueLabels(labels.Clone());
            parse.SetTargetVar(target);
        }
    }
    if (parse.selfLearning && forOutput && (children < 1 || children > 2)) {
        RaiseMessage(kRequireOneOrTwo, XML_ELE_TARGETVALUECOUNT);
    }
}

INBVlmEncoder* NaiveBayesTranslator::SetupCatEncoder(const ScoreDictVar* field) {
    return TranslatorHelpers::CategoryEncoderOf<INBVlmEncoder, NBCatNumericEncoder, NBCatStringEncoder>(
        field, [](INBVlmEncoder&, int, const std::string&) {});
}

// Reads adjoining intervals into cut points and their labels into the caller's list, in bin order.
// Bins up to 10, from 10 to 20 and from 20 give the cut points 10 and 20 and three labels. The
// caller owns the encoder that is returned.
NBinningEncoder* NaiveBayesTranslator::ParseDiscretize(DOMElement* first, std::vector<std::string>& labels) {
    if (!HasTag(first, XML_ELE_DERIVEDFIELD)) {
        std::cerr << "Element DerivedField not found in ParseDiscretize" << std::endl;
        std::cerr << "The element is " << TagOf(*this, first) << std::endl;
        RaiseMessage(kInvalidNodeExpected, TagOf(*this, first), XML_ELE_DERIVEDFIELD);
    }
    DOMElement* discretize = GetFirstChildElt(first);
    if (!HasTag(discretize, XML_ELE_DISCRETIZE)) {
        RaiseMessage(kInvalidNodeExpect, TagOf(*this, discretize), XML_ELE_DISCRETIZE, XML_ELE_DERIVEDFIELD);
    }
    std::vector<double> cutpoints;
    // The bin of a value on each cut point, from the closures of the bins on either side.
    std::vector<int> binAtCut;
    bool lowerHoldsCut = true; // the right end of the bin read last
    double right = NumericValue::GetSysmisValue();
    bool firstBin = true;
    for (DOMElement* bin = GetFirstChildElt(discretize); bin != nullptr; bin = GetNextSiblingElt(bin)) {
        if (!HasTag(bin, XML_ELE_DISCRETIZEBIN)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, bin), XML_ELE_DISCRETIZEBIN, XML_ELE_DISCRETIZE);
        }
        labels.push_back(ToString(GetAttribute(bin, XML_ATT_BINVALUE)));
        DOMElement* interval = GetFirstChildElt(bin);
        if (!HasTag(interval, XML_ELE_INTERVAL)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, interval), XML_ELE_INTERVAL, XML_ELE_DISCRETIZEBIN);
        }
        // A bin without a closure keeps a value on its cut points in the lower bin.
        bool leftClosed = false;
        bool rightClosed = true;
        const bool hasClosure = ReadIntervalClosure(interval, leftClosed, rightClosed);
        if (!hasClosure) rightClosed = true;
        if (!firstBin) {
            const double left = VerifyDouble(GetAttribute(interval, XML_ATT_INTERVAL_LEFTMARGIN));
            // The bins must meet without gap or overlap, because a single number per border is
            // kept: a bin that ends at 10 has to be followed by one that starts at 10. The first
            // bin's left margin is not read.
            if (left != right) {
                RaiseMessage(kValueMismatch, MarginText::Truncated(left), XML_ATT_INTERVAL_LEFTMARGIN,
                             MarginText::Truncated(right), XML_ATT_INTERVAL_RIGHTMARGIN, XML_ELE_INTERVAL);
            }
            const int k = static_cast<int>(cutpoints.size());
            cutpoints.push_back(left);
            // Here k is also the number of the bin below the cut, as cut 0 separates bins 0 and 1.
            // If the current bin states no closure, the value on the cut goes to the lower bin
            // whatever that bin said.
            binAtCut.push_back(EncoderCore::BinAtCut(k, lowerHoldsCut || !hasClosure, leftClosed));
        }
        // Remembered for the next round, where this bin is the lower neighbour of the next cut
        // point.
        lowerHoldsCut = rightClosed;
        const std::string rightText = ToString(GetAttribute(interval, XML_ATT_INTERVAL_RIGHTMARGIN));
        // An open-ended bin has no right margin to read, as is usual for the last one.
        if (!rightText.empty()) right = VerifyDouble(rightText);
        firstBin = false;
    }
    // A single bin has no inner border and so nothing to discretize by, which is refused.
    if (cutpoints.empty()) RaiseMessage(kBadCutpoints, XML_ELE_DISCRETIZE);
    return new NBinningEncoder(cutpoints, binAtCut);
}

void NaiveBayesTranslator::RefuseLaterVocabulary(DOMElement* input) {
    for (DOMElement* child = GetFirstChildElt(input); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!HasTag(child, Tag::kTargetValueStats)) continue;
        // A continuous input described by its statistics per target category: the version of a
        // later document, else the element that has no place in the input.
        const DOMElement* root = input->getOwnerDocument()->getDocumentElement();
        const std::string version = ToString(GetAttribute(root, XML_ATT_VERSION));
        // A document that declares a version above 4.1 is reported for its version; any other is
        // reported for the misplaced element.
        if (IsVersionAbove41(version)) RaiseMessage(kUnsupportedValue, version, XML_ATT_VERSION);
        RaiseMessage(kInvalidNodeExpect, Tag::kTargetValueStats, XML_ELE_PAIRCOUNTS, XML_ELE_BAYESINPUT);
    }
}

// Each input is registered in three steps: predictor, encoder, table. All three must happen once
// per input and in this order of inputs, since the sub-model matches them by position.
void NaiveBayesTranslator::ParseBayesInputs(Parse& parse, DOMElement* inputs, int i) {
    for (DOMElement* input = GetFirstChildElt(inputs); input != nullptr; input = GetNextSiblingElt(input)) {
        if (HasTag(input, XML_ELE_EXTENSION)) continue;
        if (!HasTag(input, XML_ELE_BAYESINPUT)) {
            RaiseMessage(kInvalidNodeExpect, TagOf(*this, input), XML_ELE_BAYESINPUT, XML_ELE_BAYESINPUTS);
        }
        const std::string name = ToString(GetAttributeForced(input, XML_ATT_FIELDNAME));
        RefuseLaterVocabulary(input);
        ++parse.inputCount;
        const bool mined = std::find(parse.predictors.begin(), parse.predictors.end(), name) != parse.predictors.end();
        // An input must be an active field of this element's MiningSchema or a derived field.
        // Being in the data dictionary alone is not enough.
        if (!mined && (parse.derived == nullptr || parse.derived->GetVar(name) == nullptr)) {
            RaiseMessage(kMissingVariableInEither, name, XML_ELE_MININGSCHEMA, XML_ELE_TRANSFORMATION);
        }
        const ScoreDictVar* field = parse.dictionary->GetVar(name);
        // The data dictionary is asked first, so a name found there wins over a derived field.
        // Falling back to a derived field also sets a flag, which the plain model passes on when
        // it obtains derived values for scoring.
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
            RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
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
            // Gives the bin labels codes in bin order, so that a label's code equals its bin's
            // number. This is how a PairCounts value finds the table row that the binning encoder
            // will later point to.
            fpBinLabels.reset(new NBCatStringEncoder(2));
            for (const std::string& label : labels) fpBinLabels->Encode(label);
            // Equal labels would share a code and shift the later ones: low, high, low makes two
            // codes for three bins, and rows would no longer match bins.
            if (fpBinLabels->GetNumberOfCategories() < static_cast<int>(labels.size())) {
                RaiseMessage(kRepeatedBinValues, XML_ELE_DISCRETIZE);
            }
            // The first child was the DerivedField, so the pair counts begin with its sibling.
            pairs = GetNextSiblingElt(pairs);
        }
        // The model takes the encoder over below; this pointer stays in use for looking up, and
        // possibly adding, categories while the table is read.
        INBVlmEncoder* inputEncoder = encoder.get();
        if (parse.selfLearning) {
            parse.self->AddEncoder(i, encoder.release());
        } else {
            parse.plain->AddEncoder(encoder.release());
        }

        const int k = inputEncoder->GetNumberOfCategories();
        // Known categories have a row from the start. One without PairCounts keeps an empty row,
        // which the plain model later pads with zero counts.
        std::vector<std::vector<double>> table(static_cast<size_t>(std::max(k, 0)));
        for (DOMElement* pair = pairs; pair != nullptr; pair = GetNextSiblingElt(pair)) {
            if (!HasTag(pair, XML_ELE_PAIRCOUNTS)) {
                RaiseMessage(kInvalidNodeExpect, TagOf(*this, pair), XML_ELE_PAIRCOUNTS, XML_ELE_BAYESINPUT);
            }
            const std::string value = ToString(GetAttributePresent(pair, XML_ATT_VALUE));
            int code = -1;
            if (!categorical) {
                code = fpBinLabels->EncodeConst(value);
                if (code < 0) RaiseMessage(kMissingValueDefinition, value, XML_ELE_DISCRETIZE);
            } else if (k > 0) {
                code = inputEncoder->EncodeConst(value);
                if (code < 0) RaiseMessage(kInvalidAttributeValueIn, value, XML_ATT_VALUE, XML_ELE_PAIRCOUNTS);
            } else {
                // A categorical field without listed values learns them from the document: the
                // first PairCounts value gets the first new code, and the table grows to fit
                // below.
                code = inputEncoder->Encode(value);
                if (code < 0) RaiseMessage(kInvalidAttributeValueIn, value, XML_ATT_VALUE, XML_ELE_PAIRCOUNTS);
            }
            std::vector<double> row;
            // New target values are allowed only while the target is unsettled, so normally a
            // count for an unknown target value is skipped.
            ParseTargetValueCounts(parse, GetFirstChildElt(pair), row, !parse.settled, false);
            if (table.size() <= static_cast<size_t>(code)) table.resize(static_cast<size_t>(code) + 1);
            // Stored by code rather than by order of appearance, so PairCounts may come in any
            // order; a repeated value replaces the earlier row.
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
