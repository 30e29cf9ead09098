#ifndef GLMMFIT_GLMMFACTORTABLES_H
#define GLMMFIT_GLMMFACTORTABLES_H

#include "glmmfit/settings/GLMMRandomSpec.h"
#include "lsqcore/AkEffectsTables.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkHashtable.h"

#include <memory>
#include <vector>

namespace GLMMCovar_800 {

// The fixed-effect factor tables extended by the tables of the random part: per random block the
// levels of its random effects, the group and subject combinations of every block, and the
// super-subjects, repeated-measure combinations and repeated groups. One data pass (UpdateAll)
// fills them; CreateParameterIndices then numbers fixed and random parameters.
//
// Random parameter index: s*C*P + c*P + offset(i) + (g*subjects(i) + h)*parameters(i) + q, with s
// the super-subject, c the nominal target category (C copies), P the random parameters of one
// super-subject and category, i the block, g its group, h the subject inside the super-subject
// and q the position inside the block's parameters.
//
// The row lookups write into member work areas: one thread at a time.
class GLMMFactorTables : public ReVero_820::AkFactorTables {
public:
    GLMMFactorTables(const std::vector<int>& factors, const std::vector<int>& factorSizes, int freqWeightVar,
                     const std::vector<AkGLMM_800::GLMMRandomSpec>& randomSpecs,
                     const AkGLMM_800::GLMMRandomSpec& repeated, AkConst::DistType dist, int dependentVar,
                     int nDependentCategories, int categoryOrigin, int offsetVar, double offsetValue,
                     AkConst::AkOffsetType offsetType);
    GLMMFactorTables(const GLMMFactorTables&) = delete;
    GLMMFactorTables& operator=(const GLMMFactorTables&) = delete;
    ~GLMMFactorTables() override;

    void SetSuperSubjects(const std::vector<int>& vars);
    void SetSubjectNCats(int var, int nCats);
    void SetGroupNCats(int var, int nCats);
    void SetRepeatNCats(int var, int nCats);
    void SetRepGroupNCats(int var, int nCats);
    bool SetAllHashtables();

    bool UpdateAll(const AkCommon_820::Record& record) override;
    using ReVero_820::AkFactorTables::CreateParameterIndices;
    // Numbers every parameter; answers the total, fixed and random.
    virtual int CreateParameterIndices();

    int GetNTotRandomEffects() const { return fNTotRandomEffects; }
    int GetNRandomEffects(int block) const;
    int GetNSuperSubjects() const { return fNSuperSubjects; }
    int GetNRandomSubjects(int block) const;
    int GetNRandomGroups(int block) const;
    int GetNRepeatedCombinations() const { return fNRepeatedCombinations; }
    int GetNRepeatedGroups() const { return fNRepeatedGroups; }
    int GetNRandParamsInSS() const { return fNRandParamsInSS; }
    int GetNFixedParams() const { return fNFixedParams; }
    int GetNRandomParams() const { return fNRandomParams; }

    const std::vector<int>& GetVNRandSubjects() const { return fvNSubjectsPerBlock; }
    const std::vector<int>& GetVNRandGroups() const { return fvNGroupsPerBlock; }
    const std::vector<int>& GetRandomParameterOffsets() const { return fvBlockOffsets; }
    const std::vector<int>& GetRepeatedMeasVars() const { return fvRepeatVars; }
    const std::vector<int>& GetSuperSubjectVars() const { return fvSuperSubjectVars; }

    int GetNBasicRandomEffectParams(int effect, int block) const;

    bool GetRandomParameterFactorValues(std::vector<int>& values, int block, int effect, int level) const;
    bool GetRandomGroupValues(std::vector<int>& values, int block, int level) const;
    bool GetRepeatedMeasureValues(std::vector<int>& values, int level) const;
    bool GetRepeatedGroupValues(std::vector<int>& values, int level) const;

