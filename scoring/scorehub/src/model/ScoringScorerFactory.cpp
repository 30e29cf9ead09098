#include "scorehub/model/ScoringScorerFactory.h"

#include "fieldxform/AkTransformation.h"
#include "pmmlcore/PMMLVersion.h"
#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringException.h"
#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/predicate/ScoringCompoundPredicate.h"
#include "scorehub/predicate/ScoringConstantPredicates.h"
#include "scorehub/predicate/ScoringSetPredicate.h"
#include "scorehub/predicate/ScoringSimplePredicate.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "scorehub/xml/ScoringPMMLParser.h"
#include "scorehub/xml/ScoringPMMLSAX2Handler.h"
#include "statbase/core/Value.h"
#include "statbase/protocol/IAkScoreParser.h"
#include "statbase/settings/AkSetting.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::IAkScoreParser;
using AkCommon_820::Value;
using AkTransformNS_8_0_0::AkTransformation;
using AkXML_820::AkSetting;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
XERCES_CPP_NAMESPACE_USE

namespace {

const char* const kTraceFile = "scoring.log";
const char* const kGenericKey = "VelmoraScore";
const char* const kDefaultSupportedVersion = "4.0";

void Send(ScoreContext::Context* context, int code) {
    if (context != nullptr && context->errorFormater != nullptr) (void)context->errorFormater->FormatV(code);
}
void Send(ScoreContext::Context* context, int code, const std::string& text) {
    if (context != nullptr && context->errorFormater != nullptr) (void)context->errorFormater->FormatV(code, text);
}

std::string TextSetting(const AkSettings& settings, const char* key, const std::string& fallback) {
    std::string value;
    return settings.GetSettingValByName<std::string>(key, value) ? value : fallback;
}

// Reads a nested settings list; false with a 260007 message when it is missing.
bool NestedSettings(ScoreContext::Context* context, const AkSettings& settings, const char* key, AkSettings& nested,
                    AkStatus& status) {
    AkSetting* setting = settings.FindSetting(key);
    if (setting == nullptr || !setting->HasChild() || !settings.GetSettingValByName<AkSettings>(key, nested)) {
        Send(context, ScoringStatus::kLibrarySettingMissing, key);
        status = ScoringStatus::Error(ScoringStatus::kLibrarySettingMissing);
        return false;
    }
    return true;
}

// Loads the library and asks it for a parser; null when either is missing.
IAkScoreParser* LoadParser(ScoreContext::Context* context, const std::string& library) {
    if (library.empty() || ScoringDecorateLibraryName(library).empty()) return nullptr;
    ScoringDynamicLoadedLibrary loaded(library, 0);
    void* symbol = loaded.GetSymbolAddress("GetScoreParser");
    if (symbol == nullptr) return nullptr;
    IAkScoreParser* parser = reinterpret_cast<GetScoreParserFunction>(symbol)();
    if (parser != nullptr) parser->SetContext(context);
    return parser;
}

// Rewinds a stream that is not in a bad state.
void Rewind(std::istream& stream) {
    if (stream.bad()) return;
    stream.clear();
    stream.seekg(0);
}

// The library's stream restore; `parserStatus` receives the parser's status (OK when the library
// gave no parser).
IAkScore* RestoreFromStream(ScoreContext::Context* context, const std::string& library, AkSettings& settings,
                            AkVarList& varList, std::istream& stream, AkStatus& parserStatus) {
    parserStatus = AkStatus();
    std::unique_ptr<IAkScoreParser> parser(LoadParser(context, library));
    if (parser == nullptr) return nullptr;
    IAkScore* scorer = parser->RestoreScorer(settings, varList, stream);
    parserStatus = parser->GetStatus();
    if (scorer != nullptr && parserStatus.IsError()) {
        delete scorer;
        scorer = nullptr;
    }
    return scorer;
}

// The library's DOM restore; `parserStatus` as for RestoreFromStream.
IAkScore* RestoreFromDocument(ScoreContext::Context* context, const std::string& library, AkSettings& settings,
                              AkVarList& varList, DOMDocument* document, DOMElement* element,
                              AkStatus& parserStatus) {
    parserStatus = AkStatus();
    std::unique_ptr<IAkScoreParser> parser(LoadParser(context, library));
    if (parser == nullptr) return nullptr;
    IAkScore* scorer = parser->RestoreScorer(settings, varList, document, element);
    parserStatus = parser->GetStatus();
    if (scorer != nullptr && parserStatus.IsError()) {
        delete scorer;
        scorer = nullptr;
    }
    return scorer;
}

} // namespace

