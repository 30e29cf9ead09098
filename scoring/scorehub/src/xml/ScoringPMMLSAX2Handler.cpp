/*
 * Runs one SAX pass over a PMML document and fills a ScoringModelAttr with header values, field
 * names, model attributes and output fields, while copying selected elements as text into streams
 * held through the record. startElement and endElement drive a state machine in fState; the state
 * decides which elements count and, through CurrentStream, where formatted text goes. Order
 * therefore matters: a copied part's start tag is written after the state has moved, its end tag
 * before. The handler ends the pass by throwing kWantedPartRead, which RunHeaderPass catches and
 * turns into a plain status.
 */
#include "scorehub/xml/ScoringPMMLSAX2Handler.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/scorer/ScoringOutputField.h"
#include "scorehub/xml/ScoringModelAttr.h"

#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/PMMLModelElements.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace AkScoring_820 {

namespace {

// States of the pass.
enum PassState : std::int32_t {
    // The states are compared here for equality alone, so the gaps and the order of the numbers
    // carry no meaning.
    kBeforeRoot = 0,
    kInPMML = 1,
    kInHeader = 2,
    kInApplication = 3,
    kInTimestamp = 5,
    kInBuildTask = 7,
    kAfterBuildTask = 8,
    kInDataDictionary = 9,
    kAfterDataDictionary = 10,
    kInTransDictionary = 11,
    kAfterTransDictionary = 12,
    kInModel = 13,
    kInPropensity = 14,
    kInMiningSchema = 15,
    kInDerivedFields = 16,
    // An Extension nested in the DerivedFields extension gets its own state, so that its end tag
    // is not taken for the end of DerivedFields. The path is 15, 16, 17, then back to 16 and 15.
    kInDerivedExtension = 17,
    // Reading a MiningSchema needs kInModel, so once this state is reached the schemas of nested
    // segments add no predictors or targets.
    kAfterMiningSchema = 19,
    kInOutput = 20,
    kRootEnded = 33,
    kVantrelRoot = 34,
};

// Element and attribute names, compared exactly with the parser's qualified names.
const XMLCh kVantrel[] = u"Vantrel";
const XMLCh kPMML[] = u"PMML";
const XMLCh kHeader[] = u"Header";
const XMLCh kApplication[] = u"Application";
const XMLCh kTimestamp[] = u"Timestamp";
const XMLCh kMiningBuildTask[] = u"MiningBuildTask";
const XMLCh kDataDictionary[] = u"DataDictionary";
const XMLCh kDataField[] = u"DataField";
const XMLCh kTransformationDictionary[] = u"TransformationDictionary";
const XMLCh kDerivedField[] = u"DerivedField";
const XMLCh kExtension[] = u"Extension";
const XMLCh kMiningSchema[] = u"MiningSchema";
const XMLCh kMiningField[] = u"MiningField";
const XMLCh kOutput[] = u"Output";
const XMLCh kOutputField[] = u"OutputField";
const XMLCh kSegmentation[] = u"Segmentation";
// The two halves of the copied root tag: the quote opened here is closed by kPMMLStartClose, with
// the version written between them.
const XMLCh kPMMLStartOpen[] = u"<PMML version=\"";
const XMLCh kPMMLStartClose[] = u"\">\n";

constexpr char kVersionAttr[] = "version";
constexpr char kNameAttr[] = "name";
constexpr char kValueAttr[] = "value";
constexpr char kExtenderAttr[] = "extender";
constexpr char kUsageTypeAttr[] = "usageType";
constexpr char kModelNameAttr[] = "modelName";

constexpr char kFunctionNameAttr[] = "functionName";
constexpr char kAlgorithmNameAttr[] = "algorithmName";
constexpr char kFeatureAttr[] = "feature";
constexpr char kTargetFieldAttr[] = "targetField";
constexpr char kMultipleModelMethodAttr[] = "multipleModelMethod";
constexpr char kAdjustedPropensity[] = "adjustedPropensity";
constexpr char kModelIDExtension[] = "modelID";
constexpr char kDerivedFieldsExtension[] = "DerivedFields";
constexpr char kAssociationRules[] = "associationRules";
// Usage types that keep a field a predictor.
constexpr const char* kPredictorUsages[] = {"active", "order", "group"};
constexpr char kPredictedUsage[] = "predicted";

bool Is(const XMLCh* qname, const XMLCh* name) { return XMLString::equals(qname, name); }

// States whose start and end tags are copied. CurrentStream names a stream for further states,
// such as kInPMML and kRootEnded; the root's own tags are written there by explicit calls instead.
bool IsCopyState(std::int32_t state) {
    return state == kInBuildTask || state == kInDataDictionary || state == kInTransDictionary ||
           state == kInPropensity;
}

} // namespace

