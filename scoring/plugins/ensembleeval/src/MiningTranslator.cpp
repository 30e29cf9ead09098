#include "ensembleeval/MiningTranslator.h"

#include "ensembleeval/MiningModel.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/PMMLDocumentCheck.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXName.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

constexpr char kParseFromTree[] = "ParseFromTree";
// The text of the failure for a second predicted field (code kOnlyOneTargetCode).
constexpr char kOnlyOneTargetText[] = "Only one target is allowed.";

// The standard segmentation's vocabulary (PMML 4.1).
constexpr char kSegmentation[] = "Segmentation";
constexpr char kSegment[] = "Segment";
constexpr char kMultipleModelMethod[] = "multipleModelMethod";
constexpr char kWeight[] = "weight";
constexpr char kSegmentId[] = "id";
constexpr char kSegmentIdAttribute[] = "segmentId";
constexpr char kUsageType[] = "usageType";
constexpr char kPredicted[] = "predicted";
constexpr char kPredicate[] = "predicate";
constexpr char kOutputField[] = "OutputField";
constexpr char kOptype[] = "optype";
constexpr char kDataType[] = "dataType";
constexpr char kFeature[] = "feature";
constexpr char kValue[] = "value";
// The target given to a regression inside a chain that names none.
constexpr char kChainTarget[] = "(segment target)";
constexpr char kModel[] = "model";
// The DOM implementation feature that offers load and save (the serializer).
const XMLCh kLoadSave[] = {'L', 'S', 0};

// The nesting of segmented MiningModels being read on this thread: a segment's MiningModel is
// read by a nested translation through the model factory. The plug-in is loaded by name, so the
// counter takes the initial-exec model: a few bytes of the static thread storage instead of a
// dynamic block per thread, which leak checkers misread.
__attribute__((tls_model("initial-exec"))) thread_local int gSegmentationDepth = 0;

class SegmentationDepth {
public:
    SegmentationDepth() { ++gSegmentationDepth; }
    ~SegmentationDepth() { --gSegmentationDepth; }
    SegmentationDepth(const SegmentationDepth&) = delete;
    SegmentationDepth& operator=(const SegmentationDepth&) = delete;
};

struct MethodName {
    const char* text;
    MiningModel::SegmentMethod method;
    bool classification;
    bool regression;
};

// Methods and the functions that may use them; select first and model chain serve any
// function. selectAll (several answers, where one result holds one) is refused.
constexpr MethodName kMethods[] = {
    {"majorityVote", MiningModel::SegmentMethod::kMajorityVote, true, false},
    {"weightedMajorityVote", MiningModel::SegmentMethod::kWeightedMajorityVote, true, false},
    {"average", MiningModel::SegmentMethod::kAverage, true, true},
    {"weightedAverage", MiningModel::SegmentMethod::kWeightedAverage, true, true},
    {"median", MiningModel::SegmentMethod::kMedian, true, true},
    {"max", MiningModel::SegmentMethod::kMax, true, true},
    {"sum", MiningModel::SegmentMethod::kSum, false, true},
    {"selectFirst", MiningModel::SegmentMethod::kSelectFirst, true, true},
    {"modelChain", MiningModel::SegmentMethod::kModelChain, true, true},
};

// The output field features a chain passes on.
struct FeatureName {
    const char* text;
    MiningModel::OutputFeature feature;
};
constexpr FeatureName kFeatures[] = {
    {"predictedValue", MiningModel::OutputFeature::kPredictedValue},
    {"predictedDisplayValue", MiningModel::OutputFeature::kPredictedDisplayValue},
    {"probability", MiningModel::OutputFeature::kProbability},
    // The segment's model evaluates the expression among its own Output fields.
    {"transformedValue", MiningModel::OutputFeature::kSegmentField},
};

