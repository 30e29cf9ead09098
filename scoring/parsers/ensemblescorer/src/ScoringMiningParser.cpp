/*
 * Turns an ensemble PMML document into one scorer, in two steps. A SAX pass steered by a single
 * position variable cuts the document into small PMML documents, one per accepted segment model
 * and one for a reference model, each opened with the shared head gathered in fCommon.
 * RestoreScorer then has the factory build a scorer from each piece and a predicate from the text
 * that belongs to it, and hands both lists to the ensemble scorer. The handler ends the parse by
 * throwing a HandlerState, which GetModelAttr turns into a status. RestoreScorer returns null
 * whenever this parser does not take the document.
 */
#include "ensemblescorer/ScoringMiningParser.h"

#include "ensemblescorer/ScoringMiningScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringScorerFactory.h"
#include "scorehub/predicate/ScoringPredicate.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "statbase/core/Value.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

namespace {

// Positions in the document.
enum PassState : std::int32_t {
    // The numbers are labels: the code below compares states for equality, not for order, so gaps
    // do no harm.
    kBeforeRoot = 0,
    kInPMML = 1,
    // No stream belongs to this state, so the header's tags and text are dropped. Its end tag
    // leads back to kInPMML, from where the build task or the data dictionary may follow.
    kInHeader = 2,
    kInBuildTask = 7,
    kAfterBuildTask = 8,
    kInDataDictionary = 9,
    kAfterDataDictionary = 10,
    kInTransDictionary = 11,
    kAfterTransDictionary = 12,
    kInMiningModel = 13,
    kInMiningSchema = 15,
    // Also without a stream: what this extension holds inside the mining schema stays out of the
    // shared head.
    kInDerivedFields = 16,
    kAfterMiningSchema = 19,
    kInSegmentation = 22,
    kInSegment = 23,
    kInPredicate = 24,
    kAfterPredicate = 25,
    kInSegmentModel = 26,
    kAfterSegmentModel = 27,
    kAfterSegment = 28,
    kAfterSegmentation = 29,
    kAfterMiningModel = 30,
    kInRefModel = 31,
    kAfterRefModel = 32,
    kRootEnded = 33,
    kInSkippedModel = 35,  // inside a segment model whose element is not accepted
};

// The elements that start a segment's predicate. Another child met before it, such as an
// Extension, leaves the state at kInSegment and is passed over.
const char* const kPredicateNames[] = {"SimplePredicate", "CompoundPredicate", "SimpleSetPredicate", "True", "False"};

// The root tag is written by hand with the version alone, so other attributes of the source's root
// do not reach the pieces.
const XMLCh kRootStartOpen[] = u"<PMML version=\"";
const XMLCh kRootStartClose[] = u"\">\n";
const XMLCh kRootEnd[] = u"</PMML>";

struct MethodName {
    const char* name;
    AkScoringConst::MultipleModelMethod method;
};
// Compared exactly, with case. A name not listed here leaves kMethodNone, for which both combine
// methods of the scorer report no answer; weightedMedian is set through an extension instead.
const MethodName kMethods[] = {
    {"majorityVote", AkScoringConst::kMajorityVote},     {"weightedMajorityVote", AkScoringConst::kWeightedMajorityVote},
    {"average", AkScoringConst::kAverage},               {"weightedAverage", AkScoringConst::kWeightedAverage},
    {"median", AkScoringConst::kMedian},                 {"max", AkScoringConst::kMax},
    {"sum", AkScoringConst::kSum},                       {"selectFirst", AkScoringConst::kSelectFirst},
    {"selectAll", AkScoringConst::kSelectAll},
};

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A null pointer gives an empty string, so callers cannot tell a missing attribute from an empty
// one.
std::string Text(const XMLCh* text) { return text != nullptr ? AkXML_820::ToUTF8(text) : std::string(); }

// The Target attributes that change a regression's answer.
const char* const kRescaleAttributes[] = {"rescaleFactor", "rescaleConstant", "min", "max", "castInteger"};

// Presence decides, not the value: a rescaleFactor of 1 counts although it changes nothing, while
// an empty attribute does not count.
bool HasRescaleAttribute(const XERCES_CPP_NAMESPACE::Attributes& attrs) {
    return std::any_of(std::begin(kRescaleAttributes), std::end(kRescaleAttributes), [&attrs](const char* name) {
        return !Text(ScoringSAX2Handler::GetAttribute(attrs, name)).empty();
    });
}

// States in which tags are copied. CurrentStream has a stream for a few more, but there it takes
// text and the hand-written root tags.
bool IsCopyState(std::int32_t state) {
    return state == kInBuildTask || state == kInDataDictionary || state == kInTransDictionary ||
           state == kInPredicate || state == kInSegmentModel || state == kInRefModel;
}

void Rewind(std::istream& stream) {
    if (stream.bad()) return;
    // A read that ran into the end leaves the fail flag set, and seekg does nothing while it is
    // set, so the flags go first.
    stream.clear();
    stream.seekg(0);
}

} // namespace

