/*
 * Gathers statistics on pairs of fields, one record at a time, for each mix of categorical and
 * continuous fields. The classes with a categorical side first take their sorted categories from
 * univariate statistics through SetUnivarStatistics, which also sizes their accumulators; the
 * continuous pair class sizes its own in the constructor. DoStatistics then adds each record to
 * the accumulators, and CollectStatisticInfo moves the totals into the info objects or matrices
 * that hold the result. A category's position in the sorted list is its index in the accumulators
 * and in the info object, so these must stay in step. Errors are kept in fStatus and returned from
 * each step.
 */
#include "prepfit/statistics/ADPBivariate.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPUnivariate.h"

#include <algorithm>
#include <cmath>

namespace ADPStatistic_8_0_0 {

using AkADP_8_0_0::ADPSettings;
using AkCommon_820::AkStatus;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
namespace Status = AkADP_8_0_0::ADPStatus;

// Returns the position of a value in the category list, or -1 if it has none. The storage type of
// the value picks the list: strings are searched in textCats, numbers and dates in numericCats.
// The search is linear, so its cost grows with the number of categories for each record.
int IndexInCats(const RawData& value, const std::vector<std::string>& textCats, const std::vector<double>& numericCats) {
    if (value.storageType == kStorageString) {
        for (size_t i = 0; i < textCats.size(); ++i) {
            if (textCats[i] == value.text) return static_cast<int>(i);
        }
        return -1;
    }
    // Relies on the numeric, date and time storage types standing together in the enumeration,
    // from kStorageInteger to kStorageTimestamp. A type added outside that range would get no
    // category.
    if (value.storageType < kStorageInteger || value.storageType > kStorageTimestamp) return -1;
    const double x = ADPStatistics::NumberOf(value);
    for (size_t i = 0; i < numericCats.size(); ++i) {
        // The comparison is exact, without a tolerance: 0.1 + 0.2 does not find the category 0.3,
        // and a NaN finds nothing.
        if (numericCats[i] == x) return static_cast<int>(i);
    }
    return -1;
}

// Accepts only a categorical univariate statistic, and both its type tag and its class must agree.
// Null or another kind gives kUnivariateStatsUnfit and leaves the outputs as they were. On success
// only the list that matches isText is filled, so callers must look at isText before choosing a
// list.
AkStatus ExtractCatsInfo(ADPStatistics* univariate, bool& isText, std::vector<std::string>& textCats,
                         std::vector<double>& numericCats, unsigned long& numberOfCats) {
    if (univariate != nullptr && univariate->GetStatisticsType() == ADPStatistics::UnivariateStringCat) {
        if (const auto* text = dynamic_cast<const ADPUnivarStringCat*>(univariate)) {
            textCats = text->GetCats();
            // Sorting fixes the index of each category whatever order the values arrived in. Text
            // sorts by character, so "10" comes before "9"; the numeric branch puts 9 before 10.
            std::sort(textCats.begin(), textCats.end());
            isText = true;
            numberOfCats = static_cast<unsigned long>(textCats.size());
            return AkStatus();
        }
    }
    if (univariate != nullptr && univariate->GetStatisticsType() == ADPStatistics::UnivariateNumericCat) {
        if (const auto* numeric = dynamic_cast<const ADPUnivarNumericCat*>(univariate)) {
            numericCats = numeric->GetCats();
            std::sort(numericCats.begin(), numericCats.end());
            isText = false;
            numberOfCats = static_cast<unsigned long>(numericCats.size());
            return AkStatus();
        }
    }
    return Status::Error(Status::kUnivariateStatsUnfit);
}

// ---- ADPBivarInfoCatCat ------------------------------------------------------------------

void ADPBivarInfoCatCat::ResizeContainer() {
    // The table needs both dimensions, so the first of the two SetCatVariableValue calls allocates
    // nothing and the second does the work. With 3 feature and 2 target categories the result is 3
    // rows of 2 zeros. The sides can thus be set in either order. Cells that already exist keep
    // their values, as resize fills only the new ones.
    if (fFeatureCount == 0 || fTargetCount == 0) return;
    fvCells.resize(fFeatureCount);
    for (NWNInfo& row : fvCells) {
        row.NIJ.resize(fTargetCount, 0.0);
        row.WIJ.resize(fTargetCount, 0.0);
    }
}

// Replaces the categories of one side and leaves the other alone. The string flag records which of
// the two lists is valid, and RemoveInfo depends on it.
bool ADPBivarInfoCatCat::SetCatVariableValue(const std::vector<double>& cats, bool target) {
    if (target) {
        fvNumericTargetCats = cats;
        fStringTarget = false;
        fTargetCount = static_cast<unsigned long>(cats.size());
    } else {
        fvNumericFeatureCats = cats;
        fStringFeature = false;
        fFeatureCount = static_cast<unsigned long>(cats.size());
    }
    ResizeContainer();
    return true;
}

bool ADPBivarInfoCatCat::SetCatVariableValue(const std::vector<std::string>& cats, bool target) {
    if (target) {
        fvStringTargetCats = cats;
        fStringTarget = true;
        fTargetCount = static_cast<unsigned long>(cats.size());
    } else {
        fvStringFeatureCats = cats;
        fStringFeature = true;
        fFeatureCount = static_cast<unsigned long>(cats.size());
    }
    ResizeContainer();
    return true;
}

namespace {
// The pointer to member selects NIJ or WIJ, so one helper serves both tables. An index out of
// range returns false and leaves the output untouched, so callers must test the result before
// using the value.
bool GetCell(const std::vector<NWNInfo>& cells, std::vector<double> NWNInfo::*member, unsigned long i, unsigned long j, double& value) {
    if (i >= cells.size() || j >= (cells[i].*member).size()) return false;
    value = (cells[i].*member)[j];
    return true;
}
// Writes only into existing cells and never grows the table; before both category lists are set,
// every write returns false.
bool SetCell(std::vector<NWNInfo>& cells, std::vector<double> NWNInfo::*member, unsigned long i, unsigned long j, double value) {
    if (i >= cells.size() || j >= (cells[i].*member).size()) return false;
    (cells[i].*member)[j] = value;
    return true;
}
bool GetRow(const std::vector<NWNInfo>& cells, std::vector<double> NWNInfo::*member, unsigned long i, std::vector<double>& row) {
    if (i >= cells.size()) return false;
    row = cells[i].*member;
    return true;
}
bool SetRow(std::vector<NWNInfo>& cells, std::vector<double> NWNInfo::*member, unsigned long i, const std::vector<double>& row) {
    // A row is accepted only at its present width. This keeps all rows as wide as the number of
    // target categories.
    if (i >= cells.size() || row.size() != (cells[i].*member).size()) return false;
    cells[i].*member = row;
    return true;
}
} // namespace

// In all these accessors i is the feature category and j the target category. The overloads
// without j read or replace a whole row.
bool ADPBivarInfoCatCat::GetNIJ(unsigned long i, unsigned long j, double& v) const { return GetCell(fvCells, &NWNInfo::NIJ, i, j, v); }
bool ADPBivarInfoCatCat::SetNIJ(unsigned long i, unsigned long j, double v) { return SetCell(fvCells, &NWNInfo::NIJ, i, j, v); }
bool ADPBivarInfoCatCat::GetNIJ(unsigned long i, std::vector<double>& row) const { return GetRow(fvCells, &NWNInfo::NIJ, i, row); }
bool ADPBivarInfoCatCat::SetNIJ(unsigned long i, const std::vector<double>& row) { return SetRow(fvCells, &NWNInfo::NIJ, i, row); }
bool ADPBivarInfoCatCat::GetWIJ(unsigned long i, unsigned long j, double& v) const { return GetCell(fvCells, &NWNInfo::WIJ, i, j, v); }
bool ADPBivarInfoCatCat::SetWIJ(unsigned long i, unsigned long j, double v) { return SetCell(fvCells, &NWNInfo::WIJ, i, j, v); }
bool ADPBivarInfoCatCat::GetWIJ(unsigned long i, std::vector<double>& row) const { return GetRow(fvCells, &NWNInfo::WIJ, i, row); }
bool ADPBivarInfoCatCat::SetWIJ(unsigned long i, const std::vector<double>& row) { return SetRow(fvCells, &NWNInfo::WIJ, i, row); }

// Drops one feature category with its row. Later rows move down by one: after removing index 1
// from A, B, C, category C is at index 1. When removing several, go from the highest index to the
// lowest.
bool ADPBivarInfoCatCat::RemoveInfo(unsigned long i) {
    if (i >= fvCells.size() || i >= fFeatureCount) return false;
    fvCells.erase(fvCells.begin() + static_cast<long>(i));
    if (fStringFeature) {
        if (i < fvStringFeatureCats.size()) fvStringFeatureCats.erase(fvStringFeatureCats.begin() + static_cast<long>(i));
    } else if (i < fvNumericFeatureCats.size()) {
        fvNumericFeatureCats.erase(fvNumericFeatureCats.begin() + static_cast<long>(i));
    }
    // The count must follow the erased row. ResizeContainer sizes the table from it, so a stale
    // count would add an empty row at the next change of categories.
    --fFeatureCount;
    return true;
}

// ---- ADPBivarInfoContCat -----------------------------------------------------------------

void ADPBivarInfoContCat::SetCatVariableValue(const std::vector<double>& cats) {
    fvNumericCats = cats;
    fString = false;
    fCount = static_cast<unsigned long>(cats.size());
    // Entries that exist already keep their contents; only added ones start from the default.
    fvInfo.resize(fCount);
}

void ADPBivarInfoContCat::SetCatVariableValue(const std::vector<std::string>& cats) {
    fvStringCats = cats;
    fString = true;
    fCount = static_cast<unsigned long>(cats.size());
    fvInfo.resize(fCount);
}

bool ADPBivarInfoContCat::SetMMNWInfo(unsigned long i, const MMNWInfo& info) {
    if (i >= fCount || i >= fvInfo.size()) return false;
    fvInfo[i] = info;
    return true;
}

// Stores the figures and also renames the category at i. It refuses when the categories are text,
// because the numeric list is then not the one in use.
bool ADPBivarInfoContCat::SetMMNWInfo(unsigned long i, const MMNWInfo& info, double cat) {
    if (fString || i >= fCount || i >= fvInfo.size() || i >= fvNumericCats.size()) return false;
    fvInfo[i] = info;
    fvNumericCats[i] = cat;
    return true;
}

bool ADPBivarInfoContCat::SetMMNWInfo(unsigned long i, const MMNWInfo& info, const std::string& cat) {
    // Mirror of the numeric overload: it works only while the categories are text. All checks come
    // before the first write, so a refused call changes nothing.
    if (!fString || i >= fCount || i >= fvInfo.size() || i >= fvStringCats.size()) return false;
    fvInfo[i] = info;
    fvStringCats[i] = cat;
    return true;
}

bool ADPBivarInfoContCat::GetMMNWInfo(unsigned long i, MMNWInfo& info) const {
    if (i >= fvInfo.size()) return false;
    info = fvInfo[i];
    return true;
}

// Later categories move down by one here too, and the name list in use is trimmed at the same
// place so that names and figures stay paired. CalculateMean then no longer counts the removed
// category.
bool ADPBivarInfoContCat::RemoveInfo(unsigned long i) {
    if (i >= fCount || i >= fvInfo.size()) return false;
    fvInfo.erase(fvInfo.begin() + static_cast<long>(i));
    if (fString) {
        if (i < fvStringCats.size()) fvStringCats.erase(fvStringCats.begin() + static_cast<long>(i));
    } else if (i < fvNumericCats.size()) {
        fvNumericCats.erase(fvNumericCats.begin() + static_cast<long>(i));
    }
    --fCount;
    return true;
}

// Combines the category means into one weighted mean with a running update, without first building
// a large sum. With weights 2 and 3 and means 10 and 20, g becomes 10 and then 10 + 3 * 10 / 5 =
// 16, the same as (20 + 60) / 5. With no categories the result is 0.
double ADPBivarInfoContCat::CalculateMean() const {
    double g = 0.0;
    double t = 0.0;
    for (const MMNWInfo& info : fvInfo) {
        t += info.W;
        // Leading categories with zero weight would divide 0 by 0; they are skipped until some
        // weight has been added.
        if (t > 0.0) g += info.W * (info.mean - g) / t;
    }
    return g;
}

// ---- copying -----------------------------------------------------------------------------

namespace {
// Checks that `other` may be copied into a statistic of `type` and class T.
template <class T>
const T* CopySource(const ADPStatistics* other, ADPStatistics::StatisticsType type, AkStatus& status) {
    // The null test must come first, since the type is read through the pointer. The status is
    // written only when the copy is refused.
    if (other == nullptr || other->GetStatisticsType() != type) {
        status = Status::Error(Status::kStatisticMismatch);
        return nullptr;
    }
    const T* source = dynamic_cast<const T*>(other);
    // The tag matched but the object is of another class, which gets its own error code to tell
    // the two cases apart.
    if (source == nullptr) status = Status::Error(Status::kWrongClass);
    return source;
}
} // namespace

// ---- ADPBivarCatTargetCat ----------------------------------------------------------------

ADPBivarCatTargetCat::ADPBivarCatTargetCat(const ADPSettings& settings, int featureIndex, int targetIndex, bool nominalTarget)
    : ADPStatistics(settings, BivariateCatTargetCat) {
    fData.featureIndex = featureIndex;
    fData.targetIndex = targetIndex;
    fData.nominalTarget = nominalTarget;
}

// Must run before the first DoStatistics, because the tables have no cells until then and every
// record would be left out. It stops at the first side whose statistic does not fit, before any
// table is built.
AkStatus ADPBivarCatTargetCat::SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target) {
    unsigned long featureCount = 0;
    unsigned long targetCount = 0;
    fStatus = ExtractCatsInfo(feature, fData.featureText, fData.featureTextCats, fData.featureNumericCats, featureCount);
    if (fStatus.IsError()) return fStatus;
    fStatus = ExtractCatsInfo(target, fData.targetText, fData.targetTextCats, fData.targetNumericCats, targetCount);
    if (fStatus.IsError()) return fStatus;
    // Rows are feature categories and columns are target categories, the same layout as in the
    // info object.
    fData.counts.assign(featureCount, std::vector<double>(targetCount, 0.0));
    fData.weights.assign(featureCount, std::vector<double>(targetCount, 0.0));
    if (fData.targetText) fData.info.SetCatVariableValue(fData.targetTextCats, true);
    else fData.info.SetCatVariableValue(fData.targetNumericCats, true);
    if (fData.featureText) fData.info.SetCatVariableValue(fData.featureTextCats, false);
    else fData.info.SetCatVariableValue(fData.featureNumericCats, false);
    return fStatus;
}

