#ifndef GENLINFIT_GZLDESIGNMATRIX_H
#define GENLINFIT_GZLDESIGNMATRIX_H

#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLDesignMatrixEffect.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLEventsCount.h"
#include "genlinfit/GZLFactorCounts.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLDPStrategy.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// Turns the host's encoded records into the design rows every generalized linear model
// estimator reads. The first data pass (InputData) validates each record, collects the factor
// level combinations of every model effect, category and event counts and data statistics,
// then lays out the parameter columns: the intercept in column 0 when used (never for the
// ordinal model, whose J - 1 thresholds come first and have no columns in a row), then every
// effect in the settings' order with one column per observed factor level combination, no
// reference dropped. When the settings ask for transformed effects it also fixes the centring
// and scaling of every column and the matrices that map parameters between the transformed and
// the original scale. Later passes (SetMultiPassData, NewPass, Next, NextForDP) serve one design
// row, or one aggregated covariate-pattern row, at a time; the current row is reused, so a pass
// allocates nothing per row.
//
// Packed rows: when the rows fit in the memory the settings allow (GetMemCacheKB: that many KB;
// 0, the settings' default, or below: never, as for every builder that reads it), the first later pass that reads the source to
// its end also keeps every design row it builds, row after row in one block (the design values
// row-major, the response, events, trials, weights and offset beside them), and every pass after
// it reads that block instead of the record source. The rows served are the same either way.
// When the design row is known before the first pass (every effect one covariate, no factors,
// the original scale, not a multinomial), the first pass itself keeps the rows of the records it
// accepts, in a block reserved up to the memory limit, and no later pass reads the records: the
// host hands the same records to InputData and to SetMultiPassData. A single 0/1 dependent keeps
// them only when every record is its own covariate pattern (known once the pass has ended);
// otherwise they are given back and the first later pass fills them.
//
// The settings are kept by reference and must outlive the design matrix.
class GZLDesignMatrix {
public:
    // A memory limit a host may give for the packed rows: 1 GiB holds a million rows of 100
    // columns. The settings' default, 0, keeps none.
    static constexpr int kSuggestedRowCacheKB = 1024 * 1024;
    // Per packed row, beside its design values: dependent, events, trials, frequency weight,
    // scale weight, offset.
    static constexpr int kPackedScalars = 6;
    static constexpr unsigned kAllPackedScalars = (1u << kPackedScalars) - 1;
    enum PackedScalar { kPackedDependent, kPackedEvents, kPackedTrials, kPackedFrequency, kPackedOmega,
                        kPackedOffset };

    explicit GZLDesignMatrix(const GZLSettings& settings);
    GZLDesignMatrix(const GZLDesignMatrix&) = delete;
    GZLDesignMatrix& operator=(const GZLDesignMatrix&) = delete;
    virtual ~GZLDesignMatrix();

    // Builds the design row of a record: effects, response, offset, then weights and the
    // binomial strategy. The record's check result when it fails (the row untouched), else OK.
    virtual AkCommon_820::AkStatus NewRow(const AkCommon_820::Record& r, GZLDesignMatrixRow& row,
                                          bool skipResponse) const;
    // Starts a later pass: false when no record source is set or it cannot restart.
    virtual bool NewPass();
    // First-pass work on one record: error 130079 for an infinite covariate value (discrete
    // datum 0: the record's 1-based number in the source, datum 1: the variable), warning 130053
    // for a rejected record, else OK.
    virtual AkCommon_820::AkStatus InputRecord(const AkCommon_820::Record& r);
    // Warning 130053 when the record's response, weights, offset, dependent category, factor
    // codes or covariates are unusable (missing, NaN, infinite, out of range, beyond the
    // record); else OK.
    virtual AkCommon_820::AkStatus CheckRecord(const AkCommon_820::Record& r, bool skipResponse) const;

