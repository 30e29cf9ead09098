#ifndef GLMMFIT_GLMMDESIGNMATRIX_H
#define GLMMFIT_GLMMDESIGNMATRIX_H

#include "glmmfit/design/GLMMFactorTables.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <memory>
#include <vector>

namespace GLMMCovar_800 {

// The parameter layout of a mixed model and the expander of one record into its rows: the fixed
// part X, the random part Z and the combined row X | Z | response. The owned factor tables learn
// the observed combinations in the first data pass; CreateParameters then builds the parameter
// lists, after which the expansion operations are valid.
//
// C is the number of target categories - 1 for a nominal target, else 1; nFixed the fixed
// parameters of one category; R the random parameters of one category over all super-subjects.
// The expansions write member work areas although they are const: one thread at a time. The
// sparse forms allocate nothing once the caller's vectors have reached their size.
class GLMMDesignMatrix {
public:
    GLMMDesignMatrix(const AkGLMM_800::GLMMSettings& settings, ReVero_820::AkCancelInfo& cancel,
                     AkCommon_820::AkWarnings& warnings);
    GLMMDesignMatrix(const GLMMDesignMatrix&) = delete;
    GLMMDesignMatrix& operator=(const GLMMDesignMatrix&) = delete;
    ~GLMMDesignMatrix();

    GLMMFactorTables* GetFactorTables() { return fpFactorTables.get(); }
    const GLMMFactorTables* GetFactorTables() const { return fpFactorTables.get(); }

    AkCommon_820::AkStatus CreateParameters();
    bool AreParamsCreated() const { return fbParamsCreated; }

    const std::vector<ReVero_820::AkRegrParameter>& GetFixedParameters() const { return fvFixedParams; }
    const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GetBasicRandomParams() const {
        return fvBasicRandomParams;
    }
    const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GetRandomGroupParams() const {
        return fvRandomGroupParams;
    }
    const std::vector<ReVero_820::AkRegrParameter>& GetResidualGroupParams() const { return fvResidualGroupParams; }
    const std::vector<ReVero_820::AkRegrParameter>& GetResidualMeasParams() const { return fvResidualMeasParams; }
    const std::vector<ReVero_820::AkRegrParameter>* GetRandomParams(int block) const;

    int GetNFixedParameters() const { return fNFixed * fNCopies; }
    int GetNTotRandomParams() const { return fNRandom * fNCopies; }
    int GetNRandParamsInSS() const { return fpFactorTables->GetNRandParamsInSS(); }
    int GetNSuperSubjects() const { return fNSuperSubjects; }
    int GetNRandomSubjects(int block) const { return fpFactorTables->GetNRandomSubjects(block); }
    int GetNRandomGroups(int block) const { return fpFactorTables->GetNRandomGroups(block); }
    int GetNRepeatedCombinations() const { return fNRepeatedCombinations; }
    int GetNRepeatedGroups() const { return fNRepeatedGroups; }
    int GetNFixedEffects() const { return fpFactorTables->GetNModelEffects(); }
    int GetNRandomEffects() const { return fNRandomEffects; }

    const std::vector<std::vector<int>>& GetVvNRandEffectParams() const { return fvvNRandEffectParams; }
    const std::vector<int>& GetVNRandSubjects() const { return fpFactorTables->GetVNRandSubjects(); }
    const std::vector<int>& GetVNRandGroups() const { return fpFactorTables->GetVNRandGroups(); }
    const std::vector<int>& GetVBeginEffectParams() const { return fvBeginEffectParams; }
    std::vector<int>& GetVBeginEffectParams() { return fvBeginEffectParams; }
    const std::vector<int>& GetVNEffectParams() const { return fvNEffectParams; }
    std::vector<int>& GetVNEffectParams() { return fvNEffectParams; }

    bool GetParamsForFixedEffect(int effect, int& first, int& count) const;
    bool GetParamsForRandomEffect(int block, int effect, int& first, int& count) const;

    int GetRepeatedMeasIndex(const double* values) const;
    int GetRepeatedGroupIndex(const double* values) const;
    const ReVero_820::AkHashPair<int>* GetRepeatedMeasHashPairPtr(const double* values) const;
    const ReVero_820::AkHashPair<int>* GetRepeatedGrpHashPairPtr(const double* values) const;