AkStatus ADPBivarCatTargetCat::DoStatistics(const RawRecord& record) {
    const RawData& feature = record[fData.featureIndex];
    const RawData& target = record[fData.targetIndex];
    // A record counts only if both values are present, so the total is the number of valid pairs,
    // not of records.
    if (feature.missing || target.missing) return fStatus;
    const int r = IndexInCats(feature, fData.featureTextCats, fData.featureNumericCats);
    const int c = IndexInCats(target, fData.targetTextCats, fData.targetNumericCats);
    // A value without a category is left out; the categories come from the same field's counts.
    if (r < 0 || c < 0 || static_cast<size_t>(r) >= fData.counts.size() || static_cast<size_t>(c) >= fData.counts[r].size()) return fStatus;
    // Counts take the frequency weight alone, while weights take it times the analysis weight.
    // With frequency 2 and analysis weight 1.5, the cell gains 2 in counts and 3 in weights, and
    // the total gains 2.
    const double f = FrequencyWeight(record);
    fData.counts[r][c] += f;
    fData.weights[r][c] += f * AnalysisWeight(record);
    fData.total += f;
    return fStatus;
}

// The cells are overwritten, not added to, so collecting again after more records gives the new
// totals without counting anything twice.
AkStatus ADPBivarCatTargetCat::CollectStatisticInfo() {
    for (size_t r = 0; r < fData.counts.size(); ++r) {
        for (size_t c = 0; c < fData.counts[r].size(); ++c) {
            fData.info.SetNIJ(r, c, fData.counts[r][c]);
            fData.info.SetWIJ(r, c, fData.weights[r][c]);
        }
    }
    fData.info.SetNumberOfValid(fData.total);
    fInfoCollected = true;
    return fStatus;
}

