#ifndef LSQCORE_IAKREGMODEL_H
#define LSQCORE_IAKREGMODEL_H

#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkFactorTables;
class AkRegrParameter;
class AkSymMatrix;

/// A regression model as the optimizer, the data handlers and the output statistics see it: the
/// dependent categories, the parameters with their redundancy, the X'X matrix that finds the
/// redundancy, the estimates with the inverse information, and the expansion of a data row into
/// its (compressed) design row. Matrices and lists handed out stay owned by the model.
class IAkRegModel {
public:
    virtual ~IAkRegModel() = default;

    /// The factor tables that number the parameters; null before they are set.
    virtual const AkFactorTables* GetFactorTables() const = 0;
    /// Builds the parameter list (every basic parameter once per non-reference category) and the
    /// X'X matrix; a kept error status is answered at once, 303 without factor tables or with
    /// fewer than two categories, 305 when the parameters exceed the matrix limit.
    virtual AkCommon_820::AkStatus CreateParameters() = 0;
    /// True once CreateParameters has succeeded.
    virtual bool AreParamsCreated() const = 0;
    /// Adds the row's design values at the given basic parameter indices (one per effect) to X'X,
    /// weighted by the row's weights. False (nothing added) before CreateParameters, after the
    /// build, for an index outside the basic parameters or when a cancel is pending.
    virtual bool UpdateXPrimeX(const double* row, const std::vector<int>& indices) = 0;
    /// The same with the indices looked up in the factor tables; false for an unknown combination.
    virtual bool UpdateXPrimeX(const double* row) = 0;
    /// Sweeps X'X to find the redundant basic parameters and sets both redundancy sets (a set
    /// bit marks a kept parameter); error 309 when no row was added, 310 after the build,
    /// 1 when cancelled.
    virtual AkCommon_820::AkStatus IdentifyRedundancy() = 0;
    /// True once FinishErrors has accepted the estimation.
    virtual bool IsModelBuilt() const = 0;
    /// out[k * nBasic + j] = design value j times (observed indicator of category k minus its
    /// probability) times the frequency weight, for the non-reference categories k; zeros for a
    /// record without a category or a known level combination. Nothing is written when out is
    /// shorter than that or a cancel is pending. Also counts the record in the classification.
    virtual void GetDResiduals(std::vector<double>& out, const double* record) = 0;
    /// Ends the estimation: error 308 when no weighted row was seen or the total weight is not
    /// positive; otherwise the model counts as built. A kept error is answered unchanged.
    virtual AkCommon_820::AkStatus FinishErrors() = 0;
    /// X'X over the basic parameters (swept after IdentifyRedundancy); null when not created or
    /// cleared.
    virtual const AkSymMatrix* GetXPrimeX() const = 0;
    /// The generalized inverse of the information matrix over all parameters (zero rows and
    /// columns for redundant ones); null before UncompressEstimates or after it is cleared.
    virtual const AkSymMatrix* GetHessianGI() const = 0;
    /// All parameters, category-major.
    virtual const std::vector<AkRegrParameter>& GetParameters() const = 0;
    /// The basic parameters (those of the first category).
    virtual const std::vector<AkRegrParameter>& GetBasicParams() const = 0;
    /// The number of all parameters.
    virtual int GetNParameters() const = 0;
    /// The number of parameters that are not redundant.
    virtual int GetNNonRedParams() const = 0;
    /// The number of basic parameters.
    virtual int GetNBasicParameters() const = 0;
    /// The number of basic parameters that are not redundant.
    virtual int GetNBasicNonRed() const = 0;
    /// One estimate per parameter (0 for redundant ones); empty before UncompressEstimates.
    virtual const std::vector<double>& GetParamEstimates() const = 0;
    /// One bit per basic parameter, set when it is not redundant.
    virtual const AkBitSet& GetBasicRedundInfo() const = 0;
    /// One bit per parameter, set when it is not redundant.
    virtual const AkBitSet& GetRedundancyInfo() const = 0;
    /// The number of dependent categories taking part (local numbering).
    virtual int GetDependentNCategs() const = 0;
    /// Category codes in local order, the reference last.
    virtual const std::vector<int>& GetDependCategories() const = 0;
    /// Code -> local index, -1 for an absent category.
    virtual const std::vector<int>& GetDepCatLocalInds() const = 0;
    /// Deletes X'X; GetXPrimeX answers null afterwards.
    virtual void ClearXPrimeXMatrix() = 0;
    /// Deletes the inverse information matrix; GetHessianGI answers null afterwards.
    virtual void ClearHessianGIMatrix() = 0;
    /// The first basic parameter index and the parameter count of an effect (with an intercept,
    /// effect 0 is the intercept); false for an effect index out of range.
    virtual bool GetParamsForEffect(int effect, int& first, int& count) const = 0;
    /// The category probabilities (local order; the vector grown to the category count) and the
    /// predicted category code (the most probable; ties go to the larger weighted, then
    /// unweighted count, then the smaller code). A record that cannot be expanded gives
    /// predicted -1 and missing probabilities; the status is OK in both cases.
    virtual AkCommon_820::AkStatus Score(const double* record, std::vector<double>& probabilities,
                                         int& predicted) = 0;
    /// Spreads the compressed estimates and their inverse information over all parameters
    /// (zeros for redundant ones); error 1 when a cancel is pending.
    virtual AkCommon_820::AkStatus UncompressEstimates(const std::vector<double>& compressed,
                                                       const AkSymMatrix& compressedInverse) = 0;
    /// The design row over the basic parameters (the caller sizes it); record positions. False
    /// for an unknown level combination, a design vector that is too short or a pending cancel.
    virtual bool ExpandRow(std::vector<double>& design, const double* record) = 0;
    /// The basic parameter index and design value of every effect; record positions. False for
    /// an unknown level combination.
    virtual bool ExpandRow(const double* record, std::vector<int>& indices, std::vector<double>& values) = 0;
    /// The sparse design row over the non-redundant basic parameters (compressed local indices),
    /// zero values left out, n their number; row positions. Always true.
    virtual bool ExpandAndCompressRow(const double* row, const std::vector<int>& indices, int& n,
                                      std::vector<int>& outIndices, std::vector<double>& outValues) const = 0;
    /// The same with the indices looked up in the factor tables; false for an unknown
    /// combination.
    virtual bool ExpandAndCompressRow(const double* row, int& n, std::vector<int>& outIndices,
                                      std::vector<double>& outValues) const = 0;
    /// The last status of the model's own steps.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
