#ifndef LSQCORE_IAKREGMODEL_H
#define LSQCORE_IAKREGMODEL_H

#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkFactorTables;
class AkRegrParameter;
class AkSymMatrix;

// A regression model as the optimizer, the data handlers and the output statistics see it: the
// dependent categories, the parameters with their redundancy, the X'X matrix that finds the
// redundancy, the estimates with the inverse information, and the expansion of a data row into
// its (compressed) design row. Matrices and lists handed out stay owned by the model.
class IAkRegModel {
public:
    virtual ~IAkRegModel() = default;

    virtual const AkFactorTables* GetFactorTables() const = 0;
    virtual AkCommon_820::AkStatus CreateParameters() = 0;
    virtual bool AreParamsCreated() const = 0;
    // Adds the row's design values at the given basic parameter indices (one per effect) to X'X.
    virtual bool UpdateXPrimeX(const double* row, const std::vector<int>& indices) = 0;
    // The same with the indices looked up in the factor tables; false for an unknown combination.
    virtual bool UpdateXPrimeX(const double* row) = 0;
    virtual AkCommon_820::AkStatus IdentifyRedundancy() = 0;
    virtual bool IsModelBuilt() const = 0;
    virtual void GetDResiduals(std::vector<double>& out, const double* record) = 0;
    virtual AkCommon_820::AkStatus FinishErrors() = 0;
    virtual const AkSymMatrix* GetXPrimeX() const = 0;
    virtual const AkSymMatrix* GetHessianGI() const = 0;
    virtual const std::vector<AkRegrParameter>& GetParameters() const = 0;
    virtual const std::vector<AkRegrParameter>& GetBasicParams() const = 0;
    virtual int GetNParameters() const = 0;
    virtual int GetNNonRedParams() const = 0;
    virtual int GetNBasicParameters() const = 0;
    virtual int GetNBasicNonRed() const = 0;
    virtual const std::vector<double>& GetParamEstimates() const = 0;
    virtual const AkBitSet& GetBasicRedundInfo() const = 0;
    virtual const AkBitSet& GetRedundancyInfo() const = 0;
    // The number of dependent categories taking part (local numbering).
    virtual int GetDependentNCategs() const = 0;
    // Category codes in local order, the reference last.
    virtual const std::vector<int>& GetDependCategories() const = 0;
    // Code -> local index, -1 for an absent category.
    virtual const std::vector<int>& GetDepCatLocalInds() const = 0;
    virtual void ClearXPrimeXMatrix() = 0;
    virtual void ClearHessianGIMatrix() = 0;
    virtual bool GetParamsForEffect(int effect, int& first, int& count) const = 0;
    virtual AkCommon_820::AkStatus Score(const double* record, std::vector<double>& probabilities,
                                         int& predicted) = 0;
    virtual AkCommon_820::AkStatus UncompressEstimates(const std::vector<double>& compressed,
                                                       const AkSymMatrix& compressedInverse) = 0;
    // The design row over the basic parameters (the caller sizes it); record positions.
    virtual bool ExpandRow(std::vector<double>& design, const double* record) = 0;
    // The basic parameter index and design value of every effect; record positions.
    virtual bool ExpandRow(const double* record, std::vector<int>& indices, std::vector<double>& values) = 0;
    // The sparse design row over the non-redundant basic parameters (compressed local indices),
    // zero values left out; row positions.
    virtual bool ExpandAndCompressRow(const double* row, const std::vector<int>& indices, int& n,
                                      std::vector<int>& outIndices, std::vector<double>& outValues) const = 0;
    virtual bool ExpandAndCompressRow(const double* row, int& n, std::vector<int>& outIndices,
                                      std::vector<double>& outValues) const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
