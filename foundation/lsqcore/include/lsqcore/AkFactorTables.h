#ifndef LSQCORE_AKFACTORTABLES_H
#define LSQCORE_AKFACTORTABLES_H

#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkHashtable.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

template <class Tables>
struct AkEffectParamLookup;

class AkRectMatrix;

// The factor counts plus, for every model effect that contains factors, the table of the level
// combinations observed in one data pass, and the parameter numbering built from them: model
// effects in order, one parameter for an effect without factors, one per observed combination
// for an effect with factors, ascending by the combination's level tuple (the effect's first
// factor most significant). No reference level is set aside. The same pass accumulates the total
// weights, the weighted covariate means, the means and standard deviations of covariate products
// and the weighted mean of a dependent.
//
// Use: construct, SetModelEffectFactors and the setters, UpdateAll per record,
// CreateParameterIndices, then the lookups. The lookups write into the object's own scratch
// (it is const only in name): one thread at a time.
//
// An effect naming a factor that is not among the tables' factors gets no table: UpdateAll
// answers false and every lookup of that effect fails.
class AkFactorTables : public AkFactorCounts {
public:
    // The lookups shared with the other combination tables read the members directly.
    friend struct AkEffectParamLookup<AkFactorTables>;

    AkFactorTables(const std::vector<int>& factors, const std::vector<int>& nCategories, int freqWeightVar,
                   int dependentVar, int nDependentCategories, int origin, int offsetVar, double offsetValue,
                   AkConst::AkOffsetType offsetType);
    AkFactorTables(const AkFactorTables&) = delete;
    AkFactorTables& operator=(const AkFactorTables&) = delete;
    virtual ~AkFactorTables();

    // Replaces the factor lists of the model effects (an empty list for an effect without
    // factors) and rebuilds every effect structure; all tables start empty.
    void SetModelEffectFactors(const std::vector<std::vector<int>>& effectFactors);
    // The covariates whose weighted means are kept; the means restart at 0.
    void SetCovariates(const std::vector<int>& covariates);
    void SetRegrWeightVar(int variable);
    int GetRegrWeightVar() const { return fRegrWeightVar; }
    // The dependent whose weighted mean is kept; the mean restarts at 0.
    void SetDepVar(int variable);
    int GetDepVar() const { return fMeanDepVar; }
    // Per model effect a statistic index (0 or more: the effect's covariate product is
    // summarised), and the covariate lists taken in turn by those effects.
    void SetCovarEffects(const std::vector<int>& statIndices, const std::vector<std::vector<int>>& covariateLists);

    // Counts the record and stores the level combination of every effect. False, with nothing
    // but the valid factors' counts changed, when a factor or the dependent has no valid level or
    // the record is too short for the variables read; false after the accumulation when some
    // effect has no table.
    virtual bool UpdateAll(const AkCommon_820::Record& record);
    // Numbers the parameters from `first` and answers first + their number; the offsets count
    // from 0.
    virtual int CreateParameterIndices(int first);

    int GetNModelEffects() const { return fNModelEffects; }
    const std::vector<std::vector<int>>& GetModelEffectFactors() const { return fvEffectFactors; }
    // Per effect with factors, its model-effect index.
    const std::vector<int>& GetModelEffectIndices() const { return fvModelEffectIndices; }
    // Per model effect, its position among the effects with factors (-1 without factors).
    const std::vector<int>& GetLocalEffectIndices() const { return fvLocalEffectIndices; }
    // Per model effect, the number of parameters of the effects before it.
    const std::vector<int>& GetParameterOffsets() const { return fvParamOffsets; }
    // 0 for a bad index, 1 for an effect without factors, else its number of parameters.
    int GetNEffectParameters(int effect) const;
    // The level values (origin added) of the effect's k-th parameter in the effect's factor
    // order; emptied and true for an effect without factors; false for a bad effect or k.
    bool GetParameterFactorValues(std::vector<int>& levels, int effect, int k) const;

    // Per model effect, the parameter index of the row's level combination (an effect without
    // factors keeps its one index); -1 and ok false for a combination never observed or a value
    // that is no level.
    const std::vector<int>& GetRowParameterIndices(const double* values, bool& ok) const;
    // Per effect with factors, the row's parameter index minus its model effect's offset;
    // computed only when ok comes back true.
    const std::vector<int>& GetRowLocalParamIndices(const double* values, bool& ok) const;
    // `levels` holds one shifted level per factor of the tables; -1 when the combination was not
    // observed or the effect index is bad.
    int GetEffectParameterIndex(int effect, const std::vector<int>& levels) const;
    const std::vector<int>& GetParameterIndices(const std::vector<int>& levels, bool& ok) const;

    // The model-effect index of the first effect with the smallest ratio of parameters to the
    // crossing of its factors' active levels, when below 1; -1 when every effect is complete.
    int GetIncompleteEffectIndex() const;
    // Stores every level of the factor of each one-factor effect whose table is still empty.
    bool FillTables4MainEffects();
    // Appends a model effect (A, B) holding the combination (A level k, B level i) of every cell
    // (i, k) above 0; answers the number of such cells, -1 when storing failed.
    int AddFactorFactorEffect(int factorA, int factorB, const AkRectMatrix* cells);
    // Appends a one-factor model effect holding every level i with levels[i] above 0.
    int AddFactorCovarEffect(int factor, int covariate, const std::vector<double>* levels);