// Takes over the whole data of the source, including field indexes and accumulators as well as the
// collected result. If the source does not fit, the data stays as it was and the error is
// returned.
AkStatus ADPBivarCatTargetCat::SetStatisticInfo(const ADPStatistics* other) {
    if (const auto* source = CopySource<ADPBivarCatTargetCat>(other, BivariateCatTargetCat, fStatus)) {
        fData = source->fData;
        fInfoCollected = true;
    }
    return fStatus;
}

// Replaces only the collected result. The counts and weights behind it stay, so a later
// CollectStatisticInfo would write them over the cells given here.
void ADPBivarCatTargetCat::SetStatisticsInfo(const ADPBivarInfoCatCat& info) {
    fData.info = info;
    fInfoCollected = true;
}

// ---- ADPBivarCatTargetCont ---------------------------------------------------------------

ADPBivarCatTargetCont::ADPBivarCatTargetCont(const ADPSettings& settings, int featureIndex, int targetIndex)
    : ADPStatistics(settings, BivariateCatTargetCont) {
    fData.featureIndex = featureIndex;
    fData.targetIndex = targetIndex;
}

// The categories come from the target, so the feature statistic is not used. Each target category
// gets its own accumulator for the continuous feature values.
AkStatus ADPBivarCatTargetCont::SetUnivarStatistics(ADPStatistics*, ADPStatistics* target) {
    unsigned long count = 0;
    fStatus = ExtractCatsInfo(target, fData.targetText, fData.textCats, fData.numericCats, count);
    if (fStatus.IsError()) return fStatus;
    if (fData.targetText) fData.info.SetCatVariableValue(fData.textCats);
    else fData.info.SetCatVariableValue(fData.numericCats);
    fData.accumulators.assign(count, MMNWInfo());
    fData.weightBefore.assign(count, 0.0);
    return fStatus;
}

