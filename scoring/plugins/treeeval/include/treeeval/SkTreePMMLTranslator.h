#ifndef TREEEVAL_SKTREEPMMLTRANSLATOR_H
#define TREEEVAL_SKTREEPMMLTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"

#include <string>

namespace AkVelmoraScore_820 {

/// The translator of the tree plug-in, which the model factory gets from GiveMyTranslator. A
/// document without a PMML element is a tree XML document and is read by SkTreeTranslator.
class SkTreePMMLTranslator : public PMMLTranslator {
public:
    SkTreePMMLTranslator();
    ~SkTreePMMLTranslator() override;

    /// The model of the document, owned by the caller; failures throw VlmException. A document
    /// without a PMML element gives SkTreeTranslator's model. PMML TreeModel documents are not
    /// read yet: they fail with 260101.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;
};

} // namespace AkVelmoraScore_820

#endif