// ---- the pass ----

ScoringMiningSAX2Handler::ScoringMiningSAX2Handler(ScoringMiningScorer& scorer, const std::vector<std::string>& modelNames,
                                                   const std::string& encoding)
    : ScoringSAX2Handler(encoding), fpModelNames(&modelNames), fpScorer(&scorer) {}

// The pending predicate is freed here by its smart pointer. The model stream is borrowed from the
// scorer, which deletes it.
ScoringMiningSAX2Handler::~ScoringMiningSAX2Handler() = default;

// A null name accepts any extension that carries this extender.
bool ScoringMiningSAX2Handler::IsOwnExtension(const Attributes& attrs, const char* name) const {
    return Text(GetAttribute(attrs, "extender")) == AkPMMLTags::XML_VAL_VORNCOM &&
           (name == nullptr || Text(GetAttribute(attrs, "name")) == name);
}

// Leaves id untouched when it returns false. A matching extension without a value attribute still
// returns true, with an empty id.
bool ScoringMiningSAX2Handler::GetModelID(const Attributes& attrs, std::string& id) const {
    if (!IsOwnExtension(attrs, "modelID")) return false;
    id = Text(GetAttribute(attrs, "value"));
    return true;
}

bool ScoringMiningSAX2Handler::IsAccepted(const std::string& name) const {
    return std::find(fpModelNames->begin(), fpModelNames->end(), name) != fpModelNames->end();
}

// The one place that decides where output goes. Null means that the current part of the document
// is dropped.
std::ostream* ScoringMiningSAX2Handler::CurrentStream() {
    switch (fState) {
    case kInPMML:
    case kInBuildTask:
    case kInDataDictionary:
    case kInTransDictionary:
    case kInMiningSchema:
    case kRootEnded: return &fCommon;
    case kInSegmentModel:
    case kInRefModel: return fpModelStream;
    case kInPredicate: return fpPendingPredicate.get();
    default: return nullptr;
    }
}

// The formatter calls back here for each run of bytes, and the target is looked up anew each time.
// The state must therefore be right before a tag is written: startElement changes it first,
// endElement last.
void ScoringMiningSAX2Handler::writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) {
    std::ostream* out = CurrentStream();
    if (out != nullptr) out->write(reinterpret_cast<const char*>(toWrite), static_cast<std::streamsize>(count));
}

void ScoringMiningSAX2Handler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // Text in a part that has no stream stops here and never reaches the formatter.
    if (CurrentStream() != nullptr) ScoringSAX2Handler::characters(chars, length);
}

void ScoringMiningSAX2Handler::WriteRootStart(const XMLCh* version) {
    WriteMarkup(kRootStartOpen);
    // The version is escaped as an attribute value. Without one, the attribute is written empty.
    if (version != nullptr) *fpFormatter << XMLFormatter::AttrEscapes << version;
    WriteMarkup(kRootStartClose);
}

// Goes to whichever stream the state selects: the piece being closed, or fCommon once the state is
// kRootEnded.
void ScoringMiningSAX2Handler::WriteRootEnd() { WriteMarkup(kRootEnd); }

void ScoringMiningSAX2Handler::WritePMML() {
    if (fpModelStream == nullptr) return;
    // Each piece needs the head from its first byte, so the shared stream is read from the start
    // for every copy.
    Rewind(fCommon);
    char chunk[1024];
    // The last read usually comes up short and sets the fail flag, yet its bytes count. A head of
    // 2500 bytes goes over as 1024, 1024 and 452, and the check of gcount keeps that last part.
    while (fCommon.read(chunk, sizeof(chunk)) || fCommon.gcount() > 0) {
        fpModelStream->write(chunk, fCommon.gcount());
        if (!fCommon) break;
    }
    // Reading to the end left the flags set, and writes to fCommon would be ignored until they are
    // cleared. The seek then makes later output append.
    fCommon.clear();
    fCommon.seekp(0, std::ios::end);
    fpModelStream->flush();
}

