#include "genlinfit/GZLBIStrategy.h"

#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "statbase/core/AkConst.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::Record;

namespace {

// The offset variable when the settings read the offset from the record, else -1.
int OffsetVariable(const GZLSettings& settings) {
    return settings.GetOffsetType() == AkConst::OFFSET_VARIABLE ? settings.GetOffset() : -1;
}

// Number of pattern components: factors, covariates and the offset variable.
int PatternLength(const GZLSettings& settings) {
    return settings.GetNumOfFactors() + settings.GetNumOfCovariates() + (OffsetVariable(settings) >= 0 ? 1 : 0);
}

// The record's pattern: factor category codes, covariate values, then the offset. The record
// has passed the design matrix's checks, so every variable lies within it.
void FillPattern(const Record& r, const std::vector<int>& factors, const std::vector<int>& sizes,
                 const std::vector<int>& covariates, int offsetVar, std::vector<double>& key) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < factors.size(); ++i)
        key[k++] = GZLCategoryCode(r[factors[i]], sizes[i]);
    for (int var : covariates)
        key[k++] = r[var];
    if (offsetVar >= 0)
        key[k++] = r[offsetVar];
}

// The current key equals the stored pattern (same length, equal components).
bool SameKey(const std::vector<double>& key, const double* stored, int length) {
    if (stored == nullptr || static_cast<int>(key.size()) != length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (!(key[i] == stored[i]))
            return false;
    }
    return true;
}

// Response and weights of the record into the row; answers frequency x scale weight.
double FillResponseAndWeights(const GZLDesignMatrix& dm, const Record& r, GZLDesignMatrixRow& row) {
    row.frequencyWeight = 1.0;
    row.omegaWeight = 1.0;
    dm.GetDPStrategy().GetValues(r, row);
    dm.GetFWStrategy().GetValue(r, row);
    dm.GetOWStrategy().GetValue(r, row);
    return row.frequencyWeight * row.omegaWeight;
}

} // namespace

GZLBIStrategy* GZLBIStrategy::CreateBIStrategy(GZLDesignMatrix& designMatrix) {
    const GZLSettings& s = designMatrix.GetSettings();
    // The offset variable counts as a predictor: records with different offsets are different
    // subpopulations even without factors and covariates.
    const int p = PatternLength(s);
    const int dist = s.GetDistType();
    if (dist == AkConst::DIST_BINOMIAL && s.IsSingleDependentForBinomial()) {
        if (p > 0)
            return new GZLBIDep(designMatrix);
        return new GZLBIDepNullModel(designMatrix);
    }
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        if (p > 0)
            return new GZLMultinomialStrategy(designMatrix);
        return new GZLMultinomialNullModel(designMatrix);
    }
    if (dist == AkConst::DIST_BINOMIAL && s.IsEventsTrialsForBinomial())
        return new GZLBIRM();
    return new GZLBIStrategy();
}

void GZLBIRM::GetValue(const Record&, GZLDesignMatrixRow& row) const {
    row.omegaWeight = row.trials * row.omegaWeight;
}

// ---- binomial with a single dependent

GZLBIDep::GZLBIDep(GZLDesignMatrix& designMatrix)
    : fDependent(designMatrix.GetSettings().GetDependent()),
      fNPredictors(PatternLength(designMatrix.GetSettings())),
      fvTargetKey(fNPredictors, -1.0),
      fvCurrentKey(fNPredictors, -1.0),
      fDesignMatrix(designMatrix),
      fSettings(designMatrix.GetSettings()),
      fNumOfRows(0),
      fPosition(0),
      fvFactorVars(fSettings.GetFactors()),
      fvFactorSizes(fSettings.GetFactorSizes()),
      fvCovariateVars(fSettings.GetCovariates()),
      fOffsetVar(OffsetVariable(fSettings)) {}

bool GZLBIDep::HasValidValue(const Record& r) const {
    return IsValidAt(r, fDependent) && GZLCategoryCode(r[fDependent], 2) >= 0;
}

void GZLBIDep::LoadKey(const Record& r) const {
    FillPattern(r, fvFactorVars, fvFactorSizes, fvCovariateVars, fOffsetVar, fvCurrentKey);
}

double GZLBIDep::FillRow(const Record& r) const {
    return FillResponseAndWeights(fDesignMatrix, r, fDesignMatrix.GetCurrentRow());
}

bool GZLBIDep::CurrentIsTarget() const {
    int length;
    const double* stored = fPatterns.GetStoredKey(fPosition, length);
    return SameKey(fvCurrentKey, stored, length);
}

void GZLBIDep::InputRecord(const Record& r) {
    const double w = FillRow(r);
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    LoadKey(r);
    RowData* data = fPatterns.Find(fvCurrentKey.data(), static_cast<int>(fvCurrentKey.size()));
    if (data != nullptr) {
        data->weightedEvents += y * w;
        data->weightedTotal += w;
        return;
    }
    if (fPatterns.Insert(fvCurrentKey, RowData{y * w, w, {}}))
        ++fNumOfRows;
}

void GZLBIDep::GetValue(const Record& r, GZLDesignMatrixRow&) const {
    LoadKey(r);
}