// Parser text of a name: an ASCII name widened on the stack (each segment's reading asks for
// several), any other text through the library's local code page.
struct Text {
    explicit Text(const char* text) {
        bool ascii = true;
        for (const char* c = text; *c != '\0' && ascii; ++c) ascii = static_cast<unsigned char>(*c) < 0x80;
        if (ascii) {
            fAscii.emplace(text);
        } else {
            fpOther = XERCES_CPP_NAMESPACE::XMLString::transcode(text);
        }
    }
    ~Text() {
        if (fpOther != nullptr) XERCES_CPP_NAMESPACE::XMLString::release(&fpOther);
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator const XMLCh*() const { return fAscii ? fAscii->Get() : fpOther; }
    std::optional<AkXML_820::AkXName> fAscii;
    XMLCh* fpOther = nullptr;
};

// The MiningModels on the deepest path of segments from this one, itself included, as the
// reading of the segments would nest them; counted no further than one past limit, so that the
// walk follows at most limit + 1 levels. A segment's model is its second child that is no
// Extension, as the reading takes it.
int SegmentationNesting(BaseTranslator::DOMElement* miningModel, int limit);

// The MiningModels on the deepest path below one segment, its own model's included when it is
// a MiningModel (0 when it is another model), counted as SegmentationNesting counts them.
int SegmentNesting(BaseTranslator::DOMElement* segment, int limit) {
    int taken = 0;
    BaseTranslator::DOMElement* member = nullptr;
    for (BaseTranslator::DOMElement* child = BaseTranslator::GetFirstChildElt(segment); child != nullptr && member == nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (BaseTranslator::IsEqual(child->getTagName(), XML_ELE_EXTENSION)) continue;
        if (++taken == 2) member = child;
    }
    if (member == nullptr || !BaseTranslator::IsEqual(member->getTagName(), XML_ELE_MININGMODEL)) return 0;
    return SegmentationNesting(member, limit);
}

int SegmentationNesting(BaseTranslator::DOMElement* miningModel, int limit) {
    if (limit <= 0) return 1;
    int deepest = 0;
    BaseTranslator::DOMElement* segmentation = BaseTranslator::GetChildByTag(miningModel, kSegmentation);
    for (BaseTranslator::DOMElement* segment = BaseTranslator::GetFirstChildElt(segmentation);
         segment != nullptr && deepest < limit; segment = BaseTranslator::GetNextSiblingElt(segment)) {
        if (BaseTranslator::IsEqual(segment->getTagName(), kSegment)) deepest = std::max(deepest, SegmentNesting(segment, limit - 1));
    }
    return 1 + deepest;
}

// Whether the element is, or holds, a "NearestNeighborModel" element (the qualified name
// compared exactly, as the model factory's pre-scan compares it).
constexpr char kNearestNeighborModel[] = "NearestNeighborModel";
bool HoldsNearestNeighborModel(BaseTranslator::DOMElement* model) {
    return BaseTranslator::IsEqual(model->getTagName(), kNearestNeighborModel) ||
           !AkXML_820::ElementsBelow(model, kNearestNeighborModel, 1).empty();
}

// Edits of a document that are undone, last first, when the object ends: nodes taken out of
// their parent, moved to another, added (released when taken out again) and attributes
// removed. Each undo puts the document back as it was before its edit, so the whole series
// leaves it as it was found.
class DocumentEdits {
public:
    using DOMNode = XERCES_CPP_NAMESPACE::DOMNode;
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

    DocumentEdits() = default;
    DocumentEdits(const DocumentEdits&) = delete;
    DocumentEdits& operator=(const DocumentEdits&) = delete;
    ~DocumentEdits() {
        for (auto undo = fvUndo.rbegin(); undo != fvUndo.rend(); ++undo) {
            try {
                (*undo)();
            } catch (...) {
                // The library throws only for a node that is not where the edit left it.
            }
        }
    }

    void Detach(DOMNode* node) { Move(node, nullptr, nullptr); }
    // Moves node before `before` of parent (at the end for null; out of the tree for a null parent).
    void Move(DOMNode* node, DOMNode* parent, DOMNode* before) {
        DOMNode* from = node->getParentNode();
        DOMNode* next = node->getNextSibling();
        if (from != nullptr) from->removeChild(node);
        if (parent != nullptr) parent->insertBefore(node, before);
        fvUndo.emplace_back([=] {
            if (parent != nullptr) parent->removeChild(node);
            if (from != nullptr) from->insertBefore(node, next);
        });
    }
    // A new node of the document, added to parent before `before` (at the end for null).
    void Add(DOMNode* parent, DOMNode* created, DOMNode* before = nullptr) {
        parent->insertBefore(created, before);
        fvUndo.emplace_back([=] { parent->removeChild(created)->release(); });
    }
    void RemoveAttribute(DOMElement* element, const XMLCh* name) {
        const std::u16string key(name);
        const std::u16string value(element->getAttribute(name));
        element->removeAttribute(name);
        fvUndo.emplace_back([=] { element->setAttribute(key.c_str(), value.c_str()); });
    }

private:
    std::vector<std::function<void()>> fvUndo;
};

// Thrown where the document is left to the whole reading.
struct GiveUp {};

bool OneOf(const std::string& rule, std::initializer_list<const char*> accepted) {
    for (const char* text : accepted) {
        if (rule == text) return true;
    }
    return false;
}

} // namespace