    // The Z (or whole X|Z) parameter indices of a record; ok false for an unseen combination or
    // a code that is no whole number in the int range. effectIndices receives per random effect
    // the position of the record's level inside its block table's numbering.
    const std::vector<int>& GetRowParameterIndicesZ(const double* values, bool& ok, std::vector<int>& effectIndices,
                                                     bool noSuperSubject, int category) const;
    const std::vector<int>& GetRowParameterIndicesXZ(const double* values, bool& ok,
                                                      std::vector<int>& effectIndices, bool noSuperSubject,
                                                      int category) const;

    int GetSSIndex(const std::vector<int>& ssValues) const;
    int GetRepeatedMeasIndex(const double* values) const;
    int GetRepeatedGroupIndex(const double* values) const;
    const ReVero_820::AkHashPair<int>* GetRepeatedMeasHashPairPtr(const double* values) const;
    const ReVero_820::AkHashPair<int>* GetRepeatedGrpHashPairPtr(const double* values) const;

    void Display() const;

private:
    // The truncated codes of the variables into fvKeyValues; false when a value is not finite or
    // its code lies outside the int range.
    bool ReadCodes(const double* values, const std::vector<int>& vars) const;
    // The rank of the record's combination of repeated-table effect 1 or 2.
    int RepeatedIndex(const double* values, int effect, const std::vector<int>& vars) const;
    const ReVero_820::AkHashPair<int>* RepeatedHashPair(const double* values, int effect,
                                                        const std::vector<int>& vars) const;
    // Lists the variables the Z lookup reads and forgets the kept lookup.
    void ResetZKey();
    // Whether the previous Z lookup, made with the same options, read the same values.
    bool SameZKey(const double* values, bool noSuperSubject, int category) const;
    void KeepZKey(const double* values, bool noSuperSubject, int category,
                  const std::vector<int>& effectIndices) const;

    const std::vector<AkGLMM_800::GLMMRandomSpec>& frRandomSpecs;
    [[maybe_unused]] const AkGLMM_800::GLMMRandomSpec& frRepeated;
    std::vector<std::unique_ptr<ReVero_820::AkEffectsTables>> fvBlockTables;
    ReVero_820::AkEffectsTables fGroupTable;
    ReVero_820::AkEffectsTables fSubjectTable;
    ReVero_820::AkEffectsTables fRepeatedTable;
    int fNBlocks;
    int fNTotRandomEffects;
    std::vector<int> fvSuperSubjectVars;
    // The variables all blocks list as subjects, as the subject table's numbering compares them.
    std::vector<int> fvCommonSubjectVars;
    std::vector<int> fvSubjectVars, fvSubjectNCats;
    std::vector<int> fvGroupVars, fvGroupNCats;
    std::vector<int> fvRepeatVars, fvRepeatNCats;
    std::vector<int> fvRepGroupVars, fvRepGroupNCats;
    mutable std::vector<int> fvSuperSubjectValues;
    mutable std::vector<int> fvZRowIndices;
    mutable std::vector<int> fvXZRowIndices;
    mutable std::vector<int> fvKeyValues;
    // The Z lookup of the previous record, answered again while every variable the lookup reads
    // keeps its value (a subject's records come together, so most records repeat the lookup of
    // the one before): those variables, their values, the call's options and its effect indices.
    // Any change of the tables forgets it.
    std::vector<int> fvZKeyVars;
    mutable std::vector<double> fvZKeyValues;
    mutable std::vector<int> fvZKeyEffectIndices;
    mutable bool fbZKeyValid = false;
    mutable bool fbZKeyNoSuperSubject = false;
    mutable int fZKeyCategory = 0;
    int fNFixedParams;
    int fNRandomParams;
    std::vector<int> fvParamsPerBlock;
    std::vector<std::vector<int>> fvParamsPerEffect;
    std::vector<int> fvBlockOffsets;
    std::vector<int> fvNGroupsPerBlock;
    std::vector<int> fvNSubjectsPerBlock;
    int fNRandParamsInSS;
    int fNRepeatedCombinations;
    int fNRepeatedGroups;
    int fNSuperSubjects;
    int fNDependentCategories;
    bool fbNominal;
    bool fbOrdinal;
};

} // namespace GLMMCovar_800

#endif