// Both the name list and the record are kept as pointers, so they must outlive the handler. In
// RunHeaderPass they are the caller's arguments and do.
ScoringPMMLSAX2Handler::ScoringPMMLSAX2Handler(const std::vector<std::string>& modelNames, const std::string& encoding,
                                               ScoringModelAttr* record)
    : ScoringSAX2Handler(encoding), fpModelNames(&modelNames), fpRecord(record) {}

// The single place that maps a state to an output. Null means that the text is dropped, so a new
// state copies nothing until it is listed here.
std::ostream* ScoringPMMLSAX2Handler::CurrentStream() const {
    switch (fState) {
    case kInPMML:
    case kInBuildTask:
    case kInDataDictionary:
    case kInTransDictionary:
    case kInMiningSchema:
    case kRootEnded:
        return fpRecord->GetDataDict();
    case kInPropensity:
        return fpPropensityStream;
    default:
        return nullptr;
    }
}

// Receives the formatter's encoded bytes. The stream is looked up on each call, so a change of
// fState redirects whatever is written next.
void ScoringPMMLSAX2Handler::writeChars(const XMLByte* const toWrite, const XMLSize_t count, XMLFormatter* const) {
    std::ostream* stream = CurrentStream();
    if (stream != nullptr) stream->write(reinterpret_cast<const char*>(toWrite), static_cast<std::streamsize>(count));
}

void ScoringPMMLSAX2Handler::characters(const XMLCh* const chars, const XMLSize_t length) {
    // Text inside a Timestamp is never wanted; elsewhere the formatter's output lands where the
    // state says (or nowhere).
    if (fState == kInTimestamp || CurrentStream() == nullptr) return;
    ScoringSAX2Handler::characters(chars, length);
}

// Extensions of other extenders are passed over by the callers. The comparison is exact, including
// case.
bool ScoringPMMLSAX2Handler::IsOwnExtension(const Attributes& attrs) const {
    return AkXML_820::ToUTF8(GetAttribute(attrs, kExtenderAttr)) == AkPMMLTags::XML_VAL_VORNCOM;
}

void ScoringPMMLSAX2Handler::StartModelElement(const std::string& name, const Attributes& attrs) {
    fModelElement = name;
    fpRecord->SetModel(name);
    const std::string modelName = AkXML_820::ToUTF8(GetAttribute(attrs, kModelNameAttr));
    // An empty modelName falls back to the element name, so a TreeModel without one is recorded as
    // "TreeModel".
    fpRecord->SetModelName(modelName.empty() ? name : modelName);
    fpRecord->SetFunctionName(AkXML_820::ToUTF8(GetAttribute(attrs, kFunctionNameAttr)));
    fpRecord->SetAlgorithmName(AkXML_820::ToUTF8(GetAttribute(attrs, kAlgorithmNameAttr)));
    fState = kInModel;
    // Needs the function name set just above. For association rules the names gathered from the
    // TransformationDictionary go in ahead of those found later in the MiningSchema's
    // DerivedFields extension.
    if (fpRecord->GetFunctionName() == kAssociationRules) {
        const std::vector<std::string>& derived = fpRecord->GetTransDerivedFields();
        fpRecord->GetDerivedFields().insert(fpRecord->GetDerivedFields().end(), derived.begin(), derived.end());
    }
}

// Sorts a field by usage: empty, "active", "order" or "group" makes it a predictor, "predicted" a
// target, and anything else, such as "supplementary", neither.
void ScoringPMMLSAX2Handler::ReadMiningField(const Attributes& attrs) {
    const std::string name = ToString(GetAttribute(attrs, kNameAttr));
    const std::string usage = ToString(GetAttribute(attrs, kUsageTypeAttr));
    bool predictor = true;
    bool target = false;
    if (!usage.empty()) {
        bool keeps = false;
        for (const char* kept : kPredictorUsages) keeps = keeps || usage == kept;
        if (usage == kPredictedUsage) {
            target = true;
            predictor = false;
        } else if (!keeps) {
            predictor = false;
        }
    }
    if (predictor) {
        // Inside the DerivedFields extension a field that counts as a predictor is listed as
        // derived instead. A predicted field goes to the targets in either state.
        if (fState == kInDerivedFields)
            fpRecord->GetDerivedFields().push_back(name);
        else
            fpRecord->GetPredictors().push_back(name);
    }
    if (target) fpRecord->GetTargets().push_back(name);
}