ScoreModel* MiningTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kParseFromTree);
    CreateTranscoder(encoding);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    std::unique_ptr<MiningModel> model = std::make_unique<MiningModel>();
    fModel = model.get();
    const SegmentationDepth depth;
    try {
        if (gSegmentationDepth > kMaxSegmentationDepth) RaiseMessage(kErrorInProcess, kSegmentation);
        DOMElement* miningModel = nullptr;
        DOMElement* transformations = nullptr;
        const std::string function = ReadModelParts(root, miningModel, transformations);
        if (DOMElement* segmentation = GetChildByTag(miningModel, kSegmentation)) {
            // A nesting beyond the limit is refused before any segment's document is written
            // and read: each level would read the whole of the levels below it again.
            const int room = kMaxSegmentationDepth - gSegmentationDepth + 1;
            if (SegmentationNesting(miningModel, room) > room) RaiseMessage(kErrorInProcess, kSegmentation);
            ReadSegmentation(root, miningModel, segmentation, function, encoding);
        } else {
            const bool ensemble = ToString(GetAttribute(miningModel, XML_ATT_RM_MODEL_NAME)) == XML_VAL_MINING_ENSEMBLE;
            model->SetOldEnsembleFlag(ensemble);
            if (ensemble) ReadCombiner(miningModel, function);
            const std::string& rule = model->GetCombinerType();
            if (rule == XML_ATT_VAL_WEIGHTED_AVERAGE || rule == XML_ATT_VAL_WEIGHTED_MAJORITY) ReadWeights(transformations);
            BuildMembers(miningModel, encoding);
            // A model without members would answer every record with nothing.
            if (model->GetBaseModels().empty()) RaiseMessage(kMissingElementIn, kSegmentation, XML_ELE_MININGMODEL);
        }
        ReadModelEnd(miningModel);
    } catch (const VlmException&) {
        fModel = nullptr;
        throw;
    }
    fModel = nullptr;
    log->TraceText(1, "Exit:%s", kParseFromTree);
    return model.release();
}

struct MiningTranslator::SegmentationReading {
    MiningModel::SegmentMethod method = MiningModel::SegmentMethod::kAverage;
    bool chain = false;
    // The factory's names list of the document, which each segment's build is given.
    std::vector<std::string> names;
    // The output fields of a chain's segments read so far, which the later segments may read.
    std::vector<DOMElement*> outputs;
};

// The parser's element hook: the document checks on every element; the parts before the
// segments read when the first Segment ends, each Segment read when it ends and taken out (but a
// chain's), the MiningModel's Target and Output fields once the document is parsed. The order of
// the readings is that of the whole reading; whatever could make the two differ (content after
// the Segmentation or after the MiningModel) gives up.
class MiningTranslator::StreamReading : public AkXML_820::AkXElementHook {
public:
    StreamReading(MiningTranslator& translator, const std::string& encoding) : fTranslator(translator), fEncoding(encoding) {}

    void ElementStarted(DOMElement* element) override {
        // The element's depth tells its parent: the parser reports every element's start and
        // end, and asking an element for its parent costs the library a dynamic cast.
        const int depth = fDepth++;
        if (fpRoot == nullptr) {
            fCheck.ElementStarted(element);
            fpRoot = element;
            return;
        }
        fCheck.ElementStarted(element);
        // The factory hands a document holding a nearest-neighbour model anywhere to that
        // model's plug-in first; its pre-scan has not looked past the first Segment.
        if (IsEqual(element->getTagName(), kNearestNeighborModel)) throw GiveUp();
        if (depth == 1) {
            // The whole reading may read what follows the model from the root.
            if (fpMining != nullptr) throw GiveUp();
            if (IsEqual(element->getTagName(), XML_ELE_MININGMODEL)) fpMining = element;
        } else if (depth == 2 && fpMining != nullptr) {
            // A child of the MiningModel (a later child of the root has given up at its start):
            // the whole reading may read the MiningModel's parts wherever they are, after the
            // segments too.
            if (fpSegmentation != nullptr) throw GiveUp();
            if (IsEqual(element->getTagName(), kSegmentation)) fpSegmentation = element;
        }
    }

    bool ElementEnded(DOMElement* element) override {
        --fDepth;
        fCheck.ElementEnded(element);
        // The name first: the parent is asked of the Segments alone.
        if (fpSegmentation == nullptr || !IsEqual(element->getTagName(), kSegment) ||
            element->getParentNode() != fpSegmentation) {
            return false;
        }
        if (!fPrepared) {
            // The parts before the segments are read once they pass the checks.
            fCheck.CheckCollected();
            DOMElement* miningModel = nullptr;
            DOMElement* transformations = nullptr;
            const std::string function = fTranslator.ReadModelParts(fpRoot, miningModel, transformations);
            if (miningModel != fpMining) throw GiveUp();
            fTranslator.BeginSegmentation(fpSegmentation, function, fReading);
            fPrepared = true;
        }
        // The whole reading refuses a nesting beyond the limit before it reads any segment.
        const int room = kMaxSegmentationDepth - gSegmentationDepth + 1;
        if (1 + SegmentNesting(element, room - 1) > room) throw GiveUp();
        fTranslator.ReadSegment(fpRoot, fpMining, element, fReading, fEncoding);
        // A chain's later segments read the output fields of the earlier ones' models.
        return !fReading.chain;
    }