std::string ScoringDecorateLibraryName(const std::string& name) {
    if (!AkCommon_820::AkDynamicLoadedLibrary::IsBaseName(name)) return std::string();
    return "lib" + name + AkCommon_820::AkDynamicLoadedLibrary::kLibrarySuffix;
}

ScoringDynamicLoadedLibrary::ScoringDynamicLoadedLibrary(const std::string& baseName, int /*mode*/)
    : fLibrary(baseName, 0) {}

ScoringDynamicLoadedLibrary::~ScoringDynamicLoadedLibrary() = default;

IAkScore* ScoringScorerFactory::GetScorer(ScoreContext::Context* context, AkSettings& settings, AkVarList& varList,
                                          std::istream& stream) {
    AkStatus refusal;
    return GetScorer(context, settings, varList, stream, refusal);
}

IAkScore* ScoringScorerFactory::GetScorer(ScoreContext::Context* context, AkSettings& settings, AkVarList& varList,
                                          std::istream& stream, AkStatus& refusal) {
    refusal = AkStatus();
    std::map<std::string, std::string> scoringNames;
    std::vector<std::string> modelNames;
    AkStatus status = GetScoringNames(context, scoringNames, settings);
    if (status.IsOK()) status = GetModelNames(context, modelNames, settings);
    if (!status.IsOK()) return nullptr;

    const std::string version = TextSetting(settings, AkScoringTags::SCORING_ATT_VERSION, "");
    const std::string modelType = TextSetting(settings, AkScoringTags::SCORING_ATT_MODELTYPE, "");
    const std::string supported =
        TextSetting(settings, AkScoringTags::SCORING_ATT_VERSIONSUPPORTED, kDefaultSupportedVersion);
    std::string key = kGenericKey;
    if (IsSupportedVersion(version, supported) && scoringNames.count(modelType) != 0) key = modelType;
    const auto found = scoringNames.find(key);
    const std::string library = found != scoringNames.end() ? found->second : std::string();

    AkStatus parserStatus;
    IAkScore* scorer = RestoreFromStream(context, library, settings, varList, stream, parserStatus);
    if (parserStatus.IsError()) refusal = parserStatus;
    if (scorer == nullptr && !library.empty()) {
        AkXML_820::AkXSafeDOMParser parser;
        DOMDocument* document = nullptr;
        DOMElement* element = nullptr;
        status = GetDOMDocument(context, modelNames, stream, parser, document, element);
        AkStatus documentStatus;
        if (status.IsOK())
            scorer = RestoreFromDocument(context, library, settings, varList, document, element, documentStatus);
        if (documentStatus.IsError()) refusal = documentStatus;
    }
    // A routed library that restored nothing without refusing the document (an ensemble without
    // segments, say) leaves it to the generic library, which hands it to the scoring core.
    if (scorer == nullptr && key != kGenericKey && !parserStatus.IsError()) {
        const auto generic = scoringNames.find(kGenericKey);
        if (generic != scoringNames.end() && !generic->second.empty() && generic->second != library) {
            Rewind(stream);
            AkStatus genericStatus;
            scorer = RestoreFromStream(context, generic->second, settings, varList, stream, genericStatus);
            if (scorer != nullptr) status = AkStatus();
            if (genericStatus.IsError()) refusal = genericStatus;
        }
    }
    if (status.IsError()) {
        delete scorer;
        return nullptr;
    }
    return scorer;
}

IAkScore* ScoringScorerFactory::GetScorer(ScoreContext::Context* context, const std::string& library,
                                          AkSettings& settings, AkVarList& varList, std::istream& stream) {
    AkStatus parserStatus;
    return RestoreFromStream(context, library, settings, varList, stream, parserStatus);
}

