#ifndef GENLINFIT_GZLBISTRATEGY_H
#define GENLINFIT_GZLBISTRATEGY_H

#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLDictionary.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLDPStrategy.h"
#include "statbase/core/Record.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLDesignMatrix;

// Binomial and multinomial handling of a record: checks that a categorical response is a valid
// category, rescales the weight of an events/trials response, and aggregates the first-pass
// records by predictor pattern into one row per distinct pattern (the subpopulations that the
// deviance and Pearson statistics read through the design matrix's NextForDP). This base does
// nothing: every record is valid and there is no aggregated row.
class GZLBIStrategy {
public:
    GZLBIStrategy() = default;
    GZLBIStrategy(const GZLBIStrategy&) = delete;
    GZLBIStrategy& operator=(const GZLBIStrategy&) = delete;
    virtual ~GZLBIStrategy() = default;

    virtual bool HasValidValue(const AkCommon_820::Record&) const { return true; }
    virtual void InputRecord(const AkCommon_820::Record&) {}
    virtual void GetValue(const AkCommon_820::Record&, GZLDesignMatrixRow&) const {}
    virtual GZLDesignMatrixRow* GetNextAggregateRow() { return nullptr; }
    virtual int GetNumOfAggregateRows() const { return 0; }
    virtual void NewPass() {}
    // After the first pass's last record.
    virtual void EndInput() {}
    // Whether the patterns must be counted again from the records (ReInputRecord of every valid
    // record, in order) before the next pass; then StartReInput first.
    virtual bool NeedsPatternPass() const { return false; }
    virtual void StartReInput() {}
    // Whether the aggregated rows are the records' own rows, one per valid record in their
    // order (GetNextAggregateRow serves row i as the i-th row of Next with its own totals).
    virtual bool AggregateRowsAreRecordRows() const { return false; }

    // From the design matrix's settings, with p = factors + covariates: binomial with a single
    // dependent: GZLBIDep (p > 0) or GZLBIDepNullModel; otherwise multinomial:
    // GZLMultinomialStrategy (p > 0) or GZLMultinomialNullModel; otherwise binomial events form:
    // GZLBIRM; otherwise the base.
    static GZLBIStrategy* CreateBIStrategy(GZLDesignMatrix& designMatrix);
};

// Binomial events/trials response: the scale weight is multiplied by the trials that the
// response strategy has just written.
class GZLBIRM : public GZLBIStrategy {
public:
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;
};

// The predictor pattern of a record, shared by the aggregating strategies: the category code of
// every factor (settings order), the value of every covariate (covariate order) and, with an
// offset variable, the offset as the last component.
class GZLPatternKey {
public:
    explicit GZLPatternKey(const GZLSettings& settings);

    // Makes the record's pattern the current key. The record has passed the design matrix's
    // checks, so every variable lies within it.
    void Load(const AkCommon_820::Record& r);
    const std::vector<double>& Current() const { return fvCurrent; }
    // A 64-bit hash of the current key; equal keys (components compared by ==) hash alike.
    std::uint64_t Hash() const;
    // Hash() of the record's pattern, as after Load(r), without making the key.
    std::uint64_t HashOf(const AkCommon_820::Record& r) const;
    // Reads the design matrix's rows until the current key (loaded while the row is made)
    // equals the stored pattern of the given length; null when the pass runs out first.
    GZLDesignMatrixRow* SeekRow(GZLDesignMatrix& designMatrix, const double* stored, int length);

private:
    std::vector<int> fvFactorVars;
    std::vector<int> fvFactorSizes;
    std::vector<int> fvCovariateVars;
    int fOffsetVar;
    // The covariates and, with an offset variable, the offset: the components after the
    // factors, read from the record as they are.
    std::vector<int> fvPlainVars;
    // Without factors, the first of fvPlainVars when they are adjacent variables in their order
    // (the pattern is then the record's values from there on); else -1.
    int fFirstAdjacentVar = -1;
    std::vector<double> fvCurrent;
    // The hash of a key whose components lie side by side from `values` on.
    std::uint64_t HashValues(const double* values) const;
    // The hash's word of each place of the key.
    std::vector<std::uint64_t> fvPlaceWords;
    // HashOf's components gathered from the record when they do not lie side by side in it.
    mutable std::vector<double> fvGathered;
    // How many components the hash adds at a time (the lanes of the processor's registers).
    int fHashLanes = 1;
};