GZLDesignMatrixRow* GZLBIDep::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows)
        return nullptr;
    int length;
    const double* target = fPatterns.GetStoredKey(fPosition, length);
    fvTargetKey.assign(target, target + length);
    // Patterns are numbered by first occurrence and every pass reads the records in the same
    // order, so the next pattern lies at or after the place where the last search stopped.
    GZLDesignMatrixRow* row = nullptr;
    do {
        row = fDesignMatrix.Next();
        if (row == nullptr)
            return nullptr;
    } while (!CurrentIsTarget());
    const RowData& data = *fPatterns[fPosition];
    row->events = data.weightedEvents;
    row->trials = data.weightedTotal;
    row->dependent = data.weightedEvents / data.weightedTotal;
    ++fPosition;
    return row;
}

GZLBIDepNullModel::GZLBIDepNullModel(GZLDesignMatrix& designMatrix) : GZLBIDep(designMatrix) {
    fOwnRow.Initialize(0);
    if (fSettings.GetInterceptUse())
        fOwnRow.effectValues.assign(1, 1.0);
    fOwnRow.events = 0.0;
    fOwnRow.trials = 0.0;
    fNumOfRows = 1;
}

void GZLBIDepNullModel::InputRecord(const Record& r) {
    const double w = FillRow(r);
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    fOwnRow.events += y * w;
    fOwnRow.trials += w;
}

GZLDesignMatrixRow* GZLBIDepNullModel::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows)
        return nullptr;
    ++fPosition;
    fOwnRow.dependent = fOwnRow.events / fOwnRow.trials;
    return &fOwnRow;
}

// ---- multinomial

GZLMultinomialStrategy::GZLMultinomialStrategy(GZLDesignMatrix& designMatrix)
    : fDependent(designMatrix.GetSettings().GetDependent()),
      fNPredictors(PatternLength(designMatrix.GetSettings())),
      fvTargetKey(fNPredictors, -1.0),
      fvCurrentKey(fNPredictors, -1.0),
      fDesignMatrix(designMatrix),
      fSettings(designMatrix.GetSettings()),
      fNumOfRows(0),
      fPosition(0),
      fNCategories(fSettings.GetDependentSize()),
      fvFactorVars(fSettings.GetFactors()),
      fvFactorSizes(fSettings.GetFactorSizes()),
      fvCovariateVars(fSettings.GetCovariates()),
      fOffsetVar(OffsetVariable(fSettings)) {}

bool GZLMultinomialStrategy::HasValidValue(const Record& r) const {
    return IsValidAt(r, fDependent) && GZLCategoryCode(r[fDependent], fNCategories) >= 0;
}

void GZLMultinomialStrategy::LoadKey(const Record& r) const {
    FillPattern(r, fvFactorVars, fvFactorSizes, fvCovariateVars, fOffsetVar, fvCurrentKey);
}

double GZLMultinomialStrategy::FillRow(const Record& r, int& category) const {
    GZLDesignMatrixRow& row = fDesignMatrix.GetCurrentRow();
    const double w = FillResponseAndWeights(fDesignMatrix, r, row);
    category = GZLCategoryCode(row.dependent, fNCategories);
    return w;
}

bool GZLMultinomialStrategy::CurrentIsTarget() const {
    int length;
    const double* stored = fPatterns.GetStoredKey(fPosition, length);
    return SameKey(fvCurrentKey, stored, length);
}

void GZLMultinomialStrategy::InputRecord(const Record& r) {
    int k;
    const double w = FillRow(r, k);
    if (k < 0)
        return;
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    LoadKey(r);
    RowData* data = fPatterns.Find(fvCurrentKey.data(), static_cast<int>(fvCurrentKey.size()));
    if (data != nullptr) {
        data->counts[k] += y * w;
        data->weightedTotal += w;
        return;
    }
    RowData fresh{w, std::vector<double>(fNCategories, 0.0)};
    fresh.counts[k] = y * w;
    if (fPatterns.Insert(fvCurrentKey, std::move(fresh)))
        ++fNumOfRows;
}

void GZLMultinomialStrategy::GetValue(const Record& r, GZLDesignMatrixRow&) const {
    LoadKey(r);
}

GZLDesignMatrixRow* GZLMultinomialStrategy::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows)
        return nullptr;
    int length;
    const double* target = fPatterns.GetStoredKey(fPosition, length);
    fvTargetKey.assign(target, target + length);
    GZLDesignMatrixRow* row = nullptr;
    do {
        row = fDesignMatrix.Next();
        if (row == nullptr)
            return nullptr;
    } while (!CurrentIsTarget());
    const RowData& data = *fPatterns[fPosition];
    row->categoryCounts.assign(data.counts.begin(), data.counts.end());
    row->trials = data.weightedTotal;
    ++fPosition;
    return row;
}

GZLMultinomialNullModel::GZLMultinomialNullModel(GZLDesignMatrix& designMatrix)
    : GZLMultinomialStrategy(designMatrix) {
    fOwnRow.Initialize(0);
    if (fSettings.GetInterceptUse())
        fOwnRow.effectValues.assign(1, 1.0);
    fOwnRow.categoryCounts.assign(fNCategories > 0 ? fNCategories : 0, 0.0);
    fOwnRow.trials = 0.0;
    fNumOfRows = 1;
}

void GZLMultinomialNullModel::InputRecord(const Record& r) {
    int k;
    const double w = FillRow(r, k);
    if (k < 0)
        return;
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    fOwnRow.categoryCounts[k] += y * w;
    fOwnRow.trials += w;
}

GZLDesignMatrixRow* GZLMultinomialNullModel::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows)
        return nullptr;
    ++fPosition;
    return &fOwnRow;
}

} // namespace GZLM_NAMESPACE_800