IAkScore* ScoringScorerFactory::GetScorer(ScoreContext::Context* context, const std::string& library,
                                          AkSettings& settings, AkVarList& varList, DOMDocument* document,
                                          DOMElement* element) {
    AkStatus parserStatus;
    return RestoreFromDocument(context, library, settings, varList, document, element, parserStatus);
}

AkStatus ScoringScorerFactory::GetScoringNames(ScoreContext::Context* context, std::map<std::string, std::string>& names,
                                               const AkSettings& settings) {
    logTrace(kTraceFile, 2, "Enter:%s", "GetScoringNames");
    AkStatus status;
    names.clear();
    AkSettings nested;
    if (NestedSettings(context, settings, AkScoringTags::SCORING_ATT_SCORINGDLL, nested, status)) {
        for (unsigned long i = 0; i < nested.Size(); ++i) {
            const AkSetting* entry = nested.GetSettingAt(i);
            names[entry->GetName()] = entry->GetValue()->GetString();
        }
    }
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "GetScoringNames", status.GetErrorCode());
    return status;
}

AkStatus ScoringScorerFactory::GetModelNames(ScoreContext::Context* context, std::vector<std::string>& names,
                                             const AkSettings& settings) {
    logTrace(kTraceFile, 2, "Enter:%s", "GetModelNames");
    AkStatus status;
    names.clear();
    AkSettings nested;
    if (NestedSettings(context, settings, AkScoringTags::SCORING_ATT_MODELDLL, nested, status))
        nested.GetSettingNames(names);
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "GetModelNames", status.GetErrorCode());
    return status;
}

bool ScoringScorerFactory::IsSupportedVersion(const std::string& version, const std::string& supported) {
    // The scoring core's one reading of a version: "4.4.1" is 4.4 revision 1, not a number.
    AkVelmoraScore_820::PMMLVersion v, s;
    if (!AkVelmoraScore_820::ReadPMMLVersion(version, v) || !AkVelmoraScore_820::ReadPMMLVersion(supported, s))
        return false;
    return AkVelmoraScore_820::ComparePMMLVersions(v, s) >= 0;
}

AkStatus ScoringScorerFactory::GetDOMDocument(ScoreContext::Context* context, const std::vector<std::string>& modelNames,
                                              std::istream& stream, XercesDOMParser& parser, DOMDocument*& document,
                                              DOMElement*& element) {
    document = nullptr;
    element = nullptr;
    Rewind(stream);
    std::string foundName;
    try {
        AkXML_820::AkXInputSource source(stream);
        parser.parse(source);
        document = parser.getErrorCount() == 0 ? parser.getDocument() : nullptr;
        DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
        if (root != nullptr && ScoringBaseParser::TagNameEquals(root, "PMML")) {
            for (const std::string& name : modelNames) {
                DOMNodeList* list = ScoringBaseParser::GetElementsByTagName(root, name);
                if (list == nullptr || list->getLength() == 0) continue;
                foundName = name;
                element = ScoringBaseParser::AsElement(list->item(0), name);
                break;
            }
        }
    } catch (...) {
        element = nullptr;
    }
    if (element != nullptr) return AkStatus();
    document = nullptr;
    const bool formatter = context != nullptr && context->errorFormater != nullptr;
    if (formatter && !foundName.empty()) {
        Send(context, ScoringStatus::kNoScorerForModel, foundName);
        return ScoringStatus::Error(ScoringStatus::kNoScorerForModel);
    }
    Send(context, ScoringStatus::kNoScorer);
    return ScoringStatus::Error(ScoringStatus::kNoScorer);
}

AkStatus ScoringScorerFactory::GetModelAttr(ScoreContext::Context*, std::istream& stream,
                                            const std::vector<std::string>& modelNames, ScoringModelAttr& record,
                                            const std::string& encoding) {
    return RunHeaderPass(stream, modelNames, record, encoding);
}

AkScoringConst::ModelType ScoringScorerFactory::GetModelType(const std::string& modelElement) {
    return AkScoringConst::ModelTypeOfElement(modelElement.c_str());
}