// Binomial model with a single dependent and predictors. A predictor pattern is the record's
// category code of every factor (settings order), its value of every covariate (covariate
// order) and, with an offset variable, its offset as the last component: records that differ
// only in their offset are different subpopulations. The dictionary stores each pattern once,
// numbered by first occurrence.
class GZLBIDep : public GZLBIStrategy {
public:
    // Aggregated values of one pattern: weighted events, weighted total (the weight being the
    // frequency weight times the scale weight), and an unused vector.
    struct RowData {
        double weightedEvents;
        double weightedTotal;
        std::vector<double> unused;
    };

    explicit GZLBIDep(GZLDesignMatrix& designMatrix);

    // Present, and its category code is 0 or 1.
    bool HasValidValue(const AkCommon_820::Record& r) const override;
    // HasValidValue, inline, for a caller that knows the strategy's type.
    bool DependentIsValid(const AkCommon_820::Record& r) const {
        return IsValidAt(r, fDependent) && GZLCategoryCode(r[fDependent], 2) >= 0;
    }
    void InputRecord(const AkCommon_820::Record& r) override;
    // Makes the record's pattern the current key (not needed, and not made, once every record
    // is known to be its own pattern); writes nothing into the row.
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;
    // The next pattern's row: the first record of the pass with that pattern at or after the
    // place where the previous search stopped, with events = weighted events, trials = weighted
    // total, dependent = their ratio. Null after the last pattern or when the pass runs out.
    GZLDesignMatrixRow* GetNextAggregateRow() override;
    int GetNumOfAggregateRows() const override;
    void NewPass() override { fPosition = 0; }
    void EndInput() override;
    bool NeedsPatternPass() const override { return fbRecount; }
    void StartReInput() override;
    bool AggregateRowsAreRecordRows() const override { return fbDistinct && !fbRecount; }

    // The dictionary of the patterns; empty when every valid record has a pattern no other has:
    // then the aggregated rows are the records' own rows.
    const GZLDictionary<double, RowData>& GetPatterns() const { return fPatterns; }

    // The records read into the dictionary before the strategy decides whether the patterns are
    // all distinct: if they are, the rest of the pass keeps only a hash of each pattern.
    static constexpr int kDistinctProbeRecords = 4096;

protected:
    // Response, frequency and scale weight of the record into the design matrix's current row;
    // answers the weight frequency x scale.
    double FillRow(const AkCommon_820::Record& r) const;

