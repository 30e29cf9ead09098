#ifndef CLUSTEREVAL_VLMCLUSTERVARLIST_H
#define CLUSTEREVAL_VLMCLUSTERVARLIST_H

#include "pmmlcore/ScoreDictVar.h"

#include <vector>

namespace AkVelmoraScore_820 {

/// A clustering variable of a model's variable list: continuous (VlmContVar) or categorical
/// (VlmCatVar). The virtual slot order is part of the interface.
class VlmClusterVar {
public:
    /// GetType codes.
    static constexpr int kContinuousType = 0;
    static constexpr int kCategoricalType = 1;

    virtual ~VlmClusterVar() = default;
    virtual ScoreDictVar::MeasureLevel GetMeasureLevel() const = 0;
    virtual bool operator==(const VlmClusterVar* other) const = 0;
    /// 0 continuous, 1 categorical.
    virtual int GetType() const = 0;

protected:
    VlmClusterVar() = default;
    VlmClusterVar(const VlmClusterVar&) = default;
    VlmClusterVar& operator=(const VlmClusterVar&) = default;
};

/// A continuous clustering variable: mean, variance, minimum and maximum.
class VlmContVar : public VlmClusterVar {
public:
    /// Mean 0, variance 1, minimum and maximum 0.
    VlmContVar() = default;
    /// Minimum and maximum 0.
    VlmContVar(double mean, double variance) : fMean(mean), fVariance(variance) {}

    /// 0 (continuous).
    ScoreDictVar::MeasureLevel GetMeasureLevel() const override { return ScoreDictVar::CONTINUOUS; }
    /// True when other is continuous with exactly this variance.
    bool operator==(const VlmClusterVar* other) const override;
    int GetType() const override { return kContinuousType; }

    double GetMean() const { return fMean; }
    void SetMean(double mean) { fMean = mean; }
    double GetVariance() const { return fVariance; }
    void SetVariance(double variance) { fVariance = variance; }
    double GetMin() const { return fMin; }
    void SetMin(double min) { fMin = min; }
    double GetMax() const { return fMax; }
    void SetMax(double max) { fMax = max; }

private:
    double fMean = 0.0;
    double fVariance = 1.0;
    double fMin = 0.0;
    double fMax = 0.0;
};

/// A categorical clustering variable: its number of categories and measure level (1 ordinal,
/// 2 nominal).
class VlmCatVar : public VlmClusterVar {
public:
    /// The measure level a default variable carries (no level of ScoreDictVar).
    static constexpr int kUnsetMeasureLevel = 3;

    /// No categories, measure level 3.
    VlmCatVar() = default;
    VlmCatVar(int numCategories, ScoreDictVar::MeasureLevel level) : fNumCategories(numCategories), fLevel(level) {}

    ScoreDictVar::MeasureLevel GetMeasureLevel() const override { return fLevel; }
    /// True when other has this measure level and this number of categories.
    bool operator==(const VlmClusterVar* other) const override;
    int GetType() const override { return kCategoricalType; }

    int GetNumCategories() const { return fNumCategories; }
    void SetNumCategories(int n) { fNumCategories = n; }

private:
    int fNumCategories = 0;
    ScoreDictVar::MeasureLevel fLevel = static_cast<ScoreDictVar::MeasureLevel>(kUnsetMeasureLevel);
};

/// The clustering variables of a model in field order, owned by the list, with the counts of
/// continuous and categorical variables and a first-category number (1 unless set).
class VlmClusterVarList {
public:
    using const_iterator = std::vector<VlmClusterVar*>::const_iterator;

    /// Reserves room for capacity variables.
    explicit VlmClusterVarList(int capacity);
    VlmClusterVarList(const VlmClusterVarList&) = delete;
    VlmClusterVarList& operator=(const VlmClusterVarList&) = delete;
    /// Deletes the variables.
    virtual ~VlmClusterVarList();

    void AddContVar(double mean, double variance);
    void AddCatVar(int numCategories, ScoreDictVar::MeasureLevel level);
    int Size() const { return static_cast<int>(fvVars.size()); }
    int GetNumContVar() const { return fNumContVar; }
    int GetNumCatVar() const { return fNumCatVar; }
    /// The variable at i (still owned by the list); null outside the list.
    const VlmClusterVar* GetVarAt(int i) const;
    const_iterator Begin() const { return fvVars.begin(); }
    const_iterator End() const { return fvVars.end(); }
    /// Sets or reads the range of the variable at i when it exists and is continuous;
    /// otherwise nothing happens (GetContVarRange leaves min and max untouched).
    void SetContVarRange(int i, double min, double max);
    void GetContVarRange(int i, double& min, double& max) const;
    int GetFirstCategory() const { return fFirstCategory; }
    void SetFirstCategory(int first) { fFirstCategory = first; }

private:
    VlmContVar* ContVarAt(int i) const;

    std::vector<VlmClusterVar*> fvVars;
    int fNumContVar = 0;
    int fNumCatVar = 0;
    int fFirstCategory = 1;
};

} // namespace AkVelmoraScore_820

#endif
