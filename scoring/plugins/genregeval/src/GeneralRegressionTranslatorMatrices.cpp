// Placeholder bodies; the parameter, covariance and PP matrix readers are being written.
#include "genregeval/GeneralRegressionTranslator.h"

#include "CategoryFill.h"

namespace AkVelmoraScore_820 {

void GeneralRegressionTranslator::ReadMatrices(GenRegReading&) {}
bool GeneralRegressionTranslator::FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index) {
    return FillCategoryValue(*this, var, text, index);
}

} // namespace AkVelmoraScore_820