    int fDependent;
    GZLDictionary<double, RowData> fPatterns;
    mutable GZLPatternKey fKey;
    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings& fSettings;
    int fNumOfRows;
    int fPosition;
    // The valid records read so far and, per pattern, the number (among the valid records) of
    // its first record, where a pass with packed rows finds its aggregated row.
    int fNRecords = 0;
    std::vector<int> fvFirstRow;
    // The distinct-pattern road: the hashes of the patterns seen (while probing, and for every
    // record once every pattern has been distinct), whether the dictionary was given up, and
    // whether a repeated hash calls for counting the patterns again on the dictionary road.
    // The hashes are kept in buckets by their leading bits, so that the end of the pass counts
    // the distinct ones bucket by bucket. Each bucket's newest hashes wait in a cache line of
    // their own in a small block that stays in the cache; a full line is appended to the full
    // lines of every bucket, in the order they filled (memory written in one stream, nothing
    // ever moved), and its bucket noted beside it.
    static constexpr int kHashBucketBits = 11;
    static constexpr std::size_t kHashBuckets = std::size_t(1) << kHashBucketBits;
    static constexpr unsigned kStagedHashes = 8;
    // Full lines are kept in blocks of this many (256 KB).
    static constexpr std::size_t kLinesPerBlock = 4096;
    struct FreeBlock {
        void operator()(std::uint64_t* p) const;
    };
    using HashBlock = std::unique_ptr<std::uint64_t, FreeBlock>;
    static HashBlock NewHashBlock(std::size_t hashes);
    void StartHashes();
    void AddHash(std::uint64_t h);
    // InputRecord of a record whose pattern goes into the dictionary (every record while not
    // every record is known to be its own pattern), apart from the distinct road's few
    // instructions.
    void InputRecordToDictionary(const AkCommon_820::Record& r, int number);
    void KeepFullLine(std::size_t bucket, const std::uint64_t* line);
    const std::uint64_t* FullLine(std::uint32_t line) const {
        return fvFullLineBlocks[line / kLinesPerBlock].get() + (line % kLinesPerBlock) * kStagedHashes;
    }
    void DropHashes();
    int CountDistinctHashes();
    HashBlock fpStagedHashes;
    std::vector<unsigned char> fvStagedCounts;
    std::vector<HashBlock> fvFullLineBlocks;
    // Per full line its bucket, per bucket the number of its full lines.
    std::vector<std::uint16_t> fvLineBucket;
    std::vector<std::uint32_t> fvBucketFullLines;
    std::uint32_t fNFullLines = 0;
    // The hash of the last record read on the distinct road, not yet staged.
    std::uint64_t fPendingHash = 0;
    bool fbHashPending = false;
    bool fbProbing = true;
    bool fbDistinct = false;
    bool fbRecount = false;
    int fNDistinctHashes = 0;
};

// Binomial model with a single dependent and no predictor: one aggregated row holding the
// weighted events and total of every valid record.
class GZLBIDepNullModel : public GZLBIDep {
public:
    explicit GZLBIDepNullModel(GZLDesignMatrix& designMatrix);
    void InputRecord(const AkCommon_820::Record& r) override;
    GZLDesignMatrixRow* GetNextAggregateRow() override;
    bool AggregateRowsAreRecordRows() const override { return false; }

private:
    GZLDesignMatrixRow fOwnRow;
};

// Multinomial models with predictors: patterns as for GZLBIDep, each with the weighted count of
// every dependent category.
class GZLMultinomialStrategy : public GZLBIStrategy {
public:
    struct RowData {
        double weightedTotal;
        std::vector<double> counts;
    };

    explicit GZLMultinomialStrategy(GZLDesignMatrix& designMatrix);

    // Present, and its category code lies in 0 .. J - 1.
    bool HasValidValue(const AkCommon_820::Record& r) const override;
    void InputRecord(const AkCommon_820::Record& r) override;
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;
    // As for GZLBIDep, with categoryCounts = the J weighted counts and trials = the total.
    GZLDesignMatrixRow* GetNextAggregateRow() override;
    int GetNumOfAggregateRows() const override { return fNumOfRows; }
    void NewPass() override { fPosition = 0; }

    const GZLDictionary<double, RowData>& GetPatterns() const { return fPatterns; }

protected:
    double FillRow(const AkCommon_820::Record& r, int& category) const;

    // The valid records read so far and, per pattern, the number of its first record.
    int fNRecords = 0;
    std::vector<int> fvFirstRow;

    int fDependent;
    GZLDictionary<double, RowData> fPatterns;
    mutable GZLPatternKey fKey;
    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings& fSettings;
    int fNumOfRows;
    int fPosition;
    int fNCategories;
};

// Multinomial model without predictors: one aggregated row with the weighted category counts.
class GZLMultinomialNullModel : public GZLMultinomialStrategy {
public:
    explicit GZLMultinomialNullModel(GZLDesignMatrix& designMatrix);
    void InputRecord(const AkCommon_820::Record& r) override;
    GZLDesignMatrixRow* GetNextAggregateRow() override;

private:
    GZLDesignMatrixRow fOwnRow;
};

} // namespace GZLM_NAMESPACE_800

#endif
