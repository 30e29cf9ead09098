/*
 * Holds the original and derived fields of a preparation run and drives their statistics over
 * repeated passes. Each entry owns its variable, its rule and its statistics; the list owns the
 * entries and one shared statistic for pairs of continuous fields. For a pass, the list first
 * picks the fields that need data, then feeds them each record, then collects the results. Outlier
 * and Box-Cox statistics start from finished univariate results, so they belong to a later pass.
 * Fields refer to one another by list position, which is why entries are appended and not removed.
 */
#include "prepfit/fields/ADPVariableHandleList.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"
#include "prepfit/statistics/ADPPredictivePower.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"

namespace AkADP_8_0_0 {

using AkCommon_820::AkStatus;
using AkCommon_820::RawRecord;
using AkXML_820::IAkVariable;
using ADPOperation_8_0_0::ADPOperationInfo;
using ADPTransformation_8_0_0::ADPTransformRule;
using namespace ADPStatistic_8_0_0;

namespace {

// Deletes an owned object and clears the pointer.
template <class T>
void Reset(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

bool IsCategoricalLevel(IAkVariable::MeasureLevel level) {
    return level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel;
}

// A null statistic and a finished one both need nothing, so later passes can run over every slot
// without disturbing results already collected.
bool NeedsData(const ADPStatistics* statistics) { return statistics != nullptr && !statistics->IsInfoCollected(); }

// Feeds the record to a statistic that still needs data; false (with the status) on an error.
bool Feed(ADPStatistics* statistics, const RawRecord& record, AkStatus& status) {
    if (!NeedsData(statistics)) return true;
    status = statistics->DoStatistics(record);
    return !status.IsError();
}

bool Collect(ADPStatistics* statistics, AkStatus& status) {
    if (!NeedsData(statistics)) return true;
    status = statistics->CollectStatisticInfo();
    return !status.IsError();
}

} // namespace

// ---- ADPVariableHandleInfo ---------------------------------------------------------------

ADPVariableHandleInfo::ADPVariableHandleInfo(const ADPSettings& settings, const IAkVariable* variable, int index)
    : fVariable(variable->Clone()), fSettings(settings) {
    // If the settings name the same index for both weights, the field is taken as the frequency
    // weight only.
    if (index == settings.GetFrequencyWeightFeatureIndex()) fFrequencyWeight = true;
    else if (index == settings.GetAnalysisWeightFeatureIndex()) fAnalysisWeight = true;
    CreateUnivariateStatistics(index);
}

ADPVariableHandleInfo::ADPVariableHandleInfo(const ADPSettings& settings, const std::string& name, const IAkVariable* variable,
                                             const ADPOperationInfo& operation, int index)
    : fVariable(variable->Clone()), fSettings(settings), fDerived(true), fDerivedName(name) {
    MakeRuleAndStatistics(operation, index);
}

ADPVariableHandleInfo::ADPVariableHandleInfo(const ADPSettings& settings, const std::string& name, const std::string& label,
                                             ADPMeasureLevel level, bool isTarget, IAkVariable::VariableStorage storage,
                                             const ADPOperationInfo& operation, int index)
    : fSettings(settings), fDerived(true), fDerivedName(name) {
    const IAkVariable::VariableRole role = isTarget ? IAkVariable::TargetResponseRole : IAkVariable::InputRole;
    switch (level) {
    case MeasureScale: fVariable = new AkXML_820::AkContVar(name, label, role); break;
    // Only a nominal field looks at the storage: string storage gives a string category, anything
    // else a numeric one. An ordinal field is numeric whatever its storage.
    case MeasureNominal:
        fVariable = new AkXML_820::AkCatVar(name, label, 10,
                                            storage == IAkVariable::StringStorage ? IAkVariable::StringCategoricalLevel
                                                                                  : IAkVariable::NumericCategoricalLevel,
                                            role, false);
        break;
    case MeasureOrdinal:
        fVariable = new AkXML_820::AkCatVar(name, label, 10, IAkVariable::NumericCategoricalLevel, role, true);
        break;
    default:
        // No variable can describe an unknown level.
        fStatus = ADPStatus::Error(ADPStatus::kStatisticMismatch);
        // Leaves before a rule or a statistic is made. Append sees the error and deletes the
        // entry, so the list does not come to hold a field without a variable.
        return;
    }
    fVariable->SetVariableStorage(storage);
    MakeRuleAndStatistics(operation, index);
}

void ADPVariableHandleInfo::MakeRuleAndStatistics(const ADPOperationInfo& operation, int index) {
    ADPTransformRuleFactory factory;
    fTransformRule = factory.CreateTransformRule(operation);
    // The factory's status explains the missing rule. No univariate statistic is created then,
    // since the entry is about to be rejected by Append.
    if (fTransformRule == nullptr) {
        fStatus = factory.GetStatus();
        return;
    }
    fStatus = CreateUnivariateStatistics(index);
}

// Everything the entry owns is freed here. fPredictivePowerTarget is left alone because it points
// to another field, which has its own owner.
ADPVariableHandleInfo::~ADPVariableHandleInfo() {
    delete fTransformRule;
    delete fUnivariate;
    delete fBivariate;
    delete fOutlier;
    delete fBoxCox;
    delete fPredictivePower;
    delete fHistogram;
    delete fVariable;
}

// Replaces the univariate statistic by one that suits the measure level, losing results gathered
// before. A level with no matching class leaves the pointer null without an error, so the methods
// that build on it test for null first. The returned status is the one already stored.
AkStatus ADPVariableHandleInfo::CreateUnivariateStatistics(int index) {
    Reset(fUnivariate);
    if (fVariable == nullptr) return fStatus;
    switch (fVariable->GetMeasureLevel()) {
    case IAkVariable::NumericCategoricalLevel: {
        const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(fVariable);
        // The last argument is true for a nominal field and false for an ordinal one.
        auto* numericCat = new ADPUnivarNumericCat(fSettings, index, cat == nullptr || !cat->GetOrdinalFlag());
        // The role of a field never changes, so the flag is set once rather than per record.
        numericCat->SetIsTargetVariable(IsTargetVariable());
        fUnivariate = numericCat;
        break;
    }
    case IAkVariable::StringCategoricalLevel: fUnivariate = new ADPUnivarStringCat(fSettings, index); break;
    case IAkVariable::ContinuousLevel:
    case IAkVariable::FrequencyWeightLevel: fUnivariate = new ADPUnivarCont(fSettings, index); break;
    default: break;
    }
    return fStatus;
}

std::string ADPVariableHandleInfo::GetVariableName() const {
    // The cloned variable of a derived field may still carry the name of its source, so the
    // derived name has to win.
    return fDerived ? fDerivedName : fVariable->GetVariableName();
}

ADPVariableHandleInfo::ADPMeasureLevel ADPVariableHandleInfo::GetMeasureLevel() const {
    if (fVariable == nullptr) return MeasureUnknown;
    switch (fVariable->GetMeasureLevel()) {
    case IAkVariable::ContinuousLevel:
    case IAkVariable::FrequencyWeightLevel: return MeasureScale;
    case IAkVariable::StringCategoricalLevel: return MeasureNominal;
    case IAkVariable::NumericCategoricalLevel: {
        const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(fVariable);
        // Without the category class the ordinal flag cannot be read, so the level stays unknown
        // rather than being taken as nominal.
        if (cat == nullptr) return MeasureUnknown;
        return cat->GetOrdinalFlag() ? MeasureOrdinal : MeasureNominal;
    }
    default: return MeasureUnknown;
    }
}

bool ADPVariableHandleInfo::IsTargetVariable() const {
    const IAkVariable::VariableRole role = fVariable->GetVariableRole();
    return role == IAkVariable::TargetRole || role == IAkVariable::TargetResponseRole;
}

bool ADPVariableHandleInfo::IsDateTimeVariable() const {
    const IAkVariable::VariableStorage storage = fVariable->GetVariableStorage();
    return storage == IAkVariable::DateStorage || storage == IAkVariable::TimeStorage ||
           storage == IAkVariable::TimestampStorage;
}

void ADPVariableHandleInfo::ExcludeThisVariable(const ADPOperationInfo& operation, bool excluded) {
    fExcluded = excluded;
    // The operation is kept as the reason for the exclusion: Display prints it, and the predictive
    // power of a categorical feature depends on its action.
    fExcludedOperation = operation;
}

std::string ADPVariableHandleInfo::GetVariableStorageString(IAkVariable::VariableStorage storage) {
    static const char* const kNames[] = {"Undefined variable storage", "Integer", "Real", "String", "Date", "Time", "Timestamp"};
    const int n = static_cast<int>(storage);
    // The storage value is the index into the table, so the names must follow the order of the
    // enum and TimestampStorage must remain the last value covered.
    return (n >= 0 && n <= IAkVariable::TimestampStorage) ? kNames[n] : "unrecognized";
}

// Mean, SD, weight sum and valid count are read from the univariate statistic at this moment, so
// its pass must have been collected before the call. An excluded field is left as it was; a field
// that is not continuous loses any outlier statistic and gets no new one.
AkStatus ADPVariableHandleInfo::CreateOutlierStatistics(int index) {
    if (fExcluded) return fStatus;
    Reset(fOutlier);
    if (GetMeasureLevel() != MeasureScale) return fStatus;
    if (fUnivariate == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kUnivariateStatsUnfit);
    const auto* cont = dynamic_cast<const ADPUnivarCont*>(fUnivariate);
    if (cont == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kWrongClass);
    fOutlier = new ADPOutlier(fSettings, index, cont->GetMean(), cont->GetSD(), cont->GetWX(), cont->GetNumberOfValid());
    return fStatus;
}

// Applies to a continuous target that is not excluded; other fields end without a Box-Cox
// statistic and without a new error. The minimum is taken from the univariate statistic now, so
// that must be finished first.
AkStatus ADPVariableHandleInfo::CreateBoxCoxStatistics(int index) {
    if (fExcluded) return fStatus;
    Reset(fBoxCox);
    if (!IsTargetVariable() || GetMeasureLevel() != MeasureScale) return fStatus;
    if (fUnivariate == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kUnivariateStatsUnfit);
    const auto* cont = dynamic_cast<const ADPUnivarCont*>(fUnivariate);
    if (cont == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kWrongClass);
    fBoxCox = new ADPBoxCox(fSettings, index, fSettings.GetLambdaLowerBound(), fSettings.GetLambdaUpperBound(),
                            fSettings.GetLambdaIncreasement(), cont->GetMin(), fSettings.GetRescaleContTargetSD(),
                            fSettings.GetRescaleContTargetMean());
    fStatus = fBoxCox->GetStatus();
    // The object is dropped but its error stays in fStatus, so the caller still learns why there
    // is no transform.
    if (fStatus.IsError()) Reset(fBoxCox);
    return fStatus;
}

AkStatus ADPVariableHandleInfo::CreateHistogramStatistics(int index) {
    // The exclusion flag is not looked at here, and IsNeedDoStatistics likewise lets a histogram
    // of an excluded field ask for data.
    if (GetMeasureLevel() != MeasureScale) return fStatus = ADPStatus::Error(ADPStatus::kStatisticMismatch);
    Reset(fHistogram);
    auto* histogram = new ADPUnivarContHistogram(fSettings, index);
    fHistogram = histogram;
    if (fUnivariate == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kMissingItem);
    fStatus = histogram->SetUnivarStatistics(fUnivariate);
    return fStatus;
}

// Picks the statistic from the levels of feature and target, and needs a univariate statistic on
// both sides. The old bivariate statistic is deleted before the target is checked, so a failed
// call leaves none.
AkStatus ADPVariableHandleInfo::CreateBivariateStatistics(int featureIndex, int targetIndex, const ADPVariableHandleInfo* target) {
    if (IsTargetVariable() || fUnivariate == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kUnivariateStatsUnfit);
    Reset(fBivariate);
    if (target == nullptr || target->fUnivariate == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kUnivariateStatsUnfit);
    const IAkVariable::MeasureLevel featureLevel = fVariable->GetMeasureLevel();
    const IAkVariable::MeasureLevel targetLevel = target->fVariable->GetMeasureLevel();
    ADPStatistics* made = nullptr;
    AkStatus status;
    if (IsCategoricalLevel(featureLevel)) {
        if (IsCategoricalLevel(targetLevel)) {
            auto* s = new ADPBivarCatTargetCat(fSettings, featureIndex, targetIndex, target->GetMeasureLevel() == MeasureNominal);
            status = s->SetUnivarStatistics(fUnivariate, target->fUnivariate);
            made = s;
        } else {
            // In these class names the level before "Target" is that of the target and the one
            // after it that of the feature. A categorical feature with a continuous target
            // therefore uses ContTargetCat, and the reverse case below uses CatTargetCont.
            auto* s = new ADPBivarContTargetCat(fSettings, featureIndex, targetIndex);
            status = s->SetUnivarStatistics(fUnivariate, target->fUnivariate);
            made = s;
        }
    } else if (featureLevel == IAkVariable::ContinuousLevel) {
        // Two continuous fields are not paired here; the list gathers such pairs in its one shared
        // statistic.
        if (!IsCategoricalLevel(targetLevel)) return fStatus = ADPStatus::Error(ADPStatus::kStatisticMismatch);
        auto* s = new ADPBivarCatTargetCont(fSettings, featureIndex, targetIndex);
        status = s->SetUnivarStatistics(fUnivariate, target->fUnivariate);
        made = s;
    } else {
        // A feature of another level, such as a frequency weight, gets no bivariate statistic, and
        // the stored status is returned unchanged.
        return fStatus;
    }
    fStatus = status;
    // The new object is handed to the entry only after it has accepted the univariate statistics,
    // so it has to be freed here otherwise.
    if (fStatus.IsError()) delete made;
    else fBivariate = made;
    return fStatus;
}

// Reuses CreateBivariateStatistics to build the predictive power statistic. The caller must have
// released the old fPredictivePower, as this method overwrites the pointer.
AkStatus ADPVariableHandleInfo::CreatePredictivePowerStatisticsCatFeature(int featureIndex, int targetIndex,
                                                                          const ADPVariableHandleInfo* target) {
    // CreateBivariateStatistics deletes whatever fBivariate holds. Clearing the pointer for the
    // duration of the call saves the existing table, which is put back afterwards.
    ADPStatistics* setAside = fBivariate;
    fBivariate = nullptr;
    CreateBivariateStatistics(featureIndex, targetIndex, target);
    fPredictivePower = fBivariate;
    fBivariate = setAside;
    // Merged for association: the table is the one already gathered, so no pass is needed.
    if (fExcluded && fExcludedOperation.GetAction() == ADPOperation_8_0_0::kMergeCatFeatureForAsso &&
        fPredictivePower != nullptr && setAside != nullptr) {
        fStatus = fPredictivePower->SetStatisticInfo(setAside);
    }
    return fStatus;
}

AkStatus ADPVariableHandleInfo::CreatePredictivePowerStatistics(int featureIndex, int targetIndex, ADPVariableHandleInfo* target,
                                                                ADPStatistics* contCont) {
    if (IsTargetVariable()) return fStatus = ADPStatus::Error(ADPStatus::kStatisticMismatch);
    // Kept as a plain pointer for GetPredictivePowerValue, so the target must still exist when the
    // value is asked for.
    fPredictivePowerTarget = target;
    Reset(fPredictivePower);
    if (target == nullptr) return fStatus = ADPStatus::Error(ADPStatus::kMissingItem);
    const ADPMeasureLevel featureLevel = GetMeasureLevel();
    const ADPMeasureLevel targetLevel = target->GetMeasureLevel();
    const bool targetCat = target->IsCategoricalVariable();
    if (featureLevel == MeasureScale && targetLevel == MeasureScale) {
        auto* s = new ADPBivarContTargetContPredictivePower(fSettings, featureIndex, targetIndex);
        fPredictivePower = s;
        // For two continuous fields the result comes from the shared pair statistic, so that one
        // must have been gathered beforehand; a null pointer is reported as a missing item.
        fStatus = contCont != nullptr ? s->SetStatisticInfo(contCont) : ADPStatus::Error(ADPStatus::kMissingItem);
    } else if (featureLevel == MeasureScale && targetCat) {
        auto* s = new ADPBivarCatTargetContPredictivePower(fSettings, featureIndex, targetIndex);
        fPredictivePower = s;
        fStatus = (fUnivariate != nullptr && target->fUnivariate != nullptr)
            ? s->SetUnivarStatistics(fUnivariate, target->fUnivariate) : ADPStatus::Error(ADPStatus::kMissingItem);
    } else if (IsCategoricalVariable()) {
        CreatePredictivePowerStatisticsCatFeature(featureIndex, targetIndex, target);
    }
    if (fStatus.IsError()) return fStatus;
    // Both sides must be continuous or categorical. A feature of unknown level enters none of the
    // branches above, and this test is what turns that into an error.
    if ((!targetCat && targetLevel != MeasureScale) || (!IsCategoricalVariable() && featureLevel != MeasureScale))
        fStatus = ADPStatus::Error(ADPStatus::kStatisticMismatch);
    return fStatus;
}

AkStatus ADPVariableHandleInfo::GetPredictivePowerValue(double& value) {
    ADPPredictivePowerCalculator calculator;
    fStatus = calculator.Calculate(this, fPredictivePowerTarget);
    // The value is written even when the calculation failed, so the status has to be checked
    // before the number is used.
    value = calculator.GetPredictivePowerValue();
    return fStatus;
}

// Decides whether the field joins the next pass. A weight field counts only for its univariate
// statistic. Exclusion silences the univariate, outlier, Box-Cox and bivariate statistics, but
// predictive power and histogram can still ask for data.
bool ADPVariableHandleInfo::IsNeedDoStatistics() const {
    if (fFrequencyWeight || fAnalysisWeight) return NeedsData(fUnivariate);
    if (!fExcluded && (NeedsData(fUnivariate) || NeedsData(fOutlier) || NeedsData(fBoxCox) || NeedsData(fBivariate)))
        return true;
    return NeedsData(fPredictivePower) || NeedsData(fHistogram);
}

AkStatus ADPVariableHandleInfo::DoStatistics(const RawRecord& record) {
    // The chain of && serves as a sequence: each Feed returns true when it has nothing to do, and
    // the first error stops the rest with its status in fStatus. Feed does not look at the
    // exclusion flag.
    Feed(fUnivariate, record, fStatus) && Feed(fOutlier, record, fStatus) && Feed(fBoxCox, record, fStatus) &&
        Feed(fBivariate, record, fStatus) && Feed(fPredictivePower, record, fStatus) && Feed(fHistogram, record, fStatus);
    return fStatus;
}

AkStatus ADPVariableHandleInfo::CollectStatisticInfo() {
    Collect(fUnivariate, fStatus) && Collect(fOutlier, fStatus) && Collect(fBivariate, fStatus) &&
        Collect(fBoxCox, fStatus) && Collect(fPredictivePower, fStatus) && Collect(fHistogram, fStatus);
    return fStatus;
}

void ADPVariableHandleInfo::Display(std::ostream& out, bool detail) const {
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    out << "\nName = [" << GetVariableName() << "] [" << GetVariableStorageString(GetVariableStorage()) << "]";
    if (IsTargetVariable()) out << "[Target]";
    if (fExcluded) out << "[Excluded - " << fExcludedOperation.ToString() << "]";
    if (fAnalysisWeight) out << "[AnalysisWeight]";
    if (fFrequencyWeight) out << "[FrequencyWeight]";
    if (fDerived) out << "[Derived]";
    if (detail) {
        const ADPStatistics* const shown[] = {fUnivariate, fBivariate, fOutlier, fBoxCox};
        for (const ADPStatistics* s : shown) {
            if (s != nullptr) s->Display(out);
        }
        out << (IsNeedDoStatistics() ? "\n[NeedDoStatistics]" : "\n[Need Not DoStatistics]");
    }
    if (previous != nullptr) AkDisplay_820::SetOutStream(*previous);
}

// ---- ADPVariableHandleList ---------------------------------------------------------------

ADPVariableHandleList::~ADPVariableHandleList() {
    for (ADPVariableHandleInfo* entry : fvFields) delete entry;
    delete fContCont;
}

// Takes ownership of the entry in either case: a valid one is stored and its position returned, a
// faulty one is deleted and -1 returned. The error remains in the status of the list.
int ADPVariableHandleList::Append(ADPVariableHandleInfo* entry) {
    fStatus = entry->GetStatus();
    if (fStatus.IsError()) {
        delete entry;
        return -1;
    }
    fvFields.push_back(entry);
    return Size() - 1;
}

int ADPVariableHandleList::AddVar(const IAkVariable* variable) {
    // Size() is taken before the entry is stored, so the index given to its statistics equals its
    // final position. With five fields present the new one is built with index 5 and stored at 5.
    return Append(new ADPVariableHandleInfo(fSettings, variable, Size()));
}

int ADPVariableHandleList::AddVar(const std::string& name, const IAkVariable* variable, const ADPOperationInfo& operation) {
    return Append(new ADPVariableHandleInfo(fSettings, name, variable, operation, Size()));
}

int ADPVariableHandleList::AddVar(const std::string& name, const std::string& label, ADPVariableHandleInfo::ADPMeasureLevel level,
                                  bool isTarget, IAkVariable::VariableStorage storage, const ADPOperationInfo& operation) {
    return Append(new ADPVariableHandleInfo(fSettings, name, label, level, isTarget, storage, operation, Size()));
}

ADPVariableHandleInfo* ADPVariableHandleList::GetVar(int index) const {
    // An index out of range, including the -1 that a failed AddVar returns, gives null.
    return (index >= 0 && index < Size()) ? fvFields[index] : nullptr;
}

// Returns the first target still in use. Once an original target is excluded in favour of a
// derived one, the search passes over it and finds the replacement.
int ADPVariableHandleList::GetValidTargetVarIndex() const {
    for (int i = 0; i < Size(); ++i) {
        if (fvFields[i]->IsTargetVariable() && !fvFields[i]->IsExcluded()) return i;
    }
    return -1;
}

int ADPVariableHandleList::GetOriginalVarIndexOfDerivedVar(int index) const {
    const ADPVariableHandleInfo* entry = GetVar(index);
    if (entry == nullptr || !entry->IsDerived()) return -1;
    // Every step moves to a field appended earlier, so the walk ends.
    while (entry->IsDerived()) {
        const ADPTransformRule* rule = entry->GetTransformRule();
        if (rule == nullptr) return -1;
        // Only the first reference is followed. If field 7 was made from 4, and 4 from original
        // field 1, the result is 1; asking for field 1 itself gives -1, as it is not derived.
        index = rule->GetRefVarIndex(0);
        entry = GetVar(index);
        if (entry == nullptr) return -1;
    }
    return index;
}

// Gathers indexes in ascending order. Categorical features therefore come out by position, not
// nominal ones first, and a field of unknown level appears in no result.
std::vector<unsigned long> ADPVariableHandleList::ValidFeatures(bool scale, bool nominal, bool ordinal) const {
    std::vector<unsigned long> indexes;
    for (int i = 0; i < Size(); ++i) {
        const ADPVariableHandleInfo* e = fvFields[i];
        if (e->IsExcluded() || e->IsTargetVariable()) continue;
        const ADPVariableHandleInfo::ADPMeasureLevel level = e->GetMeasureLevel();
        if ((scale && level == ADPVariableHandleInfo::MeasureScale) || (nominal && level == ADPVariableHandleInfo::MeasureNominal) ||
            (ordinal && level == ADPVariableHandleInfo::MeasureOrdinal))
            indexes.push_back(static_cast<unsigned long>(i));
    }
    return indexes;
}

std::vector<unsigned long> ADPVariableHandleList::GetValidScaleFeatureIndex() const { return ValidFeatures(true, false, false); }
std::vector<unsigned long> ADPVariableHandleList::GetValidNominalFeatureIndex() const { return ValidFeatures(false, true, false); }
std::vector<unsigned long> ADPVariableHandleList::GetValidOrdinalFeatureIndex() const { return ValidFeatures(false, false, true); }
std::vector<unsigned long> ADPVariableHandleList::GetValidCatFeatureIndex() const { return ValidFeatures(false, true, true); }

// Targets and derived fields are counted as well; only excluded fields and weights are left out.
int ADPVariableHandleList::GetValidVarCount() const {
    int count = 0;
    for (const ADPVariableHandleInfo* e : fvFields) {
        if (!e->IsExcluded() && !e->IsFrequencyWeight() && !e->IsAnalysisWeight()) ++count;
    }
    return count;
}

// Has to run before a pass, since DoStatistics and CollectStatisticInfo walk this stored
// selection. A field appended or given a new statistic afterwards is not visited until the
// selection is made again.
void ADPVariableHandleList::PrepareNeedStatisticsVarIndexs() {
    fvNeedStatistics.clear();
    for (int i = 0; i < Size(); ++i) {
        if (fvFields[i]->IsNeedDoStatistics()) fvNeedStatistics.push_back(i);
    }
    if (const auto* pairs = dynamic_cast<const ADPBivarContCont*>(fContCont))
        MergeVectorNoDuplicate(fvNeedStatistics, pairs->GetVariableIndex());
}

AkStatus ADPVariableHandleList::DoStatistics(const RawRecord& record) {
    for (int index : fvNeedStatistics) {
        // A field with nothing left to feed hands back its stored status, so an error kept from an
        // earlier step also ends the pass here.
        fStatus = fvFields[index]->DoStatistics(record);
        if (fStatus.IsError()) return fStatus;
    }
    // The pair statistic spans several fields and is therefore fed once per record, outside the
    // loop.
    Feed(fContCont, record, fStatus);
    return fStatus;
}

AkStatus ADPVariableHandleList::CollectStatisticInfo() {
    for (int index : fvNeedStatistics) {
        fStatus = fvFields[index]->CollectStatisticInfo();
        if (fStatus.IsError()) return fStatus;
    }
    Collect(fContCont, fStatus);
    return fStatus;
}

AkStatus ADPVariableHandleList::CreateBivariateStatisticsContCont(const std::vector<int>& indexes) {
    // Results of the earlier pairs are lost here, so anything that still draws on them must be
    // done first.
    Reset(fContCont);
    fContCont = new ADPBivarContCont(fSettings, indexes);
    return fStatus;
}

// An original field is classed by its role or weight flag. A derived one is classed by the first
// telling step found while walking back through its sources, so the order of the tests below
// matters.
ADPClassOfField ADPVariableHandleList::GetClassOfField(int index) const {
    const ADPVariableHandleInfo* entry = GetVar(index);
    if (entry == nullptr) return kClassTransformedFeature;
    if (!entry->IsDerived()) {
        if (entry->IsTargetVariable()) return kClassTarget;
        if (entry->IsAnalysisWeight()) return kClassAnalysisWeight;
        if (entry->IsFrequencyWeight()) return kClassFrequencyWeight;
        return kClassOriginalPredictor;
    }
    // Derived entries refer to fields appended before them, so the walk ends.
    while (true) {
        if (entry->IsTargetVariable()) return kClassTransformedTarget;
        const ADPTransformRule* rule = entry->GetTransformRule();
        if (rule == nullptr) return kClassTransformedFeature;
        if (rule->GetTransformType() == ADPTransformRule::ConstructFeature) return kClassConstructedFeature;
        // The origin is inherited. If field 9 was binned from field 6, and 6 came from the date
        // and time step, then 9 has the same class as 6, although its own rule belongs to another
        // step.
        if (rule->GetOperationInfo().GetStep() == ADPOperation_8_0_0::kDateTimeHandle) return kClassDerivedFromDateTime;
        entry = GetVar(rule->GetRefVarIndex(0));
        // Reaching an original field means no step on the way was special, so the field is an
        // ordinary transformed feature.
        if (entry == nullptr || !entry->IsDerived()) return kClassTransformedFeature;
    }
}

void ADPVariableHandleList::Display(std::ostream& out) const {
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    AkDisplay_820::DisplayText(2, "Display ADPVariableHandleList begin,");
    AkDisplay_820::DisplayI("Var Count", Size());
    AkDisplay_820::DisplayI("Valid Var Count", GetValidVarCount());
    for (int i = 0; i < Size(); ++i) {
        AkDisplay_820::DisplayI("Index", i);
        fvFields[i]->Display(out, true);
    }
    AkDisplay_820::DisplayText(1, "End of display ADPVariableHandleList");
    if (previous != nullptr) AkDisplay_820::SetOutStream(*previous);
}

} // namespace AkADP_8_0_0
