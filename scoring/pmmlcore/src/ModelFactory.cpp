#include "pmmlcore/ModelFactory.h"

#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/PMMLModelElements.h"
#include "pmmlcore/PMMLDocumentCheck.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoreSax2Parser.h"
#include "pmmlcore/ScoreTranslator.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"
#include "pmmlcore/XercesWrapper.h"

#include "pmmlcore/RaiseMessage.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/ExtNameStr.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <fstream>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

thread_local std::vector<std::string> ModelFactory::fModelNames;

namespace {

const char* const kDefaultNamesFile = "modeldll.txt";
const char* const kNearestNeighborModel = "NearestNeighborModel";
const char* const kGeneralRegressionModel = "GeneralRegressionModel";
const char* const kTreeModel = "TreeModel";
const char* const kMiningModel = "MiningModel";
// A names-file line is read up to this many characters.
constexpr std::streamsize kNamesLineLimit = 32766;
// The name the trace gives the dictionaries-only entry.
constexpr const char* kTransformationEntry = "GetTransformationDictionaryFromXML";

// A UTF-8 name in the current code page's form; the UTF-8 text where that form is empty.
std::string CodePageName(const std::string& utf8) {
    AkXML_820::ExtNameStr name;
    name.SetU8(utf8);
    const std::string& converted = name.GetCP();
    return converted.empty() ? utf8 : converted;
}

bool Listed(const std::vector<std::string>& names, const std::string& element) {
    return std::find(names.begin(), names.end(), element) != names.end();
}

// A translator for a listed element, without the names list (the nearest-neighbour route and
// the nested forms).
std::unique_ptr<ScoreTranslator> ListedTranslator(const std::vector<std::string>& names, const std::string& element,
                                                  const std::string& library) {
    if (!Listed(names, element)) RaiseMessage(VlmMessageId::kMissingModelLibrary, element);
    return VlmLoadTranslator(names, element, library, false);
}

// The model element a document serves: the first name of the list, in the list's order, that
// the root holds as a child of its own (a MiningModel's segment models are its parts, not the
// document's model); without one, the first of which the root holds an element at any depth.
// The answer is the tag name of that element. A document holding none is refused with message
// 260307 naming its root: it has no model to score (a model element of PMML that the list
// lacks was named before, by CheckModelIsListed).
std::string ChooseFromNames(const DOMElement* root, const std::string& rootName,
                            const std::vector<std::string>& names) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "GetLibraryPath");
    for (const std::string& name : names) {
        for (const DOMNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::ELEMENT_NODE && AkXML_820::ToUTF8(child->getNodeName()) == name) {
                return name;
            }
        }
    }
    for (const std::string& name : names) {
        const std::vector<XMLCh> tag = AkXML_820::ToUTF16(name);
        DOMNodeList* found = root->getElementsByTagName(tag.data());
        if (found == nullptr || found->getLength() == 0) continue;
        const DOMNode* first = found->item(0);
        if (first == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, rootName);
        return AkXML_820::ToUTF8(first->getNodeName());
    }
    RaiseMessage(VlmMessageId::kNoModelElement, rootName);
}

// Refuses a document none of whose models (the root's children that are model elements of the
// schema, or listed) is an element the list's plug-ins read, a Scorecard or an
// AnomalyDetectionModel say, with message 260301 naming the first of them: an element nested in
// it (the MiningModel of an anomaly detection model) is not the document's model.
void CheckModelIsListed(const DOMElement* root, const std::vector<std::string>& names) {
    std::string first;
    for (const DOMNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        const std::string name = AkXML_820::ToUTF8(child->getNodeName());
        if (Listed(names, name)) return;
        if (first.empty() && IsPMMLModelElement(name)) first = name;
    }
    if (!first.empty()) RaiseMessage(VlmMessageId::kUnsupportedModel, first);
}

bool HoldsElement(const DOMElement* root, const char* name) {
    const std::vector<XMLCh> tag = AkXML_820::ToUTF16(name);
    const DOMNodeList* found = root->getElementsByTagName(tag.data());
    return found != nullptr && found->getLength() > 0;
}