    // After the parse: the checks that need the whole document, the end of the reading.
    void Finish() {
        fCheck.CheckCollected();
        if (!fPrepared) throw GiveUp();
        fTranslator.EndSegmentation(fReading);
        fTranslator.ReadModelEnd(fpMining);
    }

private:
    MiningTranslator& fTranslator;
    const std::string& fEncoding;
    PMMLDocumentStreamCheck fCheck;
    DOMElement* fpRoot = nullptr;
    DOMElement* fpMining = nullptr;
    DOMElement* fpSegmentation = nullptr;
    int fDepth = 0;  // of the elements started and not yet ended
    bool fPrepared = false;
    SegmentationReading fReading;
};

ScoreModel* MiningTranslator::ParseFromTree(std::istream& in, const std::string& encoding) {
    std::unique_ptr<MiningModel> model = std::make_unique<MiningModel>();
    fModel = model.get();
    const SegmentationDepth depth;
    try {
        // Only the document's own model is read this way; the segments' models are read whole.
        if (gSegmentationDepth != 1) throw GiveUp();
        CreateTranscoder(encoding);
        std::unique_ptr<ScoreDOMParser> parser(ScoreParserFactory::MakeDOMParser());
        StreamReading reading(*this, encoding);
        parser->SetElementHook(&reading);
        AkXML_820::AkXInputSource source(in);
        parser->parse(source);
        if (parser->getErrorCount() != 0) throw GiveUp();
        reading.Finish();
    } catch (...) {
        // A parse error, a defect, a refusal or a form left to the whole reading: the caller
        // reads the document whole, which reports what there is to report.
        fModel = nullptr;
        return nullptr;
    }
    fModel = nullptr;
    return model.release();
}

std::string MiningTranslator::ReadModelParts(DOMElement* root, DOMElement*& miningModel, DOMElement*& transformations) {
    fModel->SetScoreDictionary(ParseDictionary(GetChildByTagForced(root, XML_ELE_DATADICTIONARY), false));
    miningModel = GetChildByTagForced(root, XML_ELE_MININGMODEL);
    transformations = ReadTransformations(root, miningModel);
    HandleMiningSchema(GetChildByTagForced(miningModel, XML_ELE_MININGSCHEMA));
    const std::string function = ToString(GetAttribute(miningModel, XML_ATT_MINING_FUNCTIONNAME));
    if (!function.empty()) fModel->SetModelTypeStr(function);
    return function;
}

void MiningTranslator::ReadModelEnd(DOMElement* miningModel) {
    // A regression's answer passes through the MiningModel's own Target (bounds, rescaling,
    // cast); the segments' Targets act inside their own models.
    if (const ScoreDictVar* target = fModel->GetTargetVar()) {
        TargetRescale rescale;
        rescale.Read(*this, miningModel, target->GetName());
        fModel->SetTargetRescale(rescale);
    }
    // The MiningModel's own Output fields, held by name in the ensemble's result. A field of a
    // named segment is computed in it, where the Output fields of its model and, in a chain, of
    // the segments before it are known.
    std::vector<OutputFieldSet::SegmentScope> scopes;
    const bool chain = fModel->GetSegmentMethod() == MiningModel::SegmentMethod::kModelChain;
    for (std::size_t i = 0; i < fModel->GetSegmentModels().size() && i < fModel->GetSegmentIds().size(); ++i) {
        OutputFieldSet::SegmentScope scope;
        scope.id = fModel->GetSegmentIds()[i];
        if (chain && !scopes.empty()) scope.fields = scopes.back().fields;
        scope.fields.push_back(fModel->GetSegmentModels()[i]->GetResultDictionary());
        scopes.push_back(std::move(scope));
    }
    OutputFieldSet outputs;
    outputs.Read(*this, miningModel, fModel->GetDictionary(), fModel->GetTransformationDictionary(), scopes);
    if (outputs.NamesSegments()) {
        // Only a chain keeps every segment's result of a record for such fields to read.
        if (fModel->GetSegmentMethod() != MiningModel::SegmentMethod::kModelChain) {
            RaiseMessage(kUnsupportedValue, outputs.FirstSegmentName(), kSegmentIdAttribute);
        }
        outputs.ResolveSegments(fModel->GetSegmentIds());
    }
    if (!outputs.IsEmpty()) {
        fModel->SetOutputFields(outputs);
        if (fModel->GetResultDictionary() == nullptr) fModel->SetResultScoreDictionary(outputs.MakeResultDictionary());
    } else if (fModel->GetSegmentMethod() == MiningModel::SegmentMethod::kModelChain &&
               fModel->GetResultDictionary() == nullptr && !fModel->GetSegmentModels().empty()) {
        // A chain without Output fields of its own answers with its last segment's result, which
        // holds that segment's Output fields by name (as converters write a chain's outputs):
        // they are the document's.
        const ScoreDictionary* last = fModel->GetSegmentModels().back()->GetResultDictionary();
        if (last != nullptr) {
            auto copy = std::make_unique<BaseDictionary>();
            copy->AddVar(last);
            fModel->SetResultScoreDictionary(copy.release());
        }
    }
}