void ScoringPMMLSAX2Handler::ReadOutputField(const Attributes& attrs) {
    const std::string name = ToString(GetAttribute(attrs, kNameAttr));
    if (name.empty()) return;
    // Ownership passes to the record when AddOutputField returns true; on false the object is
    // still ours and is deleted below.
    auto* field = new ScoringOutputField();
    field->SetName(name);
    field->SetFeature(ToString(GetAttribute(attrs, kFeatureAttr)));
    field->SetValue(ToString(GetAttribute(attrs, kValueAttr)));
    field->SetTargetField(ToString(GetAttribute(attrs, kTargetFieldAttr)));
    if (!fpRecord->AddOutputField(field)) delete field; // the first field of a name is kept
}

// The rules for the states inside the model element; true when one applied.
bool ScoringPMMLSAX2Handler::StartInModel(const XMLCh* qname, const Attributes& attrs) {
    if (fState == kInModel && Is(qname, kExtension)) {
        if (IsOwnExtension(attrs)) {
            const std::string name = AkXML_820::ToUTF8(GetAttribute(attrs, kNameAttr));
            if (name == kAdjustedPropensity) {
                // No start tag is written until startElement reaches its last step, by which time
                // both the state and fpPropensityStream are set. The Extension's own tag therefore
                // opens the copy.
                fState = kInPropensity;
                auto* stream = new std::stringstream();
                fpRecord->SetAdjustedPropensity(stream);
                // The handler keeps this pointer just for writing and never deletes the stream;
                // endElement clears it when the extension closes.
                fpPropensityStream = stream;
            } else if (name == kModelIDExtension) {
                // The state stays kInModel, so the matching end tag changes nothing in endElement.
                fpRecord->SetModelID(AkXML_820::ToUTF8(GetAttribute(attrs, kValueAttr)));
            }
        }
        return true;
    }
    if (fState == kInModel && Is(qname, kMiningSchema)) {
        fState = kInMiningSchema;
        return true;
    }
    if (fState == kInMiningSchema && Is(qname, kExtension)) {
        if (IsOwnExtension(attrs) && AkXML_820::ToUTF8(GetAttribute(attrs, kNameAttr)) == kDerivedFieldsExtension)
            fState = kInDerivedFields;
        return true;
    }
    if (fState == kInDerivedFields && Is(qname, kExtension)) {
        fState = kInDerivedExtension;
        return true;
    }
    if ((fState == kInMiningSchema || fState == kInDerivedFields) && Is(qname, kMiningField)) {
        ReadMiningField(attrs);
        return true;
    }
    if (fState == kAfterMiningSchema && Is(qname, kOutput)) {
        // The end tag of Output does not leave this state, which is why the Segmentation rule
        // below accepts kInOutput as well as kAfterMiningSchema.
        fState = kInOutput;
        return true;
    }
    if (fState == kInOutput && Is(qname, kOutputField)) {
        ReadOutputField(attrs);
        return true;
    }
    // The first Segmentation after the MiningSchema gives the multiple-model method; the pass
    // runs on to the root's end, so that the data-dictionary stream is closed.
    if ((fState == kAfterMiningSchema || fState == kInOutput) && Is(qname, kSegmentation)) {
        // Later Segmentation elements, nested ones included, cannot replace a method that is
        // already set.
        if (fpRecord->GetMultipleModelMethod().empty())
            fpRecord->SetMultipleModelMethod(AkXML_820::ToUTF8(GetAttribute(attrs, kMultipleModelMethodAttr)));
        return true;
    }
    return false;
}

