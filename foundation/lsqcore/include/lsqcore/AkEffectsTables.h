#ifndef LSQCORE_AKEFFECTSTABLES_H
#define LSQCORE_AKEFFECTSTABLES_H

#include "lsqcore/AkHashtable.h"
#include "statbase/core/Record.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

template <class Tables>
struct AkEffectParamLookup;

// For a list of effects made of factors, the table of the level combinations observed in the
// data and their numbering as parameters, like AkFactorTables but without counts, weights or
// means. Besides the plain numbering it can number the combinations within each subject (the
// first factors of every effect), so that every subject has its own block of parameters.
//
// A level is the stored value plus 0.5 truncated toward zero, minus the origin. A record some of
// whose factors have no level in 0 .. n-1 is refused as a whole; an effect naming a variable that
// is not among the factors gets no table and refuses every record and lookup.
class AkEffectsTables {
public:
    // The lookups shared with the other combination tables read the members directly.
    friend struct AkEffectParamLookup<AkEffectsTables>;

    AkEffectsTables();
    AkEffectsTables(const std::vector<int>& factors, const std::vector<int>& nCategories, int origin);
    AkEffectsTables(const AkEffectsTables&) = delete;
    AkEffectsTables& operator=(const AkEffectsTables&) = delete;
    virtual ~AkEffectsTables();

    // Sets the factors of tables that have neither factors nor effects yet; false otherwise.
    bool SetInfo(const std::vector<int>& factors, const std::vector<int>& nCategories, int origin);
    void SetModelEffectFactors(const std::vector<std::vector<int>>& effectFactors);

    // Stores the record's combination of every effect. False, storing nothing, when a factor has
    // no valid level or the record is too short; false when some effect has no table.
    virtual bool UpdateAll(const AkCommon_820::Record& record);
    // Numbers the parameters from 0 (model effects in order, combinations sorted by key) and
    // answers their number.
    virtual int CreateParameterIndices();
    // Numbers the combinations of every effect within its subject (the first
    // subjectFactors.size() factors of the effect); maxPerSubject receives, per model effect, the
    // largest number of combinations within one subject. Answers the number of subject
    // combinations plus the effects without factors.
    int CreateParamIndicesSS(const std::vector<int>& subjectFactors, std::vector<int>& maxPerSubject);

    int GetNEffectParameters(int effect) const;
    bool GetParameterFactorValues(std::vector<int>& levels, int effect, int k) const;
    const std::vector<int>& GetParameterOffsets() const { return fvParamOffsets; }
    int GetNModelEffects() const { return fNModelEffects; }
    const std::vector<std::vector<int>>& GetModelEffectFactors() const { return fvEffectFactors; }
    const std::vector<int>& GetModelEffectIndices() const { return fvModelEffectIndices; }
    const std::vector<int>& GetLocalEffectIndices() const { return fvLocalEffectIndices; }

    // Row lookups (values read at the factor variables); -1 (or a negative local index) and ok
    // false for an unseen combination or a value that is no level.
    const std::vector<int>& GetRowParameterIndices(const double* values, bool& ok) const;
    const std::vector<int>& GetRowEffectParamIndices(const double* values, bool& ok) const;
    const std::vector<int>& GetRowLocalParamIndices(const double* values, bool& ok) const;
    // `levels` holds one shifted level per factor of the tables.
    int GetEffectParameterIndex(int effect, const std::vector<int>& levels) const;
    const std::vector<int>& GetParameterIndices(const std::vector<int>& levels, bool& ok) const;
    // `levels` holds the shifted levels of the effect's own factors, in its factor order.
    int GetEffectLocalParameterIndex(int effect, const std::vector<int>& levels) const;
    const AkHashPair<int>* GetEffectHashPairPtr(int effect, const std::vector<int>& levels) const;

    void Display() const;

private:
    void ClearEffects();
    void UpdateMinRecordSize();
    // Fills the key of effect j from one level per factor of the tables and looks it up.
    const AkHashPair<int>* LookUp(int j, const int* levels) const;
    // Fills the key of effect j from the effect's own levels and looks it up.
    const AkHashPair<int>* LookUpOwn(int j, const std::vector<int>& levels) const;
    // The row's levels; fvLevelValid marks the factors whose value is a level.
    void ReadLevels(const double* values) const;

    std::vector<int> fvFactors;
    std::vector<int> fvNCategories;
    int fNFactors;
    int fOrigin;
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
    mutable std::vector<int> fvEffectLocalIndices;
    mutable std::vector<int> fvLocalParamIndices;
    std::vector<int> fvLocalEffectIndices;
    std::vector<int> fvModelEffectIndices;
    std::vector<int> fvNParamsPerEffect;
    std::vector<int> fvParamOffsets;
    int fMinRecordSize;
};

} // namespace ReVero_820

#endif
