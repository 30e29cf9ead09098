#ifndef LSQCORE_AKLOGMODEL_H
#define LSQCORE_AKLOGMODEL_H

#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/IAkRegModel.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

class AkCancelInfo;
class AkLogRegSettings;
class AkModelEffect;

// One multinomial logistic model from its construction to the end of estimation. The dependent
// categories with a positive weighted count take part, renumbered locally with the reference
// last. The basic parameters (intercept, then every effect's parameters as the factor tables
// number them) repeat once per non-reference category, category-major. Redundant basic
// parameters, found by sweeping X'X, keep estimate 0 and are left out of the compressed vectors
// that estimation works on (nBasicNonRed per category, again category-major).
//
// Rows reach the model in two layouts: full records (record offsets; scoring, expansion) and the
// rows of the estimation passes (row offsets; extracted rows on the pattern road, full records
// on the record road). Both are set before CreateParameters.
class AkLogModel : public IAkRegModel {
public:
    AkLogModel(const AkLogRegSettings& settings, AkCancelInfo& cancel);
    // Copies every field but X'X, the inverse information and the classification table; both
    // flags start false.
    AkLogModel(const AkLogModel& other);
    AkLogModel& operator=(const AkLogModel&) = delete;
    ~AkLogModel() override;

    // Positions in the full data record.
    void SetOffsets(const std::vector<int>& factorOffsets, const std::vector<int>& covariateOffsets, int freqWeight,
                    int regrWeight, int dependent);
    // Positions in the rows of the estimation passes.
    void SetPatternOffsets(const std::vector<int>& covariateOffsets, int freqWeight, int regrWeight, int dependent);

    // The categories taking part and the reference, from the tables' dependent counts: error 318
    // when fewer than two categories have a positive weighted count; warning 319 when an explicit
    // reference is absent (the largest present category is used instead).
    virtual AkCommon_820::AkStatus SetDepCatInfo(AkFactorTables* tables);
    // The compressed starting values: the log ratios of the weighted counts to the reference for
    // the intercepts, 0 elsewhere (the intercept-only maximum-likelihood estimates).
    virtual AkCommon_820::AkStatus SetInitialEstimates(std::vector<double>& estimates);

    const AkFactorTables* GetFactorTables() const override { return fpFactorTables; }
    AkCommon_820::AkStatus CreateParameters() override;
    bool AreParamsCreated() const override { return fbParamsCreated; }
    bool UpdateXPrimeX(const double* row, const std::vector<int>& indices) override;
    bool UpdateXPrimeX(const double* row) override;
    AkCommon_820::AkStatus IdentifyRedundancy() override;
    bool IsModelBuilt() const override { return fbModelBuilt; }
    void GetDResiduals(std::vector<double>& out, const double* record) override;
    AkCommon_820::AkStatus FinishErrors() override;
    const AkSymMatrix* GetXPrimeX() const override { return fpXPrimeX.get(); }
    const AkSymMatrix* GetHessianGI() const override { return fpHessianGI.get(); }
    const std::vector<AkRegrParameter>& GetParameters() const override { return fvParameters; }
    const std::vector<AkRegrParameter>& GetBasicParams() const override { return fvBasicParams; }
    int GetNParameters() const override { return static_cast<int>(fvParameters.size()); }
    int GetNNonRedParams() const override { return fNNonRed; }
    int GetNBasicParameters() const override { return fNBasic; }
    int GetNBasicNonRed() const override { return fNBasicNonRed; }
    const std::vector<double>& GetParamEstimates() const override { return fvEstimates; }
    const AkBitSet& GetBasicRedundInfo() const override { return fBasicRedundancy; }
    const AkBitSet& GetRedundancyInfo() const override { return fRedundancy; }
    int GetDependentNCategs() const override { return static_cast<int>(fvDepCategories.size()); }
    const std::vector<int>& GetDependCategories() const override { return fvDepCategories; }
    const std::vector<int>& GetDepCatLocalInds() const override { return fvLocalIndices; }
    void ClearXPrimeXMatrix() override { fpXPrimeX.reset(); }
    void ClearHessianGIMatrix() override { fpHessianGI.reset(); }
    bool GetParamsForEffect(int effect, int& first, int& count) const override;
    AkCommon_820::AkStatus Score(const double* record, std::vector<double>& probabilities, int& predicted) override;
    AkCommon_820::AkStatus UncompressEstimates(const std::vector<double>& compressed,
                                               const AkSymMatrix& compressedInverse) override;
    bool ExpandRow(std::vector<double>& design, const double* record) override;
    bool ExpandRow(const double* record, std::vector<int>& indices, std::vector<double>& values) override;
    bool ExpandAndCompressRow(const double* row, const std::vector<int>& indices, int& n,
                              std::vector<int>& outIndices, std::vector<double>& outValues) const override;
    bool ExpandAndCompressRow(const double* row, int& n, std::vector<int>& outIndices,
                              std::vector<double>& outValues) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display() const override;