void ScoringMiningSAX2Handler::StartModelCopy(const std::string& name, bool reference) {
    fModelName = name;
    auto* stream = new std::stringstream();
    // Only borrowed here: the scorer takes the new stream in the next lines and deletes it in its
    // destructor.
    fpModelStream = stream;
    if (reference) {
        fState = kInRefModel;
        fpScorer->SetRefModel(stream);
        fpScorer->SetRefModelName(name);
    } else {
        fState = kInSegmentModel;
        // The index returned here also files the weight now and the model ID later, when the
        // matching Extension is met inside the copy.
        fBaseModelIndex = fpScorer->AddBaseModel(stream, name);
        fpScorer->SetBaseModelWeight(fBaseModelIndex, fSegmentWeight);
        fSegmentWeight = 0.0;
        // The segment's predicate goes with its model, so model i pairs with predicate i; a
        // segment without one gets an empty predicate document, which never holds.
        fpScorer->AddPredicateStream(fpPendingPredicate ? fpPendingPredicate.release() : new std::stringstream());
    }
    fDepth = 0;  // counted up below as the model's start tag is written
    // The head must be in the piece before the model's own start tag, which startElement writes
    // after this call returns.
    WritePMML();
}

// Works in two parts: the chain moves the state on, then the tag is written if the new state is a
// copying one. That is how the start tag of a DataDictionary, which causes the change, still lands
// in the copy.
void ScoringMiningSAX2Handler::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                            const Attributes& attrs) {
    const std::string name = Text(qname);
    if (fState == kInSkippedModel) {
        // Elements nested in a dropped model are merely counted, so that endElement can recognise
        // the model's own end tag.
        ++fSkipDepth;
        return;
    }
    if (fState == kInPredicate || fState == kInSegmentModel || fState == kInRefModel) {
        // Inside a copy: only the direct children of a model are read, for its identifier.
        std::string id;
        // The model's start tag raised the depth to 1, so its direct children are met at 1. An
        // Extension inside the model's MiningSchema is met at 2 and ignored.
        if (fDepth == 1 && name == "Extension" && GetModelID(attrs, id)) {
            if (fState == kInSegmentModel) fpScorer->SetBaseModelID(fBaseModelIndex, id);
            else if (fState == kInRefModel) fpScorer->SetRefModelID(id);
        }
    } else if (fState == kBeforeRoot && name == "PMML") {
        fState = kInPMML;
        const XMLCh* version = GetAttribute(attrs, "version");
        // RestoreScorer later puts this version into the settings before it asks the factory for a
        // segment's scorer.
        fpScorer->SetVersion(Text(version));
        WriteRootStart(version);
    } else if (fState == kInPMML && name == "Header") {
        fState = kInHeader;
    } else if (fState == kInPMML && name == "MiningBuildTask") {
        fState = kInBuildTask;
    } else if ((fState == kInPMML || fState == kAfterBuildTask) && name == "DataDictionary") {
        fState = kInDataDictionary;
    } else if (fState == kAfterDataDictionary && name == "TransformationDictionary") {
        fState = kInTransDictionary;
        fpScorer->SetTransDict(true);
    } else if ((fState == kAfterDataDictionary || fState == kAfterTransDictionary) && name == "MiningModel") {
        fState = kInMiningModel;
        // GetModelAttr catches by type, so the value has to be thrown as a HandlerState. A missing
        // isScorable attribute lets the document pass, and the case of the word does not matter.
        if (Lower(Text(GetAttribute(attrs, "isScorable"))) == "false") throw static_cast<HandlerState>(kNotScorable);
        // Either attribute may name a random forest; the second is consulted when the first does
        // not. The flag changes how the majority vote settles ties.
        fpScorer->CheckRandomForest(Text(GetAttribute(attrs, "modelName")));
        if (!fpScorer->IsRandomForest()) fpScorer->CheckRandomForest(Text(GetAttribute(attrs, "algorithmName")));
    } else if (fState == kInMiningModel && name == "Extension") {
        std::string id;
        if (GetModelID(attrs, id)) fpScorer->SetMiningModelID(id);
    } else if (fState == kInMiningModel && name == "MiningSchema") {
        fState = kInMiningSchema;
    } else if ((fState == kInMiningModel || fState == kAfterMiningSchema) &&
               (name == "Output" || name == "LocalTransformations" ||
                (name == "Target" && HasRescaleAttribute(attrs)))) {
        // The MiningModel's own Output fields, derived fields (which its segments read) and
        // Target rescaling are the scoring core's: the whole document goes there.
        fpScorer->SetNeedsScoringCore(true);
    } else if (fState == kInMiningSchema && name == "Extension" && IsOwnExtension(attrs, "DerivedFields")) {
        fState = kInDerivedFields;
    } else if (fState == kAfterMiningSchema && name == "Segmentation") {
        fState = kInSegmentation;
        const std::string method = Text(GetAttribute(attrs, "multipleModelMethod"));
        AkScoringConst::MultipleModelMethod code = AkScoringConst::kMethodNone;
        for (const MethodName& entry : kMethods)
            if (method == entry.name) code = entry.method;
        fpScorer->SetMultiModelMethod(code);
        // A model chain answers with its last segment, whose Output fields (and those of the
        // segments before it, which the later ones read) are the scoring core's: the whole
        // document goes there.
        if (method == "modelChain") fpScorer->SetNeedsScoringCore(true);
    } else if (fState == kInSegmentation && name == "Extension" && IsOwnExtension(attrs, "multipleModelMethod")) {
        // Overrides what the attribute gave: a Segmentation marked median that also holds this
        // extension ends up as the weighted median.
        if (Text(GetAttribute(attrs, "value")) == "weightedMedian")
            fpScorer->SetMultiModelMethod(AkScoringConst::kWeightedMedian);
    } else if ((fState == kInSegmentation || fState == kAfterSegment) && name == "Segment") {
        fState = kInSegment;
        // A predicate left from an earlier segment must not be paired with this segment's model.
        fpPendingPredicate.reset();
        const std::string weight = Text(GetAttribute(attrs, "weight"));
        // No weight attribute means 1, while a given 0.25 is kept as 0.25. StartModelCopy files
        // the value with the model.
        fSegmentWeight = weight.empty() ? 1.0 : AkCommon_820::Value(weight).GetReal();
    } else if (fState == kAfterPredicate) {
        if (IsAccepted(name)) {
            StartModelCopy(name, false);
        } else {
            // A model this system cannot score: the whole segment is dropped, predicate included.
            fState = kInSkippedModel;
            // The model's own start tag is the first level. A model with one child counts 1, 2, 1,
            // 0, and the 0 falls on its own end tag.
            fSkipDepth = 1;
            fpPendingPredicate.reset();
            return;
        }
    } else if (fState == kInSegment &&
               std::any_of(std::begin(kPredicateNames), std::end(kPredicateNames),
                           [&](const char* p) { return name == p; })) {
        fState = kInPredicate;
        fPredicateName = name;
        // Holds the bare predicate element, without the shared head or a root tag around it.
        fpPendingPredicate = std::make_unique<std::stringstream>();
        fDepth = 0;
    } else if (fState == kAfterMiningModel && IsAccepted(name)) {
        // The first accepted model after the MiningModel is the reference model. Its end moves the
        // state to kAfterRefModel, where further models match no branch.
        StartModelCopy(name, true);
    } else if (fState == kAfterRefModel && name == "Extension" && IsOwnExtension(attrs, "activeModelID")) {
        // The scorer compares this with the reference model's ID to decide whether that model
        // answers in place of the ensemble.
        fpScorer->SetActiveModelID(Text(GetAttribute(attrs, "value")));
    }
    if (IsCopyState(fState)) {
        // Depth is counted for the copies that end at their own outermost tag; the dictionaries
        // and the build task end by name instead.
        if (fState == kInPredicate || fState == kInSegmentModel || fState == kInRefModel) ++fDepth;
        WriteStartTag(qname, attrs);
    }
}

