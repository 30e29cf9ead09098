#include "lsqcore/AkPatternTabulator.h"

#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/AkRecordExtractor.h"
#include "lsqcore/IAkAccumStats.h"
#include "lsqcore/IAkRegModel.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/RecordIterator.h"

#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using AkCommon_820::RecordIterator;

namespace {

// The local index of a stored or recorded dependent value, -1 when it has none.
int LocalCategory(double value, const std::vector<int>& localIndices) {
    if (!(value > -0.5) || !(value < static_cast<double>(localIndices.size()) - 0.5))
        return -1;
    return localIndices[static_cast<std::size_t>(std::lround(value))];
}

} // namespace

AkPatternTabulator::AkPatternTabulator(const AkLogRegSettings& settings, const AkRecordExtractor& extractor,
                                       AkCancelInfo& cancel, bool createTable)
    : fNFactorEffects(0),
      fNAllEffects(0),
      fpFactorEffectIndices(nullptr),
      fpLocalEffectIndices(nullptr),
      fpParamOffsets(nullptr),
      fNPackedKey(0),
      fDependVar(settings.GetDependent()),
      fpVariableTypes(&settings.GetVariableTypes()),
      fFreqWeightVar(settings.GetFrequencyWeightVar()),
      fRegrWeightVar(settings.GetRegrWeightVar()),
      fFreqWeightOffset(extractor.GetFreqWeightOffset()),
      fRegrWeightOffset(extractor.GetRegrWeightOffset()),
      fNAnalysVars(extractor.GetCount()),
      fpExtractor(&extractor),
      fpAccum(nullptr),
      fpModel(nullptr),
      fRecordCount(0),
      fValidCount(0),
      fbFactorTableFilled(false),
      fbRowPatternsCreated(false),
      fpCancel(&cancel),
      fbPacking(false),
      fValidator(settings.GetVariableTypes(), settings.GetFactors(), settings.GetFactorSizes(),
                 settings.GetDependentNCategs()) {
    if (createTable)
        fpTable = std::make_unique<AkHashtable<AkRowPatterns>>(89);
}

AkPatternTabulator::~AkPatternTabulator() = default;

void AkPatternTabulator::SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) {
    fpAccum = accumulator;
    fpModel = model;
}

void AkPatternTabulator::ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) {
    if (fpAccum != nullptr)
        fpAccum->Reset(method, separationCheck);
}

void AkPatternTabulator::CleanStatsModel() {
    fpAccum = nullptr;
    fpModel = nullptr;
}

const Record* AkPatternTabulator::ReadRecord(RecordIterator& source) {
    const Record* record = source.Next();
    if (record == nullptr) {
        fStatus = AkStatus(AkLsqStatus::kNullRecord, false);
        return nullptr;
    }
    if (record->Size() < static_cast<int>(fpVariableTypes->size())) {
        fStatus = AkStatus(AkLsqStatus::kShortRecord, false);
        return nullptr;
    }
    ++fRecordCount;
    return record;
}

template <class Use>
void AkPatternTabulator::PassOverValidRecords(RecordIterator& source, Use use) {
    while (source.HasMore() && !fpCancel->IsCancel()) {
        const Record* record = ReadRecord(source);
        if (record == nullptr)
            break;
        if (fValidator.IsValidRecord(*record, fStatus) && !fStatus.IsError()) {
            const AkStatus st = use(*record);
            if (st.IsError()) {
                fStatus = st;
                break;
            }
            ++fValidCount;
        }
        if (fStatus.IsError())
            break;
    }
}

