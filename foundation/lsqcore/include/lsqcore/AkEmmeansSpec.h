#ifndef LSQCORE_AKEMMEANSSPEC_H
#define LSQCORE_AKEMMEANSSPEC_H

#include "statbase/core/AkConst.h"

#include <utility>
#include <vector>

namespace ReVero_820 {

// One request for estimated marginal means: the factors whose cells get a mean, the values at
// which covariates are held (the missing value: at the covariate's mean), the factor or factors
// whose levels are compared, the contrast and p-value adjustment of the comparisons and the scale
// of the reported means. A plain value class; the marginal-means engine works on its own copy
// and completes the covariate list and the polynomial metric values there.
class AkEmmeansSpec {
public:
    AkEmmeansSpec();
    AkEmmeansSpec(const AkEmmeansSpec& other);
    AkEmmeansSpec& operator=(const AkEmmeansSpec& other) = default;
    ~AkEmmeansSpec();

    // -1 when the index is negative or already a factor; else the new number of factors.
    int AddFactor(int index);
    // The same, also recording the factor's nesting level (not checked).
    int AddFactor(int index, int nestLevel);
    // -1 when the index is negative or already present; else the new number of covariates.
    int AddCovariate(int index, double value);
    // -1 when the index is negative or already present; else the new number of compare factors.
    // The factor is not added to the factors.
    int AddCompareFactor(int index);

    const std::vector<int>& GetFactors() const { return fvFactors; }
    std::vector<int>& GetFactors() { return fvFactors; }
    const std::vector<int>& GetFactorsNestLevel() const { return fvFactorsNestLevel; }
    std::vector<int>& GetFactorsNestLevel() { return fvFactorsNestLevel; }
    const std::vector<std::pair<int, double>>& GetCovariates() const { return fvCovariates; }
    std::vector<std::pair<int, double>>& GetCovariates() { return fvCovariates; }
    const std::vector<int>& GetCompareFactors() const { return fvCompareFactors; }
    std::vector<int>& GetCompareFactors() { return fvCompareFactors; }
    const std::vector<double>& GetMetricValueList() const { return fvMetricValueList; }
    std::vector<double>& GetMetricValueList() { return fvMetricValueList; }

    void SetContrastType(AkConst::AkContrastType type) { fContrastType = type; }
    AkConst::AkContrastType GetContrastType() const { return fContrastType; }
    void SetPAdjust(AkConst::AkPAdjustMethod method) { fPAdjust = method; }
    AkConst::AkPAdjustMethod GetPAdjust() const { return fPAdjust; }
    void SetEmmScaleType(AkConst::AkEmmScaleType type) { fEmmScaleType = type; }
    AkConst::AkEmmScaleType GetEmmScaleType() const { return fEmmScaleType; }
    void SetReferenceType(AkConst::AkReferenceType type) { fReferenceType = type; }
    AkConst::AkReferenceType GetReferenceType() const { return fReferenceType; }

    // Stored only under the simple contrast and for a category not below 0.
    void SetRefCateg(int categ);
    int GetRefCateg() const { return fRefCateg; }
    // Stored only under the polynomial contrast, for a non-empty strictly increasing list.
    bool SetMetricValueList(const std::vector<double>& values);

    // Empties every list, simple contrast, no reference, no adjustment, original scale; the
    // reference type stays.
    void Reset();
    void Display() const;

private:
    std::vector<int> fvFactors;
    std::vector<int> fvFactorsNestLevel;
    std::vector<std::pair<int, double>> fvCovariates;
    std::vector<int> fvCompareFactors;
    AkConst::AkContrastType fContrastType;
    int fRefCateg;
    std::vector<double> fvMetricValueList;
    AkConst::AkPAdjustMethod fPAdjust;
    AkConst::AkEmmScaleType fEmmScaleType;
    AkConst::AkReferenceType fReferenceType;
};

} // namespace ReVero_820

#endif
