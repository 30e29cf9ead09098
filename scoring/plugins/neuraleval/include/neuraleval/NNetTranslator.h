#ifndef NEURALEVAL_NNETTRANSLATOR_H
#define NEURALEVAL_NNETTRANSLATOR_H

#include "neuraleval/NNetworkModel.h"
#include "pmmlcore/PMMLTranslator.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValueLabelSet;
class TransformVar;
class VlmKohonenLayer;
class VlmNeuron;

/// The translator of PMML NeuralNetwork documents into an NNetworkModel: the data dictionary,
/// the transformations, targets and mining schema, the neural inputs with their encodings, the
/// layers with their neurons and the neural outputs. Serves one translation. Every failure is a
/// VlmException with its numbered message; the translator then deletes everything it made,
/// the model included.
///
/// The reading steps are public so that each can be tested on a fragment of a document.
class NNetTranslator : public PMMLTranslator {
public:
    using EncodingMap = std::map<std::string, std::map<std::string, int>>;
    using DerivedFieldMap = std::map<std::string, std::map<std::string, std::string>>;
    using TargetValueMap = std::map<std::string, const ScoreValue*>;
    using StringCategories = std::map<std::string, const ScoreValueLabelSet*>;

    NNetTranslator();
    /// Deletes what was not handed to a model (nothing after a successful translation).
    ~NNetTranslator() override;

    /// A new NNetworkModel owned by the caller from the document.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    // --- Mining schema -------------------------------------------------------------------
    /// Reads the MiningSchema: roles, statistics and category counts of the active fields
    /// (predictorCounts, predictorNames, unitCount) and the target's category count. Whether a
    /// predictor has more than one category. 260134 without a predictor, 260133 without target.
    bool ParseMiningSchema(const DOMElement* schema, ScoreDictionary* data, ScoreDictionary* derived,
                           std::vector<int>& predictorCounts, std::vector<std::string>& predictorNames,
                           int& unitCount, int& targetCategoryCount);
    /// One MiningField; whether it was taken as a predictor with more than one category.
    bool ParseMiningField(const DOMElement* field, ScoreDictionary* data, ScoreDictionary* derived,
                          std::vector<int>& predictorCounts, std::vector<std::string>& predictorNames,
                          int& unitCount, int& targetCategoryCount, bool& targetSeen);

    // --- Input and output encodings ------------------------------------------------------
    /// The translator's own pass over the TransformationDictionary and the LocalTransformations
    /// (null elements are skipped): derived-field sources and target categories; allUnit tells
    /// whether there is a NormContinuous and every one of them maps onto [0, 1].
    void ParseTransformationDictionary(const std::vector<const DOMElement*>& elements, ScoreDictionary* data,
                                       ScoreDictionary* derived, TargetValueMap& targetValues,
                                       DerivedFieldMap& derivedFields, bool& allUnit);
    /// The derived fields of one block that normalise a field or name one category of it, with
    /// their sources; the target's categories that a NormDiscrete names.
    void ReadDerivedFieldSources(const DOMElement* element, ScoreDictionary* data, ScoreDictionary* derived,
                                 TargetValueMap& targetValues, DerivedFieldMap& derivedFields);
    /// The NeuralInputs: positions of the inputs, predictors, their category counts and tables.
    void ParseNeuralInput(const DOMElement* neuralInputs, ScoreDictionary* data, ScoreDictionary* derived,
                          EncodingMap& encodingMap, StringCategories& stringCategories,
                          const DerivedFieldMap& derivedFields, bool allUnit, std::vector<std::string>& predictorNames,
                          std::vector<int>& inputCategs, std::map<std::string, double>& defaultValues,
                          std::map<std::string, double>& replacementValues);
    /// Closes a categorical group into the encoding map.
    void AddOneVariable(std::string name, EncodingMap& encodingMap, ScoreDictionary* data, ScoreDictionary* derived,
                        const std::vector<std::string>& texts, int size, int expected);
    /// The encoders of every NormContinuous below element; whether each maps its smallest raw
    /// value to 0 and its largest to 1 (false without any). A NormContinuous of the target
    /// decodes the output only below the NeuralOutputs (outputs true); one of a derived field
    /// elsewhere is kept under that field's name for a NeuralOutput that references it.
    bool ParseNormalizationInfo(const DOMElement* element, ScoreDictionary* data, ScoreDictionary* derived,
                                bool outputs = false);
    /// The decoder of an output whose NeuralOutput is a FieldRef of a derived field normalising
    /// the target; a FieldRef of the target itself is the neuron's value, and nothing decodes it.
    void ReadReferencedOutputNorm(const DOMElement* neuralOutputs);
    /// The category of every output unit of a categorical target: each NeuralOutput's category
    /// goes to the unit its outputNeuron names (after ParseLayers), or, when the outputs do not
    /// name the first units of the output layer once each, to the units in the order listed.
    void ParseOutputCategs(const DOMElement* neuralOutputs, const ScoreDictVar* target,
                           std::map<std::string, int>& outputCates, std::vector<const ScoreValue*>& outputValues,
                           const TargetValueMap& targetValues);