AkStatus AkPatternTabulator::FillFactorTable(RecordIterator& source, AkFactorTables& tables) {
    if (!source.HasMore())
        fStatus = AkStatus(AkLsqStatus::kNoValidRecord, false);
    else if (fbFactorTableFilled)
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
    if (fStatus.IsError())
        return fStatus;
    fValidCount = 0;
    PassOverValidRecords(source, [&tables](const Record& record) {
        if (record.Size() == 0)
            return AkStatus(AkLsqStatus::kEmptyRecord, false);
        tables.UpdateAll(record);
        return AkStatus();
    });
    if (fStatus.IsError())
        return fStatus;
    if (fValidCount == 0)
        fStatus = AkStatus(AkLsqStatus::kNoValidRecord, false);
    else if (!(tables.GetTotalWeight() > 0.0))
        fStatus = AkStatus(AkLsqStatus::kNoWeight, false);
    else if (fpCancel->WillCancel())
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    else
        fbFactorTableFilled = true;
    return fStatus;
}

void AkPatternTabulator::MakeKey(const std::vector<int>& localIndices, AkHashKey& key) const {
    if (fbPacking) {
        fPacker.Pack(localIndices, fvPacked, false);
        for (int i = 0; i < fNPackedKey; ++i)
            key[i] = fvPacked[i];
    } else {
        for (int i = 0; i < fNPackedKey; ++i)
            key[i] = localIndices[i];
    }
    key.ComputeHashCode();
}

AkStatus AkPatternTabulator::CreateRowPatterns(RecordIterator& source, const AkFactorTables& tables,
                                               const IAkRegModel& model) {
    fValidCount = 0;
    fvDepCategories = model.GetDependCategories();
    fvLocalIndices = model.GetDepCatLocalInds();
    fpFactorEffectIndices = &tables.GetModelEffectIndices();
    fpLocalEffectIndices = &tables.GetLocalEffectIndices();
    fpParamOffsets = &tables.GetParameterOffsets();
    fNFactorEffects = static_cast<int>(fpFactorEffectIndices->size());
    fNAllEffects = tables.GetNModelEffects();
    fvBounds.assign(fNFactorEffects, 1);
    for (int j = 0; j < fNFactorEffects; ++j) {
        const int n = tables.GetNEffectParameters((*fpFactorEffectIndices)[j]);
        fvBounds[j] = n > 0 ? n : 1;
    }
    // The switch is read once per fit.
    fbPacking = usePacking.load() && fNFactorEffects > 0 && fPacker.SetForSequence(fNFactorEffects, 0, fvBounds);
    if (fbPacking) {
        fNPackedKey = fPacker.GetNUnits();
        // The packed bounds: the radix product of every unit.
        std::vector<int> top(fvBounds);
        for (int& b : top)
            b -= 1;
        fPacker.Pack(top, fvPackedBounds, false);
        for (int& b : fvPackedBounds)
            b += 1;
    } else {
        fNPackedKey = fNFactorEffects;
        fvPackedBounds = fvBounds;
    }
    fpKey = std::make_unique<AkHashKey>(fNPackedKey);

    if (!source.HasMore())
        fStatus = AkStatus(AkLsqStatus::kNoValidRecord, false);
    else if (fbRowPatternsCreated)
        fStatus = AkStatus(AkLsqStatus::kDesignPassFailed, false);
    if (fStatus.IsError())
        return fStatus;
    if (!fpTable)
        fpTable = std::make_unique<AkHashtable<AkRowPatterns>>(89);

    PassOverValidRecords(source, [this, &tables](const Record& record) { return ProcessRowPattern(record, tables); });
    if (fStatus.IsError())
        return fStatus;
    if (fValidCount == 0)
        fStatus = AkStatus(AkLsqStatus::kNoValidRecord, false);
    else if (fpCancel->WillCancel())
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    else
        fbRowPatternsCreated = true;
    return fStatus;
}