AkStatus ADPBivarCatTargetCont::DoStatistics(const RawRecord& record) {
    const RawData& feature = record[fData.featureIndex];
    const RawData& target = record[fData.targetIndex];
    if (feature.missing || target.missing) return fStatus;
    const int k = IndexInCats(target, fData.textCats, fData.numericCats);
    // The type test comes before the test on k, so a feature value that is not a number is
    // reported even when the target has no category.
    if (!IsIntegerOrReal(feature)) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    if (k < 0 || static_cast<size_t>(k) >= fData.accumulators.size()) return fStatus;
    const double f = FrequencyWeight(record);
    // The accumulator and its weightBefore entry belong together and must be taken at the same k,
    // or the running mean of one category would use the weight of another.
    UpdateProvisionalMeans(fData.accumulators[k], fData.weightBefore[k], NumberOf(feature), f, f * AnalysisWeight(record));
    fData.total += f;
    return fStatus;
}

AkStatus ADPBivarCatTargetCont::CollectStatisticInfo() {
    for (size_t k = 0; k < fData.accumulators.size(); ++k) fData.info.SetMMNWInfo(k, fData.accumulators[k]);
    fData.info.SetNumberOfValid(fData.total);
    fInfoCollected = true;
    return fStatus;
}

AkStatus ADPBivarCatTargetCont::SetStatisticInfo(const ADPStatistics* other) {
    if (const auto* source = CopySource<ADPBivarCatTargetCont>(other, BivariateCatTargetCont, fStatus)) {
        fData = source->fData;
        fInfoCollected = true;
    }
    return fStatus;
}

