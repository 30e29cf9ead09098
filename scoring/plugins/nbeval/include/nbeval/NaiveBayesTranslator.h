#ifndef NBEVAL_NAIVEBAYESTRANSLATOR_H
#define NBEVAL_NAIVEBAYESTRANSLATOR_H

#include "nbeval/NBEncoders.h"
#include "pmmlcore/PMMLTranslator.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class NaiveBayesModel;
class ScoreDictionary;
class SelfLearningModel;
class TransformationDictionary;

/// Reads a PMML NaiveBayesModel document into a NaiveBayesModel, or, in the self-learning form
/// (first model element named "SelfLearning", or no model element but a DataDictionary field
/// marked as self-learning target), into a SelfLearningModel of one sub-model per model
/// element. Every fault throws a VlmException with one numbered message; no model is returned
/// then.
class NaiveBayesTranslator : public PMMLTranslator {
public:
    NaiveBayesTranslator() : PMMLTranslator(std::string()) {}
    ~NaiveBayesTranslator() override = default;

    /// The new model, owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    /// True when a DataField is marked by an Extension "isSelfLearningTarget" = "true" (the
    /// first such field; its name in target).
    bool HandleSLTargetField(DOMNode* dataDictionary, std::string& target);
    /// A new category encoder of the field holding its listed values in order: text categories
    /// unless the field's storage is numeric.
    static INBVlmEncoder* SetupCatEncoder(const ScoreDictVar* field);
    /// The binning encoder of a DerivedField holding a Discretize; labels gets the bin labels in
    /// document order.
    NBinningEncoder* ParseDiscretize(DOMElement* first, std::vector<std::string>& labels);
    /// The bin labels of the discretized input read last; null before one.
    const NBCatStringEncoder* GetBinLabelEncoder() const { return fpBinLabels.get(); }

private:
    // The state of one parse.
    struct Parse;

    std::string HandleMiningSchema(Parse& parse, DOMElement* schema, int modelIndex);
    // Refuses a BayesInput holding PMML 4.2's TargetValueStats: 260303 with the version of a
    // later document, else the invalid node 260178 naming the element.
    void RefuseLaterVocabulary(DOMElement* input);
    void ParseBayesOutput(Parse& parse, DOMElement* output);
    void ParseTargetValueCounts(Parse& parse, DOMElement* first, std::vector<double>& counts,
                                bool allowNewCategories, bool forOutput);
    void ParseBayesInputs(Parse& parse, DOMElement* inputs, int modelIndex);
    void ReadModelElement(Parse& parse, DOMElement* element, int modelIndex);

    std::unique_ptr<NBCatStringEncoder> fpBinLabels;
};

} // namespace AkVelmoraScore_820

#endif