ScoreModel* MakeNested(void* element, const std::vector<std::string>& names,
                       ScoreModel* (*build)(ScoreTranslator&, DOMElement*, void*), void* context) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "MakeModelFromXML");
    auto* node = static_cast<DOMElement*>(element);
    if (node == nullptr) RaiseMessage(VlmMessageId::kMissingModelLibrary, "");
    std::string name = AkXML_820::ToUTF8(node->getTagName());
    if (name == "DecisionTree") {
        name = kTreeModel;
    } else if (name == "Regression") {
        name = "RegressionModel";
    }
    ScoringLog::GetInstance()->TraceText(2, "Model name is :%s", name.c_str());
    const std::vector<std::string>& list = names.empty() ? ModelFactory::fModelNames : names;
    std::unique_ptr<ScoreTranslator> translator = ListedTranslator(list, name, name);
    ScoreModel* model = build(*translator, node, context);
    translator.reset();
    ScoringLog::GetInstance()->TraceText(1, "Exit:%s", "MakeModelFromXML");
    return model;
}

// The model of a document whose tree the tree plug-in, or whose segments the ensemble plug-in,
// reads while the document is parsed, so that the whole document never stands in memory beside
// the model; null when it cannot be read that way (the plug-in does not load, or its reader
// gives up on a document it does not read that way, a defect or a refusal among them), for the
// document to be read whole, which gives every refusal in its usual order.
ScoreModel* ReadWhileParsing(const std::vector<std::string>& names, const char* element, std::istream& in,
                             const std::string& encoding) {
    std::unique_ptr<ScoreTranslator> translator;
    try {
        translator = VlmLoadTranslator(names, element, element, true);
    } catch (const VlmException&) {
        return nullptr;
    }
    return translator->ParseFromTree(in, encoding);
}

// The model of a parsed document: the root's checks, the choice of the model element by the
// names list and the whole reading by the plug-in that serves it. The translator is released
// before the answer (or the exception) leaves; the document stays the caller's. A plug-in that
// answers no model without saying why (the nearest-neighbour plug-in reads streams only, and a
// stream that changed since the pre-scan can bring its model here) gets the refusal of a model
// that could not be built: the factory never answers null.
ScoreModel* ReadParsedDocument(DOMDocument* document, const std::vector<std::string>& names, const std::string& encoding) {
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kNoRootElement);
    const std::string rootName = AkXML_820::ToUTF8(root->getTagName());
    if (rootName.empty()) RaiseMessage(VlmMessageId::kEmptyRootName);

    std::string element;
    if (rootName == "PMML" || rootName == "AssocLattice" || rootName == "SequentialAssociationLattice") {
        if (rootName == "PMML") CheckModelIsListed(root, names);
        element = ChooseFromNames(root, rootName, names);
        // The same defect gets the same refusal whichever plug-in would read the document: a
        // vocabulary of a later PMML version first, then the document's own faults (the lattice
        // documents carry a data dictionary as well).
        if (rootName == "PMML") CheckMiningFieldUsages(root);
        CheckPMMLDocument(root);
    } else if (rootName == "vorn-ml") {
        if (HoldsElement(root, "regression-model")) {
            ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "GetLibraryPath");
            element = kGeneralRegressionModel;
        } else {
            element = ChooseFromNames(root, rootName, names);
        }
    } else if (rootName == "Tree") {
        ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "GetLibraryPath");
        element = kTreeModel;
    } else {
        RaiseMessage(VlmMessageId::kUnsupportedModel, rootName);
    }

    const std::string library = element == "AssociationModelLattice" ? VlmPluginAliasOf(element) : element;
    std::unique_ptr<ScoreTranslator> translator = VlmLoadTranslator(names, element, library, true);
    ScoreModel* model = translator->ParseFromTree(document, encoding);
    translator.reset();
    if (model == nullptr) RaiseMessage(VlmMessageId::kBuildModelFailed);
    return model;
}

} // namespace

ScoreModel* ModelFactory::MakeModelFromXML(const std::string& pmmlFile, const std::string& namesFile,
                                           const std::string& encoding) {
    return MakeModelFromXML(pmmlFile, namesFile, encoding, std::string());
}