void ScoringMiningSAX2Handler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) {
    if (fState == kInSkippedModel) {
        if (--fSkipDepth == 0) fState = kAfterSegmentModel;
        return;
    }
    // Written before the state changes, or the end tag would go to another stream or to none.
    if (IsCopyState(fState)) WriteEndTag(qname);
    if (fState == kInPredicate || fState == kInSegmentModel || fState == kInRefModel) {
        // A compound predicate around a simple one counts 1, 2, 1, 0, so the copy goes on until
        // the outer element closes.
        if (--fDepth > 0) return;
        if (fState == kInPredicate) {
            fState = kAfterPredicate;
        } else {
            // A model piece is a whole document and needs its root closed while the state still
            // selects its stream. A predicate gets no root.
            WriteRootEnd();
            fpModelStream->flush();
            fpModelStream = nullptr;
            fState = fState == kInSegmentModel ? kAfterSegmentModel : kAfterRefModel;
        }
        return;
    }
    const std::string name = Text(qname);
    if (name == "PMML") {
        // Set before the write because the state reached after the models has no stream.
        fState = kRootEnded;
        WriteRootEnd();
        // Reaching the root's end tag is the one way to an OK status, so a document that breaks
        // off earlier cannot pass as complete.
        throw kWantedPartRead;
    }
    if (name == "Header") fState = kInPMML;
    else if (name == "MiningBuildTask") fState = kAfterBuildTask;
    else if (name == "DataDictionary") fState = kAfterDataDictionary;
    else if (name == "TransformationDictionary") fState = kAfterTransDictionary;
    else if (fState == kInMiningSchema && name == "MiningSchema") fState = kAfterMiningSchema;
    else if (fState == kInDerivedFields && name == "Extension") fState = kInMiningSchema;
    else if (name == "Segment") {
        // From here another Segment may open. The reset drops a predicate that no model has
        // claimed.
        fState = kAfterSegment;
        fpPendingPredicate.reset();
    } else if (name == "Segmentation") fState = kAfterSegmentation;
    else if (name == "MiningModel") fState = kAfterMiningModel;
}

