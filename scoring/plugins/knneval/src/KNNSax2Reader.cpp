#include "knneval/KNNSax2Reader.h"

#include "knneval/KNNScoreError.h"
#include "knneval/KnnParserHandlers.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/PMMLModelElements.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/VlmMessageIds.h"
#include "pmmlcore/XercesWrapper.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {
namespace KNNScoreParser {

namespace {

std::string Text(const XMLCh* text) { return AkXML_820::ToUTF8(text); }

std::string Attribute(const DOMElement* element, const char* name) {
    const XMLCh* value = BaseTranslator::GetAttribute(element, name);
    return value == nullptr ? std::string() : Text(value);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The case id of the training instances, which the handlers drop when no DataField has its name.
constexpr char kCaseId[] = "ID";

// The child elements of parent named tag, in document order.
std::vector<DOMElement*> ChildrenNamed(DOMElement* parent, const char* tag) {
    std::vector<DOMElement*> children;
    for (DOMElement* child = BaseTranslator::GetFirstChildElt(parent); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (BaseTranslator::IsEqual(child->getTagName(), tag)) children.push_back(child);
    }
    return children;
}

// The model's names of fields and of columns point at something: a KNNInput and an
// InstanceField name a field of the document, and an InstanceField's column is an element of
// the inline table's rows. A name that points at nothing would leave every training instance
// without that value; it is refused naming the value, the attribute and the element.
void CheckFieldReferences(const DOMElement* root, DOMElement* model) {
    std::set<std::string> fields;
    for (const char* tag : {"DataField", "DerivedField"}) {
        for (const DOMElement* field : BaseTranslator::GetDescendantsByTag(root, tag)) fields.insert(Attribute(field, "name"));
    }
    const auto check = [&fields](const DOMElement* element, const char* tag) {
        const std::string field = Text(BaseTranslator::GetAttributeForced(element, "field"));
        if (fields.count(field) == 0) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, field, "field", tag);
    };
    if (DOMElement* inputs = BaseTranslator::GetChildByTag(model, "KNNInputs")) {
        for (const DOMElement* input : ChildrenNamed(inputs, "KNNInput")) check(input, "KNNInput");
    }
    DOMElement* instances = BaseTranslator::GetChildByTag(model, "TrainingInstances");
    DOMElement* instanceFields = instances != nullptr ? BaseTranslator::GetChildByTag(instances, "InstanceFields") : nullptr;
    if (instanceFields == nullptr) return;
    // The columns of the first row of an inline table; none for a table held elsewhere.
    DOMElement* table = BaseTranslator::GetChildByTag(instances, "InlineTable");
    DOMElement* row = table != nullptr ? BaseTranslator::GetChildByTag(table, "row") : nullptr;
    std::set<std::string> columns;
    for (DOMElement* cell = BaseTranslator::GetFirstChildElt(row); cell != nullptr; cell = BaseTranslator::GetNextSiblingElt(cell))
        columns.insert(Text(cell->getTagName()));
    for (const DOMElement* instanceField : ChildrenNamed(instanceFields, "InstanceField")) {
        // A case id "ID" that the dictionary does not declare is dropped with its column.
        if (Attribute(instanceField, "field") == kCaseId && fields.count(kCaseId) == 0) continue;
        check(instanceField, "InstanceField");
        const std::string column = Attribute(instanceField, "column");
        if (row != nullptr && !column.empty() && columns.count(column) == 0)
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, column, "column", "InstanceField");
    }
}

// The settings of a generated build task, read from a document of version 4.1 or later.
void ReadModelSettings(const DOMElement* root, KnnParserHandlers& handlers) {
    DOMElement* model = BaseTranslator::GetChildByTagForced(const_cast<DOMElement*>(root), "NearestNeighborModel");
    if (Lower(Attribute(model, "isScorable")) == "false") RaiseMessage(VlmMessageId::kElementFalse, "isScorable", "PMML");

    if (DOMElement* task = BaseTranslator::GetChildByTag(const_cast<DOMElement*>(root), "MiningBuildTask")) {
        DOMElement* extension = BaseTranslator::GetChildByTag(task, "Extension");
        if (extension == nullptr || BaseTranslator::GetChildByTag(extension, "Parameters") == nullptr)
            handlers.SetNeedCreateMBT(true);
    } else {
        handlers.SetMiningBuildTaskExist(false);
    }

    if (DOMElement* dictionary = BaseTranslator::GetChildByTag(const_cast<DOMElement*>(root), "DataDictionary")) {
        const std::string declared = Attribute(dictionary, "numberOfFields");
        std::map<std::string, int> names;
        int count = 0;
        for (DOMElement* field = BaseTranslator::GetFirstChildElt(dictionary); field != nullptr;
             field = BaseTranslator::GetNextSiblingElt(field)) {
            if (!BaseTranslator::IsEqual(field->getTagName(), "DataField")) continue;
            ++count;
            // As the document check of the other plug-ins: a field needs a name that is more
            // than white space, and one name is one field.
            const std::string name = Attribute(field, "name");
            if (name.find_first_not_of(" \t\r\n") == std::string::npos) {
                RaiseMessage(VlmMessageId::kMissingAttribute, "name", "DataField");
            }
            if (!names.emplace(name, 0).second) RaiseMessage(VlmMessageId::kDuplicateVariable, name, "DataDictionary");
        }
        if (declared.empty()) {
            if (count > 0) {
                handlers.SetNumOfDataField(count + 1);
                handlers.SetVarNameListInDataFields(names);
            }
        } else {
            const int n = BaseTranslator::VerifyInt(declared);
            if (n > 0) {
                handlers.SetNumOfDataField(n + 1);
                handlers.SetVarNameListInDataFields(names);
            }
        }
    } else {
        handlers.SetNumOfDataField(0);
    }

    DOMElement* schema = BaseTranslator::GetChildByTagForced(model, "MiningSchema");
    std::vector<std::string> inputs;
    bool havePredicted = false;
    for (DOMElement* field = BaseTranslator::GetFirstChildElt(schema); field != nullptr;
         field = BaseTranslator::GetNextSiblingElt(field)) {
        if (!BaseTranslator::IsEqual(field->getTagName(), "MiningField")) continue;
        const std::string name = Text(BaseTranslator::GetAttributeForced(field, "name"));
        const std::string usage = Attribute(field, "usageType");
        CheckUsageType(usage, Attribute(root, "version"));
        if (usage.empty() || usage == "active") {
            if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) inputs.push_back(name);
        } else if (usage == "predicted") {
            if (havePredicted) RaiseMessage(VlmMessageId::kMoreThanOne, "predicted", "MiningField");
            havePredicted = true;
            handlers.SetTarget(name);
        }
    }
    handlers.SetInputs(inputs);
    if (inputs.empty()) RaiseMessage(VlmMessageId::kMissingPredictor);
    // A classification or regression model answers for its target: without a predicted field
    // (an empty usageType is none) it is refused as the other plug-ins refuse such a model,
    // rather than built as a model of neighbours alone.
    const std::string function = Attribute(model, "functionName");
    if (!function.empty() && !IsPMMLMiningFunction(function))
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, function, "functionName", "NearestNeighborModel");
    if (!havePredicted && (function == "classification" || function == "regression"))
        RaiseMessage(VlmMessageId::kMissingTarget);

    // The builder leaves its focal field out of the distances, so a generated build task names
    // the added case index, never an input.
    const bool generated = !handlers.IsMiningBuildTaskExist() || handlers.IsNeedCreateMBT();
    handlers.SetCaseIDVar(generated ? std::string(KnnParserHandlers::kIndexField) : std::string());
    handlers.SetFocalVar(generated ? std::string(KnnParserHandlers::kIndexField) : inputs.front());

    if (DOMElement* measure = BaseTranslator::GetChildByTag(model, "ComparisonMeasure")) {
        const std::string kind = Text(BaseTranslator::GetAttributeForced(measure, "kind"));
        if (kind == "distance") {
            DOMElement* metric = BaseTranslator::GetFirstChildElt(measure);
            if (metric == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, "ComparisonMeasure");
            const std::string name = Text(metric->getTagName());
            if (name == "cityBlock") {
                handlers.SetDistMetric("CityBlock");
            } else if (name == "euclidean") {
                handlers.SetDistMetric("Euclidean");
            } else {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, name, "name", "ComparisonMeasure");
            }
        } else if (kind == "similarity") {
            handlers.SetDistMetric("CityBlock");
        } else {
            // A kind PMML does not have is no similarity either.
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, kind, "kind", "ComparisonMeasure");
        }
    }

    CheckFieldReferences(root, model);

    // The number of neighbours and the scoring methods the builder supports; a weighted
    // method is refused rather than scored unweighted.
    const std::string k = Attribute(model, "numberOfNeighbors");
    if (!k.empty()) {
        const int n = BaseTranslator::VerifyInt(k);
        if (n < 1) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, k, "numberOfNeighbors", "NearestNeighborModel");
        handlers.SetSpecifiedK(n);
    }
    const std::string continuous = Attribute(model, "continuousScoringMethod");
    if (continuous == "median") {
        handlers.SetPredValFunc("Median");
    } else if (continuous.empty() || continuous == "average") {
        handlers.SetPredValFunc("Mean");
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, continuous, "continuousScoringMethod",
                     "NearestNeighborModel");
    }
    const std::string categorical = Attribute(model, "categoricalScoringMethod");
    if (!categorical.empty() && categorical != "majorityVote") {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, categorical, "categoricalScoringMethod",
                     "NearestNeighborModel");
    }
}