    // The code of the last local category (the reference), 0 with fewer than two.
    int GetDependentRefCateg() const;
    // Weighted and unweighted counts per local category.
    const std::vector<double>& GetDependCatCounts() const { return fvWeightedCounts; }
    const std::vector<double>& GetDependCatNCases() const { return fvUnweightedCounts; }
    const std::vector<int>& GetFactorOffsets() const { return fvRecFactorOffsets; }
    // The row positions when true, the record positions when false.
    const std::vector<int>& GetCovariateOffsets(bool rowOffsets) const {
        return rowOffsets ? fvRowCovOffsets : fvRecCovOffsets;
    }
    const AkRectMatrix* GetClassificationTable() const { return fpClassification.get(); }
    void SetTotalWeight(double sampleSize, double totalWeight) {
        fSampleSize = sampleSize;
        fTotalWeight = totalWeight;
    }
    static int GetMaxNMatrixRows() { return 46340; }

private:
    // Per basic parameter, the row and record positions of its covariate factors (a covariate
    // listed once per power), so that a design value is a plain product.
    void BuildDesignPositions();
    // The design value of a basic parameter from a pattern row (positions fvRowPos) or a record
    // (positions fvRecPos).
    double DesignValue(const double* values, const std::vector<int>& positions, int basic) const;
    double RowWeight(const double* row) const;

    const AkLogRegSettings* fpSettings;
    std::vector<int> fvRowCovOffsets;
    std::vector<int> fvRowCovOffsetsByVar;
    int fRowFreqWeightOffset;
    int fRowRegrWeightOffset;
    int fRowDependentOffset;
    std::vector<int> fvRecFactorOffsets;
    std::vector<int> fvRecCovOffsets;
    std::vector<int> fvRecCovOffsetsByVar;
    int fRecFreqWeightOffset;
    int fRecRegrWeightOffset;
    int fRecDependentOffset;
    std::vector<int> fvDepCategories;
    std::vector<int> fvLocalIndices;
    std::vector<double> fvWeightedCounts;
    std::vector<double> fvUnweightedCounts;
    const std::vector<AkModelEffect>* fpModelEffects;
    int fNEffects;
    AkFactorTables* fpFactorTables;
    std::unique_ptr<AkSymMatrix> fpXPrimeX;
    int fRowsAdded;
    AkBitSet fBasicRedundancy;
    AkBitSet fRedundancy;
    std::unique_ptr<AkSymMatrix> fpHessianGI;
    std::vector<AkRegrParameter> fvParameters;
    std::vector<AkRegrParameter> fvBasicParams;
    int fNBasic;
    int fNBasicNonRed;
    int fNNonRed;
    std::vector<int> fvBasicNonRedLocal;
    bool fbParamsCreated;
    bool fbModelBuilt;
    std::vector<double> fvEstimates;
    std::vector<double> fvDesignRow;
    std::vector<double> fvProbabilities;
    double fTotalWeight;
    double fSampleSize;
    int fWeightedRows;
    std::vector<int> fvEffectFirst;
    std::vector<int> fvEffectCount;
    std::unique_ptr<AkRectMatrix> fpClassification;
    AkCancelInfo* fpCancel;
    AkCommon_820::AkStatus fStatus;

    // Flattened covariate positions of the basic parameters: parameter j uses entries
    // fvPosStart[j] .. fvPosStart[j + 1] - 1.
    std::vector<int> fvPosStart;
    std::vector<int> fvRowPos;
    std::vector<int> fvRecPos;
    // Per basic parameter, how its design value is read from a pattern row: kNoCovariate (1),
    // the row position of its only covariate factor (-1 for one without a position), or
    // kSeveralCovariates (the product over fvRowPos).
    static constexpr int kNoCovariate = -2;
    static constexpr int kSeveralCovariates = -3;
    std::vector<int> fvRowSinglePos;
    // Scratch of Score: the local categories tied for the largest predictor.
    std::vector<int> fvCandidates;
    std::vector<double> fvEta;
};

} // namespace ReVero_820

#endif