void ScoringPMMLSAX2Handler::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                          const Attributes& attrs) {
    // Every MiningField of the document, wherever it stands, as the scoring core checks them:
    // the first usage PMML 4.1 lacks tells the factory that the document is of later vocabulary.
    if (fState != kBeforeRoot && Is(qname, kMiningField) && fpRecord->GetLaterUsage().empty()) {
        const std::string usage = ToString(GetAttribute(attrs, kUsageTypeAttr));
        if (!AkVelmoraScore_820::IsPmml41UsageType(usage)) fpRecord->SetLaterUsage(usage);
    }
    if (fState == kBeforeRoot && Is(qname, kVantrel)) {
        fState = kVantrelRoot;
        fpRecord->SetModelType(AkScoringConst::kVantrelTimeSeries);
        // This root needs nothing beyond its model type, so the parse stops at its start tag and
        // RunHeaderPass still reports success.
        throw kWantedPartRead;
    }
    if (fState == kBeforeRoot && Is(qname, kPMML)) {
        fState = kInPMML;
        const XMLCh* version = GetAttribute(attrs, kVersionAttr);
        fpRecord->SetVersion(ToString(version));
        // The copy's root carries the version alone, then a line feed.
        WriteMarkup(kPMMLStartOpen);
        // Attribute escaping keeps a quote or ampersand in the version from breaking the copied
        // tag. Without a version the attribute is written empty.
        if (version != nullptr) *fpFormatter << XMLFormatter::AttrEscapes << version;
        WriteMarkup(kPMMLStartClose);
        return;
    }
    if (fState == kInPMML && Is(qname, kHeader)) {
        fState = kInHeader;
    } else if (fState == kInHeader && Is(qname, kApplication)) {
        fState = kInApplication;
        fpRecord->SetAppName(ToString(GetAttribute(attrs, kNameAttr)));
        fpRecord->SetAppVersion(ToString(GetAttribute(attrs, kVersionAttr)));
    } else if (fState == kInPMML && Is(qname, kTimestamp)) {
        fState = kInTimestamp;
    } else if (fState == kInPMML && Is(qname, kMiningBuildTask)) {
        fState = kInBuildTask;
    } else if ((fState == kInPMML || fState == kAfterBuildTask) && Is(qname, kDataDictionary)) {
        fState = kInDataDictionary;
    } else if (fState == kInDataDictionary && Is(qname, kDataField)) {
        // Only the name is noted here; the whole element is still copied by the last step of this
        // method, because the state remains a copy state. DerivedField below works the same way.
        fpRecord->GetDataFields().push_back(ToString(GetAttribute(attrs, kNameAttr)));
    } else if (fState == kAfterDataDictionary && Is(qname, kTransformationDictionary)) {
        fState = kInTransDictionary;
        fpRecord->SetHasTransDict(true);
    } else if (fState == kInTransDictionary && Is(qname, kDerivedField)) {
        fpRecord->GetTransDerivedFields().push_back(ToString(GetAttribute(attrs, kNameAttr)));
    } else if (fState == kAfterDataDictionary || fState == kAfterTransDictionary) {
        bool listed = false;
        // The caller's list is tried first; the general test for model elements runs only when no
        // name matched.
        for (const std::string& name : *fpModelNames) {
            if (IsEqual(qname, name.c_str())) {
                StartModelElement(name, attrs);
                listed = true;
                break;
            }
        }
        // A model element of a kind no plug-in reads (a Scorecard, an AnomalyDetectionModel) is
        // still the document's model: the models nested in it are not taken for it, and the
        // scoring core names it when it refuses the document.
        if (!listed) {
            const std::string name = ToString(qname);
            if (AkVelmoraScore_820::IsPMMLModelElement(name)) StartModelElement(name, attrs);
        }
    } else {
        StartInModel(qname, attrs);
    }
    // Tested after the state change, so the element that opens a copied part is itself written.
    if (IsCopyState(fState)) WriteStartTag(qname, attrs);
}

void ScoringPMMLSAX2Handler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) {
    // Must come before the state change: once </b
    if (IsCopyState(fState)) WriteEndTag(qname);
    if (Is(qname, kPMML)) {
        fState = kRootEnded;
        WriteEndTag(qname);
        throw kWantedPartRead;
    }
    if (Is(qname, kHeader) || Is(qname, kApplication)) {
        fState = kInPMML;
    } else if (Is(qname, kTimestamp)) {
        fState = kInHeader;
    } else if (Is(qname, kMiningBuildTask)) {
        fState = kAfterBuildTask;
    } else if (Is(qname, kDataDictionary)) {
        fState = kAfterDataDictionary;
    } else if (Is(qname, kTransformationDictionary)) {
        fState = kAfterTransDictionary;
    } else if (Is(qname, kExtension)) {
        if (fState == kInPropensity) {
            fState = kInModel;
            fpPropensityStream = nullptr;
        } else if (fState == kInDerivedFields) {
            fState = kInMiningSchema;
        } else if (fState == kInDerivedExtension) {
            fState = kInDerivedFields;
        }
    } else if (Is(qname, kMiningSchema) && fState == kInMiningSchema) {
        fState = kAfterMiningSchema;
    }
}

AkCommon_820::AkStatus RunHeaderPass(std::istream& pmml, const std::vector<std::string>& modelNames,
                                     ScoringModelAttr& record, const std::string& encoding) {
    const AkXML_820::AkXPlatformInit platform;
    if (!platform.IsOK()) return ScoringStatus::Error(ScoringStatus::kXmlStartFailed);
    std::int32_t stop = 0;
    try {
        ScoringPMMLSAX2Handler handler(modelNames, encoding, &record);
        AkXML_820::AkXSafeSAX2Reader reader;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        AkXML_820::AkXInputSource source(pmml);
        try {
            reader->parse(source);
        } catch (ScoringSAX2Handler::HandlerState state) {
            stop = state;
        }
    } catch (const XMLException&) {
        // The reader could not be made or the input could not be read: the pass did not finish.
    } catch (const SAXException&) {
    } catch (const OutOfMemoryException&) {
    }
    if (stop == ScoringSAX2Handler::kWantedPartRead) return AkCommon_820::AkStatus();
    return ScoringStatus::Warning(ScoringStatus::kHeaderPassIncomplete);
}

} // namespace AkScoring_820
