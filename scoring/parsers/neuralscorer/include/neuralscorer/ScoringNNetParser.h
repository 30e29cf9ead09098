#ifndef NEURALSCORER_SCORINGNNETPARSER_H
#define NEURALSCORER_SCORINGNNETPARSER_H

#include "neuralscorer/ScoringNNetScorer.h"
#include "scorehub/xml/ScoringPMMLParser.h"
#include "statbase/protocol/IAkScoreParser.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace AkScoring_820 {

class ScoringINLayers;
class ScoringLinearEncoder;
class ScoringNeuron;

/// The score parser of NeuralNetwork documents: reads the network once, top to bottom (mining
/// schema, transformations, neural inputs, layers, normalisation points, output categories) and
/// hands a new ScoringNNetScorer everything it built. One parser serves one restore.
class ScoringNNetParser : public AkCommon_820::IAkScoreParser, public ScoringPMMLParser {
public:
    using AkStatus = AkCommon_820::AkStatus;
    using Value = AkCommon_820::Value;
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
    using EncodingMap = std::map<std::string, std::map<std::string, int>>;
    using DerivedValueMap = std::map<std::string, std::map<std::string, Value>>;
    using DerivedSourceMap = std::map<std::string, std::map<std::string, std::string>>;

    ScoringNNetParser() = default;
    /// Releases the encoders that no scorer took over.
    ~ScoringNNetParser() override;

    /// Null: the framework parses the document and asks the DOM form.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          std::istream& stream) override;
    /// A new scorer owned by the caller, or null with an error status (messages at the context's
    /// formatter). A reader's exception releases everything built and answers null.
    AkCommon_820::IAkScore* RestoreScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                          XERCES_CPP_NAMESPACE::DOMDocument* document, DOMElement* model) override;
    AkStatus GetStatus() const override { return fStatus; }
    void SetContext(ScoreContext::Context* context) override { MessageCollector::SetContext(context); }

    /// The node index of an id; a new id takes the next index.
    int GetNeuronIndex(const std::string& id);

private:
    // The activation-vector position a connection's "from" names: an id known below `before`;
    // -1 (and 260088 naming the value, the attribute and what it must name) otherwise.
    int ConnectionSource(const XERCES_CPP_NAMESPACE::DOMElement* con, int before, const char* expected);
    // A connection's "weight" into weight: false (and 260031 when it is absent or empty, 260054
    // naming a text that is no number) when the connection gives none, which no other weight
    // stands in for.
    bool ConnectionWeight(const XERCES_CPP_NAMESPACE::DOMElement* con, double& weight);
    AkCommon_820::IAkScore* Restore(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                    XERCES_CPP_NAMESPACE::DOMDocument* document, DOMElement* model);
    // Whether the network holds a functionName, activation or normalisation that PMML does not
    // have: the scoring core refuses such a document naming the value.
    bool HasValueOutsidePMML(DOMElement* model) const;
    void BuildLayer(DOMElement* layer, AkXML_820::AkVarList& varList);
    AkStatus ParseNeuron(DOMElement* layer, std::vector<ScoringNeuron*>& neurons, int networkType);
    AkStatus ParseNeuron(DOMElement* layer, std::vector<double>& weights, int networkType);
    AkStatus ParseMiningSchema(DOMElement* schema, AkXML_820::AkVarList& list);
    AkStatus ParseMiningField(DOMElement* field, AkXML_820::AkVarList& list);
    /// Adds the derived fields of one block (the TransformationDictionary or the network's
    /// LocalTransformations) that normalise or indicate a field to those read before.
    AkStatus ParseTransformationDictionary(DOMElement* dictionary, AkXML_820::AkVarList& list);
    AkStatus ParseNeuralInput(DOMElement* neuralInputs, AkXML_820::AkVarList& list);
    AkStatus AddOneVariable(const std::string& name, AkXML_820::AkVarList& list,
                            const std::vector<std::string>& categories, int count, int categoryCount);
    AkStatus ParseNormalizationInfo(DOMElement* element, AkXML_820::AkVarList& list, bool& normalised);
    AkStatus ParseOutputCategs(DOMElement* neuralOutputs);
    // Puts the categories read from the expressions (one per NeuralOutput, in document order)
    // at the output units their outputNeuron names, when the outputs name the first units of
    // the output layer once each.
    void OrderByOutputNeuron(const XERCES_CPP_NAMESPACE::DOMNodeList* expressions);
    void CloseFieldRef(AkXML_820::AkVarList& list);
    void ReleaseBuilt();

    /// Sends the message and makes the status that error (the first failure is kept).
    template <typename... Texts>
    AkStatus Fail(long code, const Texts&... texts);
    std::string Attr(const DOMElement* element, const std::string& name) const;
    /// The model's Output fields in document order; a field without a name is left out, a name
    /// given twice keeps its first field.
    std::vector<ScoringNNetScorer::OutputField> ReadOutputFields(DOMElement* model) const;
    /// The bounds, rescaling and cast of each Target of the model's Targets, by field (a
    /// Target without "field" under the empty name); a number that cannot be read throws, a
    /// "castInteger" other than round, ceiling and floor is 260054.
    AkStatus ReadTargetRescales(DOMElement* model, std::map<std::string, AkVelmoraScore_820::TargetRescale>& rescales);
    void StringCategories(const AkXML_820::IAkVariable* var, const std::string& name);

    AkStatus fStatus;
    ScoringNNetScorer* fpScorer = nullptr;
    std::vector<ScoringINLayers*> fvLayers;
    std::map<std::string, ScoringLinearEncoder*> fInEncoders;
    std::map<std::string, ScoringLinearEncoder*> fOutEncoders;
    std::map<std::string, int> fNodeIndices;
    int fNextNodeIndex = 0;
    int fInputCount = 0; // the positions of the NeuralInputs
    bool fReadsFieldsAsTheyAre = false; // an input is a FieldRef to a field without normalisation

    // What the readers collect for the scorer.
    ScoringNNetScorer::AlgoType fType = ScoringNNetScorer::MLP;
    int fHidden = 0;
    int fInputUnits = 0;
    int fTargetUnits = 0;
    int fSchemaInputUnits = 0;
    int fSchemaPredictors = 0;
    bool fTargetSeen = false;
    bool fNormalised = false;
    std::string fNetworkThreshold;
    std::string fNetworkNormalization;  // the network's normalizationMethod
    std::string fActivation;
    std::vector<std::string> fvNames;
    std::vector<int> fvUnitCounts;
    EncodingMap fEncoding;
    std::map<std::string, std::vector<std::string>> fStringCategories;
    std::map<std::string, double> fDefaultValues;
    std::map<std::string, double> fMissingNumbers;
    DerivedValueMap fDerivedValues;
    DerivedSourceMap fDerivedSources;
    // The names of the document's TransformationDictionary fields, which this reader does not compute.
    std::set<std::string> fDocumentDerived;
    std::map<std::string, std::map<std::string, int>> fOutputCategories;
    std::vector<std::map<std::string, Value>> fvOutputValueMaps;
    // The collected categories of the open NormDiscrete field and of the open FieldRef field.
    std::string fOpenDiscrete;
    std::vector<std::string> fvDiscreteCats;
    int fDiscreteAllowed = 0;
    std::string fOpenRef;
    std::vector<std::string> fvRefCats;
};

} // namespace AkScoring_820

/// The entry point the scoring framework binds by name: a new parser owned by the caller.
extern "C" AkCommon_820::IAkScoreParser* GetScoreParser();

#endif