// The builder's own document: its models lie in the top-level extension with the training data
// in "originalData", and its build task is complete, so it is copied and nothing is generated.
bool IsBuilderDocument(const DOMElement* root) {
    DOMElement* node = const_cast<DOMElement*>(root);
    if (BaseTranslator::GetChildByTag(node, "NearestNeighborModel") != nullptr) return false;
    DOMElement* task = BaseTranslator::GetChildByTag(node, "MiningBuildTask");
    DOMElement* extension = task != nullptr ? BaseTranslator::GetChildByTag(task, "Extension") : nullptr;
    return extension != nullptr && BaseTranslator::GetChildByTag(extension, "Parameters") != nullptr;
}

} // namespace

void KNNSax2Reader::Inspect(std::istream& in, KnnParserHandlers*& handlers, const std::string& encoding,
                            const std::string& prefix) {
    // GetDocElement deletes the parser itself when the parse fails.
    ScoreDOMParser* rawParser = ScoreParserFactory::MakeDOMParser();
    DOMDocument* document = GetDocElement(rawParser, in);
    std::unique_ptr<ScoreDOMParser> parser(rawParser);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kNoRootElement);

    // The version is a text ("4.4.1"); one that is no version is refused by its value.
    const std::string version = Text(BaseTranslator::GetAttributeForced(root, "version"));
    PMMLVersion read;
    if (!ReadPMMLVersion(version, read)) RaiseMessage(VlmMessageId::kUnsupportedValue, version, "version");
    const bool atLeast41 = IsVersionAtLeast41(version);
    // A mining field of later vocabulary gets the refusal that every plug-in gives.
    CheckMiningFieldUsages(root);
    if (atLeast41 && !BaseTranslator::IsEqual(root->getTagName(), "PMML"))
        RaiseMessage(VlmMessageId::kInvalidTopElement, Text(root->getTagName()), "PMML");

    handlers = new KnnParserHandlers(encoding, XMLFormatter::UnRep_CharRef, prefix);
    fSettingsName = handlers->GetXmlFileName();
    fDataName = handlers->GetDataFileName();
    if (atLeast41 && !IsBuilderDocument(root)) ReadModelSettings(root, *handlers);
}