ScoreModel* ModelFactory::MakeModelFromXML(const std::string& pmmlFile, const std::string& namesFile,
                                           const std::string& encoding, const std::string& auxText) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "MakeModelFromXML");
    const std::string namesName = CodePageName(namesFile);
    const std::string pmmlName = CodePageName(pmmlFile);
    const std::string aux = auxText.empty() ? auxText : CodePageName(auxText);
    std::vector<std::string> names;
    GetModelNames(namesName, names);
    fModelNames = names;
    std::ifstream in(pmmlName, std::ios::in | std::ios::binary);
    if (!in.is_open()) RaiseMessage(VlmMessageId::kCannotOpenPmmlFile, pmmlFile);
    return MakeModelFromXML(in, names, encoding, aux);
}

ScoreModel* ModelFactory::MakeModelFromXML(std::istream& in, const std::vector<std::string>& names,
                                           const std::string& encoding) {
    return MakeModelFromXML(in, names, encoding, std::string());
}

ScoreModel* ModelFactory::MakeModelFromXML(std::istream& in, const std::vector<std::string>& names,
                                           const std::string& encoding, const std::string& auxText) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "MakeModelFromXML");
    // Declared in this order so that every exit destroys the translator, then the parser with
    // its document, then ends the parser scope.
    XercesWrapper scope;
    fModelNames = names;

    // One pre-scan tells whether the nearest-neighbour plug-in reads the stream and whether the
    // tree or the ensemble plug-in can read the document while it is parsed. An ensemble's
    // segments are not scanned: the ensemble plug-in reads them while parsed and gives up on
    // whatever the rest of the scan would have told otherwise (a nearest-neighbour model,
    // content after the Segmentation or the MiningModel), and only then is the whole document
    // scanned, to take the road that scan chooses.
    ScoreDocumentScan scan = ScoreSax2Parser::ScanDocument(kNearestNeighborModel, names, in, true);
    ScoreSax2Parser::RewindStream(in);
    if (scan.stoppedAtSegments) {
        if (ScoreModel* model = ReadWhileParsing(names, kMiningModel, in, encoding)) {
            ScoringLog::GetInstance()->TraceText(1, "Make Model End.");
            return model;
        }
        ScoreSax2Parser::RewindStream(in);
        scan = ScoreSax2Parser::ScanDocument(kNearestNeighborModel, names, in);
        ScoreSax2Parser::RewindStream(in);
        scan.streamableEnsemble = false;
    }
    // A nearest-neighbour model inside a MiningModel (a segment's model, or in its Extension) is
    // none the nearest-neighbour plug-in reads, nor one an ensemble can hold.
    if (scan.found && scan.foundIn == kMiningModel) {
        RaiseMessage(VlmMessageId::kUnsupportedElementInModel, std::string(kNearestNeighborModel), scan.foundIn);
    }
    if (scan.found) {
        std::unique_ptr<ScoreTranslator> translator =
            ListedTranslator(names, kNearestNeighborModel, kNearestNeighborModel);
        ScoreModel* model = translator->ParseFromTree(in, std::string(), auxText);
        translator.reset();
        if (model == nullptr) RaiseMessage(VlmMessageId::kBuildModelFailed);
        ScoringLog::GetInstance()->TraceText(1, "Make Model End");
        return model;
    }
    if (scan.streamableTree || scan.streamableEnsemble) {
        const char* element = scan.streamableTree ? kTreeModel : kMiningModel;
        if (ScoreModel* model = ReadWhileParsing(names, element, in, encoding)) {
            ScoringLog::GetInstance()->TraceText(1, "Make Model End.");
            return model;
        }
        ScoreSax2Parser::RewindStream(in);
    }

    // GetDocElement deletes the parser itself when the parse fails.
    ScoreDOMParser* rawParser = ScoreParserFactory::MakeDOMParser();
    DOMDocument* document = GetDocElement(rawParser, in);
    std::unique_ptr<ScoreDOMParser> parser(rawParser);
    ScoreModel* model = ReadParsedDocument(document, names, encoding);
    parser.reset();
    ScoringLog::GetInstance()->TraceText(1, "Make Model End.");
    return model;
}

ScoreModel* ModelFactory::MakeModelFromDocument(void* document, const std::vector<std::string>& names,
                                                const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", "MakeModelFromXML");
    XercesWrapper scope;
    fModelNames = names;
    ScoreModel* model = ReadParsedDocument(static_cast<DOMDocument*>(document), names, encoding);
    ScoringLog::GetInstance()->TraceText(1, "Make Model End.");
    return model;
}