BaseTranslator::DOMElement* MiningTranslator::ReadTransformations(DOMElement* root, DOMElement* miningModel) {
    // The document's derived fields and the MiningModel's own are both in scope (of the
    // segments' predicates as of the segments' models); the element answered is the one the
    // member form reads its weights from.
    DOMElement* source = GetChildByTag(root, XML_ELE_TRANSFORMATION);
    if (source == nullptr) source = GetChildByTag(miningModel, XML_ELE_LOCALTRANSFORMATIONS);
    if (source == nullptr) return nullptr;
    std::unique_ptr<TransformationDictionary> derived(HandleModelTransformations(root, miningModel, fModel->GetDictionary()));
    if (derived) {
        derived->SetUpDerivedCaseRecord();
        fModel->SetTransformationScoreDictionary(derived.release());
    }
    return source;
}

void MiningTranslator::HandleMiningSchema(DOMElement* schema) {
    ScoreDictionary* data = fModel->GetDictionary();
    bool targetSeen = false;
    for (DOMElement* field = GetFirstChildElt(schema); field != nullptr; field = GetNextSiblingElt(field)) {
        // Extensions may precede the mining fields.
        if (IsEqual(field->getTagName(), XML_ELE_EXTENSION)) continue;
        const std::string name = ToString(GetAttributeForced(field, XML_ATT_MININGFIELD_NAME));
        const ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
        if (var == nullptr) RaiseMessage(kMissingVariable, name, XML_ELE_DATADICTIONARY);
        const std::string usage = ToString(GetAttribute(field, XML_ATT_MININGFIELD_USAGETYPE));
        if (usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE) {
            fModel->SetVarRole(name, ScoreModel::kRolePredictor);
            fModel->AddPredictorVar(name, var);
        } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
            if (targetSeen) throw VlmException(kOnlyOneTargetCode, kOnlyOneTargetText, &gErrorFormater);
            targetSeen = true;
            fModel->SetVarRole(name, ScoreModel::kRoleTarget);
            fModel->SetTargetVar(var);
        }
    }
}

void MiningTranslator::ReadCombiner(DOMElement* miningModel, const std::string& function) {
    DOMElement* regression = GetChildByTagForced(miningModel, XML_ELE_REGRESSION);
    DOMElement* local = GetChildByTagForced(regression, XML_ELE_LOCALTRANSFORMATIONS);
    DOMElement* derived = GetChildByTagForced(local, XML_ELE_DERIVEDFIELD);
    DOMElement* apply = GetChildByTagForced(derived, XML_ELE_APPLY);
    const std::string rule = ToString(GetAttributeForced(apply, XML_ATT_FUNCTION));
    bool allowed = true;
    if (function == XML_VAL_MINING_CLASSIFICATION) {
        allowed = OneOf(rule, {XML_ATT_VAL_AVERAGE, XML_ATT_VAL_MAXIMUM, XML_ATT_VAL_MEDIAN,
                               XML_ATT_VAL_WEIGHTED_AVERAGE, XML_ATT_VAL_MAJORITY, XML_ATT_VAL_WEIGHTED_MAJORITY});
    } else if (function == XML_VAL_MINING_REGRESSION) {
        allowed = OneOf(rule, {XML_ATT_VAL_AVERAGE, XML_ATT_VAL_MEDIAN});
    } else {
        return;
    }
    if (!allowed) RaiseMessage(kInvalidAttributeValueIn, rule, XML_ATT_FUNCTION, XML_ELE_APPLY);
    fModel->SetCombinerType(rule);
}

void MiningTranslator::ReadWeights(DOMElement* transformations) {
    const std::string& rule = fModel->GetCombinerType();
    for (DOMElement* child = GetFirstChildElt(transformations); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), XML_ELE_DEFINEFUNCTION)) continue;
        if (ToString(GetAttributeForced(child, XML_ATT_NAME)) != rule) continue;
        DOMElement* apply = GetChildByTagForced(child, XML_ELE_APPLY);
        for (DOMElement* term = GetFirstChildElt(apply); term != nullptr; term = GetNextSiblingElt(term)) {
            if (!IsEqual(term->getTagName(), XML_ELE_APPLY)) RaiseMessage(kMissingElementIn, XML_ELE_APPLY, XML_ELE_APPLY);
            DOMElement* constant = GetChildByTagForced(term, XML_ELE_CONSTANT);
            fModel->AddWeight(VerifyDouble(constant->getTextContent()));
        }
        return;
    }
}

