#include "genlinfit/GZLBIStrategy.h"

#include "lanes/GZLHashLanes.h"
#include "lanes/GZLLanes.h"
#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "statbase/core/AkConst.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>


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

GZLPatternKey::GZLPatternKey(const GZLSettings& settings)
    : fvFactorVars(settings.GetFactors()),
      fvFactorSizes(settings.GetFactorSizes()),
      fvCovariateVars(settings.GetCovariates()),
      fOffsetVar(OffsetVariable(settings)),
      fvCurrent(static_cast<std::size_t>(PatternLength(settings)), -1.0) {
    fvPlainVars = fvCovariateVars;
    if (fOffsetVar >= 0)
        fvPlainVars.push_back(fOffsetVar);
    if (fvFactorVars.empty() && !fvPlainVars.empty()) {
        fFirstAdjacentVar = fvPlainVars[0];
        for (std::size_t i = 0; i < fvPlainVars.size(); ++i) {
            if (fvPlainVars[i] != fvPlainVars[0] + static_cast<int>(i))
                fFirstAdjacentVar = -1;
        }
    }
    // One word for each place of the key: a Weyl sequence (steps of the golden ratio).
    std::uint64_t word = 0xc2b2ae3d27d4eb4fULL;
    fvPlaceWords.resize(fvCurrent.size());
    for (std::uint64_t& place : fvPlaceWords) {
        place = word;
        word += 0x9e3779b97f4a7c15ULL;
    }
    fvGathered.assign(fvCurrent.size(), 0.0);
    fHashLanes = GZLInline::RegisterLanes();
}

void GZLPatternKey::Load(const Record& r) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < fvFactorVars.size(); ++i)
        fvCurrent[k++] = GZLCategoryCode(r[fvFactorVars[i]], fvFactorSizes[i]);
    for (int var : fvCovariateVars)
        fvCurrent[k++] = r[var];
    if (fOffsetVar >= 0)
        fvCurrent[k++] = r[fOffsetVar];
}

namespace {

} // namespace

// In line in Hash and HashOf: the call would go through the library's procedure linkage table.
inline std::uint64_t GZLPatternKey::HashValues(const double* values) const {
    return GZLInline::HashComponentsInLanes(fHashLanes, fvCurrent.size(), fvPlaceWords.data(), values);
}

std::uint64_t GZLPatternKey::Hash() const {
    return HashValues(fvCurrent.data());
}

std::uint64_t GZLPatternKey::HashOf(const Record& r) const {
    // The components Load would make, in its order: the factors' category codes, then the
    // covariates and the offset, read where the record holds them when they lie side by side,
    // else gathered first.
    const double* values = r.GetAll();
    if (fFirstAdjacentVar >= 0)
        return HashValues(values + fFirstAdjacentVar);
    double* gathered = fvGathered.data();
    const std::size_t factors = fvFactorVars.size();
    for (std::size_t i = 0; i < factors; ++i)
        gathered[i] = static_cast<double>(GZLCategoryCode(values[fvFactorVars[i]], fvFactorSizes[i]));
    for (std::size_t i = 0; i < fvPlainVars.size(); ++i)
        gathered[factors + i] = values[fvPlainVars[i]];
    return HashValues(gathered);
}

GZLDesignMatrixRow* GZLPatternKey::SeekRow(GZLDesignMatrix& designMatrix, const double* stored, int length) {
    // Patterns are numbered by first occurrence and every pass reads the records in the same
    // order, so the next pattern lies at or after the place where the last search stopped.
    while (GZLDesignMatrixRow* row = designMatrix.Next()) {
        if (SameKey(fvCurrent, stored, length))
            return row;
    }
    return nullptr;
}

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
      fKey(designMatrix.GetSettings()),
      fDesignMatrix(designMatrix),
      fSettings(designMatrix.GetSettings()),
      fNumOfRows(0),
      fPosition(0) {}

bool GZLBIDep::HasValidValue(const Record& r) const {
    return DependentIsValid(r);
}

