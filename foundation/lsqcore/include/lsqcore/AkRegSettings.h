#ifndef LSQCORE_AKREGSETTINGS_H
#define LSQCORE_AKREGSETTINGS_H

#include "lsqcore/AkLsqConst.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <cstdint>
#include <vector>

namespace AkCommon_820 {
class ProgressListener;
class AkQueryCancel;
} // namespace AkCommon_820

// The host's thread pool (outside library): this record only stores and hands back the pointers.
namespace AkThread_820 {
class IAkThreadFactory;
class AkThreadIterFactory;
} // namespace AkThread_820

namespace ReVero_820 {

// Resizes v to n elements, new ones equal to fill. n = 0 empties v (true); n above the vector's
// maximum size, or an allocation failure, empties v and answers false.
template <class T>
bool ResizeChkInit(std::vector<T>& v, uint64_t n, const T& fill) {
    if (n == 0) {
        v.clear();
        return true;
    }
    if (n > v.max_size()) {
        v.clear();
        return false;
    }
    try {
        v.resize(static_cast<typename std::vector<T>::size_type>(n), fill);
    } catch (...) {
        v.clear();
        return false;
    }
    return true;
}

// The settings record of every regression model: which variable index plays which role
// (dependent, weights, factors with their category counts, covariates), the model effects, the
// intercept switch, tolerances, test options and the host's hooks (borrowed, never deleted).
// One variable index holds one role; the kind of every index given a role is recorded.
// Copying is member-wise: the vectors are copied, the hooks are shared.
class AkRegSettings {
public:
    AkRegSettings();
    AkRegSettings(const AkRegSettings&) = default;
    AkRegSettings& operator=(const AkRegSettings&) = default;
    virtual ~AkRegSettings();

    // 0: general linear model (the logistic settings answer 1).
    virtual int GetModelType() const;
    // Error 301 without a dependent; error 302 when an empty model is not allowed and there is
    // neither an intercept nor an effect; else OK.
    virtual AkCommon_820::AkStatus IsValidSettings(bool allowEmptyModel) const;
    // Once per record: false when a dependent is set, the index is negative or has a role.
    virtual bool SetDependent(int index);
    // The new number of covariates, -1 when refused.
    virtual int AddCovariate(int index);
    // Appends a copy of the effect. Refused (false) when the effect uses a factor that is not
    // among the factors or a covariate that is not among the covariates: every consumer of the
    // model looks the effect's variables up in those lists.
    virtual bool AddModelEffect(const AkModelEffect& effect);
    virtual void Display() const;

    int GetDependent() const { return fDependent; }

    // A second call with another free index moves the field; both indices keep the kind.
    bool SetFrequencyWeightVar(int index);
    int GetFrequencyWeightVar() const { return fFreqWeightVar; }
    bool SetRegrWeightVar(int index);
    int GetRegrWeightVar() const { return fRegrWeightVar; }

    // The new number of factors, -1 when refused (negative index, count below 1, index in use).
    int AddFactor(int index, int nCategories);
    // AddFactor(index, 1) for each index; false at the first refusal, keeping the ones added.
    bool SetFactors(const std::vector<int>& indices);
    // Replaces the factor sizes; false, changing nothing, for a wrong length or a count below 1.
    bool SetFactorNCategs(const std::vector<int>& counts);
    const std::vector<int>& GetFactors() const { return fvFactors; }
    const std::vector<int>& GetFactorSizes() const { return fvFactorSizes; }
    const std::vector<int>& GetCovariates() const { return fvCovariates; }

    int GetNModelEffects() const { return static_cast<int>(fvModelEffects.size()); }
    const std::vector<AkModelEffect>& GetModelEffects() const { return fvModelEffects; }

    void SetInterceptUse(bool use) { fbInterceptUse = use; }
    bool GetInterceptUse() const { return fbInterceptUse; }
    void SetTransformEffects(bool transform) { fbTransformEffects = transform; }
    bool GetTransformEffects() const { return fbTransformEffects; }
    void SetTolerance(double tolerance) { fTolerance = tolerance; }
    double GetTolerance() const { return fTolerance; }
    // Stored only when 0 <= level < 1.
    void SetConfidenceLevel(double level);
    double GetConfidenceLevel() const { return fConfidenceLevel; }
    // Stored only when df >= 0; -1 means not set.
    void SetDF(double df);
    double GetDF() const { return fDF; }
    void SetTestType(AkConst::AkTestType type) { fTestType = type; }
    AkConst::AkTestType GetTestType() const { return fTestType; }
    void SetPAdjustment(AkConst::AkPAdjustMethod method) { fPAdjustment = method; }
    AkConst::AkPAdjustMethod GetPAdjustment() const { return fPAdjustment; }
    void SetCovbType(AkConst::AkCovbType type) { fCovbType = type; }
    AkConst::AkCovbType GetCovbType() const { return fCovbType; }

    void SetProgressListener(AkCommon_820::ProgressListener* listener) { fpProgressListener = listener; }
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    void SetCancelPointer(AkCommon_820::AkQueryCancel* cancel) { fpCancel = cancel; }
    AkCommon_820::AkQueryCancel* GetCancelPointer() const { return fpCancel; }

    const std::vector<AkConst::AkVariableType>& GetVariableTypes() const { return fvVariableTypes; }

    void SetMaxThreadNum(int n) { fMaxThreadNum = n; }
    int GetMaxThreadNum() const { return fMaxThreadNum; }
    void SetMemCacheKB(int kb) { fMemCacheKB = kb; }
    int GetMemCacheKB() const { return fMemCacheKB; }
    void SetThreadFactory(AkThread_820::IAkThreadFactory* factory) { fpThreadFactory = factory; }
    AkThread_820::IAkThreadFactory* GetThreadFactory() const { return fpThreadFactory; }
    void SetThreadIterFactory(AkThread_820::AkThreadIterFactory* factory) { fpThreadIterFactory = factory; }
    AkThread_820::AkThreadIterFactory* GetThreadIterFactory() const { return fpThreadIterFactory; }

protected:
    // True when the index may take a role: not negative and without a kind yet.
    bool IsFreeIndex(int index) const;
    // Grows the kinds to cover the index (new entries unspecified) and records the kind; false
    // when the growth fails (the kinds are then empty).
    bool RecordKind(int index, AkConst::AkVariableType kind);

    int fDependent;
    std::vector<int> fvFactors;
    std::vector<int> fvFactorSizes;
    std::vector<int> fvCovariates;
    int fFreqWeightVar;
    int fRegrWeightVar;
    bool fbInterceptUse;
    bool fbTransformEffects;
    double fTolerance;
    std::vector<AkModelEffect> fvModelEffects;
    double fConfidenceLevel;
    double fDF;
    AkConst::AkTestType fTestType;
    AkConst::AkPAdjustMethod fPAdjustment;
    AkCommon_820::ProgressListener* fpProgressListener;
    AkCommon_820::AkQueryCancel* fpCancel;
    std::vector<AkConst::AkVariableType> fvVariableTypes;
    AkConst::AkCovbType fCovbType;
    int fMaxThreadNum;
    int fMemCacheKB;
    AkThread_820::IAkThreadFactory* fpThreadFactory;
    AkThread_820::AkThreadIterFactory* fpThreadIterFactory;
};

} // namespace ReVero_820

#endif
