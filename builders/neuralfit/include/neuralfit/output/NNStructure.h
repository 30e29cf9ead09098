#ifndef NEURALFIT_NNSTRUCTURE_H
#define NEURALFIT_NNSTRUCTURE_H

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/variables/NNVarList.h"

#include <memory>
#include <string>
#include <vector>

namespace AkNeural_820 {

/// One unit of an exported network: the field and category behind an input or output unit,
/// the width and the parameters its layer reports. A unit with neither name nor parameters is
/// a bias unit.
class NNNodeImp {
public:
    NNNodeImp() : fCatNum(-1), fWidth(0.0) {}
    NNNodeImp(const std::string& name, int category, double width) : fVarName(name), fCatNum(category), fWidth(width) {}
    void SetVecParm(const std::vector<double>& parameters) { fVecParm = parameters; }

    std::string fVarName;
    int fCatNum;
    double fWidth;
    std::vector<double> fVecParm;
};

/// The layers of an exported network (layer 0 the inputs, the last the outputs), its transforms
/// and its own copy of the variable list.
class NNStructImp {
public:
    NNStructImp(AkNNCommon_820::AlgorithmType type, int nLayers, const NNVarList& list);

    /// Moves the units into the layer; the caller's vector comes back empty. An index at or
    /// beyond the layer count changes nothing.
    void TransferLayer(unsigned layer, std::vector<NNNodeImp>& nodes);
    void SetTransforms(AkNNCommon_820::ActivationFunction hidden, AkNNCommon_820::ActivationFunction output,
                       AkNNCommon_820::Standardization inputs, AkNNCommon_820::Standardization outputs);
    AkNNCommon_820::AlgorithmType GetAlgType() const { return fAlgType; }
    int GetNLayers() const { return static_cast<int>(fLayers.size()); }
    AkNNCommon_820::ActivationFunction GetAF(bool output) const { return output ? fOutputActivFn : fHiddenActivFn; }
    AkNNCommon_820::Standardization GetStd(bool output) const { return output ? fStandOutputs : fStandInputs; }
    /// Null for an index outside the layers.
    const std::vector<NNNodeImp>* GetLayer(int layer) const;
    const NNVarList& GetVarList() const { return fVarList; }
    const NNVarList& GetVariableList() const { return fVarList; }

    AkNNCommon_820::AlgorithmType fAlgType;
    AkNNCommon_820::ActivationFunction fHiddenActivFn;
    AkNNCommon_820::ActivationFunction fOutputActivFn;
    AkNNCommon_820::Standardization fStandInputs;
    AkNNCommon_820::Standardization fStandOutputs;
    NNVarList fVarList;
    std::vector<std::vector<NNNodeImp>> fLayers;
};

namespace AkNNGlobal_820 {
/// The empty parameter vector that GetVecParm refers to for a unit that does not exist.
extern const std::vector<double> gEmptyVec;
/// The unit, or null when the structure, the layer or the unit does not exist.
const NNNodeImp* GetNodeImp(const NNStructImp* structure, int layer, int unit);
} // namespace AkNNGlobal_820

/// The host's self-contained copy of a trained network's architecture and parameters; it
/// shares nothing with the network. Every getter answers a default for an empty structure or
/// a unit that does not exist.
class NNStructure {
public:
    NNStructure() = default;
    /// Takes ownership; null gives an empty structure.
    explicit NNStructure(NNStructImp* implementation) : fpImp(implementation) {}
    NNStructure(const NNStructure& other);
    NNStructure& operator=(const NNStructure& other);
    ~NNStructure() = default;

    bool IsEmpty() const { return fpImp == nullptr; }
    AkNNCommon_820::AlgorithmType GetAlgorithmType() const;
    AkNNCommon_820::ActivationFunction GetActivFnHiddenLayer() const;
    AkNNCommon_820::ActivationFunction GetActivFnOutputLayer() const;
    AkNNCommon_820::Standardization GetStandInputs() const;
    AkNNCommon_820::Standardization GetStandOutputs() const;
    int GetNumLayers() const;
    int GetNumUnits(int layer) const;
    bool IsBiasUnit(int layer, int unit) const;
    double GetWidth(int layer, int unit) const;
    std::string GetVariableName(int layer, int unit) const;
    int GetVariableCatNum(int layer, int unit) const;
    const std::vector<double>& GetVecParm(int layer, int unit) const;
    const NNVarList* GetVariableList() const;

private:
    std::unique_ptr<NNStructImp> fpImp;
};

} // namespace AkNeural_820

#endif