    // The first data pass; called once. Errors: 130011 for an empty source, a first record
    // shorter than the largest variable index + 1 or no valid record; 130079 for an infinite
    // covariate value (naming the record, see InputRecord) or an infinite or undefined covariate
    // statistic, centre or scale; 1 when the cancel object asks to stop (polled before the
    // first record and after every record). Otherwise the warning 130053 with the number of
    // rejected records in discrete datum 0 when some were rejected, else OK.
    AkCommon_820::AkStatus InputData(AkCommon_820::RecordIterator& source);
    void SetMultiPassData(AkCommon_820::MultiPassRecordIter& source) { fpMultiPassData = &source; }
    bool HasData() const { return fpMultiPassData != nullptr; }
    // The next valid row of the current pass, null at its end (or without a record source).
    GZLDesignMatrixRow* Next();
    // The next aggregated covariate-pattern row of the current pass, null after the last.
    GZLDesignMatrixRow* NextForDP() { return fpBIStrategy->GetNextAggregateRow(); }
    int GetNumOfRowsForDP() const { return fpBIStrategy->GetNumOfAggregateRows(); }
    // Whether NextForDP serves the rows of Next in their order, each with its own totals (a
    // single 0/1 dependent whose every record has a pattern of its own).
    bool AggregateRowsAreRecordRows() const { return fpBIStrategy->AggregateRowsAreRecordRows(); }

    // The packed rows, once a pass has filled them (null and 0 before): the design values, row
    // after row, GetPackedWidth() each; each of the kPackedScalars values as a column of its own;
    // each row's invalid flag.
    bool HasPackedRows() const { return fPackState == PackState::kReady; }
    int GetPackedRowCount() const { return HasPackedRows() ? fPackedRows : 0; }
    int GetPackedWidth() const { return fPackedWidth; }
    const double* GetPackedValues() const { return fpPackedValues.get(); }
    // Row r's value of that scalar is column[r * stride]. A value that was the same in every
    // row (no weights, no offset, ...) is kept once: stride 0.
    const double* GetPackedScalarColumn(int which, std::size_t& stride) const {
        const bool stored = fpPackedScalars[which] != nullptr;
        stride = stored ? 1 : 0;
        return stored ? fpPackedScalars[which].get() : &fPackedScalarConstant[which];
    }
    const unsigned char* GetPackedInvalid() const {
        return reinterpret_cast<const unsigned char*>(fpPackedInvalid.get());
    }
    // The bytes the packed rows take once filled (the values kept once not counted), or at most
    // will take before; 0 when they are not kept.
    double GetPackedBytes() const;
    // The packed row of that number (0-based among the rows Next serves) as the current row;
    // the pass goes on after it. Null without packed rows or out of range.
    GZLDesignMatrixRow* PackedRow(int index);

    // Nominal model: the (J - 1) x columns parameters (or the override); else the columns.
    /// The memory an information matrix of the design may take when the settings allow less
    /// (GetMemCacheKB, KB): 1 GiB, a design of about 16,000 parameters. A fit holds several
    /// matrices of that size (the information, its inverse, the last iteration's copies).
    static constexpr long kDefaultInformationMatrixKB = 1L << 20;
    int GetParamSize() const;
    int GetParamSizeNominal() const;
    // Fits the leading k columns: false, changing nothing, for k < 0 or k above the full size.
    bool SetParamSize(int k);