void MiningTranslator::BuildMembers(DOMElement* miningModel, const std::string& encoding) {
    const std::vector<std::string> noNames;
    for (DOMElement* child = GetFirstChildElt(miningModel); child != nullptr; child = GetNextSiblingElt(child)) {
        const std::string tag = ToString(child->getTagName());
        if (tag != XML_ELE_REGRESSION && tag != XML_ELE_DECISIONTREE) continue;
        ScoreModel* member = ModelFactory::MakeModelFromXML(child, noNames, fModel, encoding);
        if (member == nullptr) RaiseMessage(kRestoreBaseModelFailed, tag);
        fModel->AddBaseModel(member);
        // Member outputs become known fields, so later members can read them; a member copies
        // the ensemble's roles, so an output is also made an input of the members after it
        // (the mining schema cannot list it: it is no data field when the schema is read).
        const ScoreDictionary* outputs = member->GetResultDictionary();
        if (outputs == nullptr) continue;
        fModel->GetDictionary()->AddVar(outputs);
        for (const std::string& name : outputs->GetVarNames()) {
            if (fModel->GetVarRole(name) == ScoreModel::kRoleAbsent) fModel->SetVarRole(name, ScoreModel::kRolePredictor);
        }
    }
}


void MiningTranslator::ReadSegmentation(DOMElement* root, DOMElement* miningModel, DOMElement* segmentation,
                                         const std::string& function, const std::string& encoding) {
    SegmentationReading reading;
    BeginSegmentation(segmentation, function, reading);
    for (DOMElement* segment = GetFirstChildElt(segmentation); segment != nullptr; segment = GetNextSiblingElt(segment)) {
        if (IsEqual(segment->getTagName(), kSegment)) ReadSegment(root, miningModel, segment, reading, encoding);
    }
    EndSegmentation(reading);
}

void MiningTranslator::BeginSegmentation(DOMElement* segmentation, const std::string& function, SegmentationReading& reading) {
    const std::string methodText = ToString(GetAttributeForced(segmentation, kMultipleModelMethod));
    const MethodName* method = nullptr;
    for (const MethodName& entry : kMethods) {
        if (methodText == entry.text) method = &entry;
    }
    const bool classification = function == XML_VAL_MINING_CLASSIFICATION;
    const bool regression = function == XML_VAL_MINING_REGRESSION;
    const bool chain = method != nullptr && method->method == MiningModel::SegmentMethod::kModelChain;
    const bool passOn = method != nullptr && (method->method == MiningModel::SegmentMethod::kSelectFirst || chain);
    const bool allowed = method != nullptr && (passOn || (classification && method->classification) ||
                                               (regression && method->regression));
    if (!allowed) RaiseMessage(kInvalidAttributeValueIn, methodText, kMultipleModelMethod, kSegmentation);
    const ScoreDictVar* target = fModel->GetTargetVar();
    if (!passOn) {
        // A combination is written over the target's categories, or as its number.
        if (target == nullptr) RaiseMessage(kMissingTarget);
        if (classification && fModel->GetCategories().empty()) RaiseMessage(kRequiredValueList, target->GetName());
    }
    reading.method = method->method;
    reading.chain = chain;
    reading.names = ModelFactory::fModelNames;
}

void MiningTranslator::ReadSegment(DOMElement* root, DOMElement* miningModel, DOMElement* segment,
                                   SegmentationReading& reading, const std::string& encoding) {
    DOMElement* predicate = nullptr;
    DOMElement* member = nullptr;
    for (DOMElement* child = GetFirstChildElt(segment); child != nullptr; child = GetNextSiblingElt(child)) {
        if (IsEqual(child->getTagName(), XML_ELE_EXTENSION)) continue;
        if (predicate == nullptr) {
            predicate = child;
        } else if (member == nullptr) {
            member = child;
        }
    }
    if (predicate == nullptr) RaiseMessage(kMissingElementIn, kPredicate, kSegment);
    if (member == nullptr) RaiseMessage(kMissingElementIn, kModel, kSegment);
    // A nearest-neighbour model is none an ensemble holds: refused as the factory refuses it.
    if (HoldsNearestNeighborModel(member)) RaiseMessage(kUnsupportedElementInModel, kNearestNeighborModel, XML_ELE_MININGMODEL);
    const std::string weightText = ToString(GetAttribute(segment, kWeight));
    const double weight = weightText.empty() ? 1.0 : VerifyDouble(weightText);
    if (!std::isfinite(weight) || weight < 0.0) RaiseMessage(kInvalidAttributeValueIn, weightText, kWeight, kSegment);

    std::unique_ptr<ScorePredicate> test;
    ScoreDictionary* data = fModel->GetDictionary();
    ScoreDictionary* derived = fModel->GetTransformationDictionary();
    const std::string predicateTag = ToString(predicate->getTagName());
    if (predicateTag == XML_ELE_FALSE) {
        test = std::make_unique<FalsePredicate>();
    } else if (predicateTag == XML_ELE_PREDICATE) {
        test.reset(ParsePredicate(predicate, data, derived, false));
    } else if (predicateTag == XML_ELE_SETPREDICATE) {
        test.reset(ParseSetPredicate(predicate, data, derived));
    } else if (predicateTag == XML_ELE_COMPOUNDPREDICATE) {
        test.reset(ParseCompoundPredicate(predicate, data, derived, false));
    } else if (predicateTag != XML_ELE_TRUE) {
        RaiseMessage(kMissingElementIn, kPredicate, kSegment);
    }

    std::unique_ptr<ScoreModel> built(
        SegmentModel(root, miningModel, member, reading.outputs, reading.chain, reading.names, encoding));
    ModelFactory::fModelNames = reading.names;
    if (built == nullptr) RaiseMessage(kRestoreBaseModelFailed, ToString(member->getTagName()));
    fModel->AddSegment(test.release(), weight, built.release());
    const std::string id = ToString(GetAttribute(segment, kSegmentId));
    fModel->AddSegmentId(id.empty() ? std::to_string(fModel->GetSegmentModels().size()) : id);
    if (reading.chain) ReadChainOutputs(member, fModel->GetSegmentModels().size() - 1, reading.outputs);
}