AkStatus AkPatternTabulator::ProcessRowPattern(const Record& record, const AkFactorTables& tables) {
    if (record.Size() == 0)
        return AkStatus(AkLsqStatus::kEmptyRecord, false);
    bool ok = false;
    const std::vector<int>& local = tables.GetRowLocalParamIndices(record.GetAll(), ok);
    // A combination the tables do not know, or a dependent value without a local category, is
    // skipped: no pass uses it.
    if (!ok)
        return AkStatus();
    const int category = LocalCategory(record[fDependVar], fvLocalIndices);
    if (category < 0)
        return AkStatus();
    MakeKey(local, *fpKey);
    AkHashPair<AkRowPatterns>* entry = fpTable->Get(fpKey.get());
    if (entry == nullptr) {
        entry = fpTable->PutEntry(new AkHashKey(*fpKey), new AkRowPatterns());
        if (entry == nullptr)
            return AkStatus(AkLsqStatus::kDesignPassFailed, false);
    }
    std::vector<double>& rows = entry->value->GetAllRecords();
    const std::size_t first = rows.size();
    for (int position : fpExtractor->GetAllRecordIndices())
        rows.push_back(record[position]);
    rows[first + static_cast<std::size_t>(fpExtractor->GetDependentOffset())] = static_cast<double>(category);
    return AkStatus();
}

void AkPatternTabulator::RebuildIndices(const AkHashKey& key) {
    fvIndices.assign(fpParamOffsets->begin(), fpParamOffsets->end());
    if (fNFactorEffects == 0)
        return;
    if (fbPacking) {
        fvPacked.assign(key.GetElements(), key.GetElements() + key.GetLength());
        fPacker.Unpack(fvUnpacked, fvPacked);
    } else {
        fvUnpacked.assign(key.GetElements(), key.GetElements() + key.GetLength());
    }
    for (int j = 0; j < fNFactorEffects; ++j)
        fvIndices[(*fpFactorEffectIndices)[j]] += fvUnpacked[j];
}

const AkRowPatterns* AkPatternTabulator::GetRowPatternsPtr(const std::vector<int>& localIndices) const {
    if (!fpTable || !fpKey || static_cast<int>(localIndices.size()) < fNFactorEffects)
        return nullptr;
    AkHashKey key(fNPackedKey);
    MakeKey(localIndices, key);
    const AkHashPair<AkRowPatterns>* entry = fpTable->Get(&key);
    return entry != nullptr ? entry->value : nullptr;
}

AkStatus AkPatternTabulator::FillDesignMatrix(IAkRegModel& model) {
    if (!fbRowPatternsCreated)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    AkStatus status;
    for (const AkHashPair<AkRowPatterns>& entry : *fpTable) {
        RebuildIndices(*entry.key);
        const std::vector<double>& rows = entry.value->GetAllRecords();
        for (std::size_t r = 0; r + fNAnalysVars <= rows.size(); r += fNAnalysVars) {
            if (!model.UpdateXPrimeX(rows.data() + r, fvIndices)) {
                status = AkStatus(AkLsqStatus::kDesignPassFailed, false);
                break;
            }
        }
        if (status.IsError())
            break;
    }
    if (!status.IsError() && fpCancel->WillCancel())
        status = AkStatus(AkLsqStatus::kCancelled, false);
    return status;
}

AkStatus AkPatternTabulator::ComputeStatsForOptimizer(bool logLikelihoodOnly) {
    if (!fbRowPatternsCreated || fpAccum == nullptr || fpModel == nullptr) {
        fStatus = AkStatus(AkLsqStatus::kDesignPassFailed, false);
        return fStatus;
    }
    AkStatus status;
    bool cancelled = false;
    for (const AkHashPair<AkRowPatterns>& entry : *fpTable) {
        RebuildIndices(*entry.key);
        const std::vector<double>& rows = entry.value->GetAllRecords();
        for (std::size_t r = 0; r + fNAnalysVars <= rows.size(); r += fNAnalysVars) {
            if (fpCancel->WillCancel()) {
                cancelled = true;
                break;
            }
            const double* row = rows.data() + r;
            const int category = static_cast<int>(std::lround(row[0]));
            double weight = fFreqWeightOffset >= 0 ? row[fFreqWeightOffset] : 1.0;
            if (fRegrWeightOffset >= 0)
                weight *= row[fRegrWeightOffset];
            int n = 0;
            fpModel->ExpandAndCompressRow(row, fvIndices, n, fvCompressed, fvValues);
            if (fpAccum->UpdateForRow(fvCompressed, fvValues, category, weight, logLikelihoodOnly) < 0) {
                status = AkStatus(AkLsqStatus::kDesignPassFailed, false);
                break;
            }
        }
        if (status.IsError() || cancelled)
            break;
    }
    if (!status.IsError() && fpCancel->WillCancel())
        status = AkStatus(AkLsqStatus::kCancelled, false);
    return status;
}

