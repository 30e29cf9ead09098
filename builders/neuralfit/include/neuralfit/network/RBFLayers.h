#ifndef NEURALFIT_RBFLAYERS_H
#define NEURALFIT_RBFLAYERS_H

#include "neuralfit/network/INLayer.h"

#include <valarray>
#include <vector>

namespace AkNeural_820 {

/// The encoded input units of the current record of a radial basis function network.
class RBFInputLayer : public INLayer {
public:
    explicit RBFInputLayer(int n);
    RBFInputLayer();
    ~RBFInputLayer() override = default;

    AkNNCommon_820::LayerType GetLayerType() const override { return AkNNCommon_820::InputLayer; }
    AkNNCommon_820::ActivationFunction GetActivationFunction() const override { return AkNNCommon_820::ActIdentity; }
    int GetNUnits() const override { return fNUnits; }
    int GetNUnitsLower() const override { return 0; }
    int GetNWeights() const override { return 0; }
    void ResetForWeights() override { ResetForCase(); }
    void ResetForBatch() override { ResetForCase(); }
    void ResetForCase() override { fUnitValues = 0.0; }
    void StoreInputs(const double* values, int n) override;
    double* GetPtrUnitValues() const override;
    double* GetWeights() override { return nullptr; }
    void ComputeActivatedValues(bool) override {}
    int WeightsIn(const std::valarray<double>&, int) override { return 0; }
    int WeightsOut(std::valarray<double>&, int) const override { return 0; }
    int InitializeWeights(AkNeuralMath_820::AkRandom&, double, double) override { return 0; }
    int InitializeWeights(AkNeuralMath_820::AkRandom&) override { return 0; }
    int AddHiddenUnit(AkNeuralMath_820::AkRandom&) override { return 0; }
    int RemoveHiddenUnit(int) override { return 0; }
    void OutputWithRemovedHiddenUnit(int, bool) override {}
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    AkXML_820::XMLElement* ExportLayerXML(int, bool, int, int& nValues) override;
    void GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const override;
    void Display(std::ostream& out) const override;

private:
    int fNUnits;
    std::valarray<double> fUnitValues;
};

/// One Gaussian unit per cluster: d = -1/2 sum (x - c)^2 / sigma^2 over the input units, the
/// unit value exp(d), or normalised so that the units sum to 1 (the largest d subtracted
/// first, so no exponent is above 0).
class RBFHiddenLayer : public INLayer {
public:
    using CenterList = std::vector<std::valarray<double>>;

    RBFHiddenLayer(int n, RBFInputLayer* lower, AkNNCommon_820::ActivationFunction f);
    explicit RBFHiddenLayer(RBFInputLayer* lower);
    ~RBFHiddenLayer() override = default;

    AkNNCommon_820::LayerType GetLayerType() const override { return AkNNCommon_820::HiddenLayer; }
    AkNNCommon_820::ActivationFunction GetActivationFunction() const override { return fActivFunc; }
    int GetNUnits() const override { return fNUnits; }
    int GetNUnitsLower() const override { return fNUnitsLower; }
    /// Centres and squared widths of the centres in use.
    int GetNWeights() const override { return fNCenters * (fNUnitsLower + 1); }
    void ResetForWeights() override { ResetForCase(); }
    void ResetForBatch() override { ResetForCase(); }
    void ResetForCase() override { fUnitValues = 0.0; }
    void StoreInputs(const double*, int) override {}
    double* GetPtrUnitValues() const override;
    double* GetWeights() override { return nullptr; }
    void ComputeActivatedValues(bool) override;
    /// The centres one after the other, then their squared widths.
    int WeightsIn(const std::valarray<double>& v, int start) override;
    int WeightsOut(std::valarray<double>& v, int start) const override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng) override { return InitializeWeights(rng, 0.0, 1.0); }
    int AddHiddenUnit(AkNeuralMath_820::AkRandom&) override { return 0; }
    int RemoveHiddenUnit(int) override { return 0; }
    void OutputWithRemovedHiddenUnit(int, bool) override {}
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    AkXML_820::XMLElement* ExportLayerXML(int firstId, bool withActivation, int target, int& nValues) override;
    void GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const override;
    void Display(std::ostream& out) const override;