AkStatus ScoringScorerFactory::ParseVarList(ScoreContext::Context* context, AkVarList& varList, ScoringModelAttr* record) {
    AkStatus status;
    if (record == nullptr) return status;
    std::stringstream* dictionary = record->GetDataDict();
    if (dictionary != nullptr && dictionary->good()) {
        dictionary->seekg(0);
        ScoringPMMLParser parser(record->GetEncoding());
        parser.SetContext(context);
        status = parser.FillVarList(varList, *dictionary);
        std::stringstream* transformations = record->GetTransDict();
        if (!status.IsError() && transformations != nullptr) {
            transformations->clear();
            transformations->seekg(0);
            status = parser.FillVarList(varList, *transformations);
        }
    }
    const int type = record->GetModelType();
    auto setRole = [&varList](const std::string& name, IAkVariable::VariableRole role) {
        const int i = varList.FindVariable(name);
        if (i >= 0) varList.SetVariableRole(i, role);
    };
    for (const std::string& name : record->GetTargets())
        setRole(name, type == AkScoringConst::kAssociationModel ? IAkVariable::InputRole : IAkVariable::TargetResponseRole);
    const std::vector<std::string>& inputs =
        type == AkScoringConst::kTransformationOnly ? record->GetDataFields() : record->GetPredictors();
    for (const std::string& name : inputs) setRole(name, IAkVariable::InputRole);
    for (const std::string& name : record->GetDerivedFields()) setRole(name, IAkVariable::InputRole);
    if (status.IsError()) return ScoringStatus::Warning(status.GetErrorCode());
    return status;
}

AkTransformation* ScoringScorerFactory::GetTransformation(ScoreContext::Context*, ScoringModelAttr* record) {
    if (record == nullptr || record->GetDataDict() == nullptr) return nullptr;
    auto transformation = std::make_unique<AkTransformation>();
    std::stringstream& dictionary = *record->GetDataDict();
    dictionary.clear();
    dictionary.seekg(0);
    AkStatus status;
    if (record->GetModel() == "AssociationModel") {
        status = transformation->AddPMML(dictionary, true);
    } else {
        status = transformation->AddPMML(dictionary, false);
        std::stringstream* transformations = record->GetTransDict();
        if (!status.IsError() && transformations != nullptr) {
            transformations->clear();
            transformations->seekg(0);
            status = transformation->AddTransformationDictionary(*transformations);
        }
    }
    if (status.IsError()) return nullptr;
    return transformation.release();
}

ScoringPredicate* ScoringScorerFactory::GetPredicate(ScoreContext::Context*, const AkSettings& settings,
                                                     const AkVarList& varList, std::istream& stream) {
    const std::string encoding = TextSetting(settings, AkScoringTags::SCORING_ATT_ENCODING, "UTF-8");
    AkXML_820::AkXSafeDOMParser parser;
    Rewind(stream);
    ScoringPredicate* predicate = nullptr;
    try {
        ScoringPMMLParser reader(encoding);
        AkXML_820::AkXInputSource source(stream);
        parser.parse(source);
        DOMDocument* document = parser.getErrorCount() == 0 ? parser.getDocument() : nullptr;
        DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
        if (root == nullptr) return nullptr;
        if (ScoringBaseParser::TagNameEquals(root, "CompoundPredicate"))
            predicate = reader.ParseCompoundPredicate(root, varList);
        else if (ScoringBaseParser::TagNameEquals(root, "SimplePredicate"))
            predicate = reader.ParsePredicate(root, varList);
        else if (ScoringBaseParser::TagNameEquals(root, "SimpleSetPredicate"))
            predicate = reader.ParseSetPredicate(root, varList);
        else if (ScoringBaseParser::TagNameEquals(root, "True"))
            predicate = new ScoringTruePredicate();
        else if (ScoringBaseParser::TagNameEquals(root, "False"))
            predicate = new ScoringFalsePredicate();
        else
            throw ScoringException(ScoringException::kMissingList, "PREDICATE is required!");
    } catch (...) {
        delete predicate;
        predicate = nullptr;
    }
    return predicate;
}

} // namespace AkScoring_820
