/*
 * Builds scoring models from PMML documents that arrive as a stream, a file name, or a list of
 * either. BuildSolo handles one document: it reads the header, obtains a scorer and adds
 * transformation and propensity data. The multi and split paths run it once per part and move each
 * result from fpModel into a container. The factory owns the model in fpModel until Detach hands
 * it over, and refuses to build another while it holds one. A refused build returns null with the
 * reason in fStatus, and nothing is built unless the constructor managed to start the XML library.
 */
#include "scorehub/model/ScoringFactory.h"

#include "fieldxform/AkTransformation.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/VlmException.h"
#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringMutex.h"
#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/model/ScoringAdjustedPropensity.h"
#include "scorehub/model/ScoringScorerFactory.h"
#include "scorehub/model/ScoringVantrelScorer.h"
#include "scorehub/scorer/ScoringBaseScorer.h"
#include "scorehub/vocab/AkScoringTags.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "statbase/core/AkVecValue.h"
#include "statbase/settings/AkSetting.h"
#include "statbase/variables/IAkVariable.h"
#include "xmlparse/AkXPlatformInit.h"

#include <algorithm>
#include <fstream>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkXML_820::AkSetting;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

namespace {

// Opened inside the per-process trace directory; logTrace also puts the thread's number in front,
// so each thread writes a file of its own.
const char* const kTraceFile = "scoring.log";

// The split values an entry of "scoring_splitModel" holds: a vector's elements, or one scalar.
bool SplitValues(const AkSetting& entry, std::vector<Value>& out) {
    out.clear();
    const AkXML_820::IAkSettingValue* value = entry.GetValue();
    if (value == nullptr) return false;
    // The four vector types are tried before the scalar kinds. A value that fits none of them, or
    // an empty vector, leaves out empty and the result false.
    if (const auto* v = dynamic_cast<const AkXML_820::AkVecValue<Value>*>(value)) {
        out = v->GetVector();
    } else if (const auto* d = dynamic_cast<const AkXML_820::AkVecValue<double>*>(value)) {
        for (double x : d->GetVector()) out.emplace_back(x);
    } else if (const auto* i = dynamic_cast<const AkXML_820::AkVecValue<int>*>(value)) {
        for (int x : i->GetVector()) out.emplace_back(x);
    } else if (const auto* s = dynamic_cast<const AkXML_820::AkVecValue<std::string>*>(value)) {
        for (const std::string& x : s->GetVector()) out.emplace_back(x);
    } else if (value->GetType() == AkXML_820::IAkSettingValue::NUMERIC_VALUE) {
        out.emplace_back(value->GetDouble());
    } else if (value->GetType() == AkXML_820::IAkSettingValue::STRING_VALUE) {
        out.emplace_back(value->GetString());
    }
    return !out.empty();
}

// A binary flag whose values are categories: the only targets with propensities.
bool HasFlagTarget(const AkVarList& list) {
    const std::vector<int> targets = list.GetResponseVarIndices();
    if (targets.empty()) return false;
    // Only the first target is looked at; further ones do not affect the answer.
    const IAkVariable* target = list.GetVarAt(targets.front());
    if (target == nullptr) return false;
    const int level = target->GetMeasureLevel();
    return (level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel) &&
           target->IsFlagVariable();
}

} // namespace

// Returns true when the document is refused, with fStatus set from the exception and its messages
// sent to the formatter if there is one. A usage that CheckUsageType accepts gives false, and the
// build goes on.
bool ScoringFactory::RefuseLaterVocabulary(const ScoringModelAttr& record, const std::vector<std::string>& modelNames) {
    // Only a document whose model a plug-in serves: the scoring core names an unlisted model, or
    // a missing one, before it looks at the usages.
    if (record.GetLaterUsage().empty() ||
        std::find(modelNames.begin(), modelNames.end(), record.GetModel()) == modelNames.end()) {
        return false;
    }
    try {
        AkVelmoraScore_820::CheckUsageType(record.GetLaterUsage(), record.GetVersion());
    } catch (const AkVelmoraScore_820::VlmException& refusal) {
        if (fpFormater != nullptr)
            for (const AkVelmoraScore_820::VlmException::ErrorInfo& info : refusal.GetMessages())
                (void)fpFormater->Format(info.messageId, info.params);
        fStatus = AkStatus(refusal.GetErrorCode(), false);
        return true;
    }
    return false;
}