// ---- the parser ----

AkStatus ScoringMiningParser::GetModelAttr(std::istream& pmml, ScoringMiningScorer& scorer,
                                           const std::vector<std::string>& modelNames, const std::string& encoding) {
    // The status that stands when the parse ends without a HandlerState, for instance after one of
    // the XML exceptions caught below.
    AkStatus status = ScoringStatus::Warning(ScoringStatus::kHeaderPassIncomplete);
    // Declared ahead of the handler and reader, so the XML platform is up before they are made and
    // goes down after they are gone.
    const AkXML_820::AkXPlatformInit platform;
    if (!platform.IsOK()) return ScoringStatus::Error(ScoringStatus::kXmlStartFailed);
    std::int32_t stop = -1;
    try {
        // Declared before the reader, which keeps a pointer to it and is destroyed first.
        ScoringMiningSAX2Handler handler(scorer, modelNames, encoding);
        AkXML_820::AkXSafeSAX2Reader reader;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        // The caller may already have read from the stream, and the pass needs the document from
        // its first byte.
        Rewind(pmml);
        AkXML_820::AkXInputSource source(pmml);
        try {
            reader->parse(source);
        } catch (ScoringSAX2Handler::HandlerState state) {
            stop = state;
        }
    } catch (const XMLException&) {
    } catch (const SAXException&) {
    } catch (const OutOfMemoryException&) {
    }
    if (stop == ScoringSAX2Handler::kWantedPartRead) {
        status = AkStatus();
    } else if (stop == ScoringMiningSAX2Handler::kNotScorable) {
        CollectMsgs(ScoringStatus::kHeaderPassIncomplete);
        status = ScoringStatus::Error(ScoringStatus::kHeaderPassIncomplete);
    }
    return status;
}

