#ifndef GENLINFIT_GZLDESIGNMATRIXEFFECT_H
#define GENLINFIT_GZLDESIGNMATRIXEFFECT_H

#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLDictionary.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/Record.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// One model effect inside the design matrix: a product of factors (possibly nested) and of
// covariates with powers. During the first data pass it collects the factor level combinations
// that occur and, when predictors are transformed, running statistics of its covariate part;
// after the pass it owns a block of consecutive columns, one per observed combination (one
// column without factors), and writes a record's values into a design row, raw or centred and
// scaled.
//
// Combinations are keyed by one category code per factor, regrouped by nesting level (level 0
// first); after SortFactorTable they are numbered in the lexicographic order of those keys, and
// combination i is column GetStart() + i. Each record's combination is found through a
// pre-resolved mixed-radix code (a dense table, or a hash of codes for very many combinations),
// so placing a row allocates nothing and searches no ordered map.
class GZLDesignMatrixEffect {
public:
    GZLDesignMatrixEffect(const GZLSettings& settings, const ReVero_820::AkModelEffect& effect);
    GZLDesignMatrixEffect(const GZLDesignMatrixEffect&) = delete;
    GZLDesignMatrixEffect& operator=(const GZLDesignMatrixEffect&) = delete;

    // The product of the category counts of the effect's factors, as listed among the settings'
    // effect factors (a factor not listed contributes nothing).
    void SetMaxFactorCombs(const GZLSettings& settings);
    int GetMaxFactorCombinations() const { return fMaxFactorCombinations; }

    const std::vector<int>& GetFactors() const { return fvEffectFactors; }
    const std::vector<int>& GetFactorLevels() const { return fvEffectFactorLevels; }
    int GetNumOfFactors() const { return fNEffectFactors; }
    const std::vector<int>& GetCovariates() const { return fvEffectCovariates; }
    const std::vector<int>& GetCovMultiplicities() const { return fvCovMultiplicities; }
    const GZLDictionary<int, int>& GetFactorTable() const { return fFactorTable; }
    void SetStart(int start) { fStart = start; }
    int GetStart() const { return fStart; }
    int GetSize() const { return fSize; }

    // First pass: records the record's factor combination (nothing for an effect without
    // factors or a record whose codes are not valid categories).
    void AddFactorTableElem(const AkCommon_820::Record& r);
    // Numbers the combinations in key order; called once, after the first pass.
    void SortFactorTable();

    // First pass, transformed scale: adds the record (the n-th valid one) to the statistics of
    // the covariate product (see the .cpp for which effects keep statistics).
    void UpdateInteractionStat(const AkCommon_820::Record& r, int n);
    // Weighted running update of one statistic with value x and weight w.
    static void DoUpdateInteractionStat(DataStat& stat, double x, double w);

    // Centre and scale of every column of the effect, kept and copied to the two vectors.
    void GetTransformingValues4Effect(const GZLDataStats& stats, std::vector<double>& centres,
                                      std::vector<double>& scales);
    // The centre and scale of one column from its mean and standard deviation.
    void GetTransformingVal4Var(double mean, double sd, bool transform, double& centre, double& scale) const;
    const std::vector<double>& GetCentres() const { return fvCentres; }
    const std::vector<double>& GetScales() const { return fvScales; }

    // The covariate product of the record (1.0 without covariates); missing when a covariate is
    // missing or a power or product cannot be formed.
    double GetCovValue(const AkCommon_820::Record& r) const;
    // The record's combination index: 0 without factors, -1 for a combination never seen or a
    // value that is no valid category.
    int GetParameterOffset(const AkCommon_820::Record& r) const;

    // Writes the raw value into the record's column of the row. False when there is no column
    // (nothing written) or the value is missing (written).
    bool GetValues(const AkCommon_820::Record& r, std::vector<double>& row) const;
    // Writes the centred and scaled values. A factor-by-covariate effect writes every column:
    // the record's combination gets (v - c)/s, the others (0 - c)/s. A record whose combination
    // was never seen writes nothing and answers true; a missing value answers false.
    bool GetTransformedValues(const AkCommon_820::Record& r, std::vector<double>& row) const;

    void Display() const;

private:
    // The mixed-radix code of the record's combination; false when a value is no valid code.
    bool CombinationCode(const AkCommon_820::Record& r, int64_t& code) const;
    // Fills the key buffer with the record's codes; false when a value is no valid code.
    bool FillKey(const AkCommon_820::Record& r) const;
    // The combination index under the current numbering (insertion order before the sort).
    int LookupIndex(const AkCommon_820::Record& r) const;

    std::vector<int> fvEffectFactors;
    std::vector<int> fvEffectFactorLevels;
    int fNEffectFactors;
    int fMaxFactorCombinations;
    std::vector<int> fvEffectCovariates;
    std::vector<int> fvCovMultiplicities;
    int fStart;
    int fSize;
    GZLDictionary<int, int> fFactorTable;
    std::vector<double> fvCentres;
    std::vector<double> fvScales;
    std::vector<DataStat> fvInteractionStats;
    std::vector<int> fvInteractionStatIndex;
    int fFreqWeightVar;
    bool fbInterceptUse;
    const GZLSettings& fSettings;

    // Category count of each factor (for the code check and the radix).
    std::vector<int> fvFactorSizes;
    // Combination code -> combination index, dense when the product of the sizes is small.
    std::vector<int> fvDenseIndex;
    // The same for a larger (but 64-bit) product.
    std::unordered_map<int64_t, int> fCodeIndex;
    // Neither fits: the factor table is searched with this reused key.
    bool fbUseTable;
    mutable std::vector<int> fvKeyBuffer;
    // Insertion index of a combination -> position of its statistic (-1 none).
    std::vector<int> fvStatPosition;
    // Sorted index of a combination -> its insertion index (after SortFactorTable).
    std::vector<int> fvSortedToInsertion;
    // Sum of the frequency weights of the records the factor-by-covariate statistics have seen.
    double fPriorWeight;
};

} // namespace GZLM_NAMESPACE_800

#endif