ScoringFactory::ScoringFactory(ScoreContext::Context* context) {
    // The context comes first because StartXml reports a failure through CollectMsgs.
    SetContext(context);
    StartXml();
}

ScoringFactory::~ScoringFactory() {
    // The held model is deleted while the XML library is still running. A model handed out by
    // Detach is no longer in fpModel and is left alone.
    delete fpModel;
    fpModel = nullptr;
    StopXml();
}

void ScoringFactory::StartXml() {
    if (fLibraryStarted) return;
    // ScoringAdjustedPropensity takes the same mutex around its own start and release, so threads
    // take turns at both.
    ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
    try {
        fpPlatform = std::make_unique<AkXML_820::AkXPlatformInit>();
    } catch (...) {
        fpPlatform.reset();
    }
    if (fpPlatform != nullptr && fpPlatform->IsOK()) {
        fLibraryStarted = true;
        return;
    }
    fpPlatform.reset();
    // The build methods return before they touch fStatus when the library is not running, so this
    // error is still there when a caller asks why the model is null.
    CollectMsgs(ScoringStatus::kXmlStartFailed);
    fStatus = ScoringStatus::Error(ScoringStatus::kXmlStartFailed);
}

void ScoringFactory::StopXml() {
    if (!fLibraryStarted) return;
    ScoringMutexLock lock(ScoringMutexContainer::GetMutex());
    fpPlatform.reset();
    fLibraryStarted = false;
}

// Ownership passes to the caller, who must delete the model. The factory is then empty and can
// build again.
ScoringModel* ScoringFactory::Detach() {
    fStatus = AkStatus();
    ScoringModel* model = fpModel;
    fpModel = nullptr;
    return model;
}

void ScoringFactory::Attach(ScoringModel* model) {
    // Attaching the model already held must do nothing; going on would delete it and keep a
    // dangling pointer. Otherwise the factory takes ownership and deletes what it held, and a null
    // argument just empties it.
    if (model == fpModel) return;
    delete fpModel;
    fpModel = model;
}

// Asks for the typed value first and then looks into a list setting's own vector. The result is
// empty both for a missing key and for an empty list, so callers that must tell them apart use
// FindSetting.
std::vector<std::string> ScoringFactory::GetVecStringValue(const AkSettings& settings, const std::string& key) {
    std::vector<std::string> out;
    settings.GetSettingValByName<std::vector<std::string>>(key, out);
    if (!out.empty()) return out;
    const AkSetting* setting = settings.FindSetting(key);
    if (setting != nullptr && setting->IsList()) {
        if (const auto* v = dynamic_cast<const AkXML_820::AkVecValue<std::string>*>(setting->GetValue()))
            out = v->GetVector();
    }
    return out;
}

ScoringModel* ScoringFactory::CreateScoringModel(AkSettings& settings, std::istream& pmml) {
    logTrace(kTraceFile, 2, "Enter:%s", "CreateScoringModel");
    // The work sits in a separate method so that its many early returns still reach the exit trace
    // line.
    ScoringModel* model = BuildSolo(settings, pmml);
    logTrace(kTraceFile, 2, "Exit :%s", "CreateScoringModel");
    return model;
}