    const GZLSettings& GetSettings() const { return fSettings; }
    int GetTotalRecords() const { return fTotalRecords; }
    /// After InputData: OK when every record was used, else the warning 130053 with the number
    /// of skipped records (missing, NaN or infinite values, weights not above 0, ...) in
    /// discrete datum 0.
    AkCommon_820::AkStatus GetSkippedRecordsStatus() const;
    /// OK when the information matrix of the design's parameters (GetParamSize, one more for a
    /// scale or k) fits the memory allowed: GetMemCacheKB of the settings, at least
    /// kDefaultInformationMatrixKB. Else error 130097 with the parameter count in discrete datum
    /// 0, the MB the matrix needs in 1 and the MB allowed in 2. InputData answers it when the
    /// first pass has counted the design.
    AkCommon_820::AkStatus CheckInformationMatrixSize() const;
    int GetNumOfRecords() const { return fNumOfRecords; }
    double GetNumOfCases() const { return fNumOfCases; }
    double GetSumOfFreqByTrials() const { return fSumOfFreqByTrials; }
    const GZLFactorCounts& GetFactorCounts() const { return fFactorCounts; }
    const GZLFactorCounts& GetEffectFactorCounts() const { return fEffectFactorCounts; }
    const GZLEventsCount& GetEventsCount() const { return fEventsCount; }
    const GZLDataStats& GetDataStats() const { return fDataStats; }
    const std::vector<GZLDesignMatrixEffect*>& GetEffects() const { return fvEffects; }
    bool IsTransformedScale() const { return fbTransformedScale; }
    bool IsTransformedResponse() const { return fbTransformedResponse; }
    bool GetInterceptUse() const { return fbInterceptUse; }
    const ReVero_820::AkRectMatrix& GetScaleMatrix() const { return fScaleMatrix; }
    const ReVero_820::AkRectMatrix& GetScaleInvMatrix() const { return fScaleInvMatrix; }
    const ReVero_820::AkRectMatrix& GetExtendedScaleMatrix() const { return fExtendedScaleMatrix; }
    const ReVero_820::AkRectMatrix& GetExtendedScaleInvMatrix() const { return fExtendedScaleInvMatrix; }
    const ReVero_820::AkRectMatrix& GetExtendedScaleMatrixNominal() const { return fExtendedScaleMatrixNominal; }
    const ReVero_820::AkRectMatrix& GetExtendedScaleInvMatrixNominal() const { return fExtendedScaleInvMatrixNominal; }
    const ReVero_820::AkRectMatrix& GetAxScaleMatrix() const { return fAxScaleMatrix; }
    const std::vector<double>& GetCenteringValues() const { return fvCenteringValues; }
    const std::vector<double>& GetScalingValues() const { return fvScalingValues; }
    const ReVero_820::AkRectMatrix& GetTypeIIIScaleMatrix1() const { return fTypeIIIScaleMatrix1; }
    const ReVero_820::AkSymMatrix& GetTypeIIIScaleMatrix2() const { return fTypeIIIScaleMatrix2; }

    // The scaling matrices of a Type III test over the parameters set in `entered`.
    void ComputeTypeIIIScaleMatrices(const ReVero_820::AkBitSet& entered);

    // The strategies and the current row, for the aggregation strategies.
    const IGZLDPStrategy& GetDPStrategy() const { return *fpDPStrategy; }
    const IGZLFWStrategy& GetFWStrategy() const { return *fpFWStrategy; }
    const IGZLOWStrategy& GetOWStrategy() const { return *fpOWStrategy; }
    GZLDesignMatrixRow& GetCurrentRow() { return fCurrentRow; }

