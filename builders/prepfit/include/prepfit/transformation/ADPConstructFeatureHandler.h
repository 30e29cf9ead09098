#ifndef PREPFIT_ADPCONSTRUCTFEATUREHANDLER_H
#define PREPFIT_ADPCONSTRUCTFEATUREHANDLER_H

#include "prepfit/transformation/ADPOperationHandler.h"

#include "statbase/matrix/AkSymMatrix.h"

#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {

/// (10, 43): groups of strongly correlated continuous inputs replaced by their first principal
/// component at unit variance, in up to nine cycles with the threshold falling from 0.9 by 0.1;
/// with a continuous target and selection on, each construction is followed by a selection on
/// partial correlations given the new field.
class ADPConstructFeatureHandler final : public ADPOperationHandler {
public:
    /// Numbers the constructed fields: the count, zero-padded to the digits of the number of
    /// continuous fields not excluded at construction (target and weights counted).
    class ADPConstructFeatureSubfix {
    public:
        explicit ADPConstructFeatureSubfix(const AkADP_8_0_0::ADPVariableHandleList& fields);
        std::string AddAndGetNewSubfix();
        int GetWidth() const { return fWidth; }

    private:
        int fWidth = 1;
        int fCount = 0;
    };

    /// Warns 210108 when construction is on without a valid continuous feature.
    ADPConstructFeatureHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                               AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus DoTransformation() override;
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo*, int) override {
        return AkCommon_820::AkStatus();
    }
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus ConstructFeatureAndFeatureSelection(double threshold, int targetPosition, std::vector<int>& candidates);
    void RemoveExcludedVars(std::vector<int>& candidates) const;
    AkCommon_820::AkStatus FindConstructFeatures(double threshold, const std::vector<int>& candidates, std::vector<int>& group) const;
    int FindVarInCorrelationMatrix(double threshold, int member, const std::vector<int>& visited,
                                   const ReVero_820::AkSymMatrix& correlations, const std::vector<int>& candidates) const;
    AkCommon_820::AkStatus CalculateCoefficientOfConstructFeatures(const std::vector<int>& group, std::vector<double>& weights) const;
    AkCommon_820::AkStatus ConstructFeatures(const std::vector<int>& group, const std::vector<double>& weights);
    AkCommon_820::AkStatus FeatureSelection(int targetPosition, const std::vector<int>& group, const std::vector<int>& candidates,
                                            const std::vector<double>& weights);
    double CalculatePartialCorrelation(int x, int y, const std::vector<int>& group, const std::vector<double>& weights) const;
    double CalculateRxz(int x, const std::vector<int>& group, const std::vector<double>& weights) const;
    /// The correlation test of the selections (CorrelationPValueComplement).
    static double CalculatePValue(double r, double n, bool partial);

private:
    const std::vector<int>& Indexes() const;

    ADPConstructFeatureSubfix fSubfix;
    ADPOperation_8_0_0::ADPOperationInfo fMemberExclusion;
    ADPOperation_8_0_0::ADPOperationInfo fSelectionExclusion;
};

} // namespace ADPTransformation_8_0_0

#endif