ScoringModel* ScoringFactory::BuildSolo(AkSettings& settings, std::istream& pmml) {
    if (!fLibraryStarted) return nullptr;
    // Overwriting fpModel would lose the held model, so the caller has to call Detach, or Attach
    // another, before the next build.
    if (fpModel != nullptr) {
        CollectMsgs(ScoringStatus::kModelAlreadyHeld, fpModel->GetModelName());
        fStatus = ScoringStatus::Error(ScoringStatus::kModelAlreadyHeld);
        return nullptr;
    }
    fStatus = AkStatus();
    AkVarList varList;
    std::map<std::string, std::string> scoringNames;
    std::vector<std::string> modelNames;
    fStatus = ScoringScorerFactory::GetScoringNames(fpContext, scoringNames, settings);
    // Each preparatory step runs only if the one before it left the status OK, so the first
    // failure is the one reported.
    if (fStatus.IsOK()) fStatus = ScoringScorerFactory::GetModelNames(fpContext, modelNames, settings);

    auto record = std::make_unique<ScoringModelAttr>();
    if (fStatus.IsOK()) {
        std::string encoding = "UTF-8";
        settings.GetSettingValByName<std::string>(AkScoringTags::SCORING_ATT_ENCODING, encoding);
        fStatus = ScoringScorerFactory::GetModelAttr(fpContext, pmml, modelNames, *record, encoding);
    }
    // Only an error stops here. A status that is neither OK nor an error lets the build go on, but
    // the steps below that ask for IsOK are left out: the vocabulary check, the transformation and
    // the propensity.
    if (fStatus.IsError()) return nullptr;
    // A document of later vocabulary gets the scoring core's refusal whichever score parser
    // would read it: the parsers that read a document themselves would trip over what they do
    // not know and name something else. Only a header pass that read the whole document counts.
    if (fStatus.IsOK() && RefuseLaterVocabulary(*record, modelNames)) return nullptr;

    const int type = record->GetModelType();
    // These three types go on with an empty variable list. For the others the status of
    // ParseVarList is dropped, so a failure there does not end the build by itself.
    if (type != AkScoringConst::kUnknownModel && type != AkScoringConst::kSequenceModel &&
        type != AkScoringConst::kVantrelTimeSeries)
        (void)ScoringScorerFactory::ParseVarList(fpContext, varList, record.get());

    // Written before the solo model is made from these settings: the propensity code later reads
    // the method from them, and the subtype below comes from the model type. They go into the
    // caller's own object, which a multi or split build passes in again for each part.
    settings.AddSetting(AkScoringTags::SCORING_ATT_VERSION, record->GetVersion(), true);
    settings.AddSetting(AkScoringTags::SCORING_ATT_MODELTYPE, record->GetModel(), true);
    settings.AddSetting(AkScoringTags::SCORING_ATT_MULTIPLEMODELMETHOD, record->GetMultipleModelMethod(), true);

    auto solo = std::make_unique<ScoringSoloModel>(settings, varList);
    // From here on the solo model's own settings and list are used. The scorer and the propensity
    // object must not be tied to the local varList, which ends with this call.
    AkSettings& ownSettings = solo->GetSettings();
    AkVarList& ownList = solo->GetVarList();
    IAkScore* scorer = nullptr;
    AkStatus refusal;
    // Two types get their scorer directly; the rest go through GetScorer, which alone can fill
    // refusal.
    if (type == AkScoringConst::kVantrelTimeSeries)
        scorer = new ScoringVantrelScorer(ownSettings, ownList, record->GetModel(), pmml, *record);
    else if (type == AkScoringConst::kTransformationOnly)
        scorer = new ScoringTransformationsScorer(ownSettings, ownList, record->GetTransDerivedFields());
    else
        scorer = ScoringScorerFactory::GetScorer(fpContext, ownSettings, ownList, pmml, refusal);

    // Three reports are possible: the parser's own refusal, otherwise a message with the model's
    // name, or a general one when the header has no name. On return the unique pointers drop the
    // half-built model and the header, and fpModel stays null.
    if (scorer == nullptr) {
        if (refusal.IsError()) {
            // The score parser's (or the scoring core's) own refusal says why; its message went
            // to the formatter when the parser refused.
            fStatus = refusal;
        } else if (!record->GetModelName().empty()) {
            CollectMsgs(ScoringStatus::kNoScorerForModel, record->GetModelName());
            fStatus = ScoringStatus::Error(ScoringStatus::kNoScorerForModel);
        } else {
            CollectMsgs(ScoringStatus::kNoScorer);
            fStatus = ScoringStatus::Error(ScoringStatus::kNoScorer);
        }
        return nullptr;
    }

    solo->SetScorer(scorer);
    // The unique pointer gives the record up here; the plain pointer stays because the steps below
    // still read from the header.
    ScoringModelAttr* header = record.release();
    solo->SetScoreModelAtts(header);
    std::string subType;
    ownSettings.GetSettingValByName<std::string>(AkScoringTags::SCORING_ATT_MODELTYPE, subType);
    solo->SetSubType(subType);

    // Left out when the header has no transformation dictionary; the model then works without
    // derived fields.
    if (fStatus.IsOK() && header->HasTransDict()) {
        AkTransformNS_8_0_0::AkTransformation* transformation =
            ScoringScorerFactory::GetTransformation(fpContext, header);
        solo->SetTransformation(transformation);
        solo->SetDerivedFields(header->GetDerivedFields());
        bool need = false;
        if (ownSettings.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_NEEDDERIVEDPREDICTOR, need))
            solo->SetNeedDerivedPredictor(need);
        // Association rules turn the derived predictors on even when the setting is absent or
        // false, and the scorer, if it is a ScoringBaseScorer, is given the transformation's
        // dictionary.
        if (!need && header->GetFunctionName() == "associationRules") {
            solo->SetNeedDerivedPredictor(true);
            if (transformation != nullptr)
                if (auto* base = dynamic_cast<ScoringBaseScorer*>(scorer))
                    base->SetTransCompDict(transformation->GetTranDict());
        }
    }

    // There are three outcomes for a flag target. Without a network text the propensity object is
    // attached and can give the raw value only; with one that reads well it gives both; with one
    // that fails to read it is dropped, and the model is still returned, without propensities.
    if (fStatus.IsOK() && HasFlagTarget(ownList)) {
        auto propensity = std::make_unique<ScoringAdjustedPropensity>(ownSettings, ownList);
        std::stringstream* stream = header->GetAdjustedPropensity();
        if (stream != nullptr) {
            const bool read = propensity->InitAdjustedTransformation(stream);
            // The header lives on with the model, so the network's text is emptied once it has
            // been read.
            stream->clear();
            stream->str(std::string());
            if (read) solo->SetAdjustedPropensity(propensity.release());
        } else {
            solo->SetAdjustedPropensity(propensity.release());
        }
    }
    // Set only at the very end, so a build that fails earlier leaves the factory empty and ready
    // for another try.
    fpModel = solo.release();
    return fpModel;
}

