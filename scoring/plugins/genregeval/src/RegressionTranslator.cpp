// Placeholder bodies; the older regression document reader is being written.
#include "genregeval/RegressionTranslator.h"

#include "CategoryFill.h"

namespace AkVelmoraScore_820 {

RegressionTranslator::RegressionTranslator() = default;
RegressionTranslator::~RegressionTranslator() = default;
ScoreModel* RegressionTranslator::ParseFromTree(DOMDocument*, const std::string&) { return nullptr; }
bool RegressionTranslator::FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index) {
    return FillCategoryValue(*this, var, text, index);
}

} // namespace AkVelmoraScore_820