// ---- ADPBivarContTargetCat ---------------------------------------------------------------

ADPBivarContTargetCat::ADPBivarContTargetCat(const ADPSettings& settings, int featureIndex, int targetIndex)
    : ADPStatistics(settings, BivariateContTargetCat) {
    fData.featureIndex = featureIndex;
    fData.targetIndex = targetIndex;
}

// The roles are swapped against the class above: the feature gives the categories, the target
// gives the values, and the target statistic is not used.
AkStatus ADPBivarContTargetCat::SetUnivarStatistics(ADPStatistics* feature, ADPStatistics*) {
    unsigned long count = 0;
    fStatus = ExtractCatsInfo(feature, fData.featureText, fData.textCats, fData.numericCats, count);
    if (fStatus.IsError()) return fStatus;
    if (fData.featureText) fData.info.SetCatVariableValue(fData.textCats);
    else fData.info.SetCatVariableValue(fData.numericCats);
    fData.accumulators.assign(count, MMNWInfo());
    fData.weightBefore.assign(count, 0.0);
    return fStatus;
}

AkStatus ADPBivarContTargetCat::DoStatistics(const RawRecord& record) {
    const RawData& feature = record[fData.featureIndex];
    const RawData& target = record[fData.targetIndex];
    if (feature.missing || target.missing) return fStatus;
    const int k = IndexInCats(feature, fData.textCats, fData.numericCats);
    if (!IsIntegerOrReal(target)) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    if (k < 0 || static_cast<size_t>(k) >= fData.accumulators.size()) return fStatus;
    const double f = FrequencyWeight(record);
    const double w = f * AnalysisWeight(record);
    const double y = NumberOf(target);
    // The same value goes into the accumulator of its category and into the overall one. Both
    // calls must see the same records, or the overall figures would not match the categories.
    UpdateProvisionalMeans(fData.accumulators[k], fData.weightBefore[k], y, f, w);
    UpdateProvisionalMeans(fData.overall, fData.overallWeightBefore, y, f, w);
    return fStatus;
}