ScoringModel* ScoringFactory::CreateScoringModel(AkSettings& settings, const std::string& fileName) {
    logTrace(kTraceFile, 2, "Enter:%s", "CreateScoringModel");
    ScoringModel* model = nullptr;
    // Binary mode hands the parser the file's bytes unchanged, whatever the platform does to line
    // ends in text mode.
    std::ifstream in(fileName, std::ios::in | std::ios::binary);
    if (!fLibraryStarted) {
        // the status stays 260008
    } else if (in.is_open()) {
        model = BuildSolo(settings, in);
    } else {
        CollectMsgs(ScoringStatus::kPmmlFileUnreadable, fileName);
        fStatus = ScoringStatus::Error(ScoringStatus::kPmmlFileUnreadable);
    }
    logTrace(kTraceFile, 2, "Exit :%s", "CreateScoringModel");
    return model;
}

bool ScoringFactory::ReadModelIds(const AkSettings& settings, std::vector<std::string>& ids) {
    // Only a missing setting is refused here. An empty list passes and is caught by the count
    // check in BuildMulti as soon as there is a document to name.
    if (settings.FindSetting(AkScoringTags::SCORING_ATT_MODELIDS) == nullptr) {
        CollectMsgs(ScoringStatus::kPmmlFilesInvalid, AkScoringTags::SCORING_ATT_PMMLFILES);
        fStatus = ScoringStatus::Error(ScoringStatus::kPmmlFilesInvalid);
        return false;
    }
    ids = GetVecStringValue(settings, AkScoringTags::SCORING_ATT_MODELIDS);
    return true;
}