    // --- Layers and neurons --------------------------------------------------------------
    /// The position of a neuron or input id in the activation vector (a new id gets the next).
    int32_t GetNeuronIndex(const std::string& id);
    /// New neurons, one per Neuron below the layer, with bias, width and connections.
    void ParseNeuron(const DOMElement* layer, std::vector<VlmNeuron*>& neurons, NNetworkModel::AlgoType kind);
    /// The weights of a Kohonen layer's connections into weights (already sized); 260164 when
    /// the layer's connection count differs.
    void ParseNeuron(const DOMElement* layer, std::vector<double>& weights, NNetworkModel::AlgoType kind);
    /// Step 18: the network's Extension, NeuralLayer and NeuralOutputs children in order.
    void ParseLayers(const DOMElement* network, NNetworkModel::AlgoType kind, int hiddenToCome,
                     const std::string& networkActivation, const std::string& networkThreshold, int inputUnits,
                     int targetCategoryCount);

    /// The model under construction (null before and after a failed translation).
    NNetworkModel* GetModel() const { return fModel; }
    const std::map<std::string, LinearEncoder*>& GetInEncoders() const { return fInEncoders; }
    LinearEncoder* GetOutEncoder() const { return fOutEncoder; }
    const std::vector<VlmINLayers*>& GetLayers() const { return fLayers; }
    const std::map<std::string, int32_t>& GetNeuronIds() const { return fNeuronIds; }
    bool IsOldMarovane() const { return fOldMarovane; }
    /// Starts a model for the step functions when a test drives them without ParseFromTree.
    void SetModel(NNetworkModel* model) { fModel = model; }

private:
    ScoreModel* Translate(DOMDocument* document, const std::string& encoding);
    void CleanUp();
    std::string Text(const DOMElement* element, const char* attribute) const;
    std::string RequiredText(const DOMElement* element, const char* attribute) const;
    ScoreDictVar* FindField(ScoreDictionary* data, ScoreDictionary* derived, const std::string& name) const;
    ScoreDictVar* RequireField(ScoreDictionary* data, ScoreDictionary* derived, const std::string& name) const;
    std::string CategoryText(const ScoreDictVar* field, const std::string& written) const;
    void AddOrCheckCategory(ScoreDictVar* field, const std::string& value) const;
    // The code of an activation text; an absent one fails with code 4, a value that is no
    // activation of PMML 4.1 with 260179 naming it, the attribute's element and, for a later
    // version's function, that version.
    int ActivationCode(const std::string& name, const char* element) const;
    // A normalizationMethod of the element that PMML does not have (none, simplemax, softmax)
    // throws 260153 with the value, the attribute and the element; an empty one is none.
    static void CheckNormalization(const std::string& method, const char* element);
    // Whether a MapValues of a known field is an input computed by its expression: any value map
    // but the table of a two-category flag field (whose codes are the flag's unit).
    bool IsComputedMap(const DOMElement* mapValues, ScoreDictionary* data, ScoreDictionary* derived) const;
    // The activation-vector position a connection's "from" names: an id known below `before`
    // (260179 naming the value, the attribute and what it must name otherwise).
    int32_t ConnectionSource(const DOMElement* con, int32_t before, const char* expected) const;
    // Puts the categories read from the expressions (one per NeuralOutput, in document order)
    // at the output units their outputNeuron names.
    void OrderByOutputNeuron(XERCES_CPP_NAMESPACE::DOMNodeList* expressions, std::map<std::string, int>& outputCates,
                             std::vector<const ScoreValue*>& outputValues) const;

    std::vector<VlmINLayers*> fLayers;
    std::map<std::string, LinearEncoder*> fInEncoders;
    LinearEncoder* fOutEncoder = nullptr;
    // Normalisations of the target by derived fields of the transformations, by field name.
    std::map<std::string, LinearEncoder*> fTargetNorms;
    NNetworkModel* fModel = nullptr;
    bool fOldMarovane = false;
    std::map<std::string, int32_t> fNeuronIds;
    int32_t fNextNeuronIndex = 0;
    int32_t fInputCount = 0;                      // the positions of the NeuralInputs
    const ScoreDictVar* fpTarget = nullptr;       // the predicted field of the mining schema
    std::map<std::string, TransformVar*> fComputedInputs; // inputs of an expression of their own, by name
    VlmKohonenLayer* fpFirstKohonen = nullptr;    // the layer that gets the map dimensions
};

} // namespace AkVelmoraScore_820

#endif