    double ComputeDesignRowValue(const double* values, const ReVero_820::AkRegrParameter& parameter) const;
    double ComputeDesignRowValueNorm(const double* values, const ReVero_820::AkRegrParameter& parameter) const;
    double ComputeDesignRowValueCheck(const double* values, const ReVero_820::AkRegrParameter& parameter,
                                      bool normalize) const;

    bool ExpandRowX(const double* values, std::vector<int>& indices, std::vector<double>& x, bool normalize,
                    int category) const;
    bool ExpandRowX(const double* values, std::vector<double>& x, bool normalize, int category) const;
    bool ExpandRowXNu(const double* values, std::vector<int>& indices, std::vector<double>& x, bool normalize,
                      bool centerResponse, int category) const;
    bool ExpandRowZ(const double* values, std::vector<int>& indices, std::vector<double>& z, bool noSuperSubject,
                    int category) const;
    bool ExpandRowZ(const double* values, std::vector<double>& z, bool noSuperSubject, int category) const;
    bool ExpandRowXZNu(const double* values, std::vector<int>& indices, std::vector<double>& row, bool normalize,
                       bool centerResponse, bool noSuperSubject, int category) const;
    bool ExpandRowXZNu(const double* values, std::vector<double>& row, bool normalize, bool centerResponse,
                       bool noSuperSubject, int category) const;

    void ComputeScaleValues4Transformation();
    const std::vector<double>& GetCenteringValues() const { return fvCenteringValues; }
    const std::vector<double>& GetScalingValues() const { return fvScalingValues; }

    const AkGLMM_800::GLMMSettings& GetSettings() const { return frSettings; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    void Display() const;

private:
    // The factor tables' fixed row indices and the plain or normalized value at each; false on a
    // failed lookup (indices already replaced).
    bool FillFixedRow(const double* values, std::vector<int>& indices, std::vector<double>& x,
                      bool normalize) const;
    // The covariate statistics of a parameter: false when it has none.
    bool CovariateStats(const ReVero_820::AkRegrParameter& parameter, double& mean, double& sd) const;
    // The response column's value for category < 0: target - offsets (- dependent mean).
    double ResponseValue(const double* values, bool centerResponse) const;
    // 1 when the record's target equals the category, else 0.
    double CategoryIndicator(const double* values, int category) const;

    const AkGLMM_800::GLMMSettings& frSettings;
    ReVero_820::AkCancelInfo& frCancel;
    int fFreqWeightVar;
    int fRegrWeightVar;
    int fDependentVar;
    int fNDependentCategories;
    int fOffsetVar;
    double fOffsetValue;
    const std::vector<ReVero_820::AkModelEffect>* fpModelEffects;
    const std::vector<AkGLMM_800::GLMMRandomSpec>* fpRandomSpecs;
    std::unique_ptr<GLMMFactorTables> fpFactorTables;
    std::vector<ReVero_820::AkRegrParameter> fvFixedParams;
    std::vector<std::vector<ReVero_820::AkRegrParameter>> fvBasicRandomParams;
    std::vector<std::vector<ReVero_820::AkRegrParameter>> fvRandomGroupParams;
    std::vector<ReVero_820::AkRegrParameter> fvResidualMeasParams;
    std::vector<ReVero_820::AkRegrParameter> fvResidualGroupParams;
    int fNBlocks;
    int fNRandomEffects;
    int fNFixed;
    int fNRandom;
    int fNSuperSubjects;
    int fNSuperSubjectVars;
    int fNRepeatedGroups;
    int fNRepeatedCombinations;
    bool fbParamsCreated;
    mutable std::vector<double> fvXValues;
    mutable std::vector<double> fvZValues;
    mutable std::vector<double> fvXZValues;
    mutable std::vector<int> fvZEffectIndices;
    mutable std::vector<int> fvXIndices;
    mutable std::vector<int> fvZIndices;
    std::vector<int> fvBeginEffectParams;
    std::vector<int> fvNEffectParams;
    std::vector<int> fvBlockOffsets;
    std::vector<std::vector<int>> fvvNRandEffectParams;
    AkCommon_820::AkStatus fStatus;
    [[maybe_unused]] AkCommon_820::AkWarnings& frWarnings;
    bool fbNominal;
    bool fbOrdinal;
    // C: the number of nominal target category copies (1 unless nominal).
    int fNCopies;
    std::vector<double> fvCenteringValues;
    std::vector<double> fvScalingValues;
};

} // namespace GLMMCovar_800

#endif