    /// Sets the number of centres in use to k and hands out the centre list to fill; null and
    /// nothing changed when k is below 0 or above the unit count.
    CenterList* GetCenters(int k);
    int GetNCenters() const { return fNCenters; }
    /// Hands out the per-cluster variance list to fill, making it (and emptying the squared
    /// widths) when none is held.
    CenterList* GetVariances();
    /// Stores f when it is above 0.
    void SetOverlapFactor(double f) {
        if (f > 0.0) fOverlapFactor = f;
    }
    double GetOverlapFactor() const { return fOverlapFactor; }
    /// One squared width per unit from the per-cluster variances (see the source).
    void AdjustVariances();
    void ChangeNHiddenUnits(int n);
    const std::valarray<double>& GetSquaredWidths() const { return fSquaredWidths; }

private:
    void MakeVarianceArrays();

    int fNUnits;
    int fNUnitsLower;
    AkNNCommon_820::ActivationFunction fActivFunc;
    double fOverlapFactor;
    RBFInputLayer* fpLower;
    std::valarray<double> fUnitValues;
    int fNCenters;
    CenterList fvCenters;
    CenterList fvVariances;
    std::valarray<double> fSquaredWidths;
};

/// A linear layer over the hidden units; each row starts with its bias when the hidden units
/// are plain (not normalised) Gaussians.
class RBFOutputLayer : public INLayer {
public:
    RBFOutputLayer(int n, RBFHiddenLayer* hidden, std::vector<int> categories);
    explicit RBFOutputLayer(RBFHiddenLayer* hidden);
    ~RBFOutputLayer() override = default;

    AkNNCommon_820::LayerType GetLayerType() const override { return AkNNCommon_820::OutputLayer; }
    AkNNCommon_820::ActivationFunction GetActivationFunction() const override { return AkNNCommon_820::ActIdentity; }
    int GetNUnits() const override { return fNUnits; }
    int GetNUnitsLower() const override { return fNUnitsLower; }
    int GetNWeights() const override { return static_cast<int>(fLayerWeights.size()); }
    void ResetForWeights() override {
        ResetForCase();
        fLayerWeights = 0.0;
    }
    void ResetForBatch() override { ResetForCase(); }
    void ResetForCase() override { fUnitValues = 0.0; }
    void StoreInputs(const double*, int) override {}
    double* GetPtrUnitValues() const override;
    double* GetWeights() override { return fLayerWeights.size() ? &fLayerWeights[0] : nullptr; }
    void ComputeActivatedValues(bool) override;
    int WeightsIn(const std::valarray<double>& v, int start) override;
    int WeightsOut(std::valarray<double>& v, int start) const override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng) override { return InitializeWeights(rng, 0.0, 1.0); }
    int AddHiddenUnit(AkNeuralMath_820::AkRandom&) override { return 0; }
    int RemoveHiddenUnit(int) override { return 0; }
    void OutputWithRemovedHiddenUnit(int, bool) override {}
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    AkXML_820::XMLElement* ExportLayerXML(int firstId, bool withActivation, int target, int& nValues) override;
    void GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const override;
    void Display(std::ostream& out) const override;

    void ChangeNHiddenUnits(int n);

private:
    int RowWidth() const { return fNUnitsLower + (fActivFuncHidden == AkNNCommon_820::ActRadialBasis ? 1 : 0); }

    int fNUnits;
    int fNUnitsLower;
    AkNNCommon_820::ActivationFunction fActivFuncHidden;
    RBFHiddenLayer* fpHidden;
    std::valarray<double> fUnitValues;
    std::valarray<double> fLayerWeights;
    std::vector<int> fNOutputCategories;
};

} // namespace AkNeural_820

#endif