AkStatus ADPBivarContTargetCat::CollectStatisticInfo() {
    for (size_t k = 0; k < fData.accumulators.size(); ++k) fData.info.SetMMNWInfo(k, fData.accumulators[k]);
    // Taken from the overall accumulator because adding up M2 over the categories would miss the
    // spread between their means.
    fData.info.SetMX2(fData.overall.M2);
    fData.info.SetNumberOfValid(fData.overall.N);
    fInfoCollected = true;
    return fStatus;
}

AkStatus ADPBivarContTargetCat::SetStatisticInfo(const ADPStatistics* other) {
    if (const auto* source = CopySource<ADPBivarContTargetCat>(other, BivariateContTargetCat, fStatus)) {
        fData = source->fData;
        fInfoCollected = true;
    }
    return fStatus;
}

// Sets the result directly and leaves the accumulators alone; collecting afterwards would replace
// these figures with the accumulated ones.
void ADPBivarContTargetCat::SetStatisticsInfo(const ADPBivarInfoContCat& info) {
    fData.info = info;
    fInfoCollected = true;
}

// ---- ADPBivarContCont --------------------------------------------------------------------

ADPBivarContCont::ADPBivarContCont(const ADPSettings& settings, const std::vector<int>& indexes)
    : ADPStatistics(settings, BivariateContCont) {
    fData.indexes = indexes;
    const size_t n = indexes.size();
    // Size of a lower triangle with its diagonal stored in one flat array: 3 fields need 6
    // entries. The valid counts use a full square instead, as CollectStatisticInfo mirrors them in
    // place.
    const size_t packed = n * (n + 1) / 2;
    fData.validTable.assign(n, std::vector<double>(n, 0.0));
    fData.weightSum.assign(packed, 0.0);
    fData.crossProduct.assign(packed, 0.0);
    fData.meanI.assign(packed, 0.0);
    fData.meanK.assign(packed, 0.0);
}

