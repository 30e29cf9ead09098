#ifndef ENSEMBLEEVAL_MININGTRANSLATOR_H
#define ENSEMBLEEVAL_MININGTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"

#include <string>

namespace AkVelmoraScore_820 {

class MiningModel;

/// Reads a PMML MiningModel document into a MiningModel: the data dictionary, the derived
/// fields (a document TransformationDictionary hides the model's LocalTransformations), the
/// mining schema, the combination rule and weights of the "ensemble" form, and the members,
/// which the scoring core's model factory builds with the ensemble as parent. Every failure
/// throws a VlmException (the core's numbered messages; code 12 for a second predicted field)
/// after deleting the partly built model.
class MiningTranslator : public PMMLTranslator {
public:
    MiningTranslator() : PMMLTranslator(std::string()) {}
    ~MiningTranslator() override = default;

    /// A new MiningModel owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

private:
    // Returns the element the derived fields came from (also where weights are looked up).
    DOMElement* ReadTransformations(DOMElement* root, DOMElement* miningModel);
    void HandleMiningSchema(DOMElement* schema);
    void ReadCombiner(DOMElement* miningModel, const std::string& function);
    void ReadWeights(DOMElement* transformations);
    void BuildMembers(DOMElement* miningModel, const std::string& encoding);

    MiningModel* fModel = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
