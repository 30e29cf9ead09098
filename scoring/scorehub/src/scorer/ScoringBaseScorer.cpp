/*
 * Supplies the default behaviour of a scorer, which is not ready, returns error statuses and has
 * an unknown type, so a derived class overrides what it can do. A second scorer builds on it for
 * documents that hold only transformations: it can list its derived fields but also returns an
 * error from Score. Both keep the address of the caller's settings, which must therefore outlive
 * them.
 */
#include "scorehub/scorer/ScoringBaseScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/vocab/AkScoreTags.h"

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

namespace AkScoring_820 {

namespace {

constexpr char kUnknownType[] = "UNKNOWN";
constexpr char kTransformationType[] = "TRANSFORMATION";

} // namespace

ScoringBaseScorer::ScoringBaseScorer(AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables)
    : fpSettings(&settings), fVarList(variables) {}

ScoringBaseScorer::~ScoringBaseScorer() = default;

bool ScoringBaseScorer::IsReady() { return false; }

AkStatus ScoringBaseScorer::Score(const ValueRecord&, ValueRecord&) {
    return ScoringStatus::Error(ScoringStatus::kNotProvided);
}

AkStatus ScoringBaseScorer::Scorable(ValueRecord&) { return ScoringStatus::Error(ScoringStatus::kNotProvided); }

std::string ScoringBaseScorer::GetType() { return kUnknownType; }

// The record is allocated with new and passes to the caller, who must delete it.
ValueRecord* ScoringBaseScorer::GetValueRecord(int size) { return new ValueRecord(size); }

const AkXML_820::AkSettings& ScoringBaseScorer::GetSettings() const { return *fpSettings; }

AkXML_820::AkSettings& ScoringBaseScorer::GetSettings() { return *fpSettings; }

// Assigns through the stored pointer, so the settings object given to the constructor changes, and
// with it what others holding that object see.
void ScoringBaseScorer::SetSettings(const AkXML_820::AkSettings& settings) { *fpSettings = settings; }

const AkXML_820::AkVarList& ScoringBaseScorer::GetVarList() const { return fVarList; }

AkXML_820::AkVarList& ScoringBaseScorer::GetVarList() { return fVarList; }

void ScoringBaseScorer::SetVarList(const AkXML_820::AkVarList& variables) { fVarList = variables; }

// Accepts the dictionary and ignores it; nothing is stored.
void ScoringBaseScorer::SetTransCompDict(void*) {}

void ScoringBaseScorer::SetTranslatedResources(const std::map<std::string, std::string>&) {}

int ScoringBaseScorer::GetMaxLenFromAllCons() { return 0; }

// Besides what the base keeps, the addresses of the settings and the caller's variable list are
// stored, so both must stay alive as long as this scorer.
ScoringTransformationsScorer::ScoringTransformationsScorer(AkXML_820::AkSettings& settings,
                                                           AkXML_820::AkVarList& variables,
                                                           const std::vector<std::string>& derivedNames)
    : ScoringBaseScorer(settings, variables), fpTransSettings(&settings), fpTransVarList(&variables),
      fvDerivedNames(derivedNames) {}

bool ScoringTransformationsScorer::IsReady() { return true; }

AkStatus ScoringTransformationsScorer::Score(const ValueRecord&, ValueRecord&) {
    return ScoringStatus::Error(ScoringStatus::kNotProvided);
}

AkStatus ScoringTransformationsScorer::Scorable(ValueRecord& output) {
    // The field is added before the lookup, so that the reference taken next is to an entry in the
    // output record. Each derived name then becomes a null member nested under that one field, not
    // a field of its own.
    output.Add(AkScoreTags::AkSCORE_TRANSFORMATIONS, Value());
    Value& fields = output[AkScoreTags::AkSCORE_TRANSFORMATIONS];
    for (const std::string& name : fvDerivedNames) fields[name] = Value();
    return AkStatus();
}

std::string ScoringTransformationsScorer::GetType() { return kTransformationType; }

} // namespace AkScoring_820