double GZLBIDep::FillRow(const Record& r) const {
    return FillResponseAndWeights(fDesignMatrix, r, fDesignMatrix.GetCurrentRow());
}

// In line in the record loop: the call would go through the library's procedure linkage table.
inline void GZLBIDep::AddHash(std::uint64_t h) {
    if (!fpStagedHashes)
        StartHashes();
    const std::size_t bucket = static_cast<std::size_t>(h >> (64 - kHashBucketBits));
    std::uint64_t* line = fpStagedHashes.get() + bucket * kStagedHashes;
    unsigned char& count = fvStagedCounts[bucket];
    line[count] = h;
    if (++count == kStagedHashes) {
        KeepFullLine(bucket, line);
        count = 0;
    }
}

void GZLBIDep::InputRecord(const Record& r) {
    const int number = fNRecords++;
    if (fbDistinct) {
        // The record's hash is staged with the next record's: its bucket, which a store and the
        // branch on a full line wait for, is then known long before, and the wait for the
        // hash's last multiplications falls on nothing.
        const std::uint64_t h = fKey.HashOf(r);
        if (fbHashPending)
            AddHash(fPendingHash);
        fPendingHash = h;
        fbHashPending = true;
        return;
    }
    InputRecordToDictionary(r, number);
}

void GZLBIDep::InputRecordToDictionary(const Record& r, int number) {
    fKey.Load(r);
    const double w = FillRow(r);
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    bool inserted = false;
    RowData* data = fPatterns.FindOrInsert(fKey.Current().data(), static_cast<int>(fKey.Current().size()),
                                           RowData{y * w, w, {}}, inserted);
    if (inserted) {
        ++fNumOfRows;
        fvFirstRow.push_back(number);
    } else if (data != nullptr) {
        data->weightedEvents += y * w;
        data->weightedTotal += w;
    }
    if (!fbProbing)
        return;
    // A pattern of its own for each of the first records: most likely every record has one (a
    // continuous covariate), and a dictionary of them would only copy the data. From here on
    // only their hashes are kept; the end of the pass checks that no two are alike.
    AddHash(fKey.Hash());
    if (fNRecords < kDistinctProbeRecords)
        return;
    fbProbing = false;
    if (fNumOfRows == fNRecords) {
        fbDistinct = true;
        fPatterns = GZLDictionary<double, RowData>();
        std::vector<int>().swap(fvFirstRow);
    } else {
        DropHashes();
    }
}

void GZLBIDep::FreeBlock::operator()(std::uint64_t* p) const {
    std::free(p);
}

GZLBIDep::HashBlock GZLBIDep::NewHashBlock(std::size_t hashes) {
    // Lines of kStagedHashes hashes, each in one cache line.
    constexpr std::size_t kLineBytes = kStagedHashes * sizeof(std::uint64_t);
    void* p = std::aligned_alloc(kLineBytes, hashes * sizeof(std::uint64_t));
    if (p == nullptr)
        throw std::bad_alloc();
    return HashBlock(static_cast<std::uint64_t*>(p));
}

void GZLBIDep::StartHashes() {
    fpStagedHashes = NewHashBlock(kHashBuckets * kStagedHashes);
    fvStagedCounts.assign(kHashBuckets, 0);
    fvBucketFullLines.assign(kHashBuckets, 0);
    fvFullLineBlocks.clear();
    fvLineBucket.clear();
    fNFullLines = 0;
}

void GZLBIDep::KeepFullLine(std::size_t bucket, const std::uint64_t* line) {
    const std::size_t place = fNFullLines % kLinesPerBlock;
    if (place == 0)
        fvFullLineBlocks.push_back(NewHashBlock(kLinesPerBlock * kStagedHashes));
    std::memcpy(fvFullLineBlocks.back().get() + place * kStagedHashes, line, kStagedHashes * sizeof(std::uint64_t));
    fvLineBucket.push_back(static_cast<std::uint16_t>(bucket));
    ++fNFullLines;
    ++fvBucketFullLines[bucket];
}