// Calls build(i) for each document and pairs the result with ids[i]. The callback must leave its
// model in fpModel, as BuildSolo does. Ids beyond the number of documents are ignored: three ids
// with two documents use the first two.
template <class Build>
ScoringModel* ScoringFactory::BuildMulti(const std::vector<std::string>& ids, std::size_t count, Build build) {
    // Every part needs its id: fewer ids than documents is refused before anything is built.
    if (ids.size() < count) {
        CollectMsgs(ScoringStatus::kPmmlFilesInvalid, AkScoringTags::SCORING_ATT_PMMLFILES);
        fStatus = ScoringStatus::Error(ScoringStatus::kPmmlFilesInvalid);
        return nullptr;
    }
    auto multi = std::make_unique<ScoringMultiModel>();
    for (std::size_t i = 0; i < count; ++i) {
        if (build(i) == nullptr) break;
        // Clears any remark a successful part left behind, so the check after the loop sees only
        // the failure that ended it.
        fStatus = AkStatus();
        ScoringModel* part = fpModel;
        // Emptied before the next round, since BuildSolo refuses to run while a model is held.
        fpModel = nullptr;
        multi->AddModel(ids[i], part);
    }
    // One failed part fails the whole: the container with the earlier parts is dropped and the
    // part's own error stays in fStatus.
    if (fStatus.IsError()) return nullptr;
    fpModel = multi.release();
    return fpModel;
}

// One file name gives a solo model, even if model ids are set; otherwise the files become parts of
// a multi model and the ids setting is required.
ScoringModel* ScoringFactory::CreateScoringModel(AkSettings& settings) {
    logTrace(kTraceFile, 2, "Enter:%s", "CreateScoringModel");
    ScoringModel* model = nullptr;
    const std::vector<std::string> files = GetVecStringValue(settings, AkScoringTags::SCORING_ATT_PMMLFILES);
    if (!fLibraryStarted) {
        // the status stays 260008
    } else if (files.size() == 1) {
        if (files.front().empty()) {
            CollectMsgs(ScoringStatus::kPmmlFilesInvalid, AkScoringTags::SCORING_ATT_PMMLFILES);
            fStatus = ScoringStatus::Error(ScoringStatus::kPmmlFilesInvalid);
        } else {
            model = CreateScoringModel(settings, files.front());
        }
    } else if (fpModel != nullptr) {
        // For a single file BuildSolo makes this check itself. Here it must come before
        // BuildMulti, which uses fpModel as the place where each part is handed over.
        CollectMsgs(ScoringStatus::kModelAlreadyHeld, fpModel->GetModelName());
        fStatus = ScoringStatus::Error(ScoringStatus::kModelAlreadyHeld);
    } else {
        std::vector<std::string> ids;
        if (ReadModelIds(settings, ids))
            model = BuildMulti(ids, files.size(), [&](std::size_t i) { return CreateScoringModel(settings, files[i]); });
    }
    logTrace(kTraceFile, 2, "Exit :%s", "CreateScoringModel");
    return model;
}

