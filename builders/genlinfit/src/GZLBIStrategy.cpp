#include "genlinfit/GZLBIStrategy.h"

#include "GZLRowProduct.h"
#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "statbase/core/AkConst.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
    fbFourLanes = GZLInline::RegisterLanes() >= 4;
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

// The hash of a key of n components is made in four lanes: component i goes into the sum of lane
// i mod 4. Its bits, xor-ed with the word of its place, give the product of their two 32-bit
// halves; that product, xor-ed with the bits' halves swapped, gives the product of its own
// halves, and both are added to the lane. Products of 32-bit halves are what vector registers
// form four at a time (they have no 64-bit product), and the components do not wait on one
// another. The second product matters: with the first alone, components that differ only in
// their upper halves (integers, most rounded numbers) enter the sums almost linearly, and grids
// of them hash alike by the thousand. At the end the lanes' sums are folded together and mixed.
// The three ways of adding components below (one at a time, two lanes side by side, four) give
// the same sums.
constexpr std::uint64_t kLow = 0xffffffffULL;
constexpr std::uint64_t kLaneSeeds[4] = {0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL, 0xc2b2ae3d27d4eb4fULL,
                                         0x85ebca77c2b2ae63ULL};
constexpr std::uint64_t kLaneWords[4] = {0x9fb21c651e98df25ULL, 0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL,
                                         0x8ebc6af09c88c6e3ULL};

// A lane's sum after the component with the value v in the place with that word. -0 and +0
// compare equal, so they hash alike: adding +0 makes -0 +0 and leaves every other value as it is.
inline std::uint64_t AddComponent(std::uint64_t sum, double v, std::uint64_t place) {
    const double x = v + 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t d = bits ^ place;
    const std::uint64_t e = ((d & kLow) * (d >> 32)) ^ ((bits << 32) | (bits >> 32));
    return sum + (e & kLow) * (e >> 32) + e;
}

// The 128-bit product of two words, its halves folded into one.
inline std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
#else
    // The same product from the words' 32-bit halves.
    const std::uint64_t aLow = a & kLow, aHigh = a >> 32, bLow = b & kLow, bHigh = b >> 32;
    const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
    const std::uint64_t middle = (ll >> 32) + (lh & kLow) + (hl & kLow);
    const std::uint64_t low = (ll & kLow) | (middle << 32);
    const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    return low ^ high;
#endif
}

// The hash of n components from the lanes' sums xor-ed with their lane words: the lanes folded
// two by two, then a full mix of every bit into every bit (the leading bits pick the bucket of
// the end-of-pass count).
inline std::uint64_t MergeMarkedLanes(std::size_t n, std::uint64_t s0, std::uint64_t s1, std::uint64_t s2,
                                      std::uint64_t s3) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    h += FoldedProduct(s0, s1);
    h += FoldedProduct(s2, s3);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// The hash of n components from the lanes' sums.
inline std::uint64_t MergeLanes(std::size_t n, const std::uint64_t* sums) {
    return MergeMarkedLanes(n, sums[0] ^ kLaneWords[0], sums[1] ^ kLaneWords[1], sums[2] ^ kLaneWords[2],
                            sums[3] ^ kLaneWords[3]);
}

// Components `from` .. n - 1 one at a time, then the hash.
inline std::uint64_t FinishHash(std::size_t n, std::size_t from, const std::uint64_t* places, const double* v,
                                std::uint64_t* sums) {
    for (std::size_t i = from; i < n; ++i)
        sums[i & 3] = AddComponent(sums[i & 3], v[i], places[i]);
    return MergeLanes(n, sums);
}

#if defined(__x86_64__) && defined(__GNUC__)
// AddComponent of four components, one in each 64-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i AddComponents4(__m256i sums, const double* v,
                                                                            const std::uint64_t* places) {
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(_mm256_loadu_pd(v), _mm256_setzero_pd()));
    const __m256i d = _mm256_xor_si256(bits, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places)));
    const __m256i e = _mm256_xor_si256(_mm256_mul_epu32(d, _mm256_srli_epi64(d, 32)), _mm256_shuffle_epi32(bits, 0xb1));
    return _mm256_add_epi64(sums, _mm256_add_epi64(_mm256_mul_epu32(e, _mm256_srli_epi64(e, 32)), e));
}

__attribute__((target("avx2"))) std::uint64_t HashValues4(std::size_t n, const std::uint64_t* places,
                                                         const double* v) {
    __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneSeeds));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sums = AddComponents4(sums, v + i, places + i);
    if (i == n) {
        // No component left over: the lane words are xor-ed in the vector register, and the
        // lanes go from there to the products.
        const __m256i marked =
            _mm256_xor_si256(sums, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneWords)));
        const __m128i low = _mm256_castsi256_si128(marked);
        const __m128i high = _mm256_extracti128_si256(marked, 1);
        return MergeMarkedLanes(n, static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(low, 1)),
                                static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(high, 1)));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    return FinishHash(n, i, places, v, lanes);
}

// AddComponent of two components, one in each 64-bit lane (SSE2, which every x86-64 has).
inline __m128i AddComponents2(__m128i sums, const double* v, const std::uint64_t* places) {
    const __m128i bits = _mm_castpd_si128(_mm_add_pd(_mm_loadu_pd(v), _mm_setzero_pd()));
    const __m128i d = _mm_xor_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(places)));
    const __m128i e = _mm_xor_si128(_mm_mul_epu32(d, _mm_srli_epi64(d, 32)), _mm_shuffle_epi32(bits, 0xb1));
    return _mm_add_epi64(sums, _mm_add_epi64(_mm_mul_epu32(e, _mm_srli_epi64(e, 32)), e));
}

std::uint64_t HashValues2(std::size_t n, const std::uint64_t* places, const double* v) {
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneSeeds));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneSeeds + 2));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        low = AddComponents2(low, v + i, places + i);
        high = AddComponents2(high, v + i + 2, places + i + 2);
    }
    alignas(16) std::uint64_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), high);
    return FinishHash(n, i, places, v, lanes);
}
#endif

} // namespace

// In line in Hash and HashOf: the call would go through the library's procedure linkage table.
inline std::uint64_t GZLPatternKey::HashValues(const double* values) const {
    const std::size_t n = fvCurrent.size();
    const std::uint64_t* places = fvPlaceWords.data();
#if defined(__x86_64__) && defined(__GNUC__)
    if (fbFourLanes)
        return HashValues4(n, places, values);
    return HashValues2(n, places, values);
#else
    std::uint64_t sums[4] = {kLaneSeeds[0], kLaneSeeds[1], kLaneSeeds[2], kLaneSeeds[3]};
    return FinishHash(n, 0, places, values, sums);
#endif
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
        __builtin_prefetch(FullLine(order[k]));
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
                __builtin_prefetch(FullLine(order[j + kLinesAhead]));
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