    int GetNCovariates() const { return fNCovariates; }
    // The weighted covariate means; the first call turns them into missing values when the total
    // frequency weight is not above 0, and fixes them: later calls answer the same values even
    // when more records were counted in between.
    const std::vector<double>& GetCovariateMeans() const;
    double GetTotalWeight() const { return fTotalFreqWeight; }
    double GetTotalRegrWeight() const { return fTotalRegrWeight; }
    double GetSampleSize() const { return fSampleSize; }
    int GetNCovEffects() const { return fNCovEffects; }
    const std::vector<int>& GetCovStatIndices() const { return fvCovStatIndices; }
    const std::vector<double>& GetCovEffectMeans() const { return fvCovEffectMeans; }
    const std::vector<double>& GetCovEffectStddev() const { return fvCovEffectStddev; }
    double GetDepMean() const { return fDepMean; }

    void Display() const;

protected:
    // Appends the structures of one effect with factors for model effect `modelEffect`.
    void AppendFactorEffect(const std::vector<int>& factors, int modelEffect);
    // Fills the key of effect j from the levels (one per factor of the tables) and looks it up.
    const AkHashPair<int>* LookUp(int j, const int* levels) const;
    // Appends a model effect with these factors (parameter index and offset still open) and
    // answers the index of its table, or -1 when it has none.
    int AppendModelFactorEffect(std::vector<int> factors);
    // Stores the key's combination when new; false when the effect has no table.
    bool StoreCombination(int j);
    void UpdateMinRecordSize();
    // Appends the seen marks of effect j (the last one appended), when the crossing of its
    // factors' category counts is small enough for a dense array.
    void AppendSeenCells(int j);
    // Resolves, from the numbered entry lists, the dense cell array of every effect whose
    // crossing of stored levels is small enough, so that the row lookups index an array instead
    // of hashing; effects beyond the bound keep the hash lookup.
    void ResolveRowCells();

    std::vector<std::vector<int>> fvEffectFactors;
    int fNModelEffects;
    int fNEffects;
    std::vector<int> fvConcatPositions;
    std::vector<int> fvNFactorsInEffect;
    std::vector<int> fvCumFactors;
    mutable std::vector<AkHashKey> fvKeys;
    std::vector<std::unique_ptr<AkHashtable<int>>> fvTables;
    std::vector<std::vector<const AkHashPair<int>*>> fvEntryLists;
    std::vector<int> fvPositionMap;
    mutable std::vector<int> fvCurrentLevels;
    mutable std::vector<char> fvLevelValid;
    mutable std::vector<int> fvParamIndices;
    mutable std::vector<int> fvLocalParamIndices;
    std::vector<int> fvLocalEffectIndices;
    std::vector<int> fvModelEffectIndices;
    std::vector<int> fvNParamsPerEffect;
    std::vector<int> fvParamOffsets;
    std::vector<int> fvLookupPositions;
    std::vector<int> fvCovariates;
    int fRegrWeightVar;
    int fMeanDepVar;
    double fDepMean;
    int fNCovariates;
    std::vector<double> fvCovMeans;
    // The means as handed out: fixed by the first GetCovariateMeans.
    mutable std::vector<double> fvCovMeansResult;
    mutable bool fbCovMeansFinal;
    double fTotalFreqWeight;
    double fTotalRegrWeight;
    double fSampleSize;
    std::vector<int> fvCovStatIndices;
    int fNCovEffects;
    std::vector<std::vector<int>> fvCovEffectLists;
    std::vector<double> fvCovEffectMeans;
    std::vector<double> fvCovEffectSS;
    std::vector<double> fvCovEffectStddev;
    // The shortest record that holds every variable UpdateAll reads.
    int fMinRecordSizeAll;

    // Dense row lookup, valid while fbRowCellsResolved: per effect with factors the start of its
    // cells in fvRowCells (or one of the markers kRowCellsHashed, kRowCellsNone), and per
    // concatenated factor position the level bound and the stride of its level in the cell
    // number (the effect's first factor most significant). A cell holds the parameter index of
    // its combination, -1 for a combination that has no entry. Storing a new combination or
    // changing the effects clears the flag; the lookups then hash as before.
    std::vector<int> fvRowCellStart;
    std::vector<int> fvRowCellDims;
    std::vector<int> fvRowCellStrides;
    std::vector<int> fvRowCells;
    bool fbRowCellsResolved;
    // Counting-pass marks of the combinations known to be stored: per effect with factors the
    // start of its marks in fvSeenCells (-1: no marks, every record goes to the table), and per
    // concatenated factor position its stride over the factor's category counts. A mark is only
    // ever set after the combination is in the table, so that a set mark saves the lookup.
    std::vector<int> fvSeenStart;
    std::vector<int> fvSeenStrides;
    std::vector<unsigned char> fvSeenCells;
};

} // namespace ReVero_820

#endif