// Returns a scorer owned by the caller, or null. Settings and variable list are changed while
// segments are tried, so the exit for a declined document puts them back.
IAkScore* ScoringMiningParser::RestoreScorer(AkSettings& settings, AkVarList& varList, std::istream& stream) {
    auto scorer = std::make_unique<ScoringMiningScorer>(settings, varList);
    std::string encoding = "UTF-8";
    std::string given;
    if (settings.GetSettingValByName<std::string>(AkScoringTags::SCORING_ATT_ENCODING, given)) encoding = given;
    // These names decide which segment models are copied. If none match, no pieces arise and the
    // empty scorer list below leads to null.
    std::vector<std::string> names;
    (void)ScoringScorerFactory::GetModelNames(fpContext, names, settings);
    fStatus = GetModelAttr(stream, *scorer, names, encoding);
    // A document this scorer cannot answer in full is left, unrefused, to the generic library.
    if (fStatus.IsOK() && scorer->NeedsScoringCore()) return nullptr;

    // A segment (or reference model) that this road cannot read makes it decline the whole
    // document, unrefused, to the generic library, which hands it to the scoring core: the core
    // reads segments that no parser here reads on their own (a segment without a target, one
    // reading an earlier segment's output) and gives its own reason for a document it refuses.
    // The segments are tried without the caller's formatter, so no segment's message stays
    // behind such a reason; the settings and variable list the trial changed are put back.
    std::string version, modelType;
    settings.GetSettingValByName<std::string>(AkScoringTags::SCORING_ATT_VERSION, version);
    settings.GetSettingValByName<std::string>(AkScoringTags::SCORING_ATT_MODELTYPE, modelType);
    const AkVarList listBefore(varList);
    ScoreContext::Context quiet;
    // Raw pointers owned by this method until the two setters at the end take them, so the early
    // exit has to delete them.
    std::vector<IAkScore*> scorers;
    std::vector<ScoringPredicate*> predicates;
    bool declined = false;
    // The factory works from the settings, so version and model type are set again before each
    // scorer is built.
    auto chooseParser = [&](const std::string& segmentType) {
        settings.AddSetting(AkScoringTags::SCORING_ATT_VERSION, scorer->GetVersion(), true);
        settings.AddSetting(AkScoringTags::SCORING_ATT_MODELTYPE, segmentType, true);
    };
    if (fStatus.IsOK()) {
        const std::vector<std::stringstream*>& documents = scorer->GetBaseModels();
        const std::vector<std::stringstream*>& predicateDocuments = scorer->GetPredicateStreams();
        for (size_t j = 0; j < documents.size(); ++j) {
            if (documents[j] == nullptr) continue;
            chooseParser(scorer->GetBaseModelNames()[j]);
            IAkScore* segment = ScoringScorerFactory::GetScorer(&quiet, settings, varList, *documents[j]);
            // The piece has been read. Emptying it frees its copy of the shared head, as the
            // stream object itself lives as long as the scorer.
            documents[j]->clear();
            documents[j]->str(std::string());
            if (segment == nullptr) {
                declined = true;
                break;
            }
            scorers.push_back(segment);
            // A null is stored too, so that predicates and scorers stay in step. Score passes over
            // a segment whose predicate is null.
            ScoringPredicate* predicate = nullptr;
            if (j < predicateDocuments.size() && predicateDocuments[j] != nullptr)
                predicate = ScoringScorerFactory::GetPredicate(fpContext, settings, varList, *predicateDocuments[j]);
            predicates.push_back(predicate);
        }
    }
    // Not tried once a segment has failed, since the document is declined anyway.
    if (fStatus.IsOK() && !declined && scorer->GetRefModel() != nullptr) {
        chooseParser(scorer->GetRefModelName());
        IAkScore* reference = ScoringScorerFactory::GetScorer(&quiet, settings, varList, *scorer->GetRefModel());
        if (reference == nullptr) declined = true;
        else scorer->SetRefScorer(reference);
    }
    if (declined) {
        settings.AddSetting(AkScoringTags::SCORING_ATT_VERSION, version, true);
        settings.AddSetting(AkScoringTags::SCORING_ATT_MODELTYPE, modelType, true);
        varList = listBefore;
    }
    // The unique_ptr still owns the ensemble scorer and with it the streams and any reference
    // scorer. The two local lists have not been handed over and are freed here.
    if (fStatus.IsError() || declined || scorers.empty()) {
        // Nothing to combine: a document without segments is left to the generic parser.
        for (IAkScore* s : scorers) delete s;
        for (ScoringPredicate* p : predicates) delete p;
        return nullptr;
    }
    // From here the ensemble scorer owns both lists, and its destructor deletes their objects.
    scorer->SetScorer(scorers);
    scorer->SetPredicates(predicates);
    return scorer.release();
}

// The DOM form is not handled by this parser; scorers come from the stream form above.
IAkScore* ScoringMiningParser::RestoreScorer(AkSettings&, AkVarList&, xercesc::DOMDocument*, xercesc::DOMElement*) {
    return nullptr;
}

} // namespace AkScoring_820

// C linkage keeps the name unmangled and the visibility attribute exports it, so the shared
// library's user can find it by name. Each call makes a new parser for the caller to own.
extern "C" __attribute__((visibility("default"))) AkCommon_820::IAkScoreParser* GetScoreParser() {
    return new AkScoring_820::ScoringMiningParser();
}