void GZLBIDep::DropHashes() {
    fpStagedHashes.reset();
    std::vector<unsigned char>().swap(fvStagedCounts);
    std::vector<HashBlock>().swap(fvFullLineBlocks);
    std::vector<std::uint16_t>().swap(fvLineBucket);
    std::vector<std::uint32_t>().swap(fvBucketFullLines);
    fNFullLines = 0;
}

int GZLBIDep::CountDistinctHashes() {
    if (!fpStagedHashes)
        return 0;
    // Equal hashes share their leading bits and so their bucket. Each bucket, a few hundred
    // hashes, goes into a small open-addressing set that stays in the cache, indexed by bits
    // below the bucket's and at most a quarter full (few probes past a slot taken); 0 marks an
    // empty slot, so a hash of 0 is counted apart.
    std::size_t distinct = 0;
    bool zeroSeen = false;
    std::vector<std::uint64_t> table;
    std::size_t mask = 0;
    const auto insert = [&](std::uint64_t h) {
        if (h == 0) {
            distinct += zeroSeen ? 0 : 1;
            zeroSeen = true;
            return;
        }
        std::size_t i = static_cast<std::size_t>(h >> 20) & mask;
        while (table[i] != 0 && table[i] != h)
            i = (i + 1) & mask;
        if (table[i] == 0) {
            table[i] = h;
            ++distinct;
        }
    };
    // The full lines in bucket order (each bucket's in the order they filled): a bucket's lines
    // lie anywhere among all of them, and those a few places ahead are asked of memory while one
    // is counted.
    std::vector<std::uint32_t> start(kHashBuckets + 1, 0);
    for (std::size_t bucket = 0; bucket < kHashBuckets; ++bucket)
        start[bucket + 1] = start[bucket] + fvBucketFullLines[bucket];
    std::vector<std::uint32_t> order(fNFullLines);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::uint32_t line = 0; line < fNFullLines; ++line)
            order[next[fvLineBucket[line]]++] = line;
    }
    constexpr std::size_t kLinesAhead = 8;
    for (std::size_t k = 0; k < kLinesAhead && k < order.size(); ++k)
        GZLInline::Prefetch(FullLine(order[k]));
    for (std::size_t bucket = 0; bucket < kHashBuckets; ++bucket) {
        const std::size_t staged = fvStagedCounts[bucket];
        const std::size_t size = static_cast<std::size_t>(fvBucketFullLines[bucket]) * kStagedHashes + staged;
        if (size == 0)
            continue;
        std::size_t capacity = 16;
        while (capacity < 4 * size)
            capacity *= 2;
        mask = capacity - 1;
        table.assign(capacity, 0);
        const std::uint64_t* line = fpStagedHashes.get() + bucket * kStagedHashes;
        for (std::size_t k = 0; k < staged; ++k)
            insert(line[k]);
        for (std::size_t j = start[bucket]; j < start[bucket + 1]; ++j) {
            if (j + kLinesAhead < order.size())
                GZLInline::Prefetch(FullLine(order[j + kLinesAhead]));
            const std::uint64_t* hashes = FullLine(order[j]);
            for (std::size_t k = 0; k < kStagedHashes; ++k)
                insert(hashes[k]);
        }
    }
    return static_cast<int>(distinct);
}

void GZLBIDep::EndInput() {
    fbProbing = false;
    if (fbHashPending)
        AddHash(fPendingHash);
    fbHashPending = false;
    if (!fbDistinct) {
        DropHashes();
        return;
    }
    fNDistinctHashes = CountDistinctHashes();
    DropHashes();
    fNumOfRows = fNRecords;
    // Two records with the same hash may share a pattern: their counts come from a pass over
    // the records on the dictionary road before the next pass.
    fbRecount = fNDistinctHashes != fNRecords;
}

int GZLBIDep::GetNumOfAggregateRows() const {
    // Until the patterns are counted again the distinct hashes are the best count there is.
    return fbRecount ? fNDistinctHashes : fNumOfRows;
}