void MiningTranslator::EndSegmentation(const SegmentationReading& reading) {
    if (fModel->GetSegmentModels().empty()) RaiseMessage(kMissingElementIn, kSegment, kSegmentation);
    fModel->SetSegmentMethod(reading.method);
}

void MiningTranslator::ReadChainOutputs(DOMElement* model, std::size_t segment, std::vector<DOMElement*>& outputs) {
    const Text outputName(XML_ELE_VAL_OUTPUT);
    const Text fieldName(kOutputField);
    DOMElement* output = nullptr;
    for (DOMElement* child = GetFirstChildElt(model); child != nullptr && output == nullptr; child = GetNextSiblingElt(child)) {
        if (XERCES_CPP_NAMESPACE::XMLString::equals(child->getTagName(), outputName)) output = child;
    }
    const ScoreDictVar* target = fModel->GetTargetVar();
    for (DOMElement* field = GetFirstChildElt(output); field != nullptr; field = GetNextSiblingElt(field)) {
        if (!XERCES_CPP_NAMESPACE::XMLString::equals(field->getTagName(), fieldName)) continue;
        const std::string name = ToString(GetAttributeForced(field, XML_ATT_NAME));
        const std::string featureText = ToString(GetAttribute(field, kFeature));
        const FeatureName* feature = featureText.empty() ? &kFeatures[0] : nullptr;
        for (const FeatureName& entry : kFeatures) {
            if (featureText == entry.text) feature = &entry;
        }
        // Other features (residuals, ranks, rule and cluster details, ...) are not passed on.
        if (feature == nullptr) RaiseMessage(kInvalidAttributeValueIn, featureText, kFeature, kOutputField);
        std::unique_ptr<ScoreValue> category;
        const std::string value = ToString(GetAttribute(field, kValue));
        if (feature->feature == MiningModel::OutputFeature::kProbability && !value.empty()) {
            const bool number = target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
            category.reset(number ? static_cast<ScoreValue*>(new NumericValue(VerifyDouble(value))) : new StringValue(value));
        }
        fModel->AddSegmentOutput(segment, name, feature->feature, category.release());
        outputs.push_back(field);
    }
}