ScoreModel* ModelFactory::MakeModelFromXML(void* element, const std::vector<std::string>& names, ScoreModel* parent,
                                           const std::string& encoding) {
    struct Context {
        ScoreModel* parent;
        const std::string* encoding;
    } context{parent, &encoding};
    return MakeNested(
        element, names,
        [](ScoreTranslator& translator, DOMElement* node, void* c) {
            auto* ctx = static_cast<Context*>(c);
            return translator.ParseFromTree(node, ctx->parent, *ctx->encoding);
        },
        &context);
}

ScoreModel* ModelFactory::MakeModelFromXML(void* element, const std::vector<std::string>& names,
                                           ScoreDictionary* dataDict, ScoreDictionary* derivedDict,
                                           const std::string& encoding) {
    struct Context {
        ScoreDictionary* data;
        ScoreDictionary* derived;
        const std::string* encoding;
    } context{dataDict, derivedDict, &encoding};
    return MakeNested(
        element, names,
        [](ScoreTranslator& translator, DOMElement* node, void* c) {
            auto* ctx = static_cast<Context*>(c);
            return translator.ParseFromTree(node, ctx->data, ctx->derived, *ctx->encoding);
        },
        &context);
}

void ModelFactory::GetModelNames(const std::string& fileName, std::vector<std::string>& list) {
    list.clear();
    const std::string name = fileName.empty() ? std::string(kDefaultNamesFile) : fileName;
    std::ifstream in(name);
    if (!in.is_open()) RaiseMessage(VlmMessageId::kCannotOpenFile, name);
    std::string line(static_cast<size_t>(kNamesLineLimit) + 1, '\0');
    while (in.good()) {
        in.getline(&line[0], kNamesLineLimit + 1);
        const std::streamsize read = in.gcount();
        if (read <= 0) break;
        const std::string text(line.c_str());
        size_t at = 0;
        while (at < text.size()) {
            const size_t start = text.find_first_not_of(" ,\t\n", at);
            if (start == std::string::npos) break;
            const size_t end = text.find_first_of(" ,\t\n", start);
            list.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            at = end == std::string::npos ? text.size() : end;
        }
    }
}

TransformationDictionary* ModelFactory::GetTransformationDictionaryFromXML(const std::string& pmmlFile,
                                                                          ScoreDictionary*& dataDict,
                                                                          const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(1, "Enter:%s", kTransformationEntry);
    std::ifstream in(pmmlFile, std::ios::in | std::ios::binary);
    if (!in.is_open()) RaiseMessage(VlmMessageId::kCannotOpenFile, pmmlFile);
    return GetTransformationDictionaryFromXML(in, dataDict, encoding);
}

TransformationDictionary* ModelFactory::GetTransformationDictionaryFromXML(std::istream& in,
                                                                          ScoreDictionary*& dataDict,
                                                                          const std::string& encoding) {
    // Declared in this order so that every exit destroys the translator, then the parser with
    // its document, then ends the parser scope. The parser is the hardened one of the model
    // build: no external document type definitions or entities are loaded.
    XercesWrapper scope;
    ScoreDOMParser* rawParser = ScoreParserFactory::MakeDOMParser();
    DOMDocument* document = GetDocElement(rawParser, in);
    std::unique_ptr<ScoreDOMParser> parser(rawParser);

    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kNoRootElement);
    std::unique_ptr<TransformationDictionary> derived;
    if (AkXML_820::ToUTF8(root->getTagName()) == "PMML") {
        DOMElement* dataElement = BaseTranslator::GetChildByTagForced(root, PMMLModelTags::XML_ELE_DATADICTIONARY);
        DOMElement* transElement = BaseTranslator::GetChildByTagForced(root, PMMLModelTags::XML_ELE_TRANSFORMATION);
        PMMLTranslator translator(encoding);
        dataDict = translator.ParseDictionary(dataElement, false);
        derived.reset(translator.HandleTransformationDictionary(transElement, dataDict));
        if (derived != nullptr) derived->SetUpDerivedCaseRecord();
    }
    parser.reset();
    ScoringLog::GetInstance()->TraceText(1, "Exit:%s", kTransformationEntry);
    return derived.release();
}

} // namespace AkVelmoraScore_820