void GZLBIDep::StartReInput() {
    fPatterns = GZLDictionary<double, RowData>();
    fvFirstRow.clear();
    fNumOfRows = 0;
    fNRecords = 0;
    fPosition = 0;
    fbProbing = false;
    fbDistinct = false;
    fbRecount = false;
    fbHashPending = false;
}

void GZLBIDep::GetValue(const Record& r, GZLDesignMatrixRow&) const {
    // Only the dictionary road looks for a pattern's first record by its key; when every
    // record is its own pattern, its row is found by its number.
    if (!fbDistinct)
        fKey.Load(r);
}

GZLDesignMatrixRow* GZLBIDep::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows || fbRecount)
        return nullptr;
    if (fbDistinct) {
        // Every record is its own pattern: the pattern's row is the record's, its totals the
        // record's own weighted event and weight, as the dictionary would have summed them.
        GZLDesignMatrixRow* row = fDesignMatrix.HasPackedRows() ? fDesignMatrix.PackedRow(fPosition)
                                                                : fDesignMatrix.Next();
        if (row == nullptr)
            return nullptr;
        const double w = row->frequencyWeight * row->omegaWeight;
        const double y = fSettings.CheckDepCategory(row->dependent);
        row->events = y * w;
        row->trials = w;
        row->dependent = row->events / row->trials;
        ++fPosition;
        return row;
    }
    GZLDesignMatrixRow* row = nullptr;
    if (fDesignMatrix.HasPackedRows()) {
        row = fDesignMatrix.PackedRow(fvFirstRow[static_cast<std::size_t>(fPosition)]);
    } else {
        int length;
        const double* target = fPatterns.GetStoredKey(fPosition, length);
        row = fKey.SeekRow(fDesignMatrix, target, length);
    }
    if (row == nullptr)
        return nullptr;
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
      fKey(designMatrix.GetSettings()),
      fDesignMatrix(designMatrix),
      fSettings(designMatrix.GetSettings()),
      fNumOfRows(0),
      fPosition(0),
      fNCategories(fSettings.GetDependentSize()) {}

bool GZLMultinomialStrategy::HasValidValue(const Record& r) const {
    return IsValidAt(r, fDependent) && GZLCategoryCode(r[fDependent], fNCategories) >= 0;
}

double GZLMultinomialStrategy::FillRow(const Record& r, int& category) const {
    GZLDesignMatrixRow& row = fDesignMatrix.GetCurrentRow();
    const double w = FillResponseAndWeights(fDesignMatrix, r, row);
    category = GZLCategoryCode(row.dependent, fNCategories);
    return w;
}

void GZLMultinomialStrategy::InputRecord(const Record& r) {
    const int number = fNRecords++;
    int k;
    const double w = FillRow(r, k);
    if (k < 0)
        return;
    const double y = fSettings.CheckDepCategory(fDesignMatrix.GetCurrentRow().dependent);
    fKey.Load(r);
    RowData* data = fPatterns.Find(fKey.Current().data(), static_cast<int>(fKey.Current().size()));
    if (data != nullptr) {
        data->counts[k] += y * w;
        data->weightedTotal += w;
        return;
    }
    RowData fresh{w, std::vector<double>(fNCategories, 0.0)};
    fresh.counts[k] = y * w;
    if (fPatterns.Insert(fKey.Current(), std::move(fresh))) {
        ++fNumOfRows;
        fvFirstRow.push_back(number);
    }
}

void GZLMultinomialStrategy::GetValue(const Record& r, GZLDesignMatrixRow&) const {
    fKey.Load(r);
}

GZLDesignMatrixRow* GZLMultinomialStrategy::GetNextAggregateRow() {
    if (fPosition >= fNumOfRows)
        return nullptr;
    GZLDesignMatrixRow* row = nullptr;
    if (fDesignMatrix.HasPackedRows()) {
        row = fDesignMatrix.PackedRow(fvFirstRow[static_cast<std::size_t>(fPosition)]);
    } else {
        int length;
        const double* target = fPatterns.GetStoredKey(fPosition, length);
        row = fKey.SeekRow(fDesignMatrix, target, length);
    }
    if (row == nullptr)
        return nullptr;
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