AkStatus ADPBivarContCont::DoStatistics(const RawRecord& record) {
    const size_t n = fData.indexes.size();
    const double f = FrequencyWeight(record);
    const double w = f * AnalysisWeight(record);
    for (size_t k = 0; k < n; ++k) {
        const RawData& xv = record[fData.indexes[k]];
        // Missing values are dropped pair by pair: a record lacking one field still counts for the
        // pairs formed by its other fields. Each pair therefore has its own count, weight sum and
        // two means.
        if (xv.missing) continue;
        if (!IsIntegerOrReal(xv)) {
            fStatus = Status::Error(Status::kUnusableValueType);
            return fStatus;
        }
        const double x = NumberOf(xv);
        // Start of row k in the flat triangle. Row 2 starts at 2 * 3 / 2 = 3, so the pair k = 2, i
        // = 1 is entry 4.
        const size_t row = k * (k + 1) / 2;
        // Each pair is visited once, as i never passes k. The step i = k pairs a field with itself
        // and so gathers its variance.
        for (size_t i = 0; i <= k; ++i) {
            const RawData& yv = record[fData.indexes[i]];
            if (yv.missing) continue;
            if (!IsIntegerOrReal(yv)) {
                fStatus = Status::Error(Status::kUnusableValueType);
                return fStatus;
            }
            const double y = NumberOf(yv);
            fData.validTable[k][i] += f;
            const size_t p = row + i;
            fData.weightSum[p] += w;
            const double W = fData.weightSum[p];
            // This line needs the weight sum with the new record and the means without it, so it
            // must stand between those updates. For the pairs (1, 2) and (3, 6) with weight 1, the
            // first adds 0 and sets the means to 1 and 2. The second adds (1 - 1 / 2) * 2 * 4 = 4,
            // which equals the sum of products around the final means 2 and 4.
            fData.crossProduct[p] += (w - w * w / W) * (y - fData.meanI[p]) * (x - fData.meanK[p]);
            fData.meanI[p] += (y - fData.meanI[p]) * w / W;
            fData.meanK[p] += (x - fData.meanK[p]) * w / W;
        }
    }
    return fStatus;
}

// Reads only the lower triangle of the accumulators and rebuilds all results from it, so it can be
// run again after more records.
AkStatus ADPBivarContCont::CollectStatisticInfo() {
    const int n = static_cast<int>(fData.indexes.size());
    fData.covariance.Resize(n);
    fData.valid.Resize(n);
    fData.covarianceTable.assign(n, std::vector<double>(n, 0.0));
    fData.correlationTable.assign(n, std::vector<double>(n, 0.0));
    std::vector<double> covRow(n, 0.0);
    std::vector<double> validRow(n, 0.0);
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i <= k; ++i) {
            const double v = fData.validTable[k][i];
            // One record (or none) gives no covariance; the quotient would divide by 0.
            const double cov = v > 1.0 ? fData.crossProduct[k * (k + 1) / 2 + i] / (v - 1.0) : 0.0;
            // The divisor is the frequency count less 1, not the weight sum. The value is mirrored
            // at once because whole rows are stored below.
            fData.covarianceTable[k][i] = fData.covarianceTable[i][k] = cov;
            fData.validTable[i][k] = v;
        }
    }
    // A separate loop is needed: the part of row k to the right of the diagonal is filled only
    // while later rows are worked out.
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            covRow[i] = fData.covarianceTable[k][i];
            validRow[i] = fData.validTable[k][i];
        }
        fData.covariance.PutRow(k, covRow);
        fData.valid.PutRow(k, validRow);
    }
    fData.correlation.Resize(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            // The variances come from the diagonal and so rest on all valid records of each field,
            // while the covariance rests on the records valid for the pair. Without missing values
            // these are the same records.
            const double vi = fData.covarianceTable[i][i];
            const double vj = fData.covarianceTable[j][j];
            // A constant field has variance 0 and gets correlation 0 instead of a division by 0,
            // even with itself on the diagonal. With variances 2 and 8 and covariance 4, r is 4 /
            // sqrt(16) = 1.
            const double r = (fData.validTable[i][j] != 0.0 && vi > 0.0 && vj > 0.0)
                ? fData.covarianceTable[i][j] / std::sqrt(vi * vj) : 0.0;
            fData.correlationTable[i][j] = fData.correlationTable[j][i] = r;
        }
    }
    // Rows are stored only after the whole table is mirrored, for the same reason as with the
    // covariance.
    for (int i = 0; i < n; ++i) fData.correlation.PutRow(i, fData.correlationTable[i]);
    fInfoCollected = true;
    return fStatus;
}

// Copies the field indexes and running sums along with the matrices, so the copy describes the
// fields of the source, not those given to its own constructor.
AkStatus ADPBivarContCont::SetStatisticInfo(const ADPStatistics* other) {
    if (const auto* source = CopySource<ADPBivarContCont>(other, BivariateContCont, fStatus)) {
        fData = source->fData;
        fInfoCollected = true;
    }
    return fStatus;
}

} // namespace ADPStatistic_8_0_0