    void Display() const;

protected:
    // Whether later passes may read packed rows instead of the records: a derived design matrix
    // that reads more of each record than the row holds, or builds other rows than this class,
    // answers false.
    virtual bool CanPackRows() const { return true; }
    // The design row of a record that passed its checks (NewRow without the checks).
    void FillRow(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const;
    // FillRow's work on a row already initialised: the design values into x (the row's values,
    // or a row's place in the packed rows when the intercept and the plain columns write every
    // column), the response, weights and offset into the row.
    void FillValues(const AkCommon_820::Record& r, double* x, GZLDesignMatrixRow& row) const;
    // The checks of CheckRecord, without the status.
    bool RecordIsValid(const AkCommon_820::Record& r, bool skipResponse) const;
    // Whether a record's check may be the plain one (fPlainCheck), which the record is long
    // enough for; and that check, in line for the first pass.
    bool PlainCheckApplies(const AkCommon_820::Record& r) const;
    bool PlainRecordIsValid(const AkCommon_820::Record& r) const;
    // PlainRecordIsValid that copies the covariates' values to `to` as it checks them.
    bool PlainRecordIsValidCopied(const AkCommon_820::Record& r, double* to) const;
    bool PlainResponseIsValid(double y) const;
    // InputRecord's work: false, with InputRecord's status in `refused`, for a record not taken.
    bool AcceptRecord(const AkCommon_820::Record& r, AkCommon_820::AkStatus& refused);
    void ComputeScaleMatrix();
    void ComputeExtendedScaleMatrix();
    void ComputeExtendedScaleMatrixNominal();

    const GZLSettings& fSettings;
    const std::vector<int>& fvFactors;
    const std::vector<int>& fvFactorSizes;
    int fNFactors;
    const std::vector<int>& fvCovariates;
    int fNCovariates;
    // The first covariate's variable when the covariates are adjacent variables in their order,
    // so that a record's check reads their values side by side; else -1.
    int fAdjacentCovariates = -1;
    // How many of them the processor checks at a time (the lanes its registers hold).
    int fCheckLanes = 1;
    // The response and single binomial dependent strategies when they are exactly GZLDPSingle
    // and GZLBIDep, whose checks a record's check then makes in line; else null.
    const GZLDPSingle* fpSingleResponse = nullptr;
    const GZLBIDep* fpSingleBinomial = nullptr;
    // A record's check when there is nothing to check but a single response and covariates side
    // by side (no weights, no offset, no factors), decided when the design matrix is made: the
    // response's tests made as comparisons of its value (kPlainNone: the general check).
    enum PlainCheck { kPlainNone, kPlainAnyValue, kPlainNotNegative, kPlainZeroOrOne };
    PlainCheck fPlainCheck = kPlainNone;
    int fPlainResponse = -1;
    // The shortest record the plain check applies to, long enough for the response and the
    // covariates (INT_MAX without the plain check).
    int fPlainCheckSize = INT_MAX;
    // Whether the frequency weight, scale weight, offset and binomial strategies are called per
    // record: not those that check nothing and write nothing (GZLFWNone, GZLOWNone, GZLOFNone,
    // the GZLBIStrategy base).
    bool fbReadFrequency = true;
    bool fbReadScaleWeight = true;
    bool fbReadOffset = true;
    bool fbReadCategory = true;
    // Whether the categorical response's strategy may write into a row (not a single 0/1
    // dependent's with predictors, GZLBIDep, which keeps its pattern key apart).
    bool fbCategoryWritesRow = true;
    // The packed scalars (a bit for each PackedScalar) that a row built by FillRow or FillValues
    // may hold other values of than Initialize leaves: those some strategy writes.
    unsigned fRowVaryingScalars = kAllPackedScalars;
    // Whether CheckRecord is this class's own (the first pass then calls RecordIsValid itself).
    bool fbOwnRecordCheck = false;
    // Whether the first pass updates the factor counts and the effects' factor counts: counts
    // without factors and without dependent categories have nothing to count.
    bool fbCountFactors = true;
    bool fbCountEffectFactors = true;
    bool fbEffectCountsHaveFactors = true;
    // The factor counts have no factors (UpdateWithoutFactors counts their records).
    bool fbFactorCountsWithoutFactors = false;
    // The response is events and trials (the events counts have something to count).
    bool fbCountEvents = false;
    // Whether the first pass sums trials (a trials variable, or constant trials) and whether it
    // updates any counts: most records need neither looked at one by one.
    bool fbSumTrials = true;
    bool fbCountAny = true;
    // While the first pass reads the records, the effects' counts may leave the dependent's
    // categories to the factor counts (they count it alike on every record the pass accepts)
    // and take them at the end; a record whose dependent the factor counts refuse ends the
    // sharing there, the effects' counts taking the counts so far and counting on their own.
    bool fbEffectCountsShareDependent = false;
    void StopSharingDependentCounts();
    IGZLDPStrategy* fpDPStrategy;
    IGZLFWStrategy* fpFWStrategy;
    IGZLOWStrategy* fpOWStrategy;
    IGZLOFStrategy* fpOFStrategy;
    GZLBIStrategy* fpBIStrategy;
    GZLFactorCounts fFactorCounts;
    GZLFactorCounts fEffectFactorCounts;
    GZLEventsCount fEventsCount;
    GZLDataStats fDataStats;
    AkCommon_820::MultiPassRecordIter* fpMultiPassData;
    int fTotalRecords;
    int fNumOfRecords;
    double fNumOfCases;
    int fParamSize;
    int fParamSizeNominal;
    GZLDesignMatrixRow fCurrentRow;
    std::vector<GZLDesignMatrixEffect*> fvEffects;
    int fNEffects;
    bool fbParamSizeSet;
    int fParamSizeOverride;
    int fParamSizeNominalOverride;
    double fSumOfFreqByTrials;
    int fTrialsVar;
    double fTrialsValue;
    int fDependentType;
    int fDistType;
    int fDependentSize;
    bool fbTransformedScale;
    bool fbTransformedResponse;
    bool fbInterceptUse;
    ReVero_820::AkRectMatrix fScaleMatrix;
    ReVero_820::AkRectMatrix fScaleInvMatrix;
    ReVero_820::AkRectMatrix fExtendedScaleMatrix;
    ReVero_820::AkRectMatrix fExtendedScaleInvMatrix;
    ReVero_820::AkRectMatrix fExtendedScaleMatrixNominal;
    ReVero_820::AkRectMatrix fExtendedScaleInvMatrixNominal;
    ReVero_820::AkRectMatrix fAxScaleMatrix;
    std::vector<double> fvCenteringValues;
    std::vector<double> fvScalingValues;
    // The design row's layout once the first pass has fixed it: an effect that is one covariate
    // to the power one without factors fills its single column straight from the record (centred
    // and scaled on the transformed scale) in one tight loop; every other effect fills its
    // columns itself.
    struct PlainColumn {
        int variable;
        int column;
        double centre;
        double scale;
    };
    std::vector<PlainColumn> fvPlainColumns;
    // When the plain columns are adjacent columns of adjacent variables, in order (the original
    // scale copies them at once): the first one's variable and column; else -1.
    int fPlainRunVariable = -1;
    int fPlainRunColumn = -1;
    // Whether the intercept's column and the plain columns write every column of a row, so that
    // a row need not be zeroed before it is filled.
    bool fbPlainColumnsFillRow = false;
    std::vector<const GZLDesignMatrixEffect*> fvOtherEffects;
    // The effects the first pass updates record by record: those with factors (their level
    // combinations) and, on the transformed scale, every effect (its statistics). An effect of
    // covariates alone keeps no table on the original scale.
    std::vector<GZLDesignMatrixEffect*> fvFirstPassEffects;
    void SetRowLayout(int rowSize);
    ReVero_820::AkRectMatrix fTypeIIIScaleMatrix1;
    ReVero_820::AkSymMatrix fTypeIIIScaleMatrix2;

    // The packed rows: off (not allowed, too large, or a pass served other rows than the first
    // pass counted), planned (allowed, not filled yet), filling (the current pass keeps its
    // rows) or ready (every later pass reads them).
    enum class PackState { kOff, kPlanned, kFilling, kReady };
    void PlanPackedRows();
    // The first pass keeping the rows: whether the design row is known before it, the start
    // (the layout fixed, the block reserved) and the end, which keeps the rows only when every
    // record of the source was read.
    bool RowKnownBeforeFirstPass() const;
    // Whether the rows the first pass keeps may serve the binomial patterns as they stand: for a
    // single 0/1 dependent, only while every record is its own pattern.
    bool FirstPassRowsServePatterns() const;
    void StartFirstPassFill();
    void EndFirstPassFill(bool sourceStoppedEarly);
    AkCommon_820::AkStatus ReadFirstPass(AkCommon_820::RecordIterator& source);
    // The bytes of the packed rows with this many columns beside the design values.
    double PackedBytes(int scalarColumns) const;
    // The binomial patterns counted again from the records on the dictionary road, when the
    // first pass's hashes of them were not all distinct. False when the source cannot restart.
    bool CountPatternsAgain();
    // The current row packed after the rows before it; `varying` as for PackCurrentScalars.
    void PackCurrentRow(unsigned varying = kAllPackedScalars);
    // Called once for every row a pass packs, after it is kept, with its number among the packed
    // rows: a derived design matrix keeps beside it what it reads from the record besides the row
    // (counting those bytes per row in fPackedRowExtraBytes, against the memory limit).
    virtual void RowPacked(int index) { (void)index; }
    int fPackedRowExtraBytes = 0;
    // The first pass's row of a record: built in its place in the packed rows when every column
    // is written there, else built as the current row and packed.
    void FillPackedRow(const AkCommon_820::Record& r);
    // The current row's response, events, trials, weights, offset and flag as packed row `at`.
    // The scalars outside `varying` (a bit for each PackedScalar) are known to be the same in
    // every row of the pass (fRowVaryingScalars for rows FillRow or FillValues built): only the
    // first row's are kept, the others not compared.
    void PackCurrentScalars(std::size_t at, unsigned varying);
    void EndPackedFill();
    void DropPackedRows();
    void LoadPackedRow(int index);
    // The packed row of that number into the row given.
    void LoadPackedRow(int index, GZLDesignMatrixRow& row) const;
    void TrimCurrentRow();
    // A row cut to the leading columns SetParamSize asked for.
    void TrimRow(GZLDesignMatrixRow& row) const;
    PackState fPackState = PackState::kOff;
    int fPackedWidth = 0;
    int fPackedRows = 0;
    int fPackedCursor = 0;
    // The rows the blocks have room for: the first pass's count of records, or, while the first
    // pass fills them, the most the memory limit allows.
    int fPackedCapacity = 0;
    bool fbFirstPassFill = false;
    // While the first pass fills rows made of the intercept and one run of adjacent covariates,
    // with a single response and nothing else read (no weights, offset or categories): the
    // response's strategy; else null.
    const GZLDPSingle* fpPlainRowResponse = nullptr;
    // Whether such a row's covariates are the ones the plain record check reads (fPlainCheck,
    // fAdjacentCovariates): the check copies them into the row's place as it loads them.
    bool fbPlainCheckCopiesRow = false;
    // The place in the packed rows of the covariates of the next row when the plain record check
    // copies them there (the next row is a plain row of a first pass with room for it); else null.
    double* PlainCheckRowPlace() const;
    // The rest of a plain row whose covariates the check has copied to `covariates`.
    void FinishPlainPackedRow(const AkCommon_820::Record& r, double* covariates);
    // Large blocks, left uninitialised until the filling pass writes them. A block reserved as
    // address space (mappedBytes > 0) gets its pages as they are written.
    struct PackedFree {
        PackedFree() : mappedBytes(0) {}
        explicit PackedFree(std::size_t bytes) : mappedBytes(bytes) {}
        std::size_t mappedBytes;
        void operator()(double* p) const;
    };
    using PackedBlock = std::unique_ptr<double[], PackedFree>;
    static PackedBlock AllocatePacked(std::size_t n);
    // Room for n values reserved as address space; null where that cannot be done.
    static PackedBlock ReservePacked(std::size_t n);
    // A reserved block's room past its first n values given back.
    static void TrimPacked(PackedBlock& block, std::size_t n);
    PackedBlock AllocatePackedRows(std::size_t valuesPerRow) const;
    PackedBlock fpPackedValues;
    // A scalar's column is made when a row's value first differs from the first row's.
    PackedBlock fpPackedScalars[kPackedScalars];
    double fPackedScalarConstant[kPackedScalars] = {};
    bool StorePackedScalar(int which, std::size_t at, double value);
    // The scalar's own column, the rows before `at` holding the value kept once.
    bool StartPackedScalarColumn(int which, std::size_t at, double value);
    // Each row's invalid flag, a byte a row (in a block of doubles). The first pass's block is
    // reserved address space, whose pages come zeroed: its plain rows, never invalid, leave their
    // flags unwritten. A later pass writes every row's flag.
    PackedBlock fpPackedInvalid;
    unsigned char* PackedInvalid() { return reinterpret_cast<unsigned char*>(fpPackedInvalid.get()); }
    static std::size_t PackedInvalidValues(std::size_t rows) { return (rows + sizeof(double) - 1) / sizeof(double); }
};

} // namespace GZLM_NAMESPACE_800

#endif