bool KNNSax2Reader::open(std::istream& in, const std::string& encoding, const std::string& prefix) {
    fError.clear();
    KnnParserHandlers* rawHandlers = nullptr;
    try {
        Inspect(in, rawHandlers, encoding, prefix);
    } catch (const XMLException& e) {
        // The formatter refuses an encoding the transcoding service does not know.
        delete rawHandlers;
        fError = "\nAn error occurred\n  Error: " + Text(e.getMessage()) + "\n\n";
        return false;
    } catch (...) {
        delete rawHandlers;
        throw;
    }
    std::unique_ptr<KnnParserHandlers> handlers(rawHandlers);

    std::unique_ptr<AkXML_820::AkXSafeSAX2Reader> reader = ScoreParserFactory::MakeSAX2Reader();
    SAX2XMLReader* sax = reader->Get();
    sax->setFeature(XMLUni::fgSAX2CoreValidation, false);
    sax->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    sax->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    sax->setFeature(XMLUni::fgXercesSchema, false);
    sax->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
    sax->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    sax->setContentHandler(handlers.get());
    sax->setErrorHandler(handlers.get());

    in.clear();
    in.seekg(0, std::ios::beg);
    bool failed = false;
    try {
        AkXML_820::AkXInputSource source(in);
        sax->parse(source);
    } catch (const KNNScoreError& e) {
        fError = e.GetMessage();
        failed = true;
    } catch (const OutOfMemoryException&) {
        fError = "OutOfMemoryException \n";
        failed = true;
    } catch (const XMLException& e) {
        fError = "\nAn error occurred\n  Error: " + Text(e.getMessage()) + "\n\n";
        failed = true;
    }
    if (!failed && sax->getErrorCount() != 0) {
        fError = handlers->GetLastMessage();
        failed = true;
    }
    if (!failed) {
        fVarNum = handlers->GetVarNum();
        fvPredictors = handlers->GetPredictorVars();
        fPredicted = handlers->GetPredictedVar();
        fvTargets = handlers->GetTargets();
        fvVarNames = handlers->GetVarNames();
    }
    return !failed;
}

} // namespace KNNScoreParser
} // namespace AkVelmoraScore_820