ScoreModel* MiningTranslator::SegmentModel(DOMElement* root, DOMElement* miningModel, DOMElement* model,
                                           const std::vector<DOMElement*>& earlierOutputs, bool chain,
                                           const std::vector<std::string>& names, const std::string& encoding) const {
    using namespace XERCES_CPP_NAMESPACE;
    DOMDocument* document = root->getOwnerDocument();
    const XMLCh* space = root->getNamespaceURI();
    const Text nameText(XML_ATT_NAME);
    const Text usageType(kUsageType);
    const Text miningField(XML_ELE_MININGFIELD);
    const Text functionName(XML_ATT_MINING_FUNCTIONNAME);
    // The segment's document is the document itself, edited for as long as the segment's model
    // is built and put back as it was afterwards (an exception included).
    DocumentEdits edits;
    std::string text;
    try {
        // The root keeps its first Header, DataDictionary and TransformationDictionary; its other
        // elements, the MiningModel among them, step aside for the segment's model.
        DOMElement* header = GetChildByTag(root, XML_ELE_HEADER);
        DOMElement* dictionary = GetChildByTagForced(root, XML_ELE_DATADICTIONARY);
        DOMElement* global = GetChildByTag(root, XML_ELE_TRANSFORMATION);
        std::vector<DOMElement*> others;
        for (DOMElement* child = GetFirstChildElt(root); child != nullptr; child = GetNextSiblingElt(child)) {
            if (child != header && child != dictionary && child != global) others.push_back(child);
        }
        for (DOMElement* other : others) edits.Detach(other);
        edits.Move(model, root, nullptr);

        // The output fields of the chain's earlier segments are fields of this one.
        const Text dataField(XML_ELE_DATAFIELD);
        const Text optype(kOptype);
        const Text dataType(kDataType);
        for (DOMElement* field : earlierOutputs) {
            DOMElement* declared = document->createElementNS(space, dataField);
            edits.Add(dictionary, declared);
            declared->setAttribute(nameText, field->getAttribute(nameText));
            const std::string type = ToString(field->getAttribute(dataType));
            const std::string kind = ToString(field->getAttribute(optype));
            const std::string feature = ToString(field->getAttribute(Text(kFeature)));
            const bool text = type == "string" || (type.empty() && feature == "predictedDisplayValue");
            const Text typeText(!type.empty() ? type.c_str() : text ? "string" : "double");
            const Text kindText(!kind.empty() ? kind.c_str() : text ? "categorical" : "continuous");
            declared->setAttribute(optype, kindText);
            declared->setAttribute(dataType, typeText);
        }
        // Fields may be added: the count, which is optional, is left out.
        const Text numberOfFields(XML_ATT_DATADICT_NUMBEROFFIELDS);
        if (dictionary->hasAttribute(numberOfFields)) edits.RemoveAttribute(dictionary, numberOfFields);

        // The derived fields of the document and those of the MiningModel, both in scope of
        // the segment's model, in one TransformationDictionary before the model.
        DOMElement* local = GetChildByTag(miningModel, XML_ELE_LOCALTRANSFORMATIONS);
        if (global != nullptr || local != nullptr) {
            DOMElement* joined = global;
            if (joined == nullptr) {
                joined = document->createElementNS(space, Text(XML_ELE_TRANSFORMATION));
                edits.Add(root, joined, model);
            }
            std::vector<DOMElement*> fields;
            for (DOMElement* field = GetFirstChildElt(local); field != nullptr; field = GetNextSiblingElt(field)) {
                fields.push_back(field);
            }
            for (DOMElement* field : fields) edits.Move(field, joined, nullptr);
        }

        const ScoreDictVar* target = fModel->GetTargetVar();
        const std::string function = ToString(model->getAttribute(functionName));
        const bool kindMatches = (function == XML_VAL_MINING_CLASSIFICATION && fModel->GetModelType() == MiningModel::kTypeClassification) ||
                                 (function == XML_VAL_MINING_REGRESSION && fModel->GetModelType() == MiningModel::kTypeRegression);
        DOMElement* schema = GetChildByTag(model, XML_ELE_MININGSCHEMA);
        bool hasTarget = false;
        for (DOMElement* field = GetFirstChildElt(schema); field != nullptr; field = GetNextSiblingElt(field)) {
            if (ToString(field->getAttribute(usageType)) == kPredicted) hasTarget = true;
        }
        std::string targetName;
        if (!hasTarget && schema != nullptr && target != nullptr && kindMatches) {
            // A segment's model may leave the target to the ensemble's mining schema.
            targetName = target->GetName();
        } else if (!hasTarget && schema != nullptr && chain && function == XML_VAL_MINING_REGRESSION) {
            // A regression inside a chain (a boosted sum, say) may have no target of its own:
            // it is given a number field no record holds, so that its reader takes it.
            targetName = kChainTarget;
            DOMElement* declared = document->createElementNS(space, Text(XML_ELE_DATAFIELD));
            edits.Add(dictionary, declared);
            declared->setAttribute(nameText, Text(kChainTarget));
            declared->setAttribute(Text(kOptype), Text("continuous"));
            declared->setAttribute(Text(kDataType), Text("double"));
        }
        if (!targetName.empty()) {
            // The target's name is in the caller's encoding: it is read back through the
            // translator's transcoder, not as UTF-8.
            const std::unique_ptr<XMLCh[]> name(ToUTF16(targetName.c_str()));
            if (name == nullptr) RaiseMessage(kErrorInProcess, kSegmentation);
            DOMElement* added = document->createElementNS(space, miningField);
            edits.Add(schema, added);
            added->setAttribute(nameText, name.get());
            added->setAttribute(usageType, Text(kPredicted));
        }

        if (HoldsNearestNeighborModel(model)) {
            DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLoadSave);
            if (implementation == nullptr) RaiseMessage(kErrorInProcess, kSegment);
            std::unique_ptr<DOMLSSerializer, void (*)(DOMLSSerializer*)> writer(implementation->createLSSerializer(),
                                                                               [](DOMLSSerializer* w) { w->release(); });
            std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                                       [](DOMLSOutput* o) { o->release(); });
            MemBufFormatTarget buffer;
            output->setByteStream(&buffer);
            output->setEncoding(XMLUni::fgUTF8EncodingString);
            if (!writer->write(root, output.get())) RaiseMessage(kErrorInProcess, kSegment);
            text.assign(reinterpret_cast<const char*>(buffer.getRawBuffer()), buffer.getLen());
        }
    } catch (const DOMException&) {
        RaiseMessage(kErrorInProcess, kSegment);
    } catch (const XMLException&) {
        RaiseMessage(kErrorInProcess, kSegment);
    }
    if (!text.empty()) {
        std::istringstream in(text);
        return ModelFactory::MakeModelFromXML(in, names, encoding);
    }
    // Copied into a document of its own, written out and parsed again, the segment would read
    // the same; read in place it costs neither a copy nor a parse.
    return ModelFactory::MakeModelFromDocument(document, names, encoding);
}

} // namespace AkVelmoraScore_820