// Chooses in a fixed order: split settings give a split model, model ids a multi model, and a
// single stream without either a solo model. Three streams with neither setting are refused as a
// count mismatch.
ScoringModel* ScoringFactory::CreateScoringModel(AkSettings& settings, const std::vector<std::stringstream*>& streams) {
    if (!fLibraryStarted) return nullptr;
    if (fpModel != nullptr) {
        CollectMsgs(ScoringStatus::kModelAlreadyHeld, fpModel->GetModelName());
        fStatus = ScoringStatus::Error(ScoringStatus::kModelAlreadyHeld);
        return nullptr;
    }
    // The whole list is checked before the first build because the paths below dereference the
    // streams without looking again.
    for (std::stringstream* stream : streams) {
        if (stream == nullptr) {
            CollectMsgs(ScoringStatus::kStreamCountMismatch);
            fStatus = ScoringStatus::Error(ScoringStatus::kStreamCountMismatch);
            return nullptr;
        }
    }
    AkSettings split;
    if (settings.FindSetting(AkScoringTags::SCORING_ATT_SPLITMODEL) != nullptr &&
        settings.GetSettingValByName<AkSettings>(AkScoringTags::SCORING_ATT_SPLITMODEL, split)) {
        const std::vector<std::string> fields = GetVecStringValue(split, AkScoringTags::SCORING_ATT_SPLITFIELDS);
        const std::vector<std::string> ids = GetVecStringValue(split, AkScoringTags::SCORING_ATT_SPLITMODELIDS);
        // The ids index the streams: one without its stream is refused before anything is built.
        if (ids.size() > streams.size()) {
            CollectMsgs(ScoringStatus::kStreamCountMismatch);
            fStatus = ScoringStatus::Error(ScoringStatus::kStreamCountMismatch);
            return nullptr;
        }
        auto model = std::make_unique<ScoringSplitModel>();
        fStatus = AkStatus();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::vector<AkSetting*> entries = split.GetSettingByName(ids[i]);
            std::vector<Value> key;
            // An id that has no entry, several entries or no usable values is skipped together
            // with its stream. With ids A, B and C and no entry for B, A still takes stream 0 and
            // C stream 2, because the index counts ids and not the models added.
            if (entries.size() != 1 || !SplitValues(*entries.front(), key)) continue;
            if (CreateScoringModel(settings, *streams[i]) == nullptr) break;
            fStatus = AkStatus();
            ScoringModel* part = fpModel;
            // As in BuildMulti, the part leaves fpModel so that the next build is not refused.
            fpModel = nullptr;
            // On false the container has not taken the part, so it still belongs to this method
            // and must be deleted here.
            if (!model->AddModel(key, part)) {
                // Equal or missing split values: the second model could never be chosen.
                delete part;
                CollectMsgs(ScoringStatus::kStreamCountMismatch);
                fStatus = ScoringStatus::Error(ScoringStatus::kStreamCountMismatch);
                break;
            }
        }
        // Reached after a break as well: an error drops the split model with the parts already
        // added, so a caller never gets an incomplete one.
        if (fStatus.IsError()) return nullptr;
        model->SetSplitFields(fields);
        fpModel = model.release();
        return fpModel;
    }
    // With ids present even a single stream becomes a multi model of one part, unlike a single
    // file name, which gives a solo model.
    if (settings.FindSetting(AkScoringTags::SCORING_ATT_MODELIDS) != nullptr) {
        std::vector<std::string> ids;
        if (!ReadModelIds(settings, ids)) return nullptr;
        return BuildMulti(ids, streams.size(), [&](std::size_t i) { return CreateScoringModel(settings, *streams[i]); });
    }
    if (streams.size() == 1) return CreateScoringModel(settings, *streams.front());
    // What is left is an empty list, or several streams with nothing to tell them apart.
    CollectMsgs(ScoringStatus::kStreamCountMismatch);
    fStatus = ScoringStatus::Error(ScoringStatus::kStreamCountMismatch);
    return nullptr;
}

} // namespace AkScoring_820
