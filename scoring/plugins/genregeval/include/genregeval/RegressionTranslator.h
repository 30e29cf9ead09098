#ifndef GENREGEVAL_REGRESSIONTRANSLATOR_H
#define GENREGEVAL_REGRESSIONTRANSLATOR_H

#include "pmmlcore/VORNTranslator.h"

#include <string>

namespace AkVelmoraScore_820 {

class ScoreDictVar;

/// The translator of the older "vorn-ml" regression documents: reads the "regression-model"
/// element into a multinomial logistic, conditional logistic or linear regression model.
/// Every failure is a VlmException carrying one numbered message; the model made so far is
/// discarded.
class RegressionTranslator : public VORNTranslator {
public:
    RegressionTranslator();
    ~RegressionTranslator() override;

    /// The whole document; an empty encoding means UTF-8. Returns the new model, owned by the
    /// caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using VORNTranslator::ParseFromTree;

    /// Adds a factor's value to its categories and gives its encoder index (left when none).
    bool FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index);
};

} // namespace AkVelmoraScore_820

#endif
