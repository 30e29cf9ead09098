#ifndef NEURALFIT_NNOUTPUTPMML_H
#define NEURALFIT_NNOUTPUTPMML_H

#include "neuralfit/xml/NNVarListVisiter.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkCommon_820 {
struct AkApplicInfo4XML;
}
namespace AkXML_820 {
class XMLElement;
}

namespace AkNeural_820 {

class INLayer;
class NeuralSettings;
class NNVarList;

/// Writes a trained network with its variable list as one PMML 4.1 document holding a
/// NeuralNetwork model of every target: the fields (DataDictionary), their normalisation
/// into the network's units (TransformationDictionary), the input neurons, one NeuralLayer
/// per layer with the output neurons of all targets merged into the last, and the outputs.
/// The fields described are the inputs and targets wherever they stand in the list. One
/// writer serves one export; it borrows the list, the settings, the application information
/// and the layers, and changes none of them.
class NNOutputPMML {
public:
    NNOutputPMML(const NNVarList* list, NeuralSettings* settings, const AkCommon_820::AkApplicInfo4XML* appInfo);

    /// The input-unit count, the number of layers above the input layer and the layers (input
    /// layer first); false (nothing kept) unless 0 <= nLayers < the number of layers given.
    bool ImportNNLayerInfo(int nInputUnits, int nLayers, const std::vector<INLayer*>& layers);
    /// One importance per input field; false (nothing kept) for an empty or a mismatched list.
    bool ImportNNSensitivity(const std::vector<double>& importances);
    /// The target count and each target's output units; false (nothing kept) unless both
    /// agree with the list's targets.
    bool ImportNNOutVarInfo(int nTargets, const std::vector<int>& units);
    /// Builds and writes the document; false and nothing written when no target or layer
    /// information was imported, no output could be described, or a weight, bias, width,
    /// centre or normalisation point is not a finite number. Appends the model identifier to
    /// modelIdText and each exported target's weight count to modelSizes.
    bool CreateOutputPMML(std::ostream& out, std::string& modelIdText, std::vector<int>& modelSizes);

private:
    bool FillPMML4Version(AkXML_820::XMLElement* root);
    bool FillPMML4Header(AkXML_820::XMLElement* root);
    bool FillPMML4DataDirectory(AkXML_820::XMLElement* root);
    bool FillPMML4DTFAttributes(AkXML_820::XMLElement* field, int pos);
    bool FillPMML4DTFCateInfo(AkXML_820::XMLElement* field, int pos);
    bool FillPMML4DTFMissInfo(AkXML_820::XMLElement* field, int pos);
    bool FillPMML4TransDirectory(AkXML_820::XMLElement* root);
    bool FillPMML4DVFContInfo(AkXML_820::XMLElement* dictionary, int pos, const std::string& name);
    bool FillPMML4DVFContSubE(AkXML_820::XMLElement* derived, int pos);
    bool FillPMML4DVFCateInfo(AkXML_820::XMLElement* dictionary, int pos, int nCategories,
                              const std::vector<std::string>& names, std::size_t first);
    bool FillPMML4DVFCateSubE(AkXML_820::XMLElement* derived, int pos, int category);
    bool FillPMML4NeuralNetwork(AkXML_820::XMLElement* root, std::string& modelIdText, std::vector<int>& modelSizes);
    bool FillPMML4NETAttributes(AkXML_820::XMLElement* network);
    bool FillPMML4NETExtension(AkXML_820::XMLElement* network, std::string& modelIdText);
    bool FillPMML4NETMinSchema(AkXML_820::XMLElement* network);
    bool FillPMML4NETModelExplain(AkXML_820::XMLElement* network);
    bool FillPMML4NETNeuralInputs(AkXML_820::XMLElement* network);
    bool FillPMML4NETNeuralLayer(AkXML_820::XMLElement* network, std::vector<int>& modelSizes);
    bool FillPMML4NETNeuralOutputs(AkXML_820::XMLElement* network);

    // The list positions of the inputs and targets, the derived names (made unique against
    // the field names and each other) and whether every number of the network is finite.
    void CollectFields();
    void MakeDerivedNames();
    bool NumbersAreFinite() const;
    // The value of category i of the field as the document writes it: a number for a numeric
    // encoder, the text for a string encoder, the index beyond the encoder's categories.
    void AddCategoryValue(AkXML_820::XMLElement* element, const std::string& attribute, int pos, int category) const;

    NNVarListVisiter fVisiter;
    const NNVarList* fpVarList;
    NeuralSettings* fSettings;
    const AkCommon_820::AkApplicInfo4XML* fAppInfo;
    int fNOutVars;
    std::vector<int> fOutCategories;
    int fNInputUnits;
    int fNLayers;
    std::vector<INLayer*> fNetLayers;
    std::vector<double> fSensitivities;
    bool fLayersImported;

    // Filled by CreateOutputPMML.
    std::vector<int> fvFieldPositions;
    std::vector<int> fvInputPositions;
    std::vector<int> fvTargetPositions;
    std::vector<std::string> fvInputNames;
    std::vector<std::vector<std::string>> fvTargetNames;
    int fFirstOutputNeuron;
};

} // namespace AkNeural_820

#endif