void AkPatternTabulator::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkPatternTabulator display start");
    DisplayI("fNFactorEffects", fNFactorEffects);
    DisplayI("fNAllEffects", fNAllEffects);
    if (fpFactorEffectIndices != nullptr)
        DisplayIV("List of original indices for model effects with factors", *fpFactorEffectIndices);
    else
        DisplayText(1L, "List of original indices for model effects with factors undefined");
    if (fpLocalEffectIndices != nullptr)
        DisplayIV("Vector of indices for local effects", *fpLocalEffectIndices);
    else
        DisplayText(1L, "Vector of indices for local effects undefined");
    if (fpParamOffsets != nullptr)
        DisplayIV("Vector of parameter offsets for model effects", *fpParamOffsets);
    else
        DisplayText(1L, "Vector of parameter offsets for model effects undefined");
    DisplayIV("Vector of bounds for regression parameter indices", fvBounds);
    DisplayIV("Vector of packed bounds", fvPackedBounds);
    DisplayI("fNPackedKey", fNPackedKey);
    DisplayIV("Dependent categories in data, reference last", fvDepCategories);
    DisplayIV("Local indices of the dependent categories in consecutive numeration", fvLocalIndices);
    DisplayI("fDependVar", fDependVar);
    DisplayText(1L, "fVariableType in AkPatternTabulator");
    for (std::size_t i = 0; i < fpVariableTypes->size(); ++i) {
        const char* name = nullptr;
        switch ((*fpVariableTypes)[i]) {
        case AkConst::VAR_FREQ_WEIGHT: name = "Frequency Weight"; break;
        case AkConst::VAR_REGR_WEIGHT: name = "Regression Weight"; break;
        case AkConst::VAR_FACTOR: name = "Factor"; break;
        case AkConst::VAR_COVARIATE: name = "Covariate"; break;
        case AkConst::VAR_DEPENDENT: name = "Dependent"; break;
        default: break;
        }
        if (name == nullptr)
            continue;
        DisplayI("  Variable index", static_cast<int>(i));
        DisplayText(1L, std::string("    Type = ") + name);
    }
    DisplayI("fFreqWeightVar", fFreqWeightVar);
    DisplayI("fRegrWeightVar", fRegrWeightVar);
    DisplayI("fFreqWeightOffset", fFreqWeightOffset);
    DisplayI("fRegrWeightOffset", fRegrWeightOffset);
    DisplayI("fNAnalysVars", fNAnalysVars);
    if (fpTable) {
        DisplayText(1L, "fpRowPatternTable in AkPatternTabulator:");
        fpTable->Display();
    } else {
        DisplayText(1L, "fpRowPatternTable is undefined");
    }
    if (fpKey) {
        DisplayText(1L, "fpKey");
        fpKey->Display();
    } else {
        DisplayText(1L, "fpKey is undefined");
    }
    DisplayI("fRecordCount", fRecordCount);
    DisplayI("fValidCount", fValidCount);
    DisplayB("fbFactorTableFilled", fbFactorTableFilled);
    DisplayB("fbRowPatternsCreated", fbRowPatternsCreated);
    DisplayText(1L, "AkPatternTabulator display end");
}

} // namespace ReVero_820
